#ifndef OXYGEN_JOINT_H
#define OXYGEN_JOINT_H

#include "zeitgeist/Class.h"
#include "zeitgeist/Node.h"

#include <ode/ode.h>

#include <memory>

namespace oxygen
{

class Body;

/** A constraint between two bodies; the ODE joint exists while the node is
 *  linked below a Scene. Its children (a joint's perceptor and effector, for
 *  instance) take their frame from the Transform above the joint.
 *
 * The limit and motor settings use ODE's joint parameters (angles in radians).
 */
class Joint : public zeitgeist::Node
{
public:
    enum EBodyIndex
    {
        BI_FIRST = 0,
        BI_SECOND = 1
    };

    ~Joint() override;

    void OnLink() override;
    void OnUnlink() override;

    /** The ODE joint, or nullptr outside a scene. */
    dJointID GetODEJoint() const { return mJoint; }

    /** Connects the two bodies; a missing second body fixes the first to the world.
     *  Anchor and axis are set after attaching. False without a joint or a first body. */
    bool Attach(const std::shared_ptr<Body>& body1, const std::shared_ptr<Body>& body2);
    std::shared_ptr<Body> GetBody(EBodyIndex index) const;
    bool IsAttached() const { return mAttached; }

    void SetLowStop(float angle) { SetParameter(dParamLoStop, angle); }
    float GetLowStop() const { return GetParameter(dParamLoStop); }
    void SetHighStop(float angle) { SetParameter(dParamHiStop, angle); }
    float GetHighStop() const { return GetParameter(dParamHiStop); }
    /** The motor's target velocity. */
    void SetMotorVelocity(float velocity) { SetParameter(dParamVel, velocity); }
    float GetMotorVelocity() const { return GetParameter(dParamVel); }
    /** The largest force (torque) the motor uses; 0 turns it off. */
    void SetMaxMotorForce(float force) { SetParameter(dParamFMax, force); }
    float GetMaxMotorForce() const { return GetParameter(dParamFMax); }

    /** ODE joint parameters (dParamLoStop, dParamVel, dParamCFM, ...); 0 without a joint. */
    virtual void SetParameter(int parameter, float value) = 0;
    virtual float GetParameter(int parameter) const = 0;

protected:
    virtual dJointID CreateJoint(dWorldID world) const = 0;

private:
    void DestroyJoint();

    dJointID mJoint = nullptr;
    bool mAttached = false;
    std::weak_ptr<Body> mBodies[2];
};

/** Script functions of every joint (paths relative to the joint node, angles in degrees):
 *  attach(body1Path, body2Path), setLowStopDeg(a), setHighStopDeg(a), setMaxMotorForce(f),
 *  setCFM(v), setStopCFM(v), setStopERP(v), setFudgeFactor(v), setStopBounce(v). */
class Class_Joint : public zeitgeist::Class
{
public:
    Class_Joint() : Class("Joint") {}
    void DefineClass() override;
};

} // namespace oxygen

#endif
