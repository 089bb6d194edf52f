/*
 * Exercises Action, the base of the agent's skills, through its free helpers and through a probe
 * skill. The free tests pin CalculateVel, AppendJointVelocity, GetFallType and ToHeadingFrame2D
 * against tables of inputs that include NaN, infinities and overflow. The fixture installs a world
 * model, a Kinematics node and the probe under kAgentPath in one core. Each cycle is StartCycle,
 * where the world model parses the joint text and the skill reads its angles, followed by Cycle,
 * which runs Execute and then GetCommand. That order matters because the command is built from the
 * angles read at the start. Installing a skill without both nodes dies on an assertion.
 */
#include "skill/Action.h"

#include "agent/worldmodel/WorldModel.h"
#include "support/WorldModelSetup.h"
#include "utils/Kinematics.h"
#include "utils/Names.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const std::string kAgentPath = ServerPath + TeamWord + "1/";

/** A skill whose cycle is whatever the test gives it; it opens up the base's tools. */
class ProbeSkill : public Action
{
public:
    // Execute runs whatever the test stored in mStep; the default step sets nothing, so the
    // resulting command shows every joint at rest.
    void Execute() override { mStep(*this); }
    void Start(const std::any&) override {}

    // Tests replace this step between cycles to change what the next Execute does.
    std::function<void(ProbeSkill&)> mStep = [](ProbeSkill&) {};

    using Action::CalIKJAngle;
    using Action::MoveToStandPose;
    using Action::SetJointVelocity;
    using Action::ToAgentFrame;
    using Action::mJointVel;
    using Action::mLeftLegIK;
    using Action::mMirror;
};

// Builds the command expected when no velocity is set: twenty leg and arm effectors, left before
// right for each joint number, each with value 0, in the order the skill writes them. Tests edit
// single entries of this text to build other expected commands.
std::string AllZeroCommand()
{
    std::string text;
    for (const char* name : {"lle1", "rle1", "lle2", "rle2", "lle3", "rle3", "lle4", "rle4", "lle5", "rle5", "lle6",
                             "rle6", "lae1", "rae1", "lae2", "rae2", "lae3", "rae3", "lae4", "rae4"})
    {
        text += std::string("(") + name + " 0)";
    }
    return text;
}

class ActionTest : public ::testing::Test
{
protected:
    // The world model and the Kinematics node must exist at their paths before the probe is
    // installed, because installing a skill asserts that both are present, as ActionLinkTest
    // shows.
    ActionTest() : mCore(mZeitgeist.GetCore())
    {
        mWM = InstallWorldModel(*mCore);
        mCore->Install(std::make_shared<Kinematics>(), kAgentPath + KinematicsNodeName);
        mCore->Install(mSkill, kAgentPath + "probe");
    }

    /** Reports the joints' angles (degrees) to the world model and starts a cycle of the skill. */
    void StartCycle(const std::string& joints)
    {
        mWM->Update(joints);
        mSkill->UpdateJointAngles();
    }

    std::string Cycle() 
    {
        mSkill->Execute();
        return mSkill->GetCommand();
    }

    zeitgeist::Zeitgeist mZeitgeist;
    std::shared_ptr<zeitgeist::Core> mCore;
    std::shared_ptr<WorldModel> mWM;
    std::shared_ptr<ProbeSkill> mSkill = std::make_shared<ProbeSkill>();
};

struct VelCase
{
    float current, target, maxVel, expected;
};

