// Ball history, velocity, predicted path and the goalkeeper's break-goal point.
// No landmark is in view and no gyro turns the torso, so it stays at the origin
// and the ball's field position is its local position.

#include "WorldModelHarness.h"
#include "support/SaltMatchers.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>

namespace
{
const salt::Vector3f kMissing(0, 0, -100);
const salt::Vector3f kNoBreak(0, 0, -1);

/** How the pose estimate scatters where a ball at rest is seen, one sighting to the
 *  next (m): a few centimetres each way, as on the league's server. */
const salt::Vector2f kRestScatter[] = {{0.04f, -0.05f}, {-0.05f, 0.04f}, {0.05f, 0.03f},
                                       {-0.03f, -0.05f}, {0.02f, 0.05f}, {-0.05f, -0.02f}};

class WorldModelBallTest : public WorldModelTest
{
protected:
    void SeeBallAt(const salt::Vector3f& position) { UpdateAtNextCycle("(See (B " + Pol(position, 9) + "))"); }

    /** Where the ball at rest at ball is seen in the given sighting. */
    static salt::Vector3f Scattered(const salt::Vector3f& ball, int sighting)
    {
        const salt::Vector2f& offset = kRestScatter[sighting % std::size(kRestScatter)];
        return salt::Vector3f(ball.x() + offset.x(), ball.y() + offset.y(), ball.z());
    }

    /** The two cycles without vision that follow each one with it. */
    void SkipVisionlessCycles()
    {
        UpdateAtNextCycle("");
        UpdateAtNextCycle("");
    }

    /** Three sightings: the ball rolls from `from` to `to` in the last cycle. */
    void RollBall(const salt::Vector3f& from, const salt::Vector3f& to)
    {
        SeeBallAt(from);
        SeeBallAt(from);
        SeeBallAt(to);
    }
};
} // namespace

TEST_F(WorldModelBallTest, HistoryFillsNewestFirstAndPredictsFromTheThirdSighting)
{
    // before the ball is first seen there is no position at all
    UpdateAtNextCycle("");
    EXPECT_EQ(kMissing, mWM->GetBallPos(0));

    SeeBallAt(salt::Vector3f(1, 0, 0.04f));
    EXPECT_THAT(mWM->GetBallPos(0), VectorNear(salt::Vector3f(1, 0, 0.04f), 1e-5));
    EXPECT_EQ(kMissing, mWM->GetBallPos(1));

    SeeBallAt(salt::Vector3f(1.1f, 0, 0.04f));
    EXPECT_EQ(salt::Vector3f(), mWM->GetBallVel());
    EXPECT_TRUE(mWM->GetBallPath().empty());

    SeeBallAt(salt::Vector3f(1.2f, 0, 0.04f));
    EXPECT_THAT(mWM->GetBallVel(), VectorNear(salt::Vector3f(5, 0, 0), 1e-3));
    EXPECT_FALSE(mWM->GetBallPath().empty());

    for (int i = 0; i < 3; ++i)
    {
        SeeBallAt(salt::Vector3f(1.3f + 0.1f * i, 0, 0.04f));
    }
    EXPECT_THAT(mWM->GetBallPos(0), VectorNear(salt::Vector3f(1.5f, 0, 0.04f), 1e-5));
    EXPECT_THAT(mWM->GetBallPos(4), VectorNear(salt::Vector3f(1.1f, 0, 0.04f), 1e-5));
    EXPECT_EQ(kMissing, mWM->GetBallPos(5));
}

TEST_F(WorldModelBallTest, SightingsEveryThirdCycleGiveTheBallsOwnVelocity)
{
    // rolling at 1.5 m/s along x, seen in every third cycle as the server shows it
    salt::Vector3f ball(-2, 1, 0.04f);
    for (int cycle = 0; cycle < 30; ++cycle)
    {
        if (cycle % 3 == 0)
        {
            SeeBallAt(ball);
        }
        else
        {
            UpdateAtNextCycle("");
        }
        ball.x() += 0.03f;
        if (cycle >= 6)
        {
            SCOPED_TRACE(cycle);
            EXPECT_THAT(mWM->GetBallVel(), VectorNear(salt::Vector3f(1.5f, 0, 0), 1e-3));
            ASSERT_GE(mWM->GetBallPath().size(), 2u);
            EXPECT_NEAR(0.03f, mWM->GetBallPath()[1].x() - mWM->GetBallPath()[0].x(), 1e-4);
        }
    }
    // the newest position is the last sighting's, not one made up in between
    EXPECT_NEAR(-2.0f + 27 * 0.03f, mWM->GetBallPos(0).x(), 1e-4);
    EXPECT_NEAR(-2.0f + 24 * 0.03f, mWM->GetBallPos(1).x(), 1e-4);
}

