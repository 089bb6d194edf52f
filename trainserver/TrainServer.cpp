/*
 * Gives an agent's training code access to its in-process scene by path. Each robot part is looked
 * up as ScenePath + "AgentAspect" + active id + "/spacenao/" + the part's scene name, and the ball
 * is looked up under ScenePath + "Ball". Moves, saves and restores act on every Body below the
 * torso's ancestor Transform, with the torso as the reference. The current TrainSystem is created
 * by class name at kNodePath + "/" + className and driven through Step, which restarts it and
 * zeroes the simulation clocks once simulated time passes kResetTime. The functions at the end
 * expose these operations to scripts under the names DefineClass registers.
 */
#include "trainserver/TrainServer.h"

#include "oxygen/Body.h"
#include "oxygen/FindAncestor.h"
#include "oxygen/Joint.h"
#include "oxygen/SimControlNode.h"
#include "oxygen/SimulationServer.h"
#include "oxygen/Transform.h"
#include "trainserver/TrainSystem.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/CoreContext.h"
#include "zeitgeist/LogServer.h"

namespace
{
const std::string kSimulationName = "simulation";
const std::string kAgentAspectName = "AgentAspect";
const std::string kRobotSpace = "/spacenao/";
const std::string kBallName = "Ball";
const std::string kBallPhysicsName = "Ball/physics";
const std::string kBodyClassName = "Body";
// π/180, so 90 degrees becomes about 1.5708 radians.
const double kDegToRad = 0.017453292519943295;

// Scene names by RobotPartId; 8 and 9 reach the upper arms as 6 and 7 do.
const std::pair<int, const char*> kRobotParts[] = {
    {1, "head"},       {2, "neck"},       {3, "body"},       {4, "lshoulder"}, {5, "rshoulder"},
    {6, "lupperarm"},  {7, "rupperarm"},  {8, "lupperarm"},  {9, "rupperarm"}, {10, "llowerarm"},
    {11, "rlowerarm"}, {12, "lhip1"},     {13, "rhip1"},     {14, "lhip2"},    {15, "rhip2"},
    {16, "lthigh"},    {17, "rthigh"},    {18, "lshank"},    {19, "rshank"},   {20, "lankle"},
    {21, "rankle"},    {22, "lfoot"},     {23, "rfoot"}};

/** The first direct child whose class is exactly "Body" (not a class derived from it). */
std::shared_ptr<oxygen::Body> FindBodyChild(const zeitgeist::Node& node)
{
    // A child whose class object is missing is skipped, and the result is null when no child
    // matches.
    for (const auto& child : node.GetChildren())
    {
        auto cls = child->GetClass();
        if (cls && cls->GetName() == kBodyClassName)
        {
            return std::dynamic_pointer_cast<oxygen::Body>(child);
        }
    }
    return nullptr;
}

/** The body's rotation with its world position as translation. */
salt::Matrix BodyPose(const oxygen::Body& body)
{
    // The rotation is set first and SetPos then overwrites the translation, so one matrix carries
    // the whole pose that RestoreRobotScene later splits with Pos().
    salt::Matrix pose = body.GetRotation();
    pose.SetPos(body.GetPosition());
    return pose;
}

// Zeroing both velocities stops the body, so a moved or restored robot does not keep its old
// motion.
void PlaceAtRest(oxygen::Body& body, const salt::Vector3f& pos, const salt::Matrix& rotation)
{
    body.SetPosition(pos);
    body.SetVelocity(salt::Vector3f());
    body.SetAngularVelocity(salt::Vector3f());
    body.SetRotation(rotation);
}
} // namespace

// The simulation server is resolved once, at link time; without it Step and ResetSimTime do
// nothing. The active id starts at "1", so parts are sought under AgentAspect1 until SetActiveId
// changes it.
void TrainServer::OnLink()
{
    auto core = GetCore();
    const auto simulation =
        core ? std::dynamic_pointer_cast<oxygen::SimulationServer>(core->Get(ServerPath + kSimulationName)) : nullptr;
    mSimulationServer = simulation;
    if (!simulation)
    {
        GetLog().Error() << "(TrainServer) ERROR: SimulationServer not found\n";
    }
    SetupRobotPartMap();
    mActiveId = "1";
}

void TrainServer::OnUnlink()
{
    mTrainSystem.reset();
}

void TrainServer::SetupRobotPartMap()
{
    // Cleared first so that a second link rebuilds the map instead of keeping old entries; ids 8
    // and 9 reuse the upper-arm names, so both lead to the same transforms as 6 and 7.
    mRobotPartNames.clear();
    for (const auto& part : kRobotParts)
    {
        mRobotPartNames[part.first] = part.second;
    }
}