// The rule's cases, including readings that are no number and errors far beyond a turn.
TEST(CalculateVelTest, Table)
{
    // The rows imply the rule: the error in degrees wraps into [-180, 180], is clamped to maxVel,
    // and is then converted to radians and multiplied by 10. For example, 170 -> -170 is an error
    // of -340, which wraps to +20 and gives 20·π/180·10 ≈ 3.4907. 0 -> 730 wraps to 10 and gives
    // 1.7453. An error of exactly ±180 keeps its sign. Any NaN or infinite angle gives 0, while an
    // infinite limit leaves 90 degrees unclamped at 15.708.
    const VelCase cases[] = {
        {0, 9, 100, 1.5708f},         {170, -170, 100, 3.4907f},  {-170, 170, 100, -3.4907f},
        {0, 90, 5, 0.8727f},          {0, 90, 0, 0},              {0, 180, 200, 31.4159f},
        {0, -180, 200, -31.4159f},    {0, 730, 100, 1.7453f},     {0, -1090, 100, -1.7453f},
        {0, 90, kInf, 15.708f},       {kNaN, 10, 100, 0},         {0, kNaN, 100, 0},
        {0, kInf, 100, 0},            {-kInf, 0, 100, 0},         {kInf, kInf, 100, 0},
        {0, 1e30f, 10, 1.7453f},      {0, -1e30f, 10, -1.7453f},  {0, 5, 3e38f, 0.8727f}};
    for (const VelCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " max " << c.maxVel);
        const float v = CalculateVel(c.current, c.target, c.maxVel);
        // At a magnitude of 1e30 float precision leaves the wrapped angle arbitrary, so these rows
        // check only that the result is finite and within the 10-degree limit of 1.7453.
        if (std::fabs(c.target) == 1e30f)
        {
            // a huge error wraps into some angle; the limit still holds
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_LE(std::fabs(v), 1.7454f);
        }
        else
        {
            EXPECT_NEAR(v, c.expected, 1e-3f);
        }
    }
}

TEST(CalculateVelTest, NegativeLimitIsReportedAndGivesZero)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(CalculateVel(0, 0, -1), 0.0f);
    EXPECT_EQ(CalculateVel(0, 50, -0.5f), 0.0f);
    // Each negative limit writes one line to stderr, so the two calls give the message twice.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "(CalculateVel) maxVel < 0 \n(CalculateVel) maxVel < 0 \n");
}

TEST(CommandTextTest, JointVelocityValues)
{
    // The rows define the text format. It keeps at most three decimals by truncation, not
    // rounding, so 31.41592 becomes "31.415" and -0.0019 becomes "-0.001". It drops trailing
    // zeros, never prints a negative zero, prints NaN and infinities as 0, and clamps magnitudes
    // to 999999.
    const struct
    {
        float velocity;
        const char* text;
    } cases[] = {{1.570796f, "1.57"},   {-0.0004f, "0"},      {-2.5f, "-2.5"},   {31.41592f, "31.415"},
                 {0.0f, "0"},           {-0.0f, "0"},         {0.001f, "0.001"}, {-0.0019f, "-0.001"},
                 {500000.0f, "500000"}, {kNaN, "0"},          {-kNaN, "0"},      {kInf, "0"},
                 {-kInf, "0"},          {1e12f, "999999"},    {-3e38f, "-999999"}, {2147484.0f, "999999"}};
    for (const auto& c : cases)
    {
        std::string text;
        AppendJointVelocity(text, c.velocity);
        EXPECT_EQ(text, c.text) << c.velocity;
    }
}

TEST(GetFallTypeTest, Table)
{
    // The rows bound the thresholds. rotX 35 is a positive roll but 30 is upright. rotX -41 is a
    // negative roll but -40 is upright. ±40 on rotY alone is upright. A rotY of ±45 with a large
    // rotX is reported as a pitch rather than a roll, and NaN angles count as upright.
    const struct
    {
        float rotX, rotY;
        int type;
    } cases[] = {{35, -45, FT_PITCH_NEGATIVE}, {-50, 45, FT_PITCH_POSITIVE}, {35, 0, FT_ROLL_POSITIVE},
                 {-35, 0, FT_UPRIGHT},         {-41, 0, FT_ROLL_NEGATIVE},   {0, 40, FT_UPRIGHT},
                 {0, -40, FT_UPRIGHT},         {30, 0, FT_UPRIGHT},          {-40, 0, FT_UPRIGHT},
                 {kNaN, kNaN, FT_UPRIGHT}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetFallType(c.rotX, c.rotY), c.type) << c.rotX << " " << c.rotY;
    }
}