TEST_F(WorldModelBallTest, PathLimitsAreSpeedsWhateverTheTimeBetweenSightings)
{
    struct Case
    {
        float step;
        int cycles;
        bool path;
    };
    // a path for steps of 0.019 to 0.3 m per cycle: 0.95 to 15 m/s
    const Case cases[] = {{0.05f, 3, false}, {0.06f, 3, true},  {0.85f, 3, true},
                          {0.95f, 3, false}, {0.03f, 2, false}, {0.04f, 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.step << " m in " << c.cycles << " cycles");
        mWM->ResetBallPos(salt::Vector3f(0, 0, 0.04f));
        for (int cycle = 1; cycle < c.cycles; ++cycle)
        {
            UpdateAtNextCycle("");
        }
        SeeBallAt(salt::Vector3f(c.step, 0, 0.04f));
        for (int cycle = 1; cycle < c.cycles; ++cycle)
        {
            UpdateAtNextCycle("");
        }
        SeeBallAt(salt::Vector3f(2 * c.step, 0, 0.04f));
        EXPECT_NEAR(c.step / (0.02f * c.cycles), mWM->GetBallVel().x(), 1e-3);
        EXPECT_EQ(c.path, !mWM->GetBallPath().empty());
    }
}

TEST_F(WorldModelBallTest, RollingBallSlowsToAStop)
{
    RollBall(salt::Vector3f(0, 0, 0.04f), salt::Vector3f(0.1f, 0, 0.04f));
    EXPECT_THAT(mWM->GetBallVel(), VectorNear(salt::Vector3f(5, 0, 0), 1e-3));
    const auto& path = mWM->GetBallPath();
    ASSERT_EQ(293u, path.size());
    EXPECT_THAT(path.front(), VectorNear(salt::Vector3f(0.1f, 0, 0.04f), 1e-5));
    EXPECT_NEAR(4.85f, path.back().x(), 0.01);
    EXPECT_NEAR(path.back().x(), mWM->GetBallStopPos().x(), 1e-6);
}

TEST_F(WorldModelBallTest, BallAtRestOrJumpingHasNoPath)
{
    RollBall(salt::Vector3f(1, 1, 0.04f), salt::Vector3f(1.01f, 1, 0.04f));
    EXPECT_THAT(mWM->GetBallVel(), VectorNear(salt::Vector3f(0.5f, 0, 0), 1e-3));
    EXPECT_TRUE(mWM->GetBallPath().empty());
    EXPECT_NEAR(1.01f, mWM->GetBallStopPos().x(), 1e-5);

    SeeBallAt(salt::Vector3f(1.35f, 1, 0.04f));
    EXPECT_THAT(mWM->GetBallVel(), VectorNear(salt::Vector3f(17, 0, 0), 1e-2));
    EXPECT_TRUE(mWM->GetBallPath().empty());
}

TEST_F(WorldModelBallTest, BallAtRestScatteredByVisionNoiseHasNoPath)
{
    // the goalkeeper sees a ball lying 0.3 m in front of its goal area in every third
    // cycle; one sighting to the next it seems to step 0.04 m per cycle or more, which
    // would be a roll toward the goal half the time
    SetupField(4.0f, 4.0f, 2.1f, 0.6f, 0.8f);
    mWM->Update("(GS (unum 1) (team left))");
    const salt::Vector3f ball(-1.3f, 0.2f, 0.04f);
    for (int sighting = 0; sighting < 30; ++sighting)
    {
        SCOPED_TRACE(sighting);
        const salt::Vector3f seen = Scattered(ball, sighting);
        SeeBallAt(seen);
        EXPECT_TRUE(mWM->GetBallPath().empty());
        EXPECT_THAT(mWM->GetBallStopPos(), VectorNear(salt::Vector2f(seen.x(), seen.y()), 1e-5));
        if (sighting >= 2)
        {
            EXPECT_EQ(kNoBreak, mWM->GetBreakGoalPoint());
        }
        SkipVisionlessCycles();
    }
}