void TrainServer::SetActiveId(const std::string& id)
{
    if (!id.empty())
    {
        mActiveId = id;
    }
}

std::shared_ptr<oxygen::Transform> TrainServer::GetRobotPartTransform(int partId)
{
    // For example, part 3 with active id "1" is looked up at ScenePath +
    // "AgentAspect1/spacenao/body". An id missing from the map is logged and gives null before the
    // core is touched.
    const auto name = mRobotPartNames.find(partId);
    if (name == mRobotPartNames.end())
    {
        GetLog().Error() << "(TrainServer) unknown robot part!" << std::endl;
        return nullptr;
    }
    auto core = GetCore();
    if (!core)
    {
        return nullptr;
    }
    return std::dynamic_pointer_cast<oxygen::Transform>(
        core->Get(ScenePath + kAgentAspectName + mActiveId + kRobotSpace + name->second));
}

std::shared_ptr<oxygen::Joint> TrainServer::GetRobotPartJoint(int partId)
{
    auto transform = GetRobotPartTransform(partId);
    if (!transform)
    {
        GetLog().Error() << "(TrainServer) RobotPart Transform get failed!\n";
        return nullptr;
    }
    // Takes the Joint found below the part's transform; a part without one logs an error and
    // yields null.
    auto joint = transform->FindChildOfType<oxygen::Joint>();
    if (!joint)
    {
        GetLog().Error() << "(TrainServer) RobotPart Joint get failed!\n";
    }
    return joint;
}

std::shared_ptr<oxygen::Body> TrainServer::GetRobotPartBody(int partId)
{
    auto transform = GetRobotPartTransform(partId);
    if (!transform)
    {
        GetLog().Error() << "(TrainServer) RobotPart " << partId << " Transform get failed!\n";
        return nullptr;
    }
    // Failures are logged with the part id, so a missing body can be told apart from a missing
    // transform.
    auto body = FindBodyChild(*transform);
    if (!body)
    {
        GetLog().Error() << "(TrainServer) RobotPart " << partId << " Body get failed!\n";
    }
    return body;
}

salt::Vector3f TrainServer::GetRobotPartPos(int partId)
{
    auto body = GetRobotPartBody(partId);
    if (!body)
    {
        GetLog().Error() << "(TrainServer) Body get failed!\n";
        // (0, 0, 0) stands for a missing body; a caller that must tell this from a real origin
        // should check GetRobotPartBody.
        return salt::Vector3f();
    }
    return body->GetPosition();
}

salt::Matrix TrainServer::GetRobotPartMatrix(int partId)
{
    auto body = GetRobotPartBody(partId);
    if (!body)
    {
        GetLog().Error() << "(TrainServer) Body get failed!\n";
        return salt::Matrix::Identity();
    }
    return BodyPose(*body);
}

bool TrainServer::CollectRobotBodies(const std::string& operation, Bodies& bodies)
{
    // The robot's root is reached from the torso's transform, so without a torso nothing is
    // collected; every Body below that root, the torso's included, is gathered.
    auto torso = GetRobotPartTransform(kTorsoId);
    auto root = torso ? oxygen::FindAncestor<oxygen::Transform>(*torso) : nullptr;
    if (!root)
    {
        GetLog().Error() << "(TrainServer) " << operation << " ERROR: can't get parent node.\n";
        return false;
    }
    root->ForEachDescendantOfType<oxygen::Body>([&bodies](const auto& body) { bodies.push_back(body); });
    if (bodies.empty())
    {
        GetLog().Error() << "(TrainServer) " << operation << " ERROR: agent aspect doesn't have "
                         << "children of type Body\n";
        return false;
    }
    return true;
}

bool TrainServer::MoveAndRotateAgent(const salt::Vector3f& pos, float headingDeg)
{
    // Read before anything moves, because each body is placed relative to the torso's old
    // position.
    const salt::Vector3f torsoPos = GetRobotPartPos(kTorsoId);
    Bodies bodies;
    if (!CollectRobotBodies("MoveAndRotateAgent", bodies))
    {
        return false;
    }
    auto torso = GetRobotPartBody(kTorsoId);
    if (!torso)
    {
        return false;
    }

    // M turns the torso's rotation into the upright heading; applied to every
    // body about the torso's position, it keeps the robot's shape.
    const salt::Matrix heading = salt::Matrix::RotationZ(static_cast<float>(headingDeg * kDegToRad));
    // For example, with the torso yawed 30° and headingDeg 90, move = Rz(90°)·R⁻¹. The torso's new
    // rotation move·R is then exactly Rz(90°), and its offset p − torsoPos = 0 lands on pos.
    const salt::Matrix move = heading * torso->GetRotation().RotationInverse();

    for (const auto& body : bodies)
    {
        const salt::Vector3f p = body->GetPosition();
        const salt::Matrix rotation = body->GetRotation();
        // Each body's offset from the old torso position is rotated by move and added to pos, and
        // its rotation is premultiplied by move. A body 0.1 m from the torso therefore ends 0.1 m
        // from pos, turned with the rest.
        PlaceAtRest(*body, move.Rotate(p - torsoPos) + pos, move * rotation);
    }
    return true;
}