TEST(ToHeadingFrame2DTest, AlongAndRightOfTheHeading)
{
    // In the result, x runs along the heading and y to the heading's right. With heading 0, the
    // vector (0, 1) comes out as (0, -1); with heading 90, the vector (1, 0) comes out as (0, 1).
    const struct
    {
        salt::Vector2f v;
        float heading;
        salt::Vector2f expected;
    } cases[] = {{{1, 0}, 90, {0, 1}},  {{0, 1}, 90, {1, 0}},     {{1, 0}, 0, {1, 0}},
                 {{0, 1}, 0, {0, -1}},  {{2, 0}, 180, {-2, 0}},   {{1, 1}, 45, {std::sqrt(2.0f), 0}}};
    for (const auto& c : cases)
    {
        const salt::Vector2f r = ToHeadingFrame2D(c.v, c.heading);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-5f) << c.heading;
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-5f) << c.heading;
    }
}

TEST_F(ActionTest, SkillWithoutVelocitiesCommandsEveryJointToRest)
{
    // The perceived angles are not zero, yet the command is all zeros: velocities come only from
    // what the step sets, not from where the joints are.
    StartCycle("(HJ (n llj1) (ax 30))(HJ (n raj2) (ax -20))");
    EXPECT_EQ(Cycle(), AllZeroCommand());
}

TEST_F(ActionTest, CommandOrderAndJointsOfTheVelocityRule)
{
    StartCycle("(HJ (n llj1) (ax 0))(HJ (n rae4) (ax 0))");
    // The expected values trace CalculateVel. llj1 from 0 to 9 gives 1.5708, printed as 1.57. rae4
    // from 0 to -250 wraps to +110, and 110·π/180·10 ≈ 19.1986 is truncated to 19.198. The second
    // call for rlj6, with target -2.5, overwrites the first and gives -0.4363, printed as -0.436.
    mSkill->mStep = [](ProbeSkill& s) {
        s.SetJointVelocity(JID_LLJ1, 9, 100);
        s.SetJointVelocity(JID_RAJ4, -250, 1000); // wraps to +110
        s.SetJointVelocity(JID_RLJ6, 40, 100);
        s.SetJointVelocity(JID_RLJ6, -2.5f, 100); // replaces the earlier target
    };
    // Each replace swaps exactly the 8 characters of one "(name 0)" entry, so an entry's position
    // in the text does not depend on the order of the calls.
    std::string expected = AllZeroCommand();
    expected.replace(expected.find("(lle1 0)"), 8, "(lle1 1.57)");
    expected.replace(expected.find("(rle6 0)"), 8, "(rle6 -0.436)");
    expected.replace(expected.find("(rae4 0)"), 8, "(rae4 19.198)");
    EXPECT_EQ(Cycle(), expected);
}

TEST_F(ActionTest, VelocitiesAreClearedEachCycle)
{
    // A target set in one cycle must not carry into the next: once the step is emptied, the second
    // cycle's command is all zeros again.
    mSkill->mStep = [](ProbeSkill& s) { s.SetJointVelocity(JID_LAJ1, 9, 100); };
    StartCycle("");
    EXPECT_NE(Cycle(), AllZeroCommand());
    mSkill->mStep = [](ProbeSkill&) {};
    StartCycle("");
    EXPECT_EQ(Cycle(), AllZeroCommand());
}

TEST_F(ActionTest, MirroredSkillSwapsLegAnglesInAndVelocitiesOut)
{
    // With mMirror set, left and right leg angles swap on the way in and leg velocities swap on
    // the way out, so RLJ1's 1.5 is written on lle1 while LAJ1's 2.5 stays on lae1.
    mSkill->mMirror = true;
    StartCycle("(HJ (n llj1) (ax 11))(HJ (n rlj1) (ax 22))(HJ (n laj1) (ax 33))(HJ (n raj1) (ax 44))");
    EXPECT_FLOAT_EQ(mSkill->GetCurrentJointAngle(JID_LLJ1), 22);
    EXPECT_FLOAT_EQ(mSkill->GetCurrentJointAngle(JID_RLJ1), 11);
    // arms are never swapped
    EXPECT_FLOAT_EQ(mSkill->GetCurrentJointAngle(JID_LAJ1), 33);
    mSkill->mStep = [](ProbeSkill& s) {
        s.mJointVel[JID_RLJ1] = 1.5f;
        s.mJointVel[JID_LAJ1] = 2.5f;
    };
    const std::string text = Cycle();
    EXPECT_EQ(text.substr(0, 16), "(lle1 1.5)(rle1 ");
    EXPECT_NE(text.find("(lae1 2.5)"), std::string::npos);
}