TEST_F(WorldModelBallTest, BallThatStartsRollingGetsItsPathByItsThirdSighting)
{
    // at rest, scattered as the league's server shows it, then rolling at 1.5 m/s
    // along x, seen in every third cycle: the path comes once the ball has rolled a
    // roll's worth from the oldest sighting kept, and stays while it rolls
    salt::Vector3f ball(0, 1, 0.04f);
    for (int sighting = 0; sighting < 5; ++sighting)
    {
        SeeBallAt(Scattered(ball, sighting));
        SkipVisionlessCycles();
    }
    for (int sighting = 1; sighting <= 10; ++sighting)
    {
        SCOPED_TRACE(sighting);
        ball.x() += 0.09f;
        SeeBallAt(ball);
        if (sighting >= 3)
        {
            EXPECT_THAT(mWM->GetBallVel(), VectorNear(salt::Vector3f(1.5f, 0, 0), 1e-3));
            EXPECT_FALSE(mWM->GetBallPath().empty());
            EXPECT_GT(mWM->GetBallStopPos().x(), ball.x() + 1.0f);
        }
        SkipVisionlessCycles();
    }
}

TEST_F(WorldModelBallTest, JumpRestartsTheHistoryAndKeepsTheVelocity)
{
    RollBall(salt::Vector3f(0, 0, 0.04f), salt::Vector3f(0.1f, 0, 0.04f));
    const salt::Vector3f velocity = mWM->GetBallVel();

    SeeBallAt(salt::Vector3f(3, 3, 0.04f));
    EXPECT_EQ(kMissing, mWM->GetBallPos(1));
    EXPECT_EQ(velocity, mWM->GetBallVel());
    EXPECT_TRUE(mWM->GetBallPath().empty());

    SeeBallAt(salt::Vector3f(3, 3.1f, 0.04f));
    EXPECT_EQ(velocity, mWM->GetBallVel());

    SeeBallAt(salt::Vector3f(3, 3.2f, 0.04f));
    EXPECT_THAT(mWM->GetBallVel(), VectorNear(salt::Vector3f(0, 5, 0), 1e-3));
}

TEST_F(WorldModelBallTest, ResetPutsTheBallAtAKnownPlace)
{
    RollBall(salt::Vector3f(0, 0, 0.04f), salt::Vector3f(0.1f, 0, 0.04f));
    const salt::Vector3f velocity = mWM->GetBallVel();
    mWM->ResetBallPos(salt::Vector3f(-2, 1, 0.04f));
    EXPECT_EQ(salt::Vector3f(-2, 1, 0.04f), mWM->GetBallPos(0));
    EXPECT_EQ(kMissing, mWM->GetBallPos(1));
    EXPECT_TRUE(mWM->GetBallPath().empty());
    EXPECT_EQ(velocity, mWM->GetBallVel());
    EXPECT_EQ(salt::Vector2f(-2, 1), mWM->GetBallStopPos());
}

TEST_F(WorldModelBallTest, GoalkeeperFindsWhereTheBallEntersItsGoal)
{
    // a short field: the own goal area of the left side spans x from -2.22 to -1.62
    SetupField(4.0f, 4.0f, 2.1f, 0.6f, 0.8f);
    mWM->Update("(GS (unum 1) (team left))");
    RollBall(salt::Vector3f(-0.1f, 0, 0.1f), salt::Vector3f(-0.3f, 0, 0.1f));
    const auto& path = mWM->GetBallPath();
    const salt::Vector3f point = mWM->GetBreakGoalPoint();
    EXPECT_GE(point.x(), -2.22f);
    EXPECT_LE(point.x(), -1.62f);
    const auto index = std::find(path.begin(), path.end(), point) - path.begin();
    ASSERT_LT(index, static_cast<long>(path.size()));
    EXPECT_GT(path[index - 1].x(), -1.62f);
    EXPECT_NEAR(0.02f * index, mWM->GetBreakGoalTime(), 1e-4);

    // a ball on the ground never enters
    RollBall(salt::Vector3f(-0.1f, 0, 0), salt::Vector3f(-0.3f, 0, 0));
    EXPECT_EQ(kNoBreak, mWM->GetBreakGoalPoint());
    EXPECT_NEAR(0.02f * path.size(), mWM->GetBreakGoalTime(), 1e-4);

    // a ball at rest has no path at all
    RollBall(salt::Vector3f(1, 0, 0.1f), salt::Vector3f(1, 0, 0.1f));
    EXPECT_EQ(kNoBreak, mWM->GetBreakGoalPoint());
    EXPECT_EQ(-1.0f, mWM->GetBreakGoalTime());
}

