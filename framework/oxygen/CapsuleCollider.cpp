/*
 * Sets the capsule's radius and length from script or code and builds its ODE capsule from the
 * stored values. Changes made while the geometry exists also reach the live capsule.
 */
#include "oxygen/CapsuleCollider.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setParams(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float radius;
    float length;
    return in.ReadExactly(radius, length) &&
           static_cast<CapsuleCollider*>(obj)->SetParams(radius, length);
}
} // namespace

void Class_CapsuleCollider::DefineClass()
{
    AddBaseClass("oxygen/Collider");
    AddFunction("setParams", &setParams);
}

bool CapsuleCollider::SetParams(float radius, float length)
{
    // A length of 0 is allowed and gives a sphere. A NaN value fails both tests, because it
    // compares false.
    if (!(radius > 0.0f) || !(length >= 0.0f))
    {
        return false;
    }
    mRadius = radius;
    mLength = length;
    if (GetODEGeom() != nullptr)
    {
        dGeomCapsuleSetParams(GetODEGeom(), radius, length);
    }
    return true;
}

dGeomID CapsuleCollider::CreateGeom(dSpaceID space) const
{
    return dCreateCapsule(space, mRadius, mLength);
}

} // namespace oxygen
