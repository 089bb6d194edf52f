#ifndef OXYGEN_SCENE_H
#define OXYGEN_SCENE_H

#include "oxygen/ContactPoint.h"
#include "oxygen/IslandBudget.h"
#include "oxygen/Transform.h"

#include <ode/ode.h>

#include <deque>
#include <memory>
#include <vector>

namespace oxygen
{

class Body;
class Collider;

/** The root of the scene graph ("/usr/scene") and its physics: one ODE world
 *  with gravity along -z, one collision space and the contacts between colliders.
 *
 * Linked into a tree that has a simulation server at "/sys/server/simulation",
 * the scene registers its Step there as the loop's physics step.
 */
class Scene : public Transform
{
public:
    static constexpr float kGravity = -9.81f;

    Scene();
    ~Scene() override;

    void OnLink() override;
    void OnUnlink() override;

    dWorldID GetWorld() const { return mWorld; }
    dSpaceID GetODESpace() const { return mSpace; }

    /** Advances the physics by deltaTime seconds in one step of ODE's exact solver.
     *  (The iterative solver blows up with the robot's light joint housings; one
     *  exact step per 0.02 s keeps the joints together even under full-speed
     *  random motor commands, and smaller steps would cost the speed the training needs.) */
    void Step(float deltaTime);

    /** The physics time (s): the sum of all steps so far. Unlike the simulation
     *  time it is never reset, so sensors can measure rates against it. */
    double GetPhysicsTime() const { return mPhysicsTime; }

    /** The contacts of collider in the last step. */
    std::vector<ContactPoint> GetContacts(const Collider& collider) const;

    /** Bodies take part in the drag applied before each physics step while they are registered. */
    void AddBody(const std::shared_ptr<Body>& body);
    void RemoveBody(const Body* body);

private:
    struct Contact
    {
        dGeomID geom1;
        dGeomID geom2;
        salt::Vector3f position;
        const dJointFeedback* feedback;
        dJointID joint;
    };

    static void NearCallback(void* data, dGeomID geom1, dGeomID geom2);
    void AddContacts(dGeomID geom1, dGeomID geom2);
    /** A contact joint between the bodies of the geometries; against the world when geom2 is null. */
    dJointID MakeContact(const dContact& contact, dGeomID geom1, dGeomID geom2);
    /** Keeps every island within the exact solver's budget (see IslandBudget). */
    void SettleIslands();

    dWorldID mWorld = nullptr;
    dSpaceID mSpace = nullptr;
    dJointGroupID mContactGroup = nullptr;
    double mPhysicsTime = 0.0;
    std::vector<std::weak_ptr<Body>> mBodies;
    std::vector<Contact> mContacts;
    IslandBudget mIslands;
    /** Stable addresses: ODE writes the contact forces here during the step. */
    std::deque<dJointFeedback> mFeedback;
};

/** Script functions: importScene(fileName) imports a scene file below the scene. */
class Class_Scene : public zeitgeist::Class
{
public:
    Class_Scene() : Class("Scene") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Scene>(); }
};

} // namespace oxygen

#endif
