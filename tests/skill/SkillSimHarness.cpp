#include "SkillSimHarness.h"

#include "support/WorldModelSetup.h"
#include "utils/CommandText.h"
#include "utils/Kinematics.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"
#include "soccer/GameStateAspect.h"
#include "soccer/VisionPerceptor.h"
#include "zeitgeist/Core.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegToRad = 0.017453292519943295f;
/** The torso's height over the ground with straight legs. */
constexpr float kStandingTorsoHeight = 0.39f;
/** Height of the lowest body's centre when the robot is laid down: the
 *  thickest part's half depth, and a little room. */
constexpr float kLowestPartHeight = 0.06f;
/** The think cycle's speed limit for the head joints (degrees per second). */
constexpr float kHeadMaxVel = 100.0f;
} // namespace

SkillSimTest::SkillSimTest()
{
    core->CreateContext()->New("GameStateAspect", "/sys/server/gamecontrol/GameStateAspect");
    core->CreateContext()->New("SoccerRuleAspect", "/sys/server/gamecontrol/SoccerRuleAspect");
    wm = InstallWorldModel(*core);
    SetupField(*core, *wm);
    InstallLeaf(std::make_shared<Kinematics>(), "kinematics");
}

void SkillSimTest::SetUp()
{
    RobotSceneFixture::SetUp();
    auto gameState = oxygen::GameStateAspect::Find(*core);
    rules = oxygen::SoccerRuleAspect::Find(*core);
    ASSERT_TRUE(gameState && rules);
    gameState->SetPlayMode(oxygen::PM_PLAY_ON);
    wm->SetupJointAnchorMap();
    auto vision = std::dynamic_pointer_cast<oxygen::VisionPerceptor>(
        core->Get(ScenePath + "AgentAspect1/spacenao/head/vision"));
    ASSERT_TRUE(vision);
    vision->SetViewCones(360.0f, 360.0f);
}

void SkillSimTest::JoinLeftTeam()
{
    Think("(init (unum 1)(teamname Zarvon3D))");
    ASSERT_EQ(TI_LEFT, wm->GetTeamIndex()) << TakeErrors();
}

void SkillSimTest::InstallLeaf(const std::shared_ptr<zeitgeist::Leaf>& leaf, const std::string& name)
{
    ASSERT_TRUE(core->Install(leaf, ServerPath + TeamWord + "1/" + name)) << name;
}

void SkillSimTest::Think(const std::string& command)
{
    wm->Update(Cycle(command));
    ++mCycles;
    for (const auto& hit : rules->GetSelfCollisions(*gameControl->GetAgentAspect(1)))
    {
        mSelfCollisions += "cycle " + std::to_string(mCycles) + ": " + hit.part1 + "-" + hit.part2 + "\n";
    }
}

std::string SkillSimTest::TakeSelfCollisions()
{
    std::string text;
    text.swap(mSelfCollisions);
    return text;
}

void SkillSimTest::Idle()
{
    Think("");
}

void SkillSimTest::PlaceStanding(float x, float y, float turnDeg)
{
    // the torso's rotation about z is the heading less 90 degrees
    ASSERT_TRUE(server->MoveAndRotateAgent(salt::Vector3f(x, y, kStandingTorsoHeight), turnDeg - 90.0f));
    Settle();
}

void SkillSimTest::PlaceLying(float x, float y, bool onFront)
{
    // tip the whole robot about the torso's sideways axis (field y): forward onto
    // its front, backward onto its back
    PlaceTipped(x, y, salt::Matrix::RotationY((onFront ? 90.0f : -90.0f) * kDegToRad));
}

void SkillSimTest::PlaceOnSide(float x, float y, bool onLeft)
{
    // about the torso's forward axis (field x)
    PlaceTipped(x, y, salt::Matrix::RotationX((onLeft ? 90.0f : -90.0f) * kDegToRad));
}

void SkillSimTest::PlaceTipped(float x, float y, const salt::Matrix& tip)
{
    ASSERT_TRUE(server->MoveAndRotateAgent(salt::Vector3f(x, y, kStandingTorsoHeight), -90.0f));
    // turn the whole robot about its torso, then lower it to the ground
    const salt::Vector3f torso = TorsoPos();
    // the arms, stretched forward, come to lie below the torso: the lowest part sets the height
    float lowest = 0.0f;
    for (const auto& body : RobotBodies())
    {
        lowest = std::min(lowest, tip.Rotate(body->GetPosition() - torso).z());
    }
    const salt::Vector3f lowered(x, y, kLowestPartHeight - lowest);
    for (const auto& body : RobotBodies())
    {
        salt::Matrix pose = tip * body->GetRotation();
        pose.SetPos(tip.Rotate(body->GetPosition() - torso) + lowered);
        body->SetWorldTransform(pose);
    }
    Settle();
}

void SkillSimTest::Settle()
{
    for (const auto& body : RobotBodies())
    {
        body->SetVelocity(salt::Vector3f());
        body->SetAngularVelocity(salt::Vector3f());
    }
    // enough cycles for the camera to report the new place
    for (int i = 0; i < 10; ++i)
    {
        Idle();
    }
}

int SkillSimTest::Run(Action& skill, int maxCycles, const std::function<bool()>& done)
{
    for (int cycle = 1; cycle <= maxCycles; ++cycle)
    {
        skill.UpdateJointAngles();
        skill.Execute();
        std::string command = skill.GetCommand();
        if (headTilt)
        {
            command += "(he1 ";
            AppendNumber(command, CalculateVel(wm->GetHJoint(JID_HJ1).angle, 0.0f, kHeadMaxVel));
            command += ")(he2 ";
            AppendNumber(command, CalculateVel(wm->GetHJoint(JID_HJ2).angle, *headTilt, kHeadMaxVel));
            command += ")";
        }
        Think(command);
        if (done())
        {
            return cycle;
        }
    }
    return maxCycles;
}

int SkillSimTest::FallType()
{
    const salt::Matrix torso = server->GetRobotPartMatrix(3);
    const salt::Matrix rotation = torso;
    // the same reading of the torso's rotation as the world model's
    return GetFallType(GetRollFromMatrix(rotation) / kDegToRad, GetPitchFromMatrix(rotation) / kDegToRad);
}
