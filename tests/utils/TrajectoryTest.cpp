/*
 * Exercises the Trajectory gait node: its single time curves for hip and foot, its three pose
 * queries for the start, walking and end phases, the spline build, and the script class that
 * exposes the setter and build. Each fixture test works on a node in a core whose log TakeErrors
 * drains, so error messages are checked exactly and per query. Parameters go in through SetParams,
 * and the tests call BuildSplines before checking values. A query outside its phase's times
 * returns false or zero and logs a message.
 */
#include "utils/Trajectory.h"

#include "LoggedNodeTest.h"
#include "support/SaltMatchers.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <functional>
#include <utility>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using salt::Matrix;
using salt::Vector3f;

namespace
{

// the default gait: k = 1, L = 0.1 forward, T = 0.14, Td = 0.028
const float kT = 0.14f;
const float kTd = 0.028f;
// The stop phase brings the torso and both feet to rest at y = kL, as the end query checks.
const float kL = 0.1f;
// how far behind its landing point the ankle is at heel strike: lan sin qf + lab (1 - cos qf)
const float kHeelStrikeX = 0.0085482f;

/** Three leg-frame poses from one query. */
struct Poses
{
    // With the flag true the second foot lies at x = -0.055 and the first at +0.055; a false flag
    // swaps them.
    Matrix torso;
    Matrix second;
    Matrix first;
};

/** A trajectory node inside a core whose log keeps the error messages. */
class TrajectoryTest : public LoggedNodeTest<Trajectory>
{
protected:
    Trajectory& Tr() { return *mNode; }
};

enum Phase
{
    START,
    WALKING,
    END
};

// Keeps the queries' argument order; any value other than START or WALKING reaches the end query.
bool Query(Trajectory& trajectory, Phase phase, float t, bool flag, Poses& poses)
{
    switch (phase)
    {
    case START:
        return trajectory.getStartTrajectoryMatrix(t, poses.torso, poses.second, poses.first, flag);
    case WALKING:
        return trajectory.getTrajectoryMatrix(t, poses.torso, poses.second, poses.first, flag);
    default:
        return trajectory.getEndTrajectoryMatrix(t, poses.torso, poses.second, poses.first, flag);
    }
}

/** The torso leaning forward by 10 degrees at the given position. */
Matrix LeaningTorso(const Vector3f& pos)
{
    Matrix torso = Matrix::RotationX(-0.17453292f);
    torso.SetPos(pos);
    return torso;
}

Matrix At(const Vector3f& pos)
{
    return Matrix::Translation(pos);
}

// Indices 0 and 1 are the side and forward step lengths, and 2 and 3 the step period T and the
// double support time Td, as the script test reads them back; index 4 is what
// CoincidingKnotsFailTheBuild varies as the apex.
const float kParams[Trajectory::kParamCount] = {0.01f, -0.05f, 0.11f, 0.022f, 0.055f, 0.036f, 0.015f, 0.23f, 0.09f, 5.0f};

} // namespace

