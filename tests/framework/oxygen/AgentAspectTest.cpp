/*
 * Drives a robot scene through AgentFixture's cycle of realising actions, stepping and querying
 * perceptors, and checks what the agent aspect reports and how hinge commands act. Perceptions are
 * checked for order (time, gyro, accelerometer, then the hinges in kHinges order, with foot-force
 * reports only in contact) and for values. Commands are checked for velocity clamping, persistence
 * across cycles, rejection of malformed text, separation between agents, and being dropped when
 * the joint is beyond its stop. Joint finds a hinge by the scene path of an agent's body part.
 */
#include "AgentFixture.h"

#include "oxygen/HingeJoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using oxygen::HingeJoint;
using oxygen::PredicateList;
using salt::Vector3f;

// Commands beyond this speed in either sign are clamped to it; -6.1 lies within and passes
// unchanged.
constexpr float kMaxSpeed = 6.1395f;
// Degrees per radian: hinge perceptors report angles in degrees while commanded velocities are in
// radians per second.
constexpr float kRadToDeg = 57.2957795f;
/** The robot's hinge perceptors in the order the league's server reports them. */
const std::vector<std::string> kHinges = {"hj1",  "hj2",  "raj1", "raj2", "raj3", "raj4", "laj1", "laj2",
                                          "laj3", "laj4", "rlj1", "rlj2", "rlj3", "rlj4", "rlj5", "rlj6",
                                          "llj1", "llj2", "llj3", "llj4", "llj5", "llj6"};

class AgentAspectTest : public AgentFixture
{
protected:
    // Looks up the body part's transform under agent id's aspect and returns its hinge joint
    // child, or null when the part is missing.
    std::shared_ptr<HingeJoint> Joint(const std::string& part, int id = kId)
    {
        auto transform = Get<zeitgeist::Node>("/usr/scene/AgentAspect" + std::to_string(id) + "/spacenao/" + part);
        return transform ? transform->FindChildOfType<HingeJoint>() : nullptr;
    }

    // Collects the "n" value of each predicate with that name, in list order, skipping any without
    // a readable "n", so both membership and order can be compared.
    static std::vector<std::string> Names(const PredicateList& list, const std::string& predicate)
    {
        std::vector<std::string> names;
        for (const auto& p : list)
        {
            std::string n;
            oxygen::Predicate::Iterator iter;
            if (p.GetName() == predicate && p.FindParameter(iter, "n") && oxygen::Predicate::GetValue(iter, n))
            {
                names.push_back(n);
            }
        }
        return names;
    }
};

TEST_F(AgentAspectTest, RobotReportsTimeGyroAndEveryHingeInTheServersOrder)
{
    ConnectRobot(kId, Vector3f(0, 0, 2));
    auto perception = Cycle();
    ASSERT_GE(perception->GetSize(), 2u);
    EXPECT_EQ((*perception)[0].GetName(), "time");
    EXPECT_EQ((*perception)[1].GetName(), "GYR");
    EXPECT_EQ((*perception)[2].GetName(), "ACC");
    EXPECT_EQ(Names(*perception, "GYR"), std::vector<std::string>{"torso"});
    EXPECT_EQ(Names(*perception, "ACC"), std::vector<std::string>{"torso"});
    EXPECT_EQ(Names(*perception, "HJ"), kHinges);
    // falling freely, the accelerometer feels nothing
    EXPECT_EQ(parser->Generate(*perception).rfind("(time (now 0.02))(GYR (n torso) (rt 0.00 0.00 0.00))"
                                                  "(ACC (n torso) (a 0.00 0.00 0.00))(HJ (n hj1) ",
                                                  0),
              0u)
        << parser->Generate(*perception);
}

TEST_F(AgentAspectTest, StandingRobotFeelsGravityAlongItsUpAxis)
{
    AddGround();
    ConnectRobot(kId, Vector3f(0, 0, kStandingHeight));
    // 50 cycles, one simulated second, let the robot settle on the ground before the accelerometer
    // is read.
    auto standing = Run(50);
    const auto* acc = Find(*standing, "ACC", "torso");
    ASSERT_TRUE(acc);
    const auto a = Values(*acc, "a", 3);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NEAR(a[0], 0.0f, 0.05f);
    EXPECT_NEAR(a[1], 0.0f, 0.05f);
    EXPECT_NEAR(a[2], 9.81f, 0.05f);
}

