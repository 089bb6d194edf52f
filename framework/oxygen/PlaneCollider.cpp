#include "oxygen/PlaneCollider.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setParams(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    salt::Vector3f normal;
    float d;
    auto iter = in.begin();
    return in.GetSize() == 4 && in.AdvanceValue(iter, normal.x()) && in.AdvanceValue(iter, normal.y()) &&
           in.AdvanceValue(iter, normal.z()) && in.AdvanceValue(iter, d) &&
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
    if (!(length > 0.0f))
    {
        return false;
    }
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
