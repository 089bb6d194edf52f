/*
 * Wraps an ODE rigid body for a scene-graph leaf. The body is created on link below a Scene,
 * placed at the world pose of its parent, registered with the scene, and destroyed on unlink or
 * destruction. Accessors forward to ODE while the body exists and fall back to zero or identity
 * otherwise. Mass setters check their inputs and replace the whole mass distribution. The script
 * functions at the top forward their arguments to these setters and return false on a bad argument
 * count or value.
 */
#include "oxygen/Body.h"

#include "oxygen/Collider.h"
#include "oxygen/FindAncestor.h"
#include "oxygen/OdeConvert.h"
#include "oxygen/Scene.h"
#include "oxygen/Transform.h"
#include "zeitgeist/LogServer.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setBoxTotal(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float mass;
    salt::Vector3f size;
    // If ReadExactly fails, && skips the setter and the script gets false.
    return in.ReadExactly(mass, size.x(), size.y(), size.z()) && static_cast<Body*>(obj)->SetBoxTotal(mass, size);
}

zeitgeist::ScriptValue setSphereTotal(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float mass;
    float radius;
    return in.ReadExactly(mass, radius) && static_cast<Body*>(obj)->SetSphereTotal(mass, radius);
}

zeitgeist::ScriptValue setCapsuleTotal(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float mass;
    float radius;
    float length;
    return in.ReadExactly(mass, radius, length) && static_cast<Body*>(obj)->SetCapsuleTotal(mass, radius, length);
}

zeitgeist::ScriptValue setMass(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float mass;
    return in.ReadExactly(mass) && static_cast<Body*>(obj)->SetMass(mass);
}

/** Sets one of the drags, which must not be negative. */
template <void (Body::*SetDrag)(float)>
zeitgeist::ScriptValue setDrag(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float drag;
    // Zero turns the drag off in ApplyDrag; a negative value would push a body along its motion.
    if (!in.ReadExactly(drag) || drag < 0.0f)
    {
        return false;
    }
    (static_cast<Body*>(obj)->*SetDrag)(drag);
    return true;
}
} // namespace

void Class_Body::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("setBoxTotal", &setBoxTotal);
    AddFunction("setSphereTotal", &setSphereTotal);
    AddFunction("setCapsuleTotal", &setCapsuleTotal);
    AddFunction("setMass", &setMass);
    AddFunction("setLinearDrag", &setDrag<&Body::SetLinearDrag>);
    AddFunction("setAngularDrag", &setDrag<&Body::SetAngularDrag>);
}

Body::~Body()
{
    // This covers a Body destroyed while still linked; the null check in DestroyODEBody keeps a
    // body that OnUnlink already destroyed from being destroyed twice.
    DestroyODEBody();
}

void Body::OnLink()
{
    auto scene = FindAncestor<Scene>(*this);
    if (!scene)
    {
        // Without a scene there is no world, so no ODE body is made and every accessor stays
        // inert.
        GetLog().Error() << "(Body) ERROR: '" << GetName() << "' is not below a scene\n";
        return;
    }
    mScene = scene;
    mODEBody = dBodyCreate(scene->GetWorld());
    auto transform = std::dynamic_pointer_cast<Transform>(GetParent());
    // The body starts where the scene graph places it, so a robot imported at an offset starts
    // there and not at the origin.
    SetWorldTransform(transform ? transform->GetHierarchyTransform() : Transform::GetParentFrame(*this));
    scene->AddBody(std::static_pointer_cast<Body>(shared_from_this()));

    // colliders linked before their body get attached now
    if (auto parent = GetParent())
    {
        for (const auto& sibling : parent->GetChildren())
        {
            if (auto collider = std::dynamic_pointer_cast<Collider>(sibling))
            {
                // Siblings that are not colliders are skipped by the cast.
                collider->UpdatePlacement();
            }
        }
    }
}

void Body::OnUnlink()
{
    // The scene is held weakly and may already be gone; the ODE body is destroyed either way.
    if (auto scene = mScene.lock())
    {
        scene->RemoveBody(this);
    }
    DestroyODEBody();
}

void Body::DestroyODEBody()
{
    if (mODEBody != nullptr)
    {
        dBodyDestroy(mODEBody);
        // Nulling the handle makes later calls, and the destructor, do nothing.
        mODEBody = nullptr;
    }
}

salt::Vector3f Body::GetPosition() const
{
    return mODEBody ? ToVector(dBodyGetPosition(mODEBody)) : salt::Vector3f();
}

void Body::SetPosition(const salt::Vector3f& pos)
{
    if (mODEBody)
    {
        dBodySetPosition(mODEBody, pos.x(), pos.y(), pos.z());
    }
}

salt::Matrix Body::GetRotation() const
{
    return mODEBody ? ToRotation(dBodyGetRotation(mODEBody)) : salt::Matrix();
}