TEST_F(AgentAspectTest, DrivenJointTurnsAtTheCommandedVelocityUntilTheNextCommand)
{
    AddGround();
    ConnectRobot(kId, Vector3f(0, 0, kStandingHeight));
    const float before = HingeAngle(*Cycle(), "hj1");

    // one command, then 25 cycles (0.5 s) without one: the velocity persists
    const float after = HingeAngle(*Run(25, "(he1 1.0)"), "hj1");
    // 1.0 rad/s held for 0.5 s turns 0.5 rad, about 28.6 degrees, with one degree of tolerance.
    EXPECT_NEAR(after - before, 0.5f * kRadToDeg, 1.0f);

    const float stopped = HingeAngle(*Run(10, "(he1 0)"), "hj1");
    EXPECT_NEAR(stopped, after, 0.5f);
}

TEST_F(AgentAspectTest, CommandedVelocityIsLimitedToTheJointsMaximumSpeed)
{
    ConnectRobot(kId, Vector3f(0, 0, 2));
    auto neck = Joint("neck");
    ASSERT_TRUE(neck);
    // Each command is realised in its own cycle and read straight after: 100 and -7 clamp to plus
    // or minus kMaxSpeed, while 0.25 and -6.1 stay as sent.
    for (const auto& [command, velocity] : std::vector<std::pair<std::string, float>>{
             {"(he1 0.25)", 0.25f}, {"(he1 100)", kMaxSpeed}, {"(he1 -7)", -kMaxSpeed}, {"(he1 -6.1)", -6.1f}})
    {
        Cycle(command);
        EXPECT_FLOAT_EQ(neck->GetMotorVelocity(), velocity) << command;
    }
}

TEST_F(AgentAspectTest, UnknownOrUnreadableActionsChangeNothing)
{
    ConnectRobot(kId, Vector3f(0, 0, 2));
    auto neck = Joint("neck");
    auto head = Joint("head");
    ASSERT_TRUE(neck && head);
    Cycle("(he1 0.5)(he2 -0.5)(syn)");
    EXPECT_FLOAT_EQ(neck->GetMotorVelocity(), 0.5f);
    EXPECT_FLOAT_EQ(head->GetMotorVelocity(), -0.5f);

    // Unknown effector, missing value, a nan value, nested list, wrong case and a scene command
    // all leave the velocities from the previous cycle.
    Cycle("(he9 1.0)(he1)(he1 nan)(he1 (1.0))(HE2 1.0)(scene rsg/agent/nao/nao.rsg)");
    EXPECT_FLOAT_EQ(neck->GetMotorVelocity(), 0.5f);
    EXPECT_FLOAT_EQ(head->GetMotorVelocity(), -0.5f);
}

TEST_F(AgentAspectTest, CommandThatFindsTheJointAtItsStopIsDroppedForGood)
{
    ConnectRobot(kId, Vector3f(0, 0, 2));
    auto knee = Joint("rshank");
    ASSERT_TRUE(knee);
    // straighten the knee into its +1 degree stop, off which it bounces
    Run(5, "(rle4 1.0)");
    // The bounce can bring the knee back inside its limits on the fifth cycle; one more cycle
    // presses it out again before the check.
    if (knee->IsInsideLimits())
    {
        Cycle();
    }
    ASSERT_FALSE(knee->IsInsideLimits()) << knee->GetAngle() * kRadToDeg;

    // a single command back, realised while the knee is beyond its stop, is lost:
    // the knee keeps pushing into the stop
    Cycle("(rle4 -1.0)");
    // For 30 cycles (0.6 s) the velocity stays +1 and the angle within a degree of 0.5 degrees, so
    // the -1 command was not kept for later.
    for (int cycle = 0; cycle < 30; ++cycle)
    {
        EXPECT_FLOAT_EQ(knee->GetMotorVelocity(), 1.0f) << "cycle " << cycle;
        EXPECT_NEAR(knee->GetAngle() * kRadToDeg, 0.5f, 1.0f) << "cycle " << cycle;
        Cycle();
    }

    // sent every cycle, the command gets through in the first cycle that finds
    // the knee strictly inside its limits, and the knee bends away from the stop
    int sent = 0;
    // Sends the command each cycle until the velocity turns negative, at most 10 times; each send
    // is paired with whether the knee was inside its limits before that cycle.
    for (; sent < 10 && knee->GetMotorVelocity() > 0.0f; ++sent)
    {
        const bool inside = knee->IsInsideLimits();
        Cycle("(rle4 -1.0)");
        EXPECT_EQ(knee->GetMotorVelocity() < 0.0f, inside) << "command " << sent;
    }
    ASSERT_LT(sent, 10) << "the knee never came back inside its limits";
    const float released = knee->GetAngle();
    Run(10);
    // Ten steps of 0.02 s at -1 rad/s move the knee by -0.2 rad, within 0.01 rad.
    EXPECT_NEAR(knee->GetAngle() - released, -10 * 0.02f, 0.01f);
}

