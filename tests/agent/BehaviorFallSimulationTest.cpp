// Falls of the in-process robot seen through its default camera (120 degrees, every
// third cycle): the world model notices them from its own senses, and the think
// cycle starts the get-up.

#include "BehaviorHarness.h"

#include "oxygen/Body.h"
#include "skill/Action.h"
#include "skill/WalkToParam.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kStandingTorsoHeight = 0.39f;
constexpr int kCyclesPerSecond = 50;
/** Long enough for the camera to report a new place several times. */
constexpr int kLookAroundCycles = 30;
/** The turn (rad/s) given to the whole robot about its feet: enough to tip it over. */
constexpr float kPush = 2.0f;
/** Where the robot stands: facing the far goal, both its posts and corner flags in view. */
constexpr float kX = -3.0f;
constexpr float kY = 1.0f;
constexpr float kHeading = 0.0f;

class FallSimulationTest : public BehaviorTest
{
protected:
    void SetUp() override
    {
        BehaviorTest::SetUp();
        CreateAgent(Behavior::kNoChallenge);
        // no challenge decides: the robot is walking when it falls
        mBehavior->SetActionType(WalkToActionName);
        mBehavior->SetActionParam(WalkToParam());
    }

    /** Cycles of the debug mode: the last command moves the robot, the physics steps,
     *  and the think cycle reads the perception (its complaint that no challenge is
     *  chosen kept off the test's output). */
    void Think(int cycles = 1)
    {
        testing::internal::CaptureStdout();
        for (int i = 0; i < cycles; ++i)
        {
            mCommand = mBehavior->Think(Cycle(mCommand));
        }
        testing::internal::GetCapturedStdout();
    }

    /** Stands the robot upright and still, and lets it look. */
    void Stand()
    {
        ASSERT_TRUE(server->MoveAndRotateAgent(salt::Vector3f(kX, kY, kStandingTorsoHeight), kHeading - 90.0f));
        for (const auto& body : RobotBodies())
        {
            body->SetVelocity(salt::Vector3f());
            body->SetAngularVelocity(salt::Vector3f());
        }
        Think(kLookAroundCycles);
    }

    /** Turns the whole robot about the ground under its torso at speed rad/s about
     *  its sideways axis: positive tips it forward, negative backward. */
    void Push(float speed)
    {
        const float heading = kHeading * kDegToRad;
        const salt::Vector3f spin = salt::Vector3f(-std::sin(heading), std::cos(heading), 0.0f) * speed;
        salt::Vector3f pivot = server->GetRobotPartPos(TrainServer::kTorsoId);
        pivot.z() = 0.0f;
        for (const auto& body : RobotBodies())
        {
            body->SetAngularVelocity(spin);
            body->SetVelocity(spin.Cross(body->GetPosition() - pivot));
        }
    }

    /** The fall type of the simulation's torso, read as the world model reads its own. */
    int TrueFallType()
    {
        const salt::Matrix torso = server->GetRobotPartMatrix(TrainServer::kTorsoId);
        return GetFallType(GetRollFromMatrix(torso) * kRadToDeg, GetPitchFromMatrix(torso) * kRadToDeg);
    }

    int ModelFallType()
    {
        return GetFallType(mWM->GetRobotPartRotation(RPI_BODY, 0), mWM->GetRobotPartRotation(RPI_BODY, 1));
    }

    struct FallCycles
    {
        /** The cycle after the push in which the true torso passed the fall threshold,
         *  the world model's fall type became non-zero and the get-up became the current
         *  action; -1 when not within the cycles run. */
        int truth = -1;
        int model = -1;
        int getUp = -1;
        int modelType = FT_UPRIGHT;
    };

    FallCycles PushAndWatch(float speed, int cycles)
    {
        Push(speed);
        FallCycles seen;
        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            Think();
            if (seen.truth < 0 && TrueFallType() != FT_UPRIGHT)
            {
                seen.truth = cycle;
            }
            if (seen.model < 0 && ModelFallType() != FT_UPRIGHT)
            {
                seen.model = cycle;
                seen.modelType = ModelFallType();
            }
            if (seen.getUp < 0 && mBehavior->GetCurrentActionName() == GetUpActionName)
            {
                seen.getUp = cycle;
            }
        }
        return seen;
    }

    std::string mCommand;

    /** Stands the robot up, pushes it over and checks how the fall is noticed. */
    void ExpectFallNoticed(float push, int type)
    {
        Stand();
        ASSERT_EQ(FT_UPRIGHT, ModelFallType());
        ASSERT_EQ(WalkToActionName, mBehavior->GetCurrentActionName());
        const FallCycles seen = PushAndWatch(push, 2 * kCyclesPerSecond);
        ASSERT_GE(seen.truth, 0) << "the push did not tip the robot over";
        ASSERT_GE(seen.model, 0) << "the world model never saw the fall";
        EXPECT_LE(seen.model, seen.truth + kCyclesPerSecond / 2);
        EXPECT_EQ(type, seen.modelType);
        // the think cycle checks the fall after the decision, in the same cycle
        EXPECT_EQ(seen.model, seen.getUp);
        EXPECT_EQ(1, Skill(GetUpActionName).starts);
        EXPECT_EQ(GetUpActionName, mBehavior->GetCurrentActionName());
    }
};

// the torso's forward axis is its y: a fall forward turns it negatively about its x
TEST_F(FallSimulationTest, FallForwardIsNoticedAndTheGetUpStarts)
{
    ExpectFallNoticed(kPush, FT_ROLL_NEGATIVE);
}

TEST_F(FallSimulationTest, FallBackwardIsNoticedAndTheGetUpStarts)
{
    ExpectFallNoticed(-kPush, FT_ROLL_POSITIVE);
}

TEST_F(FallSimulationTest, RobotSetUprightAfterAFallIsSeenUprightAgain)
{
    // the landmarks of the far end show the tilt weakly; held to the fallen robot's
    // tilt by the gyro, their fit once put the camera metres high and was refused for
    // good, so that the robot lying no longer was never noticed
    ExpectFallNoticed(kPush, FT_ROLL_NEGATIVE);
    Stand();
    EXPECT_EQ(FT_UPRIGHT, ModelFallType());
    EXPECT_LT(std::fabs(mWM->GetRobotPartRotation(RPI_BODY, 0)), 2.0f) << "the torso stands upright";
    EXPECT_NEAR(kX, mWM->GetMyPos().x(), 0.1f);
    EXPECT_NEAR(kY, mWM->GetMyPos().y(), 0.1f);
}
} // namespace