TEST_F(ActionTest, JointAngleOutsideOneToTwentyTwoIsTheBadValue)
{
    // Joint indices 1 to 22 are readable. Index 0 and index 23 lie outside that range and give
    // kBadValue instead of an angle.
    StartCycle("(HJ (n hj2) (ax 7))(HJ (n rlj6) (ax -8))");
    EXPECT_FLOAT_EQ(mSkill->GetCurrentJointAngle(JID_HJ2), 7);
    EXPECT_FLOAT_EQ(mSkill->GetCurrentJointAngle(JID_RLJ6), -8);
    EXPECT_EQ(mSkill->GetCurrentJointAngle(0), Action::kBadValue);
    EXPECT_EQ(mSkill->GetCurrentJointAngle(23), Action::kBadValue);
}

TEST_F(ActionTest, ScriptFunctionReadsOneIndex)
{
    // the probe's class object stands in for a skill's: it derives from Action
    mCore->RegisterClassObject(std::make_shared<Class_Action>(), TeamWord + "/");
    const auto function = mCore->GetClass(TeamWord + "/Action")->GetFunction("getCurrentJointAngle");
    ASSERT_NE(function, nullptr);
    StartCycle("(HJ (n laj3) (ax 12.5))");
    const auto call = [&](const std::function<void(zeitgeist::ParameterList&)>& fill) {
        zeitgeist::ParameterList in;
        fill(in);
        return std::get<float>(function(mSkill.get(), in));
    };
    // The script function accepts exactly one int argument in the valid index range. No argument,
    // -1, 23, a float, a string, or a second argument each give kBadValue.
    EXPECT_FLOAT_EQ(call([](auto& in) { in.AddValue(JID_LAJ3); }), 12.5f);
    EXPECT_EQ(call([](auto&) {}), Action::kBadValue);
    EXPECT_EQ(call([](auto& in) { in.AddValue(-1); }), Action::kBadValue);
    EXPECT_EQ(call([](auto& in) { in.AddValue(23); }), Action::kBadValue);
    EXPECT_EQ(call([](auto& in) { in.AddValue(7.0f); }), Action::kBadValue);
    EXPECT_EQ(call([](auto& in) { in.AddValue("7"); }), Action::kBadValue);
    EXPECT_EQ(call([](auto& in) {
                  in.AddValue(7);
                  in.AddValue(8);
              }),
              Action::kBadValue);
}

TEST_F(ActionTest, ClassObjectCreatesNoInstance)
{
    mCore->RegisterClassObject(std::make_shared<Class_Action>(), TeamWord + "/");
    // New yields no instance for Class_Action, and its only base is zeitgeist/Leaf.
    EXPECT_EQ(mCore->New(TeamWord + "/Action"), nullptr);
    EXPECT_EQ(mCore->GetClass(TeamWord + "/Action")->GetBaseClasses(),
              std::vector<std::string>{"zeitgeist/Leaf"});
}

