/*
 * Turns a BodyState into a perception message for agent 1's world model and drives a skill through
 * one cycle against it. The constructor hooks the error log into mErrors, then installs the world
 * model, lays out the field and installs the kinematics leaf, so skills installed later find all
 * three. Perceive moves the clock on by 0.02 s per call and writes time, game state, gyro, all 22
 * joints and a view of every landmark and the ball. Cycle runs the skill on that message, and free
 * helpers read velocities back out of the command text.
 */
#include "SkillHarness.h"

#include "../agent/worldmodel/WorldModelHarness.h"
#include "support/WorldModelSetup.h"
#include "utils/Kinematics.h"
#include "utils/Names.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
/** The perceptor names by JointId. */
const char* const kJointNames[] = {"",     "hj2",  "hj1",  "laj1", "raj1", "laj2", "raj2", "laj3",
                                   "raj3", "laj4", "raj4", "llj1", "rlj1", "llj2", "rlj2", "llj3",
                                   "rlj3", "llj4", "rlj4", "llj5", "rlj5", "llj6", "rlj6"};
/** The torso's height in the stand posture (the simulated robot's). The world model
 *  of these tests has no joint anchors, so it sees the landmarks from the torso. */
constexpr float kStandingTorsoHeight = 0.344f;

std::string Number(double value)
{
    char text[64];
    // Four decimals keep numbers short and fixed, e.g. 0.02 becomes "0.0200".
    std::snprintf(text, sizeof(text), "%.4f", value);
    return text;
}
} // namespace

BodyState BodyState::Standing(float x, float y)
{
    BodyState body;
    // heading 0: the torso is turned by -90 degrees about z
    body.torso = PoseOf(salt::Vector3f(x, y, kStandingTorsoHeight), -90.0f);
    // Ids 15 to 20 name llj3, rlj3, llj4, rlj4, llj5 and rlj5 in kJointNames. Every other joint
    // stays absent and is perceived at 0.
    body.joints = {{15, Action::kStandHipPitch},   {16, Action::kStandHipPitch},   {17, Action::kStandKnee},
                   {18, Action::kStandKnee},       {19, Action::kStandAnklePitch}, {20, Action::kStandAnklePitch}};
    // Puts the ball 3 m ahead along +x, resting 0.04 m up.
    body.ball = salt::Vector3f(x + 3.0f, y, 0.04f);
    return body;
}

BodyState BodyState::Lying(float rotX)
{
    BodyState body;
    // Sets no joints here, so every joint is perceived at 0.
    body.torso = PoseOf(salt::Vector3f(0.0f, 0.0f, 0.08f), -90.0f, rotX);
    body.ball = salt::Vector3f(3.0f, 0.0f, 0.04f);
    return body;
}

BodyState& BodyState::BallAt(float ahead, float right)
{
    // facing +x: right is -y
    const salt::Vector3f p = torso.Pos();
    // For example, with the torso at (1, 2), BallAt(0.5, 0.2) gives (1.5, 1.8, 0.04).
    ball = salt::Vector3f(p.x() + ahead, p.y() - right, 0.04f);
    return *this;
}

BodyState& BodyState::Joint(int id, float angle)
{
    joints[id] = angle;
    return *this;
}

SkillTest::SkillTest() : mCore(mZeitgeist.GetCore())
{
    // The stream is added before the installs, so errors raised during setup are captured too.
    mCore->GetLogServer()->AddStream(&mErrors, zeitgeist::LogServer::eError);
    mWM = InstallWorldModel(*mCore);
    SetupField(*mCore, *mWM);
    InstallLeaf(std::make_shared<Kinematics>(), "kinematics");
}

void SkillTest::InstallLeaf(const std::shared_ptr<zeitgeist::Leaf>& leaf, const std::string& name)
{
    ASSERT_TRUE(mCore->Install(leaf, ServerPath + TeamWord + "1/" + name)) << name;
}

void SkillTest::Perceive(const BodyState& body)
{
    // The clock moves on before the message is built, so the first message reads 0.0200.
    mTime += 0.02;
    std::string message = "(time (now " + Number(mTime) + "))(GS (t 0) (pm PlayOn)";
    if (!body.team.empty())
    {
        message += " (team " + body.team + ")";
    }
    message += ")(GYR (n torso) (rt " + Number(body.gyro.x()) + " " + Number(body.gyro.y()) + " " +
               Number(body.gyro.z()) + "))";
    // Starts at 1 because index 0 of kJointNames is an empty placeholder.
    for (int id = 1; id <= 22; ++id)
    {
        const auto angle = body.joints.find(id);
        message += "(HJ (n " + std::string(kJointNames[id]) + ") (ax " +
                   Number(angle == body.joints.end() ? 0.0f : angle->second) + "))";
    }
    SyntheticView view{body.torso, 6};
    message += "(See";
    for (const ServerLandmark& landmark : ServerLandmarks())
    {
        message += " " + view.Entry(landmark.name, landmark.position);
    }
    // The ball comes last and closes the See group.
    message += " " + view.Entry("B", body.ball) + ")";
    mWM->Update(message);
}

std::string SkillTest::Cycle(Action& skill, const BodyState& body)
{
    Perceive(body);
    skill.UpdateJointAngles();
    skill.Execute();
    return skill.GetCommand();
}

std::string SkillTest::TakeErrors()
{
    std::string text = mErrors.str();
    // Clearing the stream makes each call return only the errors logged since the last one.
    mErrors.str("");
    return text;
}

float CommandedVelocity(const std::string& command, const std::string& effector)
{
    const std::string opening = "(" + effector + " ";
    const auto at = command.find(opening);
    if (at == std::string::npos)
    {
        // Tests can spot a missing effector because NaN fails every comparison.
        return std::numeric_limits<float>::quiet_NaN();
    }
    // stof reads the number right after "(name " and stops at the closing parenthesis, e.g. "(he1
    // 1.5)" yields 1.5.
    return std::stof(command.substr(at + opening.size()));
}

bool CommandsNoMotion(const std::string& command)
{
    int joints = 0;
    // Each space comes before one joint's value, and each must be followed by "0)". So "(he1
    // 0)(he2 0)" counts 2 and passes, while " 0.5)" fails.
    for (auto at = command.find(' '); at != std::string::npos; at = command.find(' ', at + 1))
    {
        if (command.compare(at, 3, " 0)") != 0)
        {
            return false;
        }
        ++joints;
    }
    // An empty command, with no spaces, counts as no joints and returns false.
    return joints > 0;
}
