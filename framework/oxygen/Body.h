#ifndef OXYGEN_BODY_H
#define OXYGEN_BODY_H

#include "salt/Matrix.h"
#include "salt/Vector3f.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <ode/ode.h>

#include <memory>

namespace oxygen
{

class Scene;

/** A rigid body of the physics.
 *
 * The ODE body exists while the Body is linked below a Scene: it is created on
 * link at the pose of the Transform above it and destroyed on unlink. Without
 * it, reads give zero (identity rotation) and writes do nothing.
 * Drag is a force against the motion: -linear drag * velocity, and a torque
 * -angular drag * angular velocity, applied before every physics step.
 */
class Body : public zeitgeist::Leaf
{
public:
    ~Body() override;

    void OnLink() override;
    void OnUnlink() override;

    /** The ODE body, or nullptr outside a scene. */
    dBodyID GetODEBody() const { return mODEBody; }

    salt::Vector3f GetPosition() const;
    void SetPosition(const salt::Vector3f& pos);
    /** The rotation, as a matrix without translation. */
    salt::Matrix GetRotation() const;
    /** Takes the rotation part of rot. */
    void SetRotation(const salt::Matrix& rot);
    /** Rotation and position in one matrix. */
    salt::Matrix GetWorldTransform() const;
    void SetWorldTransform(const salt::Matrix& pose);

    salt::Vector3f GetVelocity() const;
    void SetVelocity(const salt::Vector3f& vel);
    /** Angular velocity (rad/s) in world coordinates. */
    salt::Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const salt::Vector3f& vel);

    void Enable();
    void Disable();
    bool IsEnabled() const;

    float GetMass() const;
    /** Scales the mass distribution to the new total mass. */
    bool SetMass(float mass);
    /** Mass distributions of solids of a given total mass; sizes x, y, z; capsules lie along z. */
    bool SetBoxTotal(float mass, const salt::Vector3f& size);
    bool SetSphereTotal(float mass, float radius);
    bool SetCapsuleTotal(float mass, float radius, float length);

    void SetLinearDrag(float drag) { mLinearDrag = drag; }
    void SetAngularDrag(float drag) { mAngularDrag = drag; }
    /** Adds the drag force and torque for the coming physics step. */
    void ApplyDrag();

private:
    bool SetMassDistribution(const dMass& mass);
    void DestroyODEBody();

    dBodyID mODEBody = nullptr;
    std::weak_ptr<Scene> mScene;
    float mLinearDrag = 0.0f;
    float mAngularDrag = 0.0f;
};

/** Script functions: setBoxTotal(mass, x, y, z), setSphereTotal(mass, radius),
 *  setCapsuleTotal(mass, radius, length), setMass(mass), setLinearDrag(d), setAngularDrag(d). */
class Class_Body : public zeitgeist::Class
{
public:
    Class_Body() : Class("Body") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Body>(); }
};

} // namespace oxygen

#endif
