// What the behaviour does about the league's referee. The taker of a set piece
// may not touch the ball a second time before another robot has: the own set
// piece is taken with one kick, and the taker then keeps off the ball until it
// has been played on. A robot in the way of the other team's kick-off is moved
// off its formation place: it stops beaming back there.

#include "BehaviorHarness.h"

#include "skill/WalkToParam.h"
#include "utils/Names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
/** Number 2 of the left team, facing the opponents' goal, with the ball ahead. */
Perception AtBall(const std::string& playMode, float ballAhead)
{
    Perception perception;
    perception.unum = 2;
    perception.side = "left";
    perception.playMode = playMode;
    perception.position = salt::Vector3f(-1.0f, 0.5f, 0.38f);
    perception.ball = salt::Vector3f(-1.0f + ballAhead, 0.5f, 0.04f);
    return perception;
}

/** Whether the behaviour's next action is the walk to (x, y) with the heading, stopping there. */
testing::AssertionResult NextWalkIs(const Behavior& behavior, float x, float y, float heading)
{
    const auto* walk = std::any_cast<WalkToParam>(&behavior.GetActionParam());
    if (behavior.GetNextActionName() != WalkToActionName || !walk)
    {
        return testing::AssertionFailure() << "next action " << behavior.GetNextActionName();
    }
    constexpr float kTolerance = 0.01f;
    if (std::fabs(walk->x - x) > kTolerance || std::fabs(walk->y - y) > kTolerance ||
        std::fabs(walk->heading - heading) > kTolerance || walk->mode != 0)
    {
        return testing::AssertionFailure() << "walk to " << walk->x << " " << walk->y << " " << walk->heading
                                           << " mode " << walk->mode;
    }
    return testing::AssertionSuccess();
}

struct TakingCase
{
    const char* playMode;
    /** Whether the mode is a set piece of the agent's team, which it takes with a kick. */
    bool ownSetPiece;
};

std::ostream& operator<<(std::ostream& out, const TakingCase& c)
{
    return out << c.playMode;
}

class SetPieceTakingTest : public BehaviorTest, public testing::WithParamInterface<TakingCase>
{
};

TEST_P(SetPieceTakingTest, TheBallPlayerKicksAtAnOwnSetPiece)
{
    CreateAgent();
    ThinkFirst();
    // alone at the ball 1 m ahead, the path clear: the field player's decision is the dribble
    const Perception perception = AtBall(GetParam().playMode, 1.0f);
    Think(perception);
    Think(perception);
    const std::string dribble = Describe(mTactic->FieldPlayerDecision().first, mTactic->FieldPlayerDecision().second);
    const std::string kick = Describe(mTactic->KickDecision().first, mTactic->KickDecision().second);
    ASSERT_NE(dribble, kick);
    EXPECT_EQ(NextAction(), GetParam().ownSetPiece ? kick : dribble);
}

INSTANTIATE_TEST_SUITE_P(Modes, SetPieceTakingTest,
                         testing::Values(TakingCase{"KickOff_Left", true}, TakingCase{"KickIn_Left", true},
                                         TakingCase{"corner_kick_left", true}, TakingCase{"goal_kick_left", true},
                                         TakingCase{"free_kick_left", true}, TakingCase{"KickIn_Right", false},
                                         TakingCase{"free_kick_right", false}, TakingCase{"PlayOn", false}),
                         [](const auto& info) { return std::string(info.param.playMode); });

TEST_F(BehaviorTest, TheTakerKeepsOffTheBallUntilAnotherPlayerHasMovedIt)
{
    CreateAgent();
    ThinkFirst();
    Perception perception = AtBall("KickOff_Left", 0.2f);
    Think(perception);
    // the kick has touched the ball: play is on
    perception.playMode = "PlayOn";
    Think(perception);
    // back from the ball, still facing the opponents' goal, to 0.8 m from it
    EXPECT_TRUE(NextWalkIs(*mBehavior, -1.6f, 0.5f, 0.0f));

    // further than that: it holds its place
    perception.position.x() = -2.0f;
    Think(perception);
    EXPECT_TRUE(NextWalkIs(*mBehavior, -2.0f, 0.5f, 0.0f));

    // number 3 comes to the ball and stands there: nothing says it has played it
    perception.teammates[3] = salt::Vector3f(-0.6f, 0.7f, 0.4f);
    Think(perception);
    Think(perception);
    EXPECT_TRUE(NextWalkIs(*mBehavior, -2.0f, 0.5f, 0.0f));

    // the ball moves on with number 3 at it: played on, and the agent plays its role again
    perception.ball = salt::Vector3f(-0.4f, 0.8f, 0.04f);
    perception.teammates[3] = salt::Vector3f(-0.5f, 0.9f, 0.4f);
    Think(perception);
    EXPECT_EQ(NextAction(), Describe(mTactic->FieldPlayerDecision().first, mTactic->FieldPlayerDecision().second));
}

