/*
 * Wraps an ODE hinge. Anchor and axis are given in the frame of the Transform above the joint and
 * converted to world coordinates for ODE, and the getters convert them back. While no ODE joint
 * exists, the getters read 0 and parameter writes are dropped. The maximum speed is only stored
 * here, for the effector.
 */
#include "oxygen/HingeJoint.h"

#include "oxygen/OdeConvert.h"
#include "oxygen/Transform.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setAnchor(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    salt::Vector3f anchor;
    return in.ReadExactly(anchor.x(), anchor.y(), anchor.z()) && static_cast<HingeJoint*>(obj)->SetAnchor(anchor);
}

zeitgeist::ScriptValue setAxis(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    salt::Vector3f axis;
    return in.ReadExactly(axis.x(), axis.y(), axis.z()) && static_cast<HingeJoint*>(obj)->SetAxis(axis);
}

zeitgeist::ScriptValue setMaxSpeed(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float speed;
    // A negative speed is refused. A speed of 0 is accepted and makes the effector hold the joint
    // still.
    if (!in.ReadExactly(speed) || speed < 0.0f)
    {
        return false;
    }
    static_cast<HingeJoint*>(obj)->SetMaxSpeed(speed);
    return true;
}
} // namespace

void Class_HingeJoint::DefineClass()
{
    AddBaseClass("oxygen/Joint");
    AddFunction("setAnchor", &setAnchor);
    AddFunction("setAxis", &setAxis);
    AddFunction("setMaxSpeed", &setMaxSpeed);
}

dJointID HingeJoint::CreateJoint(dWorldID world) const
{
    // The hinge is created without a joint group. Anchor and axis can be set only once the joint
    // is attached.
    return dJointCreateHinge(world, nullptr);
}

bool HingeJoint::SetAnchor(const salt::Vector3f& anchor)
{
    if (!IsAttached())
    {
        return false;
    }
    // The anchor is a point, so it takes the parent frame's full transform. For example, (0, 0,
    // 0.1) under an unrotated frame at (1, 0, 0) lands at world (1, 0, 0.1).
    const salt::Vector3f world = Transform::GetParentFrame(*this).Transform(anchor);
    dJointSetHingeAnchor(GetODEJoint(), world.x(), world.y(), world.z());
    return true;
}

salt::Vector3f HingeJoint::GetWorldAnchor(EBodyIndex index) const
{
    if (GetODEJoint() == nullptr)
    {
        return salt::Vector3f();
    }
    dVector3 anchor;
    if (index == BI_FIRST)
    {
        dJointGetHingeAnchor(GetODEJoint(), anchor);
    }
    else
    {
        dJointGetHingeAnchor2(GetODEJoint(), anchor);
    }
    return ToVector(anchor);
}

salt::Vector3f HingeJoint::GetAnchor(EBodyIndex index) const
{
    return Transform::GetParentFrame(*this).RigidInverse().Transform(GetWorldAnchor(index));
}

bool HingeJoint::SetAxis(const salt::Vector3f& axis)
{
    // A zero or NaN axis fails the length test and leaves the joint unchanged.
    if (!IsAttached() || !(axis.Length() > 0.0f))
    {
        return false;
    }
    // The axis is a direction, so only the frame's rotation applies.
    const salt::Vector3f world = Transform::GetParentFrame(*this).Rotate(axis);
    dJointSetHingeAxis(GetODEJoint(), world.x(), world.y(), world.z());
    return true;
}

salt::Vector3f HingeJoint::GetAxis() const
{
    if (GetODEJoint() == nullptr)
    {
        return salt::Vector3f();
    }
    dVector3 axis;
    dJointGetHingeAxis(GetODEJoint(), axis);
    return ToVector(axis);
}

float HingeJoint::GetAngle() const
{
    return GetODEJoint() ? static_cast<float>(dJointGetHingeAngle(GetODEJoint())) : 0.0f;
}

float HingeJoint::GetRate() const
{
    return GetODEJoint() ? static_cast<float>(dJointGetHingeAngleRate(GetODEJoint())) : 0.0f;
}

bool HingeJoint::IsInsideLimits() const
{
    const float angle = GetAngle();
    // The comparisons are strict, so a joint lying exactly at a stop counts as outside and the
    // effector drops commands there.
    return angle > GetLowStop() && angle < GetHighStop();
}

void HingeJoint::SetParameter(int parameter, float value)
{
    if (GetODEJoint() != nullptr)
    {
        dJointSetHingeParam(GetODEJoint(), parameter, value);
    }
}

float HingeJoint::GetParameter(int parameter) const
{
    return GetODEJoint() ? static_cast<float>(dJointGetHingeParam(GetODEJoint(), parameter)) : 0.0f;
}

} // namespace oxygen
