/*
 * Holds a plane's normalised equation and hands it to ODE, both when the geom is created and when
 * a script changes it later.
 */
#include "oxygen/PlaneCollider.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setParams(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    salt::Vector3f normal;
    float d;
    return in.ReadExactly(normal.x(), normal.y(), normal.z(), d) &&
           static_cast<PlaneCollider*>(obj)->SetParams(normal, d);
}
} // namespace

void Class_PlaneCollider::DefineClass()
{
    AddBaseClass("oxygen/Collider");
    AddFunction("setParams", &setParams);
}

bool PlaneCollider::SetParams(const salt::Vector3f& normal, float d)
{
    const float length = normal.Length();
    // The negated test also refuses a NaN length.
    if (!(length > 0.0f))
    {
        return false;
    }
    // Dividing both the normal and d by the length keeps the same plane: (0, 0, 2) with d 4
    // becomes (0, 0, 1) with 2.
    mNormal = normal / length;
    mDistance = d / length;
    if (GetODEGeom() != nullptr)
    {
        dGeomPlaneSetParams(GetODEGeom(), mNormal.x(), mNormal.y(), mNormal.z(), mDistance);
    }
    return true;
}

dGeomID PlaneCollider::CreateGeom(dSpaceID space) const
{
    return dCreatePlane(space, mNormal.x(), mNormal.y(), mNormal.z(), mDistance);
}

} // namespace oxygen