TEST_F(BehaviorTest, AKickedBallRollingPastAnotherPlayerIsNotPlayedOn)
{
    CreateAgent();
    ThinkFirst();
    Perception perception = AtBall("KickOff_Left", 0.2f);
    Think(perception);
    perception.playMode = "PlayOn";
    perception.position.x() = -2.0f;
    // the kicked ball rolls 0.5 m past number 3, which stands beside its path
    perception.teammates[3] = salt::Vector3f(1.05f, 0.7f, 0.4f);
    for (int step = 0; step <= 10; ++step)
    {
        perception.ball->x() = 0.7f + 0.05f * static_cast<float>(step);
        Think(perception);
        EXPECT_TRUE(NextWalkIs(*mBehavior, -2.0f, 0.5f, 0.0f)) << "ball at " << perception.ball->x();
    }
    // it comes to rest there, and number 3 then plays it on
    for (int cycle = 0; cycle < 5; ++cycle)
    {
        Think(perception);
    }
    EXPECT_TRUE(NextWalkIs(*mBehavior, -2.0f, 0.5f, 0.0f));
    perception.ball->x() += 0.2f;
    perception.teammates[3].x() += 0.2f;
    Think(perception);
    EXPECT_EQ(NextAction(), Describe(mTactic->FieldPlayerDecision().first, mTactic->FieldPlayerDecision().second));
}

struct NoTakerCase
{
    const char* name;
    const char* setPiece;
    /** Where the ball lies ahead of the agent (m). */
    float ballAhead;
    /** Game time at which the set piece turns into play. */
    float playOnTime;
};

std::ostream& operator<<(std::ostream& out, const NoTakerCase& c)
{
    return out << c.name;
}

class NoTakerTest : public BehaviorTest, public testing::WithParamInterface<NoTakerCase>
{
};

TEST_P(NoTakerTest, PlaysItsRoleWhenPlayGoesOn)
{
    CreateAgent();
    ThinkFirst();
    Perception perception = AtBall(GetParam().setPiece, GetParam().ballAhead);
    Think(perception);
    perception.playMode = "PlayOn";
    perception.gameTime = GetParam().playOnTime;
    Think(perception);
    EXPECT_EQ(NextAction(), Describe(mTactic->FieldPlayerDecision().first, mTactic->FieldPlayerDecision().second));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoTakerTest,
    testing::Values(
        // another robot took it: the agent stood away from the ball
        NoTakerCase{"AwayFromTheBall", "KickOff_Left", 0.5f, 1.0f},
        // the other team's kick-off: its robot took it
        NoTakerCase{"TheOpponentsKickOff", "KickOff_Right", 0.2f, 1.0f},
        // nobody took it: the referee dropped the ball after 15 s
        NoTakerCase{"DroppedIntoPlay", "KickOff_Left", 0.2f, 15.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct UndoneBeamCase
{
    const char* name;
    /** Where the robot finds itself after each beam, from its place (team frame, m), and its heading (degrees). */
    float offset;
    float heading;
    bool beamsStop;
};

std::ostream& operator<<(std::ostream& out, const UndoneBeamCase& c)
{
    return out << c.name;
}

class UndoneBeamTest : public BehaviorTest, public testing::WithParamInterface<UndoneBeamCase>
{
};

TEST_P(UndoneBeamTest, ABeamTheRefereeUndoesIsNotRepeated)
{
    const UndoneBeamCase& c = GetParam();
    CreateAgent();
    ThinkFirst();
    // after the own goal the other team kicks off: number 2 is beamed into the goal formation
    Perception perception;
    perception.unum = 2;
    perception.side = "left";
    perception.playMode = "Goal_Left";
    const std::string first = Think(perception);
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_EQ(std::sscanf(first.c_str(), "(beam %f %f 0)", &x, &y), 2) << first;

    perception.position = salt::Vector3f(x + c.offset, y, 0.38f);
    perception.yaw = c.heading - 90.0f;
    int beams = 0;
    bool beamedLast = false;
    for (int cycle = 0; cycle < 30; ++cycle)
    {
        beamedLast = Think(perception).rfind("(beam ", 0) == 0;
        beams += beamedLast ? 1 : 0;
    }
    EXPECT_EQ(beamedLast, !c.beamsStop) << beams << " beams";
    if (c.beamsStop)
    {
        EXPECT_LE(beams, 10);
        EXPECT_TRUE(NextWalkIs(*mBehavior, x + c.offset, y, 0.0f)) << "it holds the place it was put at";
        // a new play mode, a new formation: beamed again
        perception.playMode = "KickOff_Right";
        Think(perception);
        perception.playMode = "Goal_Left";
        EXPECT_EQ(Think(perception).rfind("(beam ", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoneBeamTest,
    testing::Values(
        // the referee moves it back out of the centre circle each time
        UndoneBeamCase{"MovedAway", -0.4f, 0.0f, true},
        // the beam lands, turned too far by its noise: beamed again, as ever
        UndoneBeamCase{"TurnedByTheBeamsNoise", 0.0f, 10.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