bool TrainServer::SaveRobotScene()
{
    Bodies bodies;
    if (!CollectRobotBodies("SaveRobotScene", bodies))
    {
        return false;
    }
    // Cleared only after collection succeeded, so a failed save keeps the previous set of poses.
    mSavedScene.clear();
    for (const auto& body : bodies)
    {
        // Keyed by body pointer, so RestoreRobotScene matches bodies by identity and a robot
        // imported anew after the save finds no saved entries.
        mSavedScene[body] = BodyPose(*body);
    }
    return true;
}

bool TrainServer::RestoreRobotScene()
{
    Bodies bodies;
    if (!CollectRobotBodies("RestoreRobotScene", bodies))
    {
        return false;
    }
    for (const auto& body : bodies)
    {
        // A body absent from the saved map is logged and left where it is while the others are
        // restored; the call still returns true.
        const auto saved = mSavedScene.find(body);
        if (saved == mSavedScene.end())
        {
            GetLog().Error() << "(TrainServer) RestoreRobotScene: unknown robot part!" << std::endl;
            continue;
        }
        // The saved translation becomes the position and the same matrix supplies the rotation;
        // both velocities are zeroed.
        PlaceAtRest(*body, saved->second.Pos(), saved->second);
    }
    return true;
}

std::shared_ptr<oxygen::Transform> TrainServer::GetBallTransform()
{
    auto core = GetCore();
    auto ball = core ? std::dynamic_pointer_cast<oxygen::Transform>(core->Get(ScenePath + kBallName)) : nullptr;
    if (!ball)
    {
        GetLog().Error() << "(TrainServer) Ball Transform get failed!\n";
    }
    return ball;
}

std::shared_ptr<oxygen::Body> TrainServer::GetBallBody()
{
    auto transform = GetBallTransform();
    if (!transform)
    {
        return nullptr;
    }
    auto body = FindBodyChild(*transform);
    if (!body)
    {
        GetLog().Error() << "(TrainServer) Ball Body get failed!\n";
    }
    return body;
}

salt::Vector3f TrainServer::GetBallPos()
{
    auto body = GetBallBody();
    // kNoBall in all three coordinates marks a missing ball body.
    return body ? body->GetPosition() : salt::Vector3f(kNoBall, kNoBall, kNoBall);
}

std::shared_ptr<oxygen::Body> TrainServer::GetBallPhysics() const
{
    auto core = GetCore();
    // Reaches the ball's physics body directly by path and logs nothing, so DropBall and
    // SetBallVel quietly do nothing when it is absent.
    return core ? std::dynamic_pointer_cast<oxygen::Body>(core->Get(ScenePath + kBallPhysicsName)) : nullptr;
}

void TrainServer::DropBall(const salt::Vector3f& pos)
{
    if (auto body = GetBallPhysics())
    {
        body->SetPosition(pos);
        body->SetVelocity(salt::Vector3f());
        body->SetAngularVelocity(salt::Vector3f());
    }
}

void TrainServer::SetBallVel(const salt::Vector3f& vel)
{
    if (auto body = GetBallPhysics())
    {
        // Enabled first so that a disabled ball takes up the new velocity.
        body->Enable();
        body->SetVelocity(vel);
    }
}

bool TrainServer::Init(const std::string& className)
{
    GetLog().Normal() << "(TrainServer) Init " << className << "\n";
    // The old system is released before anything else, so an empty name or a failed creation
    // leaves no training system running.
    mTrainSystem.reset();
    if (className.empty())
    {
        return true;
    }

    auto core = GetCore();
    const std::string path = kNodePath + "/" + className;
    // An earlier system of the same class gives up its path to the new one.
    if (auto earlier = core ? std::dynamic_pointer_cast<TrainSystem>(core->Get(path)) : nullptr)
    {
        earlier->Unlink();
    }
    // Null when the core is missing or the class cannot be created; an object that is not a
    // TrainSystem also fails the cast below and is reported as not creatable.
    auto created = core ? core->CreateContext()->New(className, path) : nullptr;
    auto system = std::dynamic_pointer_cast<TrainSystem>(created);
    if (!system)
    {
        GetLog().Error() << "(TrainServer) ERROR: unable to create " << className << "\n";
        return false;
    }
    mTrainSystem = system;
    if (!system->Init())
    {
        GetLog().Error() << "(TrainServer) ERROR: unable to initialize " << className << "\n";
        return false;
    }
    return true;
}