TEST_F(WorldModelBallTest, RightSideGoalkeeperWatchesThePositiveEnd)
{
    SetupField(4.0f, 4.0f, 2.1f, 0.6f, 0.8f);
    mWM->Update("(GS (unum 1) (team right))");
    RollBall(salt::Vector3f(0.1f, 0.2f, 0.79f), salt::Vector3f(0.3f, 0.2f, 0.79f));
    const salt::Vector3f point = mWM->GetBreakGoalPoint();
    EXPECT_GE(point.x(), 1.62f);
    EXPECT_LE(point.x(), 2.22f);
    EXPECT_NEAR(0.79f, point.z(), 1e-5);
}

TEST_F(WorldModelBallTest, OnlyTheGoalkeeperLooksForTheBreakGoalPoint)
{
    SetupField(4.0f, 4.0f, 2.1f, 0.6f, 0.8f);
    mWM->Update("(GS (unum 2) (team left))");
    RollBall(salt::Vector3f(-0.1f, 0, 0.1f), salt::Vector3f(-0.3f, 0, 0.1f));
    EXPECT_FALSE(mWM->GetBallPath().empty());
    EXPECT_EQ(salt::Vector3f(), mWM->GetBreakGoalPoint());
}

TEST_F(WorldModelBallTest, MotionOfABallNotSeenForASecondLapses)
{
    // the goalkeeper sees a shot at its goal, then the ball is out of its view
    SetupField(4.0f, 4.0f, 2.1f, 0.6f, 0.8f);
    mWM->Update("(GS (unum 1) (team left))");
    RollBall(salt::Vector3f(-0.1f, 0, 0.1f), salt::Vector3f(-0.3f, 0, 0.1f));
    const salt::Vector3f velocity = mWM->GetBallVel();
    const salt::Vector3f entry = mWM->GetBreakGoalPoint();
    const salt::Vector2f stop = mWM->GetBallStopPos();
    ASSERT_LT(velocity.x(), -0.5f);
    ASSERT_NE(kNoBreak, entry);
    ASSERT_LT(stop.x(), -1.0f);

    // for 49 cycles after the sighting the shot may still come
    for (int cycle = 1; cycle < 50; ++cycle)
    {
        UpdateAtNextCycle("");
    }
    EXPECT_EQ(velocity, mWM->GetBallVel());
    EXPECT_EQ(entry, mWM->GetBreakGoalPoint());
    EXPECT_EQ(stop, mWM->GetBallStopPos());
    // in the 50th it has lapsed, its predicted path too: the ball is believed to stop
    // where it was last seen
    UpdateAtNextCycle("");
    EXPECT_EQ(salt::Vector3f(), mWM->GetBallVel());
    EXPECT_EQ(kNoBreak, mWM->GetBreakGoalPoint());
    EXPECT_THAT(mWM->GetBallPos(0), VectorNear(salt::Vector3f(-0.3f, 0, 0.1f), 1e-5));
    EXPECT_TRUE(mWM->GetBallPath().empty());
    EXPECT_THAT(mWM->GetBallStopPos(), VectorNear(salt::Vector2f(-0.3f, 0), 1e-5));

    // the next sighting measures the motion afresh, over the time since the last one
    SeeBallAt(salt::Vector3f(-0.4f, 0, 0.1f));
    EXPECT_NEAR(-0.1f / (0.02f * 51), mWM->GetBallVel().x(), 1e-3);
}