// With T = 0.14 and Td = 0.028 the hip holds x = 0.15 through double support, from 0.14 to 0.168,
// then gains 0.05 per 0.056 to reach 0.25 at 2T. The foot starts at L = 0.1 and is kHeelStrikeX
// past L at 0.168. At 2T = 0.28 it is kHeelStrikeX short of 3L, which it reaches by 0.35 with zero
// slope.
TEST_F(TrajectoryTest, SingleCurvesOfTheDefaultGait)
{
    ASSERT_TRUE(Tr().BuildSplines());
    EXPECT_NEAR(Tr().getHipX(0.14f), 0.15f, 1e-6f);
    EXPECT_NEAR(Tr().getHipX(0.168f), 0.15f, 1e-6f);
    EXPECT_NEAR(Tr().getHipX(0.224f), 0.2f, 1e-6f);
    EXPECT_NEAR(Tr().getHipX(0.28f), 0.25f, 1e-6f);
    EXPECT_NEAR(Tr().getFootX(0.14f, 0), 0.1f, 1e-6f);
    EXPECT_NEAR(Tr().getFootX(0.168f, 0), 0.108548f, 1e-6f);
    EXPECT_NEAR(Tr().getFootX(0.21f, 0), 0.15f, 1e-6f);
    EXPECT_NEAR(Tr().getFootX(0.28f, 0), 0.291452f, 1e-6f);
    EXPECT_NEAR(Tr().getFootX(0.35f, 0), 0.3f, 1e-6f);
    EXPECT_NEAR(Tr().getFootZ(0.168f, 0), 0.065196f, 1e-6f);
    EXPECT_NEAR(Tr().getFootZ(0.21f, 0), 0.1f, 1e-6f);
    EXPECT_NEAR(Tr().getFootZ(0.35f, 0), 0.05f, 1e-6f);
    EXPECT_EQ(Tr().getFootX(0.35f, 1), 0.0f);
    EXPECT_NEAR(Tr().getHipZ(0.2f, 0), 0.23f, 1e-6f);
    EXPECT_EQ(Tr().getFootTheta(0.5f, 0), 0.0f);
    EXPECT_NEAR(Tr().getFootTheta(0.168f, 0), -0.2f, 1e-6f);
    EXPECT_EQ(Tr().getHipTheta(12.0f, 0), 1.5707964f);
    EXPECT_EQ(Tr().getHipTheta(12.0f, 2), 0.0f);
    EXPECT_EQ(TakeErrors(), "");
}

// Every rejected call returns 0. getHipX refuses times below T = 0.14 and past 2T = 0.28, and
// getFootX refuses 0.43, past 3T. The messages differ in where the parenthesis closes, so they are
// compared exactly. getFootTheta at 0.1 returns 0 and logs nothing.
TEST_F(TrajectoryTest, SingleCurvesOutsideTheirTimesOrWithANegativeOrder)
{
    ASSERT_TRUE(Tr().BuildSplines());
    // evaluated one by one, so that each message belongs to its case
    const std::vector<std::pair<std::function<float()>, std::string>> cases = {
        {[&] { return Tr().getHipX(0.1f); }, "(Trajectory getHipX error)\n"},
        {[&] { return Tr().getHipX(0.29f); }, "(Trajectory getHipX error)\n"},
        {[&] { return Tr().getHipZ(0.15f, 0); }, "(Trajectory getHipZ error)\n"},
        {[&] { return Tr().getFootX(0.43f, 0); }, "(Trajectory) getFootX error\n"},
        {[&] { return Tr().getFootZ(0.1f, 0); }, "(Trajectory) getFootZ error\n"},
        {[&] { return Tr().getFootTheta(0.1f, 0); }, ""},
        {[&] { return Tr().getFootX(0.35f, -1); }, "(Trajectory getFootX der error)\n"},
        {[&] { return Tr().getFootZ(0.35f, -1); }, "(Trajectory getFootZ der error)\n"},
        {[&] { return Tr().getFootTheta(0.35f, -1); }, "(Trajectory getFootTheta der error)\n"},
        {[&] { return Tr().getHipTheta(0.2f, -1); }, "(Trajectory getHipTheta der error)\n"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].first(), 0.0f);
        // The log must hold only this case's message, so a message left from an earlier case fails
        // here too.
        EXPECT_EQ(TakeErrors(), cases[i].second);
    }
}