TEST_F(AgentAspectTest, AgentsAreDrivenSeparately)
{
    ConnectRobot(1, Vector3f(0, 0, 2));
    ConnectRobot(2, Vector3f(1, 0, 2));
    // The command goes to agent 2 only; agent 1's neck keeps its starting velocity of zero.
    Cycle("(he1 1.0)", 2);
    EXPECT_FLOAT_EQ(Joint("neck", 2)->GetMotorVelocity(), 1.0f);
    EXPECT_FLOAT_EQ(Joint("neck", 1)->GetMotorVelocity(), 0.0f);
}

TEST_F(AgentAspectTest, FootForceIsReportedOnlyInContact)
{
    AddGround();
    // A torso at 0.6 m, above the standing height of 0.386 m, starts the feet in the air.
    ConnectRobot(kId, Vector3f(0, 0, 0.6f));
    auto airborne = Cycle();
    EXPECT_FALSE(Find(*airborne, "FRP"));

    auto standing = Run(50);
    const auto* left = Find(*standing, "FRP", "lf");
    const auto* right = Find(*standing, "FRP", "rf");
    ASSERT_TRUE(left && right) << parser->Generate(*standing);
    // each foot carries half the robot's weight, in its own frame (z up)
    const auto lf = Values(*left, "f", 3);
    const auto rf = Values(*right, "f", 3);
    ASSERT_EQ(lf.size(), 3u);
    ASSERT_EQ(rf.size(), 3u);
    // 4.6071 times 9.81 split over two feet gives about 22.6 N per foot, within 1 N.
    EXPECT_NEAR(lf[2], 4.6071f * 9.81f / 2.0f, 1.0f);
    EXPECT_NEAR(rf[2], 4.6071f * 9.81f / 2.0f, 1.0f);
    EXPECT_NEAR(lf[0], 0.0f, 0.5f);
    EXPECT_NEAR(lf[1], 0.0f, 0.5f);
    // the centre of pressure lies on the sole, 0.01 m below the foot's centre
    const auto lc = Values(*left, "c", 3);
    ASSERT_EQ(lc.size(), 3u);
    EXPECT_NEAR(lc[2], -0.01f, 0.005f);
    EXPECT_LT(std::fabs(lc[0]), 0.04f);
    EXPECT_LT(std::fabs(lc[1]), 0.08f);
    // each foot's report comes between its last two hinges, as the league's server sends it
    const std::string text = parser->Generate(*standing);
    EXPECT_LT(text.find("(HJ (n rlj5)"), text.find("(FRP (n rf)"));
    EXPECT_LT(text.find("(FRP (n rf)"), text.find("(HJ (n rlj6)"));
    EXPECT_LT(text.find("(HJ (n llj5)"), text.find("(FRP (n lf)"));
    EXPECT_LT(text.find("(FRP (n lf)"), text.find("(HJ (n llj6)"));
}

TEST_F(AgentAspectTest, FailedImportLeavesTheAspectEmpty)
{
    ASSERT_TRUE(gameControl->AgentConnect(kId));
    auto aspect = gameControl->GetAgentAspect(kId);
    // A scene file that is not there makes ImportScene fail and leaves neither children nor
    // perceptors behind.
    EXPECT_FALSE(aspect->ImportScene("rsg/agent/nao/missing.rsg", zeitgeist::ParameterList()));
    EXPECT_TRUE(aspect->GetChildren().empty());
    EXPECT_TRUE(aspect->QueryPerceptors()->IsEmpty());
}

} // namespace