void TrainServer::Step()
{
    // held here: the training system may replace itself through a script call
    const std::shared_ptr<TrainSystem> system = mTrainSystem;
    const auto simulation = mSimulationServer.lock();
    if (!system || !simulation)
    {
        return;
    }
    // For example, at a simulated time of 1200.02 s this cycle resets the clocks and calls Restart
    // instead of Step; the next cycle, with the time back near 0, steps again.
    if (simulation->GetTime() > kResetTime)
    {
        ResetSimTime();
        system->Restart();
    }
    else
    {
        system->Step();
    }
}

void TrainServer::ResetSimTime()
{
    const auto simulation = mSimulationServer.lock();
    if (!simulation)
    {
        return;
    }
    simulation->ResetTime();
    // Only direct children of the simulation server are visited. Each SimControlNode among them
    // has its own time set to 0, so that it agrees with the reset simulation time.
    for (const auto& child : simulation->GetChildren())
    {
        if (auto node = std::dynamic_pointer_cast<oxygen::SimControlNode>(child))
        {
            node->SetTime(0.0f);
        }
    }
}

namespace
{
TrainServer& Self(zeitgeist::Object* obj)
{
    // Relies on these functions being registered only by Class_TrainServer, so obj is taken to be
    // a TrainServer.
    return *static_cast<TrainServer*>(obj);
}

zeitgeist::ScriptValue init(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    std::string className;
    // When the parameters do not read as one string, the script gets false and the training system
    // is left unchanged.
    if (!in.ReadExactly(className))
    {
        return false;
    }
    return Self(obj).Init(className);
}

zeitgeist::ScriptValue setActiveId(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    std::string id;
    if (!in.ReadExactly(id))
    {
        return false;
    }
    Self(obj).SetActiveId(id);
    return true;
}

zeitgeist::ScriptValue getActiveId(zeitgeist::Object* obj, const zeitgeist::ParameterList&)
{
    return Self(obj).GetActiveId();
}

zeitgeist::ScriptValue moveAndRotateAgent(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    salt::Vector3f pos;
    float headingDeg;
    // Four numbers: the x, y and z of the torso's target, then the heading in degrees.
    if (!in.ReadExactly(pos.x(), pos.y(), pos.z(), headingDeg))
    {
        return false;
    }
    return Self(obj).MoveAndRotateAgent(pos, headingDeg);
}

zeitgeist::ScriptValue dropBall(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    salt::Vector3f pos;
    if (!in.ReadExactly(pos.x(), pos.y(), pos.z()))
    {
        return false;
    }
    Self(obj).DropBall(pos);
    return true;
}

zeitgeist::ScriptValue setBallVel(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    salt::Vector3f vel;
    if (!in.ReadExactly(vel.x(), vel.y(), vel.z()))
    {
        return false;
    }
    Self(obj).SetBallVel(vel);
    return true;
}

zeitgeist::ScriptValue saveRobotScene(zeitgeist::Object* obj, const zeitgeist::ParameterList&)
{
    return Self(obj).SaveRobotScene();
}

zeitgeist::ScriptValue restoreRobotScene(zeitgeist::Object* obj, const zeitgeist::ParameterList&)
{
    return Self(obj).RestoreRobotScene();
}

zeitgeist::ScriptValue getBallPos(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    int index = 0;
    // Index 0, 1 or 2 picks x, y or z of the ball's position; any other index gives false instead
    // of a coordinate, and a missing ball reads -1000.
    if (!in.ReadExactly(index) || index < 0 || index > 2)
    {
        return false;
    }
    return Self(obj).GetBallPos()[index];
}
} // namespace

void Class_TrainServer::DefineClass()
{
    // Scripts reach the methods through these names, and a TrainServer also takes part in the
    // scene graph as a zeitgeist Node.
    AddBaseClass("zeitgeist/Node");
    AddFunction("init", &init);
    AddFunction("setActiveId", &setActiveId);
    AddFunction("getActiveId", &getActiveId);
    AddFunction("moveAndRotateAgent", &moveAndRotateAgent);
    AddFunction("dropBall", &dropBall);
    AddFunction("setBallVel", &setBallVel);
    AddFunction("saveRobotScene", &saveRobotScene);
    AddFunction("restoreRobotScene", &restoreRobotScene);
    AddFunction("getBallPos", &getBallPos);
}
