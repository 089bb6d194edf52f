// What the behaviour does about the league's referee. The taker of a set piece
// may not touch the ball a second time before another robot has: the own set
// piece is taken with one kick, and the taker then keeps off the ball until it
// has been played on. A robot in the way of the other team's kick-off is moved
// off its formation place: it stops beaming back there.

#include "BehaviorHarness.h"

#include "skill/WalkToParam.h"
#include "utils/Names.h"

#include <gtest/gtest.h>

#include <algorithm>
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

/** What the taker sees in the seconds after its kick-off: the ball, and number 3. */
struct AfterTheKick
{
    salt::Vector3f ball;
    salt::Vector3f teammate;
};

/** Number 2 has taken the kick-off and stepped back to (-2, 0.5); each cycle it sees
 *  the ball and number 3 where the script puts them at that game time, with the
 *  scatter of the league's vision: sightings of a still object 1.5-4 m away spread
 *  over about 0.07 m, so that five of them seldom lie within 0.025 m of the newest. */
class TakerWaitTest : public BehaviorTest
{
protected:
    void TakeKickOff()
    {
        CreateAgent();
        ThinkFirst();
        mPerception = AtBall("KickOff_Left", 0.2f);
        Think(mPerception);
        mPerception.playMode = "PlayOn";
        mPerception.position.x() = -2.0f;
    }

    /** Plays on until the game time until; false once the taker no longer stands off
     *  the ball where it stepped back to. */
    template <typename Script>
    bool WaitsUntil(float until, const Script& script)
    {
        while (mPerception.gameTime < until)
        {
            ThinkNext(script);
            if (!NextWalkIs(*mBehavior, -2.0f, 0.5f, 0.0f))
            {
                return false;
            }
        }
        return true;
    }

    /** Plays on until the game time until, whatever the taker does. */
    template <typename Script>
    void PlayUntil(float until, const Script& script)
    {
        while (mPerception.gameTime < until)
        {
            ThinkNext(script);
        }
    }

    /** One cycle, 0.02 s on, with the scattered sightings of what the script shows then. */
    template <typename Script>
    void ThinkNext(const Script& script)
    {
        static const float kScatter[][2] = {
            {0.03f, -0.02f}, {-0.025f, 0.03f}, {0.01f, 0.035f}, {-0.035f, -0.01f}, {0.02f, -0.03f}};
        mPerception.gameTime += 0.02f;
        const AfterTheKick seen = script(mPerception.gameTime);
        const float* ballOff = kScatter[mCycle % 5];
        const float* mateOff = kScatter[(mCycle + 2) % 5];
        ++mCycle;
        mPerception.ball = seen.ball + salt::Vector3f(ballOff[0], ballOff[1], 0.0f);
        mPerception.teammates[3] = seen.teammate + salt::Vector3f(mateOff[0], mateOff[1], 0.0f);
        Think(mPerception);
    }

    /** The decision of the taker's role in the cycle just thought. */
    TacticDecision Role() { return mTactic->FieldPlayerDecision(); }

    Perception mPerception;
    int mCycle = 0;
};

/** Where the kick left the ball, 1.5 m in front of the taker. */
const salt::Vector3f kRest(-0.5f, 0.5f, 0.04f);

// Number 3 comes to the ball and stands at it, then dribbles it on at 0.4 m/s: the
// taker waits while it stands there, and plays its role again within a second of
// the ball leaving its place.
TEST_F(TakerWaitTest, EndsSoonAfterAnotherPlayerHasPlayedTheBall)
{
    TakeKickOff();
    const auto script = [](float time) {
        if (time < 4.0f)
        {
            return AfterTheKick{kRest, salt::Vector3f(-1.5f, 2.0f, 0.4f)};
        }
        const float dribbled = std::max(0.0f, time - 6.0f) * 0.4f;
        const salt::Vector3f ball = kRest + salt::Vector3f(dribbled, 0.0f, 0.0f);
        return AfterTheKick{ball, ball + salt::Vector3f(-0.2f, 0.0f, 0.36f)};
    };
    EXPECT_TRUE(WaitsUntil(6.0f, script)) << "ended before the ball was played";
    EXPECT_FALSE(WaitsUntil(7.0f, script)) << "still waiting a second after the ball was played";
    EXPECT_EQ(NextAction(), Describe(Role().first, Role().second));
}

