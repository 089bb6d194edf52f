/*
 * Keeps a sphere's radius and pushes each accepted change into the ODE geometry once it exists;
 * CreateGeom builds new geometry from the stored radius.
 */
#include "oxygen/SphereCollider.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setRadius(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float radius;
    return in.ReadExactly(radius) && static_cast<SphereCollider*>(obj)->SetRadius(radius);
}
} // namespace

void Class_SphereCollider::DefineClass()
{
    AddBaseClass("oxygen/Collider");
    AddFunction("setRadius", &setRadius);
}

bool SphereCollider::SetRadius(float radius)
{
    // Negated so that NaN fails too: 0, -1 and NaN all return false.
    if (!(radius > 0.0f))
    {
        return false;
    }
    mRadius = radius;
    if (GetODEGeom() != nullptr)
    {
        dGeomSphereSetRadius(GetODEGeom(), radius);
    }
    return true;
}

dGeomID SphereCollider::CreateGeom(dSpaceID space) const
{
    return dCreateSphere(space, mRadius);
}

} // namespace oxygen
