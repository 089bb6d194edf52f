/*
 * Builds a whole in-process simulation around robot 1 and runs skills on it cycle by cycle. The
 * constructor registers the framework, soccer and training classes, creates the simulation, scene,
 * game-control and training-server nodes, imports the field and the robot model, and then installs
 * the world model, kinematics and trajectory under the agent's path. mReady is true only if every
 * one of those steps succeeded. Each cycle, Sense realises mCommand, steps the physics and feeds
 * the perception text to the world model, and Act then refills mCommand from the skill. A command
 * that Act writes therefore takes effect at the next Sense. The true pose and the fall check read
 * the torso from the training server, not from the world model.
 */
#include "support/SkillField.h"

#include "oxygen/AgentAspect.h"
#include "oxygen/BaseParser.h"
#include "oxygen/OxygenClasses.h"
#include "soccer/SoccerClasses.h"
#include "soccer/VisionPerceptor.h"
#include "support/WorldModelSetup.h"
#include "trainserver/TrainSystem.h"
#include "utils/Kinematics.h"
#include "utils/Names.h"
#include "utils/Trajectory.h"
#include "zeitgeist/CoreContext.h"
#include "zeitgeist/LogServer.h"

#include <cmath>

namespace
{
constexpr int kRobot = 1;
// Agent 1's node directory, the same one under which InstallWorldModel puts its world model.
const std::string kAgentPath = ServerPath + TeamWord + "1/";
// Degrees per radian (180 / pi).
constexpr double kRadToDeg = 57.29577951308232;
/** The torso's centre above the ground with every joint at 0, and a little room. */
constexpr float kPlacingHeight = 0.395f;
/** The torso's up axis at most 45 degrees off the vertical, and its centre this high. */
constexpr float kUprightCosine = 0.7071f;
constexpr float kLowestTorso = 0.2f;
// Passed as both view-cone angles so that the camera sees in every direction.
constexpr float kAllAround = 360.0f;
// Sense looks for this text in the perception to tell whether the camera reported in that cycle.
const std::string kCameraReport = "(See ";

// Returns null when the node cannot be created or is not a T; the constructor checks every result
// for this.
template <class T> std::shared_ptr<T> NewNode(zeitgeist::Core& core, const std::string& classPath, const std::string& path)
{
    return std::dynamic_pointer_cast<T>(core.CreateContext()->New(classPath, path));
}
} // namespace

SkillField::SkillField(View view) : mCore(mZeitgeist.GetCore())
{
    // Added before any registration or import, so that their errors also end up in mErrors for
    // TakeErrors.
    mCore->GetLogServer()->AddStream(&mErrors, zeitgeist::LogServer::eError);
    oxygen::RegisterClasses(*mCore);
    oxygen::RegisterSoccerClasses(*mCore);
    mCore->RegisterClassObject(std::make_shared<Class_TrainServer>(), TeamWord + "/");
    mCore->RegisterClassObject(std::make_shared<Class_TrainSystem>(), "/");
    mSimulation = NewNode<oxygen::SimulationServer>(*mCore, "oxygen/SimulationServer", ServerPath + "simulation");
    mScene = NewNode<oxygen::Scene>(*mCore, "oxygen/Scene", "/usr/scene");
    mGameControl = NewNode<oxygen::GameControlServer>(*mCore, "oxygen/GameControlServer", ServerPath + "gamecontrol");
    mServer = NewNode<TrainServer>(*mCore, TeamWord + "/TrainServer", TrainServer::kNodePath);
    // Any missing node leaves mReady false; the other methods dereference these pointers, so
    // callers must check IsReady first.
    if (!mSimulation || !mScene || !mGameControl || !mServer)
    {
        return;
    }

    zeitgeist::ParameterList field;
    field.AddValue("rsg/soccer/field.rsg");
    zeitgeist::ScriptValue imported;
    // The short-circuit order matters: the field is imported, then agent 1 is connected, then the
    // robot model is imported into that agent's aspect. importScene must return exactly true.
    if (!mScene->Invoke("importScene", field, imported) || imported != zeitgeist::ScriptValue(true) ||
        !mGameControl->AgentConnect(kRobot) ||
        !mGameControl->GetAgentAspect(kRobot)->ImportScene("rsg/agent/nao/nao.rsg", zeitgeist::ParameterList()))
    {
        return;
    }

    mWM = InstallWorldModel(*mCore);
    SetupField(*mCore, *mWM);
    mWM->SetupJointAnchorMap();
    mCore->Install(std::make_shared<Kinematics>(), kAgentPath + KinematicsNodeName);
    mCore->Install(std::make_shared<Trajectory>(), kAgentPath + TrajectoryNodeName);
    // The perceptor lives inside the imported robot under the scene; if it is null, the field is
    // not ready.
    mVision = std::dynamic_pointer_cast<oxygen::VisionPerceptor>(
        mCore->Get(ScenePath + "AgentAspect1/spacenao/head/vision"));
    // With View::Default the league's cones are kept; otherwise widening them must succeed for the
    // field to count as ready.
    mReady = mVision && (view == View::Default || mVision->SetViewCones(kAllAround, kAllAround));
}

