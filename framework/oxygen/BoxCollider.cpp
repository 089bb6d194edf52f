/*
 * Sizes the box collider from script or code and builds its ODE box from the stored size. A size
 * set while the geometry exists also resizes the live box.
 */
#include "oxygen/BoxCollider.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setBoxLengths(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    salt::Vector3f lengths;
    return in.ReadExactly(lengths.x(), lengths.y(), lengths.z()) &&
           static_cast<BoxCollider*>(obj)->SetBoxLengths(lengths);
}
} // namespace

void Class_BoxCollider::DefineClass()
{
    AddBaseClass("oxygen/Collider");
    AddFunction("setBoxLengths", &setBoxLengths);
}

bool BoxCollider::SetBoxLengths(const salt::Vector3f& lengths)
{
    // The comparisons are negated so that a NaN side, which compares false, is rejected too.
    if (!(lengths.x() > 0.0f) || !(lengths.y() > 0.0f) || !(lengths.z() > 0.0f))
    {
        return false;
    }
    mLengths = lengths;
    if (GetODEGeom() != nullptr)
    {
        dGeomBoxSetLengths(GetODEGeom(), lengths.x(), lengths.y(), lengths.z());
    }
    return true;
}

dGeomID BoxCollider::CreateGeom(dSpaceID space) const
{
    return dCreateBox(space, mLengths.x(), mLengths.y(), mLengths.z());
}

} // namespace oxygen