void Body::SetRotation(const salt::Matrix& rot)
{
    if (mODEBody)
    {
        dMatrix3 r;
        FromRotation(rot, r);
        dBodySetRotation(mODEBody, r);
    }
}

salt::Matrix Body::GetWorldTransform() const
{
    salt::Matrix pose = GetRotation();
    // GetRotation carries no translation, so the position is written into it here.
    pose.SetPos(GetPosition());
    return pose;
}

void Body::SetWorldTransform(const salt::Matrix& pose)
{
    SetRotation(pose);
    SetPosition(pose.Pos());
}

salt::Vector3f Body::GetVelocity() const
{
    return mODEBody ? ToVector(dBodyGetLinearVel(mODEBody)) : salt::Vector3f();
}

void Body::SetVelocity(const salt::Vector3f& vel)
{
    if (mODEBody)
    {
        dBodySetLinearVel(mODEBody, vel.x(), vel.y(), vel.z());
    }
}

salt::Vector3f Body::GetAngularVelocity() const
{
    return mODEBody ? ToVector(dBodyGetAngularVel(mODEBody)) : salt::Vector3f();
}

void Body::SetAngularVelocity(const salt::Vector3f& vel)
{
    if (mODEBody)
    {
        dBodySetAngularVel(mODEBody, vel.x(), vel.y(), vel.z());
    }
}

void Body::Enable()
{
    if (mODEBody)
    {
        dBodyEnable(mODEBody);
    }
}

void Body::Disable()
{
    if (mODEBody)
    {
        dBodyDisable(mODEBody);
    }
}

bool Body::IsEnabled() const
{
    // A Body without an ODE body counts as disabled.
    return mODEBody && dBodyIsEnabled(mODEBody) != 0;
}

float Body::GetMass() const
{
    if (!mODEBody)
    {
        // Zero marks an unlinked body, because any mass that is accepted must be above zero.
        return 0.0f;
    }
    dMass mass;
    dBodyGetMass(mODEBody, &mass);
    return static_cast<float>(mass.mass);
}

bool Body::SetMass(float mass)
{
    // Writing !(mass > 0) also rejects NaN, which a test of mass <= 0 would let through.
    if (!mODEBody || !(mass > 0.0f))
    {
        return false;
    }
    dMass m;
    dBodyGetMass(mODEBody, &m);
    // dMassAdjust scales mass and inertia by the same factor: going from 2 kg to 4 kg doubles the
    // inertia, and the shape of the distribution is kept.
    dMassAdjust(&m, mass);
    return SetMassDistribution(m);
}

bool Body::SetBoxTotal(float mass, const salt::Vector3f& size)
{
    if (!(mass > 0.0f) || !(size.x() > 0.0f) || !(size.y() > 0.0f) || !(size.z() > 0.0f))
    {
        return false;
    }
    dMass m;
    dMassSetBoxTotal(&m, mass, size.x(), size.y(), size.z());
    return SetMassDistribution(m);
}

bool Body::SetSphereTotal(float mass, float radius)
{
    if (!(mass > 0.0f) || !(radius > 0.0f))
    {
        return false;
    }
    dMass m;
    dMassSetSphereTotal(&m, mass, radius);
    return SetMassDistribution(m);
}

bool Body::SetCapsuleTotal(float mass, float radius, float length)
{
    // ODE's capsule direction codes 1, 2 and 3 stand for the x, y and z axes.
    constexpr int kAlongZ = 3;
    // A length of zero is allowed: ODE's length is that of the cylinder part only, so the capsule
    // becomes a sphere.
    if (!(mass > 0.0f) || !(radius > 0.0f) || length < 0.0f)
    {
        return false;
    }
    dMass m;
    dMassSetCapsuleTotal(&m, mass, kAlongZ, radius, length);
    return SetMassDistribution(m);
}

bool Body::SetMassDistribution(const dMass& mass)
{
    if (!mODEBody)
    {
        // Mass set before link fails here, and the script gets false.
        return false;
    }
    dBodySetMass(mODEBody, &mass);
    return true;
}

void Body::ApplyDrag()
{
    // Disabled bodies are not moved by the step, so no drag is added for them.
    if (!mODEBody || !dBodyIsEnabled(mODEBody))
    {
        return;
    }
    if (mLinearDrag > 0.0f)
    {
        const dReal* v = dBodyGetLinearVel(mODEBody);
        // With drag 0.5 and velocity (2, 0, -1), the force is (-1, 0, 0.5).
        dBodyAddForce(mODEBody, -mLinearDrag * v[0], -mLinearDrag * v[1], -mLinearDrag * v[2]);
    }
    if (mAngularDrag > 0.0f)
    {
        const dReal* w = dBodyGetAngularVel(mODEBody);
        // With angular drag 0.1 and angular velocity (0, 0, 10) rad/s, the torque is (0, 0, -1).
        dBodyAddTorque(mODEBody, -mAngularDrag * w[0], -mAngularDrag * w[1], -mAngularDrag * w[2]);
    }
}

} // namespace oxygen