// Pose axes differ from the curves': y runs along the walk, x sideways and z up. At T the torso's
// y of 0.15 equals getHipX(0.14), and the first foot's y equals getFootX(0.14). The second foot's
// y of 0.191452 is 0.2 less kHeelStrikeX. The torso stays at height 0.345.
TEST_F(TrajectoryTest, PosesOfTheDefaultGait)
{
    ASSERT_TRUE(Tr().BuildSplines());
    Poses poses;
    ASSERT_TRUE(Tr().getStartTrajectoryMatrix(0.0f, poses.torso, poses.second, poses.first, true));
    EXPECT_THAT(poses.torso, MatrixNear(LeaningTorso(Vector3f(0, 0, 0.345f)), 1e-6));
    EXPECT_THAT(poses.second, MatrixNear(At(Vector3f(-0.055f, 0, 0.015f)), 1e-6));
    EXPECT_THAT(poses.first, MatrixNear(At(Vector3f(0.055f, 0, 0.015f)), 1e-6));

    ASSERT_TRUE(Tr().getTrajectoryMatrix(0.14f, poses.torso, poses.second, poses.first, true));
    EXPECT_THAT(poses.torso, MatrixNear(LeaningTorso(Vector3f(0, 0.15f, 0.345f)), 1e-6));
    EXPECT_THAT(poses.first, MatrixNear(At(Vector3f(0.055f, 0.1f, 0.015f)), 1e-6));
    EXPECT_THAT(poses.second, MatrixNear(At(Vector3f(-0.055f, 0.191452f, 0.030196f)), 1e-6));

    // flag false puts the second foot on the right
    ASSERT_TRUE(Tr().getEndTrajectoryMatrix(0.14f, poses.torso, poses.second, poses.first, false));
    EXPECT_THAT(poses.torso, MatrixNear(LeaningTorso(Vector3f(0, kL, 0.345f)), 1e-6));
    EXPECT_THAT(poses.second, MatrixNear(At(Vector3f(0.055f, kL, 0.015f)), 1e-6));
    EXPECT_THAT(poses.first, MatrixNear(At(Vector3f(-0.055f, kL, 0.015f)), 1e-6));
    EXPECT_EQ(TakeErrors(), "");
}

// A query outside its phase must return false, log its message and leave all three matrices as
// they were. untouched is twice the identity, which no rotation-and-translation matrix equals, so
// any write shows. Walking accepts 3T = 0.42 but not 0.43 or a time below T. Start and end accept
// a time a hair past T = 0.14 but reject 0.15.
TEST_F(TrajectoryTest, QueriesOutsideTheirPhase)
{
    ASSERT_TRUE(Tr().BuildSplines());
    struct Case
    {
        Phase phase;
        float t;
        bool inside;
        const char* message;
    };
    const Case cases[] = {
        {WALKING, 0.1f, false, "Trajectory getTrajectoryMatrix error\n"},
        {WALKING, 0.43f, false, "Trajectory getTrajectoryMatrix error\n"},
        {WALKING, 0.42f, true, ""},
        {START, -0.001f, false, "Trajectory getStartTrajectoryMatrix error\n"},
        {START, 0.14000001f, true, ""},
        {END, 0.15f, false, "Trajectory getEndTrajectoryMatrix error\n"},
        {END, 0.14000001f, true, ""},
    };
    const Matrix untouched(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " t " << c.t);
        Poses poses{untouched, untouched, untouched};
        EXPECT_EQ(Query(Tr(), c.phase, c.t, true, poses), c.inside);
        EXPECT_EQ(TakeErrors(), c.message);
        if (!c.inside)
        {
            EXPECT_THAT(poses.torso, MatrixNear(untouched, 0));
            EXPECT_THAT(poses.second, MatrixNear(untouched, 0));
            EXPECT_THAT(poses.first, MatrixNear(untouched, 0));
        }
    }
}