// The kicked ball rolls on right past number 3, who never touches it, and comes to
// rest 1.5 m beyond it; nobody plays it. The taker keeps off it, but not for good.
TEST_F(TakerWaitTest, ABallRollingPastAPlayerDoesNotEndItButTheTimeLimitDoes)
{
    TakeKickOff();
    const salt::Vector3f teammate(0.5f, 0.7f, 0.4f);
    const auto script = [&teammate](float time) {
        // 3 m in 2 s, slowing down
        const float rolled = time < 2.0f ? 3.0f * (1.0f - (1.0f - time / 2.0f) * (1.0f - time / 2.0f)) : 3.0f;
        return AfterTheKick{salt::Vector3f(-1.0f + rolled, 0.5f, 0.04f), teammate};
    };
    EXPECT_TRUE(WaitsUntil(9.5f, script)) << "ended though nobody played the ball";
    EXPECT_FALSE(WaitsUntil(10.5f, script)) << "still waiting after 10 s";
    EXPECT_EQ(NextAction(), Describe(Role().first, Role().second)) << "number 3 is nearer: the taker supports it";
}

// The ball lies where the kick left it and nobody comes near it; 5 s after the kick
// its sighting jumps 0.4 m, as the agent's own place does when its estimate jumps.
// A ball that moves with nobody at it has not been played: the taker keeps off it
// until the time limit.
TEST_F(TakerWaitTest, ABallSeenElsewhereWithNobodyAtItDoesNotEndIt)
{
    TakeKickOff();
    const salt::Vector3f jump(0.4f, 0.0f, 0.0f);
    const auto script = [&jump](float time) {
        const salt::Vector3f shift = time < 5.0f ? salt::Vector3f() : jump;
        return AfterTheKick{kRest + shift, salt::Vector3f(-1.5f, 2.0f, 0.4f) + shift};
    };
    EXPECT_TRUE(WaitsUntil(9.5f, script)) << "ended though nobody was at the ball";
    EXPECT_FALSE(WaitsUntil(10.5f, script)) << "still waiting after 10 s";
}

// Nobody comes to the ball where the kick left it, and the taker is nearest to it.
// After the wait it no longer stands still, but the ball is not its to play, however
// late: it supports until number 3 has come and pushed the ball 0.5 m on, and plays
// it once number 3 has gone back to its place.
TEST_F(TakerWaitTest, PastTheWaitTheTakerLeavesTheBallToTheOthersUntilItHasBeenPlayed)
{
    TakeKickOff();
    const salt::Vector3f place(-1.5f, 3.5f, 0.4f);
    const salt::Vector3f behindBall(-0.2f, 0.0f, 0.36f);
    const auto script = [&](float time) {
        if (time < 12.0f)
        {
            return AfterTheKick{kRest, place};
        }
        const float dribbled = std::clamp(time - 13.0f, 0.0f, 1.25f) * 0.4f;
        const salt::Vector3f ball = kRest + salt::Vector3f(dribbled, 0.0f, 0.0f);
        return AfterTheKick{ball, time < 14.5f ? ball + behindBall : place};
    };
    EXPECT_TRUE(WaitsUntil(9.5f, script)) << "ended though nobody came to the ball";
    EXPECT_FALSE(WaitsUntil(10.5f, script)) << "still standing still after 10 s";
    for (float until = 10.6f; until < 12.0f; until += 0.1f)
    {
        PlayUntil(until, script);
        ASSERT_TRUE(Tactic::PlaysBall(Role())) << "the taker is nearest to the ball";
        ASSERT_EQ(NextAction(), Describe(mTactic->SupportDecision().first, mTactic->SupportDecision().second))
            << "at " << mPerception.gameTime;
    }
    PlayUntil(15.5f, script);
    EXPECT_TRUE(Tactic::PlaysBall(Role())) << "number 3 has gone back";
    EXPECT_EQ(NextAction(), Describe(Role().first, Role().second)) << "number 3 played the ball";
}

// Nobody is ever seen at the ball where the kick left it, the taker nearest to it;
// 11 s after the kick the ball is seen 1.5 m further on, nobody near it: somebody
// played it while the taker did not look. The taker plays its role again.
TEST_F(TakerWaitTest, ABallGoneFarFromItsRestHasBeenPlayed)
{
    TakeKickOff();
    const auto script = [](float time) {
        const salt::Vector3f on = time < 11.0f ? salt::Vector3f() : salt::Vector3f(1.5f, 0.0f, 0.0f);
        return AfterTheKick{kRest + on, salt::Vector3f(-1.5f, 3.5f, 0.4f)};
    };
    PlayUntil(10.9f, script);
    ASSERT_TRUE(Tactic::PlaysBall(Role())) << "the taker is nearest to the ball";
    EXPECT_EQ(NextAction(), Describe(mTactic->SupportDecision().first, mTactic->SupportDecision().second));
    PlayUntil(11.1f, script);
    EXPECT_EQ(NextAction(), Describe(Role().first, Role().second));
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