SkillField::~SkillField() = default;

std::string SkillField::TakeErrors()
{
    const std::string text = mErrors.str();
    // Clearing the stream means each call returns only the errors logged since the previous call.
    mErrors.str("");
    return text;
}

void SkillField::SetVisionNoise(bool on)
{
    if (mVision)
    {
        mVision->SetNoise(on);
    }
}

void SkillField::Install(const std::shared_ptr<Action>& skill, const std::string& name)
{
    mCore->Install(skill, kAgentPath + name);
}

void SkillField::PlaceRobot(float x, float y, float heading, int settleCycles)
{
    // the torso's heading is the agent's less 90 degrees: its forward axis is its y
    mServer->MoveAndRotateAgent(salt::Vector3f(x, y, kPlacingHeight), heading - 90.0f);
    // Dropped so that the settling cycles do not replay a skill's last command.
    mCommand.clear();
    for (int i = 0; i < settleCycles; ++i)
    {
        Step(nullptr);
    }
}

void SkillField::Step(Action* skill)
{
    Sense();
    if (skill)
    {
        Act(*skill);
    }
}

bool SkillField::Sense()
{
    const auto aspect = mGameControl->GetAgentAspect(kRobot);
    // Realises the command text set by the last Act, or nothing if it is empty.
    aspect->RealizeActions(*mGameControl->Parse(kRobot, mCommand));
    mSimulation->Cycle();
    const std::string perception = mGameControl->GetParser()->Generate(*aspect->QueryPerceptors());
    mWM->Update(perception);
    // Cleared so that a cycle without Act sends no joint commands and does not repeat the old
    // ones.
    mCommand.clear();
    return perception.find(kCameraReport) != std::string::npos;
}

void SkillField::Act(Action& skill)
{
    skill.UpdateJointAngles();
    skill.Execute();
    // Kept until the next Sense realises it.
    mCommand = skill.GetCommand();
}

salt::Vector2f SkillField::TruePosition() const
{
    const salt::Vector3f p = mServer->GetRobotPartPos(TrainServer::kTorsoId);
    return salt::Vector2f(p.x(), p.y());
}

float SkillField::TrueHeading() const
{
    // Column 1 is the torso's y axis, its forward axis. A robot placed with heading 0 has its
    // torso turned -90 degrees, so this axis points along +x and atan2 gives 0. The result lies
    // within -180 to 180 degrees.
    const salt::Vector3f forward = mServer->GetRobotPartMatrix(TrainServer::kTorsoId).Column(1);
    return static_cast<float>(std::atan2(forward.y(), forward.x()) * kRadToDeg);
}

bool SkillField::HasFallen() const
{
    const salt::Matrix torso = mServer->GetRobotPartMatrix(TrainServer::kTorsoId);
    // Row 2 holds z components. Column 2 is the z of the torso's up axis, which is the cosine of
    // its tilt, and column 3 is the height of the torso's centre.
    return torso(2, 2) < kUprightCosine || torso(2, 3) < kLowestTorso;
}