// The start at T with flag false meets the walk at T with flag true. The walk at 2T, flag true,
// meets the walk at T with the flag flipped, since each step swaps legs. The walk at T + Td, flag
// false, meets the end at 0.
TEST_F(TrajectoryTest, PhasesJoinWithoutJumps)
{
    // The feet relative to the torso, which is what the legs follow, must not jump where
    // the walk passes from one phase to the next (the walking phase runs k steps further on,
    // and each new step swaps the legs).
    Tr().SetParams(kParams);
    ASSERT_TRUE(Tr().BuildSplines());
    // The join times follow kParams: T = 0.11, Td = 0.022.
    const float T = kParams[2];
    const float Td = kParams[3];
    struct Join
    {
        const char* name;
        Phase fromPhase;
        float fromT;
        bool fromFlag;
        Phase toPhase;
        float toT;
        bool toFlag;
    };
    const Join joins[] = {
        {"start into the first step", START, T, false, WALKING, T, true},
        {"step into the next step", WALKING, 2 * T, true, WALKING, T, false},
        {"step into the stop", WALKING, T + Td, false, END, 0.0f, false},
    };
    for (const Join& join : joins)
    {
        SCOPED_TRACE(join.name);
        Poses from;
        Poses to;
        ASSERT_TRUE(Query(Tr(), join.fromPhase, join.fromT, join.fromFlag, from));
        ASSERT_TRUE(Query(Tr(), join.toPhase, join.toT, join.toFlag, to));
        // With the flag true the second foot is the left one, so each query's own flag picks left
        // and right before comparing.
        const Matrix& fromLeft = join.fromFlag ? from.second : from.first;
        const Matrix& fromRight = join.fromFlag ? from.first : from.second;
        const Matrix& toLeft = join.toFlag ? to.second : to.first;
        const Matrix& toRight = join.toFlag ? to.first : to.second;
        EXPECT_THAT(toLeft.Pos() - to.torso.Pos(), VectorNear(fromLeft.Pos() - from.torso.Pos(), 1e-5));
        EXPECT_THAT(toRight.Pos() - to.torso.Pos(), VectorNear(fromRight.Pos() - from.torso.Pos(), 1e-5));
    }
    EXPECT_EQ(TakeErrors(), "");
}

// With side and forward lengths both zero, every pose must stay finite. No pose may leave y = 0,
// and the feet must sit exactly at x = ±0.055.
TEST_F(TrajectoryTest, StepOfZeroLengthStaysInPlace)
{
    float params[Trajectory::kParamCount];
    std::copy(std::begin(kParams), std::end(kParams), params);
    params[0] = 0.0f;
    params[1] = 0.0f;
    Tr().SetParams(params);
    ASSERT_TRUE(Tr().BuildSplines());
    for (float t : {0.11f, 0.15f, 0.22f})
    {
        SCOPED_TRACE(t);
        Poses poses;
        ASSERT_TRUE(Tr().getTrajectoryMatrix(t, poses.torso, poses.second, poses.first, true));
        for (const Matrix* pose : {&poses.torso, &poses.second, &poses.first})
        {
            EXPECT_TRUE(std::isfinite(pose->Pos().z()));
            EXPECT_EQ(pose->Pos().y(), 0.0f);
        }
        EXPECT_EQ(poses.second.Pos().x(), -0.055f);
        EXPECT_EQ(poses.first.Pos().x(), 0.055f);
    }
}

// At T + Td = 0.084 the first foot is past y = 0.005 while keeping x = 0.055 exactly. So the
// 0.00001 forward length still sets the direction of the step.
TEST_F(TrajectoryTest, TurnInPlaceStepKeepsItsDirection)
{
    // the walk turns with a forward step of 0.00001: still a step, along y
    const float params[Trajectory::kParamCount] = {0, 0.00001f, 0.06f, 0.024f, 0.054f, 0, 0, 0.23f, 0.1f, 7};
    Tr().SetParams(params);
    ASSERT_TRUE(Tr().BuildSplines());
    Poses poses;
    ASSERT_TRUE(Tr().getTrajectoryMatrix(0.06f + 0.024f, poses.torso, poses.second, poses.first, true));
    EXPECT_GT(poses.first.Pos().y(), 0.005f);
    EXPECT_EQ(poses.first.Pos().x(), 0.055f);
    // the standing foot is turned by 7 degrees about z
    EXPECT_THAT(poses.second, RotationNear(Matrix::RotationZ(7 * kPi / 180), 1e-6));
}