TEST_F(ActionTest, StandPoseScalesOnlyThePitchJoints)
{
    StartCycle("");
    mSkill->mStep = [](ProbeSkill& s) { s.MoveToStandPose(0.2f); };
    Cycle();
    // MoveToStandPose(f) drives each pitch joint toward its stand angle with a limit of f times
    // that angle's size; for example, LLJ3 goes from 0 toward 39.5973 with a limit of about 7.919.
    EXPECT_FLOAT_EQ(mSkill->mJointVel[JID_LLJ3], CalculateVel(0, 39.5973f, 39.5973f * 0.2f));
    EXPECT_FLOAT_EQ(mSkill->mJointVel[JID_RLJ4], CalculateVel(0, -65.2445f, 65.2445f * 0.2f));
    EXPECT_FLOAT_EQ(mSkill->mJointVel[JID_LLJ5], CalculateVel(0, 35.6472f, 35.6472f * 0.2f));
    StartCycle("(HJ (n llj1) (ax 30))(HJ (n rlj6) (ax -30))");
    mSkill->mStep = [](ProbeSkill& s) { s.MoveToStandPose(1.0f); };
    Cycle();
    // Joints other than the pitch joints are driven to 0 with a limit of 10, which this check
    // shows at factor 1.
    EXPECT_FLOAT_EQ(mSkill->mJointVel[JID_LLJ1], CalculateVel(30, 0, 10));
    EXPECT_FLOAT_EQ(mSkill->mJointVel[JID_RLJ6], CalculateVel(-30, 0, 10));
    EXPECT_FLOAT_EQ(mSkill->mJointVel[JID_RLJ3], CalculateVel(0, 39.5973f, 39.5973f));
}

TEST_F(ActionTest, LegInverseKinematicsSolvesOrReports)
{
    StartCycle("");
    const salt::Matrix torso = salt::Matrix::Translation(salt::Vector3f(0, 0, 0.385f));
    testing::internal::CaptureStdout();
    // A foot 0.37 m below the torso at these offsets gives a left leg with angles all near zero. A
    // foot 5.385 m below the torso cannot be reached, so CalIKJAngle returns false and prints a
    // single line to stdout.
    EXPECT_TRUE(mSkill->CalIKJAngle(torso, salt::Matrix::Translation(salt::Vector3f(-0.055f, 0.025f, 0.015f)), true));
    for (float angle : mSkill->mLeftLegIK)
    {
        EXPECT_NEAR(angle, 0, 0.05f);
    }
    EXPECT_FALSE(mSkill->CalIKJAngle(torso, salt::Matrix::Translation(salt::Vector3f(0, 0, -5)), false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(Action) CalIKJAngle failed!\n");
}

TEST_F(ActionTest, AgentFrameFollowsTheTorsoHeading)
{
    // an unlocalised torso faces along the field's +y (rotation 0 about z, heading 90)
    StartCycle("");
    // (0, 2) lies ahead along the field's +y and becomes 2 along the heading; (1, 0) on the
    // field's +x lies to the agent's right.
    const salt::Vector2f ahead = mSkill->ToAgentFrame(salt::Vector2f(0, 2));
    EXPECT_NEAR(ahead.x(), 2, 1e-5f);
    EXPECT_NEAR(ahead.y(), 0, 1e-5f);
    const salt::Vector2f right = mSkill->ToAgentFrame(salt::Vector2f(1, 0));
    EXPECT_NEAR(right.x(), 0, 1e-5f);
    EXPECT_NEAR(right.y(), 1, 1e-5f);
}

TEST(ActionLinkTest, WorldModelAndKinematicsAreRequired)
{
    // Each install builds its own core, so every case starts with no nodes; installing the probe
    // is the step that asserts the world model and Kinematics links.
    const auto install = [](bool worldModel, bool kinematics) {
        zeitgeist::Zeitgeist zg;
        auto core = zg.GetCore();
        if (worldModel)
        {
            InstallWorldModel(*core);
        }
        if (kinematics)
        {
            core->Install(std::make_shared<Kinematics>(), kAgentPath + KinematicsNodeName);
        }
        core->Install(std::make_shared<ProbeSkill>(), kAgentPath + "probe");
    };
    EXPECT_DEATH(install(false, true), "Assertion `mWM' failed");
    EXPECT_DEATH(install(true, false), "Assertion `mIK' failed");
    // a wrongly typed node counts as missing
    EXPECT_DEATH(
        {
            zeitgeist::Zeitgeist zg;
            auto core = zg.GetCore();
            core->Install(std::make_shared<Kinematics>(), kAgentPath + WorldModelNodeName);
            core->Install(std::make_shared<Kinematics>(), kAgentPath + KinematicsNodeName);
            core->Install(std::make_shared<ProbeSkill>(), kAgentPath + "probe");
        },
        "Assertion `mWM' failed");
}
} // namespace
