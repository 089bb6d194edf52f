#ifndef OXYGEN_HINGEJOINT_H
#define OXYGEN_HINGEJOINT_H

#include "oxygen/Joint.h"
#include "salt/Vector3f.h"

namespace oxygen
{

/** A hinge: the first body turns relative to the second about one axis.
 *
 * Anchor and axis are given in the frame of the joint node (the pose of the
 * Transform above it) and need the joint attached; the pose at that moment is
 * angle 0. A positive angle turns the first body about the axis by the right-hand rule.
 */
class HingeJoint : public Joint
{
public:
    /** False when the joint is not attached. */
    bool SetAnchor(const salt::Vector3f& anchor);
    /** The anchor on the first or second body, in the frame of the joint node. */
    salt::Vector3f GetAnchor(EBodyIndex index) const;
    /** The anchor on the first or second body, in world coordinates. */
    salt::Vector3f GetWorldAnchor(EBodyIndex index) const;

    /** False when the joint is not attached or the axis is zero. */
    bool SetAxis(const salt::Vector3f& axis);
    /** The axis in world coordinates. */
    salt::Vector3f GetAxis() const;

    /** The angle (rad) and its rate (rad/s). */
    float GetAngle() const;
    float GetRate() const;
    /** Whether the angle lies strictly between the low and the high stop. */
    bool IsInsideLimits() const;

    /** The fastest the joint's motor may be told to turn (rad/s); kept for the joint's effector. */
    void SetMaxSpeed(float speed) { mMaxSpeed = speed; }
    float GetMaxSpeed() const { return mMaxSpeed; }

    void SetParameter(int parameter, float value) override;
    float GetParameter(int parameter) const override;

protected:
    dJointID CreateJoint(dWorldID world) const override;

private:
    float mMaxSpeed = 0.0f;
};

/** Script functions (in the frame of the joint node): setAnchor(x, y, z), setAxis(x, y, z),
 *  setMaxSpeed(rad/s). */
class Class_HingeJoint : public zeitgeist::Class
{
public:
    Class_HingeJoint() : Class("HingeJoint") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<HingeJoint>(); }
};

} // namespace oxygen

#endif