// No BuildSplines call here, yet all three queries succeed; the check runs on what they left in
// poses.
TEST_F(TrajectoryTest, QueriesBeforeTheSplinesAreBuiltStayFinite)
{
    Poses poses;
    ASSERT_TRUE(Tr().getTrajectoryMatrix(0.2f, poses.torso, poses.second, poses.first, true));
    ASSERT_TRUE(Tr().getStartTrajectoryMatrix(0.05f, poses.torso, poses.second, poses.first, true));
    ASSERT_TRUE(Tr().getEndTrajectoryMatrix(0.05f, poses.torso, poses.second, poses.first, true));
    for (const Matrix* pose : {&poses.torso, &poses.second, &poses.first})
    {
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_TRUE(std::isfinite((*pose)[i]));
        }
    }
}

// The build must fail where knots fall on the same time. With Td = 0, T and T + Td are the same
// instant.
TEST_F(TrajectoryTest, CoincidingKnotsFailTheBuild)
{
    struct Case
    {
        const char* name;
        float period;
        float doubleSupport;
        float apex;
        bool built;
    };
    const Case cases[] = {
        {"walking parameters", 0.11f, 0.022f, 0.055f, true},
        {"no double support", 0.11f, 0.0f, 0.055f, false},
        {"double support half the period", 0.1f, 0.05f, 0.07f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float params[Trajectory::kParamCount];
        std::copy(std::begin(kParams), std::end(kParams), params);
        params[2] = c.period;
        params[3] = c.doubleSupport;
        params[4] = c.apex;
        Tr().SetParams(params);
        EXPECT_EQ(Tr().BuildSplines(), c.built);
    }
}

// The class registered under zarvon/ creates Trajectory nodes through the core. setParams returns
// false for nine values and for ten with a text among them, leaving the period at 0.14. An int
// counts as a number. After general, getFootX at 0.36 = 3T, with T = 0.12, is three steps of 0.05,
// the hypotenuse of side 0.03 and forward 0.04.
TEST(ClassTrajectoryTest, ScriptFunctionsSetAndBuildTheGait)
{
    auto core = zeitgeist::Core::Create();
    auto cls = std::make_shared<Class_Trajectory>();
    ASSERT_TRUE(core->RegisterClassObject(cls, "zarvon/"));
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{"zeitgeist/Leaf"});
    EXPECT_EQ(cls->GetFunctionNames(), (std::vector<std::string>{"setParams", "general"}));
    auto trajectory = std::dynamic_pointer_cast<Trajectory>(core->New("zarvon/Trajectory"));
    ASSERT_NE(trajectory, nullptr);

    const auto setParams = cls->GetFunction("setParams");
    const auto general = cls->GetFunction("general");
    zeitgeist::ParameterList nine;
    for (int i = 0; i < 9; ++i)
    {
        nine.AddValue(0.1f);
    }
    EXPECT_EQ(setParams(trajectory.get(), nine), zeitgeist::ScriptValue(false));
    zeitgeist::ParameterList withText = nine;
    withText.AddValue("0.1");
    EXPECT_EQ(setParams(trajectory.get(), withText), zeitgeist::ScriptValue(false));
    EXPECT_EQ(trajectory->GetStepPeriod(), 0.14f);

    // ints read as floats: side 0.03, forward 0.04 make a step of 0.05
    zeitgeist::ParameterList ten;
    for (float p : {0.03f, 0.04f, 0.12f, 0.02f, 0.06f, 0.01f, 0.01f})
    {
        ten.AddValue(p);
    }
    ten.AddValue(0.23f);
    ten.AddValue(0.1f);
    ten.AddValue(3);
    EXPECT_EQ(setParams(trajectory.get(), ten), zeitgeist::ScriptValue(true));
    EXPECT_EQ(trajectory->GetStepPeriod(), 0.12f);
    EXPECT_EQ(trajectory->GetDoubleSupportTime(), 0.02f);
    EXPECT_EQ(general(trajectory.get(), zeitgeist::ParameterList()), zeitgeist::ScriptValue(true));
    EXPECT_NEAR(trajectory->getFootX(0.36f, 0), 3 * 0.05f, 1e-6f);
}
