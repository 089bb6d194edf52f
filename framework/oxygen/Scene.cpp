/*
 * Owns a physics world, collision space and contact joint group for a scene node and advances them
 * on each physics step. Step drops the last step's contacts, applies drag to the registered
 * bodies, and lets the space report close geometry pairs to NearCallback. AddContacts turns each
 * colliding pair into contact joints with a combined surface and records each one with force
 * feedback. The island helper then settles before the world is stepped. Linking registers the step
 * with the simulation server through a weak reference and unlinking clears it, while the script
 * function importScene loads a scene file below this node.
 */
#include "oxygen/Scene.h"

#include "oxygen/Body.h"
#include "oxygen/Collider.h"
#include "oxygen/OdeConvert.h"
#include "oxygen/PhysicsError.h"
#include "oxygen/RubySceneImporter.h"
#include "oxygen/SimulationServer.h"
#include "zeitgeist/Core.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

namespace oxygen
{

namespace
{
const std::string kSimulationServerPath = "/sys/server/simulation";
// The size of the array given to dCollide, so a geometry pair yields at most this many contact
// points per step.
constexpr int kMaxContacts = 4;
/** Error reduction and constraint force mixing of the joints (ODE's defaults are 0.2 and 1e-5). */
constexpr dReal kWorldERP = 0.2;
constexpr dReal kWorldCFM = 1e-5;
/** Contacts may sink this deep without correction, so that resting contacts stay stable. */
constexpr dReal kContactSurfaceLayer = 0.001;
/** Below this incoming speed a contact does not bounce. */
constexpr dReal kMinBounceVelocity = 0.1;

void InitODE()
{
    static std::once_flag once;
    // std::call_once runs this once per process, however many scenes are constructed and even when
    // they are constructed concurrently.
    std::call_once(once, [] {
        dInitODE2(0);
        PhysicsError::InstallHandlers();
    });
}

zeitgeist::ScriptValue importScene(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    std::string fileName;
    // The script passes exactly one argument, the file name; anything else returns false.
    if (!in.ReadExactly(fileName))
    {
        return false;
    }
    // The cast relies on DefineClass registering this function only for Scene.
    auto* scene = static_cast<Scene*>(obj);
    RubySceneImporter importer(scene->GetCore());
    // No template values are passed, so a scene file whose templ names parameters fails to import
    // here.
    return importer.Import(fileName, std::static_pointer_cast<zeitgeist::Node>(scene->shared_from_this()),
                           zeitgeist::ParameterList());
}
} // namespace

void Class_Scene::DefineClass()
{
    AddBaseClass("oxygen/Transform");
    AddFunction("importScene", &importScene);
}

Scene::Scene()
{
    InitODE();
    mWorld = dWorldCreate();
    dWorldSetGravity(mWorld, 0, 0, kGravity);
    dWorldSetERP(mWorld, kWorldERP);
    dWorldSetCFM(mWorld, kWorldCFM);
    dWorldSetContactSurfaceLayer(mWorld, kContactSurfaceLayer);
    mSpace = dHashSpaceCreate(nullptr);
    // Cleanup off: destroying the space does not destroy the geometries still in it.
    dSpaceSetCleanup(mSpace, 0);
    // Contact joints are created into this group and dropped all at once at the start of each
    // step.
    mContactGroup = dJointGroupCreate(0);
}

Scene::~Scene()
{
    // the bodies, joints and geometry below must go before the world and space they live in
    UnlinkChildren();
    dJointGroupDestroy(mContactGroup);
    dSpaceDestroy(mSpace);
    dWorldDestroy(mWorld);
}

void Scene::OnLink()
{
    auto core = GetCore();
    auto simulation = core ? std::dynamic_pointer_cast<SimulationServer>(core->Get(kSimulationServerPath)) : nullptr;
    if (simulation)
    {
        std::weak_ptr<Scene> self = std::static_pointer_cast<Scene>(shared_from_this());
        // Weak capture: the server may hold this function after the scene is gone, and a step then
        // does nothing.
        simulation->SetPhysicsStep([self](float deltaTime) {
            if (auto scene = self.lock())
            {
                scene->Step(deltaTime);
            }
        });
    }
}

void Scene::OnUnlink()
{
    auto core = GetCore();
    auto simulation = core ? std::dynamic_pointer_cast<SimulationServer>(core->Get(kSimulationServerPath)) : nullptr;
    if (simulation)
    {
        simulation->SetPhysicsStep(nullptr);
    }
}

void Scene::Step(float deltaTime)
{
    // Written as a negated comparison so that NaN, zero and negative steps all return without
    // touching the world.
    if (!(deltaTime > 0.0f))
    {
        return;
    }
    // Last step's contact joints, contact records and feedback are cleared together.
    dJointGroupEmpty(mContactGroup);
    mContacts.clear();
    mFeedback.clear();
    // Drag is applied before collision and the world step, so it acts within this step; expired
    // bodies are skipped.
    for (const auto& weak : mBodies)
    {
        if (auto body = weak.lock())
        {
            body->ApplyDrag();
        }
    }
    dSpaceCollide(mSpace, this, &Scene::NearCallback);
    // Runs after all contacts are known and before the world step, so joints the helper adds, or
    // contacts it disables, take part in this step.
    SettleIslands();
    dWorldStep(mWorld, deltaTime);
    mPhysicsTime += deltaTime;
}

void Scene::NearCallback(void* data, dGeomID geom1, dGeomID geom2)
{
    if (dGeomIsSpace(geom1) || dGeomIsSpace(geom2))
    {
        // the members of a space meet the rest of the scene, never each other
        dSpaceCollide2(geom1, geom2, data, &Scene::NearCallback);
        return;
    }
    static_cast<Scene*>(data)->AddContacts(geom1, geom2);
}

void Scene::AddContacts(dGeomID geom1, dGeomID geom2)
{
    dBodyID body1 = dGeomGetBody(geom1);
    dBodyID body2 = dGeomGetBody(geom2);
    if (body1 == nullptr)
    {
        // the first geometry carries a body, so that the first feedback force is a body's
        std::swap(geom1, geom2);
        std::swap(body1, body2);
    }
    // Pairs on one body get no contacts. This includes two geometries that both have no body, and
    // bodies already joined by a non-contact joint.
    if (body1 == body2 || (body1 && body2 && dAreConnectedExcluding(body1, body2, dJointTypeContact)))
    {
        return;
    }
    const auto* collider1 = static_cast<const Collider*>(dGeomGetData(geom1));
    const auto* collider2 = static_cast<const Collider*>(dGeomGetData(geom2));
    // Geometry without a Collider in its user data is ignored.
    if (collider1 == nullptr || collider2 == nullptr)
    {
        return;
    }
    dContactGeom contacts[kMaxContacts];
    const int count = dCollide(geom1, geom2, kMaxContacts, contacts, sizeof(dContactGeom));
    if (count <= 0)
    {
        return;
    }
    // Both colliders' surfaces are merged into one set of contact parameters, shared by every
    // point of the pair.
    const ContactSurface surface = ContactSurface::Combine(collider1->GetSurface(), collider2->GetSurface());
    dContact contact{};
    contact.surface.mode = dContactSoftERP | dContactSoftCFM | dContactSlip1 | dContactSlip2;
    contact.surface.mu = surface.friction;
    contact.surface.soft_erp = surface.softERP;
    contact.surface.soft_cfm = surface.softCFM;
    contact.surface.slip1 = surface.slip;
    contact.surface.slip2 = surface.slip;
    // Bounce is switched on only for a positive value, and then only contacts faster than
    // kMinBounceVelocity bounce.
    if (surface.bounce > 0.0f)
    {
        contact.surface.mode |= dContactBounce;
        contact.surface.bounce = surface.bounce;
        contact.surface.bounce_vel = kMinBounceVelocity;
    }
    for (int i = 0; i < count; ++i)
    {
        contact.geom = contacts[i];
        const dJointID joint = MakeContact(contact, geom1, geom2);
        // Only contacts between two bodies go to the island helper; contacts with static geometry
        // are not noted.
        if (body2 != nullptr)
        {
            mIslands.Note(joint, contact, geom1, geom2);
        }
    }
}

dJointID Scene::MakeContact(const dContact& contact, dGeomID geom1, dGeomID geom2)
{
    const dJointID joint = dJointCreateContact(mWorld, mContactGroup, &contact);
    // geom2 is null for contacts the island helper creates, which attaches the joint to the first
    // body and the static environment.
    dJointAttach(joint, dGeomGetBody(geom1), geom2 != nullptr ? dGeomGetBody(geom2) : nullptr);
    // Each joint gets its own feedback record, which ODE fills during the world step, so
    // GetContacts reports the forces of the last step.
    mFeedback.emplace_back();
    dJointSetFeedback(joint, &mFeedback.back());
    mContacts.push_back({geom1, geom2, ToVector(contact.geom.pos), &mFeedback.back(), joint});
    return joint;
}

void Scene::SettleIslands()
{
    mIslands.Settle([this](const dContact& contact, dGeomID geom) { MakeContact(contact, geom, nullptr); });
    // Contacts whose joints were disabled while settling are dropped, so GetContacts does not
    // report them.
    mContacts.erase(std::remove_if(mContacts.begin(), mContacts.end(),
                                   [](const Contact& contact) { return dJointIsEnabled(contact.joint) == 0; }),
                    mContacts.end());
}

std::vector<ContactPoint> Scene::GetContacts(const Collider& collider) const
{
    std::vector<ContactPoint> result;
    const dGeomID geom = collider.GetODEGeom();
    if (geom == nullptr)
    {
        return result;
    }
    for (const auto& contact : mContacts)
    {
        // f1 is the force on the joint's first body and f2 on the second, so each collider gets
        // the force on its own side.
        if (contact.geom1 == geom)
        {
            result.push_back({contact.position, ToVector(contact.feedback->f1)});
        }
        else if (contact.geom2 == geom)
        {
            result.push_back({contact.position, ToVector(contact.feedback->f2)});
        }
    }
    return result;
}

void Scene::AddBody(const std::shared_ptr<Body>& body)
{
    // Held weakly, so registering does not keep a body alive.
    mBodies.push_back(body);
}

void Scene::RemoveBody(const Body* body)
{
    mBodies.erase(std::remove_if(mBodies.begin(), mBodies.end(),
                                 [body](const std::weak_ptr<Body>& weak) {
                                     auto locked = weak.lock();
                                     // Besides the given body, expired entries are pruned on every
                                     // removal.
                                     return !locked || locked.get() == body;
                                 }),
                  mBodies.end());
}

} // namespace oxygen
