// The tactic's ranking, predicates and role decisions, from perceived scenes.
// Walk targets are checked to a few millimetres: the agent localises itself
// from the landmarks it sees.

#include "DecisionHarness.h"

#include "support/SaltMatchers.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"
#include "zeitgeist/Core.h"

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

namespace
{
using TacticTest = DecisionTest;

/** The keys and the uniform numbers of a ranking, in its order. */
std::vector<std::pair<float, int>> Entries(const Tactic::Ranking& ranking)
{
    // Copies the ranking's entries as (key, number) pairs in its iteration order, so the keys can
    // be compared one by one.
    return std::vector<std::pair<float, int>>(ranking.begin(), ranking.end());
}

// Keeps only the numbers, in the ranking's order, for comparison as a whole vector.
std::vector<int> Numbers(const Tactic::Ranking& ranking)
{
    std::vector<int> numbers;
    for (const auto& entry : ranking)
    {
        numbers.push_back(entry.second);
    }
    return numbers;
}

} // namespace

// Keys are distances to the ball at the origin for seen players, the agent included. An unseen
// teammate gets 1000 times its number, so here it sorts after the real distances and unseen
// teammates fall in number order. One unseen number 3 gets 3000; unseen 1 and 2 get 1000 and 2000,
// behind the agent's 7.07.
TEST_F(TacticTest, RankingPutsUnseenTeammatesLastInNumberOrder)
{
    struct Case
    {
        const char* what;
        int unum;
        salt::Vector3f me;
        std::map<int, salt::Vector3f> others;
        std::vector<int> order;
        std::vector<float> keys;
    };
    const Case cases[] = {
        {"all seen", 2, Player(-1, 0), {{1, Player(-3, 0)}, {3, Player(0, 2)}}, {2, 3, 1}, {1, 2, 3}},
        {"one unseen", 2, Player(-1, 0), {{1, Player(-3, 0)}}, {2, 1, 3}, {1, 3, 3000}},
        {"both others unseen", 3, Player(5, 5), {}, {3, 1, 2}, {7.0710678f, 1000, 2000}},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene().Unum(c.unum).Me(c.me).BallAt(Ball(0, 0)).Teammates(c.others));
        // RankTeammates is called explicitly after Perceive; GetRanking reads what it built.
        mTactic->RankTeammates();
        EXPECT_EQ(c.order, Numbers(mTactic->GetRanking())) << c.what;
        const auto entries = Entries(mTactic->GetRanking());
        // The loop stops at the shorter of the two lengths, so a ranking with too few entries is
        // reported by the order check above instead of by an out-of-range read.
        for (std::size_t i = 0; i < entries.size() && i < c.keys.size(); ++i)
        {
            EXPECT_NEAR(c.keys[i], entries[i].first, 2e-3f) << c.what << " entry " << i;
        }
    }
}

TEST_F(TacticTest, TeammatesAtTheSameDistanceLeaveOnlyTheHigherNumber)
{
    // Two teammates lie at the same distance here, and the ranking ends up with two entries, 1 and
    // 3. OppModelTest feeds the same scene to the opponent model's teammate queries, which still
    // answer each query.
    Perceive(MirroredTeammatesScene());
    mTactic->RankTeammates();
    EXPECT_EQ((std::vector<int>{1, 3}), Numbers(mTactic->GetRanking()));
}

TEST_F(TacticTest, BallPredicatesInTheAgentsFrame)
{
    struct Case
    {
        float ahead, right;
        bool kickable;
        Tactic::Foot foot;
        bool isAhead;
    };
    // Every case runs at headings 0 and 120, so both predicates must work in the agent's frame. At
    // 0.13 m ahead the ball is kickable 0.055 m to either side and 0.03 m to the left, but not
    // 0.02 m or 0.09 m to the right; at 0.07 m or 0.19 m ahead it is not kickable. IsBallAhead
    // holds only for small side offsets at 0.13 m and 0.19 m ahead, and not at 0.21 m or behind
    // the agent.
    const Case cases[] = {
        {0.13f, 0.055f, true, Tactic::Foot::Right, false},
        {0.13f, -0.055f, true, Tactic::Foot::Left, false},
        {0.13f, 0.02f, false, Tactic::Foot::Right, true},
        {0.13f, -0.03f, true, Tactic::Foot::Left, true},
        {0.13f, 0.09f, false, Tactic::Foot::Right, false},
        {0.07f, 0.055f, false, Tactic::Foot::Right, false},
        {0.19f, -0.055f, false, Tactic::Foot::Left, false},
        {0.19f, 0.01f, false, Tactic::Foot::Right, true},
        {0.21f, 0.0f, false, Tactic::Foot::Left, false},
        {-0.1f, 0.0f, false, Tactic::Foot::Left, false},
    };
    for (const float heading : {0.0f, 120.0f})
    {
        for (const Case& c : cases)
        {
            Scene scene;
            scene.me = Player(-3, 2);
            scene.heading = heading;
            scene.ball = BallBy(scene, c.ahead, c.right);
            Perceive(scene);
            // The foot starts as the opposite of the expected one, so the check below passes only
            // if IsBallKickable wrote the foot.
            Tactic::Foot foot = c.foot == Tactic::Foot::Left ? Tactic::Foot::Right : Tactic::Foot::Left;
            const std::string what = "ahead " + std::to_string(c.ahead) + " right " + std::to_string(c.right);
            EXPECT_EQ(c.kickable, mTactic->IsBallKickable(foot)) << what;
            // With the ball dead ahead no foot is asserted, though kickability is still checked.
            if (c.right != 0.0f)
            {
                EXPECT_EQ(c.foot, foot) << what;
            }
            EXPECT_EQ(c.isAhead, mTactic->IsBallAhead()) << what;
        }
    }
}

// On the 12 x 8 field a left-side agent sees the ball as wide near the goal at (3.1, 0.7), but not
// at y 0.68 or at x 2.9. A right-side agent sees it so only at the mirrored -x end, and with no
// side the same ball is not wide. The path from a ball at the origin is blocked by an opponent at
// (1, 0.2), but not at y 0.25 or at x 2.1. From x 4.1 toward the goal, opponents are not checked
// at all.
TEST_F(TacticTest, BallWideNearTheGoalAndPathToIt)
{
    struct Case
    {
        const char* what;
        int side;
        salt::Vector3f ball;
        std::vector<salt::Vector3f> opponents;
        bool wide;
        bool clear;
    };
    const Case cases[] = {
        {"left, wide near goal", TI_LEFT, Ball(3.1f, 0.7f), {}, true, true},
        {"left, inside the posts", TI_LEFT, Ball(3.1f, 0.68f), {}, false, true},
        {"left, not near", TI_LEFT, Ball(2.9f, -2), {}, false, true},
        {"right, wide near goal", TI_RIGHT, Ball(-3.1f, -0.7f), {}, true, true},
        {"right, the other end", TI_RIGHT, Ball(3.1f, 0.7f), {}, false, true},
        {"no side", TI_NONE, Ball(3.1f, 0.7f), {}, false, true},
        {"left, opponent in the lane", TI_LEFT, Ball(0, 0), {Player(1, 0.2f)}, false, false},
        {"left, opponent beside the lane", TI_LEFT, Ball(0, 0), {Player(1, 0.25f)}, false, true},
        {"left, opponent beyond the lane", TI_LEFT, Ball(0, 0), {Player(2.1f, 0)}, false, true},
        {"left, deep: opponents ignored", TI_LEFT, Ball(4.1f, 0), {Player(5, 0)}, false, true},
        {"right, lane runs to -x", TI_RIGHT, Ball(0, 0), {Player(-1, 0.1f)}, false, false},
        {"right, opponent behind", TI_RIGHT, Ball(0, 0), {Player(1, 0.1f)}, false, true},
        {"right, deep: opponents ignored", TI_RIGHT, Ball(-4.1f, 0), {Player(-5, 0)}, false, true},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene()
                     .Field(kTwelveByEightField)
                     .Side(c.side)
                     .Me(Player(c.ball.x(), c.ball.y() + 4))
                     .BallAt(c.ball)
                     .Opponents(c.opponents));
        EXPECT_EQ(c.wide, mTactic->IsBallWideNearGoal()) << c.what;
        EXPECT_EQ(c.clear, mTactic->IsPathClear(0.0f)) << c.what;
    }
}

// With the ball at (1, 1), the nearest player dribbles on a free path and walks to 0.2 m behind
// the ball when an opponent at (2, 1) blocks it. The second supports at (0.8, 2.3), 1.3 m above
// and 0.2 m behind the ball, and the third falls back to x -2.7 or +2.7 by side. In "goalkeeper
// second" the agent is third by distance yet supports, taking the lower point (0.8, -0.3).
TEST_F(TacticTest, FieldPlayerChoosesByRank)
{
    const salt::Vector2f ball(1, 1);
    const float dribbleTurn = TurnFor(0.051f);
    struct Case
    {
        const char* what;
        int side;
        int unum;
        salt::Vector3f me;
        std::map<int, salt::Vector3f> others;
        std::vector<salt::Vector3f> opponents;
        WalkToParam expected;
    };
    const salt::Vector2f dribble = Polar(ball, 0.2f, 180 - dribbleTurn);
    const Case cases[] = {
        {"nearest, free path: dribble", TI_LEFT, 2, Player(0, 1.2f), {{3, Player(3, 3)}}, {},
         {dribble.x(), dribble.y(), 0, 2}},
        {"nearest, blocked: behind the ball", TI_LEFT, 2, Player(0, 1.2f), {}, {Player(2, 1)},
         {0.8f, 1, 0, 1}},
        {"both others unseen: the agent is nearest", TI_LEFT, 3, Player(5, 5), {}, {}, {dribble.x(), dribble.y(), 0, 2}},
        {"second: support", TI_LEFT, 2, Player(-1, 1.2f), {{3, Player(1.5f, 1)}, {1, Player(-5, 0)}}, {},
         {0.8f, 2.3f, 0, 0}},
        {"goalkeeper second: support", TI_LEFT, 2, Player(-1, -2), {{3, Player(1.5f, 1)}, {1, Player(0, 1)}}, {},
         {0.8f, -0.3f, 0, 0}},
        {"third: fall back", TI_LEFT, 2, Player(-3, 1), {{3, Player(1.5f, 1)}, {1, Player(1.2f, 1)}}, {},
         {-2.7f, 0, 0, 0}},
        {"third on the right: fall back", TI_RIGHT, 2, Player(3, 3), {{3, Player(1.5f, 1)}, {1, Player(1.2f, 1)}}, {},
         {2.7f, 0, 180, 0}},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene()
                     .Field(kTwelveByEightField)
                     .Side(c.side)
                     .Unum(c.unum)
                     .Me(c.me)
                     .Heading(90.0f)
                     .BallAt(Ball(ball.x(), ball.y()))
                     .Teammates(c.others)
                     .Opponents(c.opponents));
        EXPECT_TRUE(WalksTo(mTactic->FieldPlayerDecision(), c.expected)) << c.what;
    }
}

TEST_F(TacticTest, NearestFieldPlayerKicksABallWideNearTheGoal)
{
    struct Case
    {
        const char* what;
        int side;
        salt::Vector2f ball;
        /** the corner of the goal on the ball's side, no goalkeeper in view */
        salt::Vector2f aim;
    };
    // on the 12 x 8 field, with a free path that would have the agent dribble
    const Case cases[] = {
        {"left", TI_LEFT, {3.1f, 0.7f}, {6, 0.35f}},
        {"right", TI_RIGHT, {-3.1f, -0.7f}, {-6, -0.35f}},
    };
    for (const Case& c : cases)
    {
        // the agent stands beyond the first of the two points behind the ball
        const float aim = Atan2Deg(c.aim - c.ball);
        const salt::Vector2f behind = Polar(c.ball, 0.2f, aim + 180 - TurnFor(0.055f));
        // The behind point lies 0.2 m from the ball, so 2.5 times that offset puts the agent 0.5 m
        // out on the same line.
        const salt::Vector2f me = c.ball + (behind - c.ball) * 2.5f;
        Perceive(Scene()
                     .Field(kTwelveByEightField)
                     .Side(c.side)
                     .Heading(90.0f)
                     .Me(Player(me.x(), me.y()))
                     .BallAt(Ball(c.ball.x(), c.ball.y())));
        EXPECT_TRUE(WalksTo(mTactic->FieldPlayerDecision(), behind.x(), behind.y(), aim, 1)) << c.what;
    }
}

// Each case gives the ball's previous and current positions, so the blocking cases show a 0.2 m
// step toward the own goal. No block follows when an opponent stands 0.25 m from the ball, though
// one 0.4 m away does not prevent it. Nor does one follow when the ball heads wide of the posts at
// y -1.2, when the goalkeeper stands at y 1.1, or when the ball is at rest or moving away.
TEST_F(TacticTest, GoalkeeperBlocksOnlyAFreeBallThatEntersTheGoal)
{
    struct Case
    {
        const char* what;
        int side;
        salt::Vector3f me;
        salt::Vector3f ballBefore, ball;
        std::vector<salt::Vector3f> opponents;
        float block; // NAN: no block
    };
    const float none = NAN;
    // a ball rolling 10 m/s toward the goal from 2 m out stops far behind the goal line
    const Case cases[] = {
        {"left", TI_LEFT, Player(-14.5f, 0.2f), Ball(-12.8f, -0.3f), Ball(-13, -0.3f), {}, -0.5f},
        {"right, mirrored", TI_RIGHT, Player(14.5f, -0.2f), Ball(12.8f, 0.3f), Ball(13, 0.3f), {}, -0.5f},
        {"opponent far from the ball", TI_LEFT, Player(-14.5f, 0.2f), Ball(-12.8f, -0.3f), Ball(-13, -0.3f),
         {Player(-12.6f, -0.3f)}, -0.5f},
        {"opponent at the ball", TI_LEFT, Player(-14.5f, 0.2f), Ball(-12.8f, -0.3f), Ball(-13, -0.3f),
         {Player(-12.75f, -0.3f)}, none},
        {"wide of the posts", TI_LEFT, Player(-14.5f, 0.2f), Ball(-12.8f, -1.2f), Ball(-13, -1.2f), {}, none},
        {"goalkeeper beside its goal", TI_LEFT, Player(-14.5f, 1.1f), Ball(-12.8f, -0.3f), Ball(-13, -0.3f), {},
         none},
        {"ball at rest", TI_LEFT, Player(-14.5f, 0.2f), Ball(-13, -0.3f), Ball(-13, -0.3f), {}, none},
        {"rolling away", TI_LEFT, Player(-14.5f, 0.2f), Ball(-13, -0.3f), Ball(-12.8f, -0.3f), {}, none},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene().Side(c.side).Unum(1).Me(c.me).BallAt(c.ball).BallFrom(c.ballBefore).Opponents(c.opponents));
        const TacticDecision decision = mTactic->GoalieDecision();
        // NAN marks the cases where any decision except a block passes.
        if (std::isnan(c.block))
        {
            EXPECT_NE(BlockActionName, decision.first) << c.what;
        }
        else
        {
            EXPECT_TRUE(Blocks(decision, c.block)) << c.what;
        }
    }
}

TEST_F(TacticTest, GoalkeeperBlocksWhenNoOpponentIsSeenAtAll)
{
    // On a short field a shot from the centre spot reaches the goal. The unseen
    // opponent's marker lies at the centre too, and must not count as an
    // opponent at the ball.
    Scene scene;
    scene.field.length = 4.0f;
    scene.field.width = 4.0f;
    scene.unum = 1;
    scene.me = Player(-1.9f, 0.2f);
    // The ball steps 0.2 m toward -x across the centre spot, toward the goal that the agent at x
    // -1.9 guards.
    scene.ballBefore = Ball(0.1f, -0.1f);
    scene.ball = Ball(-0.1f, -0.1f);
    Perceive(scene);
    EXPECT_TRUE(Blocks(mTactic->GoalieDecision(), -0.3f));
}

// A goalkeeper that is not nearest walks to x -14.7 on the left side, or to 14.7 facing 180 on the
// right. When nearest, it reverses the field player's choice: a free path leads to the kick's
// walk, aimed level with the ball and so at heading 0, and an opponent at (-9, 1) leads to
// dribbling.
TEST_F(TacticTest, GoalkeeperPlaysTheBallWhenNearestAndGuardsOtherwise)
{
    struct Case
    {
        const char* what;
        int side;
        salt::Vector3f me;
        std::map<int, salt::Vector3f> others;
        std::vector<salt::Vector3f> opponents;
        WalkToParam expected;
    };
    const salt::Vector2f ball(-10, 1);
    const salt::Vector2f dribble = Polar(ball, 0.2f, 180 - TurnFor(0.051f));
    const Case cases[] = {
        {"not nearest: guard the goal", TI_LEFT, Player(-14, 0), {{2, Player(-10.5f, 1)}}, {}, {-14.7f, 0, 0, 0}},
        {"not nearest, right side", TI_RIGHT, Player(14, 0), {{2, Player(-10.5f, 1)}}, {}, {14.7f, 0, 180, 0}},
        // the kick's walk: behind the ball toward the aim level with the ball on the goal line
        {"nearest, free path: kick's walk", TI_LEFT, Player(-10.5f, 1.1f), {}, {},
         {Polar(ball, 0.2f, 180 - TurnFor(0.055f)).x(), Polar(ball, 0.2f, 180 - TurnFor(0.055f)).y(), 0, 1}},
        {"nearest, blocked: dribble", TI_LEFT, Player(-10.5f, 1.1f), {}, {Player(-9, 1)},
         {dribble.x(), dribble.y(), 0, 2}},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene()
                     .Side(c.side)
                     .Unum(1)
                     .Me(c.me)
                     .Heading(90.0f)
                     .BallAt(Ball(ball.x(), ball.y()))
                     .Teammates(c.others)
                     .Opponents(c.opponents));
        EXPECT_TRUE(WalksTo(mTactic->GoalieDecision(), c.expected)) << c.what;
    }
}

TEST_F(TacticTest, KickWhenLinedUpOtherwiseWalkBehindTheBall)
{
    // ball 3 m before the goal at y -0.525: the aim (15, -0.525), a quarter of the goal's
    // width beside its centre line, lies straight ahead (0 degrees)
    const salt::Vector2f ball(12, -0.525f);
    // Upper and lower are the two points 0.2 m from the ball on either side of the line behind it,
    // turned by the same TurnFor(0.055) as the kick's walk in TacticAttackTest.
    const float turn = TurnFor(0.055f);
    const salt::Vector2f upper = Polar(ball, 0.2f, 180 - turn);
    struct Case
    {
        const char* what;
        float heading;
        float ahead, right;
        const char* expected;
    };
    // A heading error of 3.9 degrees still kicks, and 4.1 degrees either way walks; with the ball
    // 0.25 m ahead the agent walks although it is lined up. "kick 1" is the right foot and "kick
    // -1" the left.
    const Case cases[] = {
        {"right foot", 0.0f, 0.13f, 0.055f, "kick 1"},
        {"left foot", 0.0f, 0.13f, -0.055f, "kick -1"},
        {"heading error below 4 degrees", 3.9f, 0.13f, 0.055f, "kick 1"},
        {"heading error above 4 degrees", 4.1f, 0.13f, 0.055f, "walk"},
        {"heading error above 4 degrees, other way", -4.1f, 0.13f, 0.055f, "walk"},
        {"lined up, ball out of reach", 0.0f, 0.25f, 0.055f, "walk"},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        scene.heading = c.heading;
        scene.ball = Ball(ball.x(), ball.y());
        // place the agent so that the ball lies ahead and right of it by the case's amounts
        const salt::Vector3f offset = BallBy(scene, c.ahead, c.right) - BallBy(scene, 0, 0);
        scene.me = Player(ball.x() - offset.x(), ball.y() - offset.y());
        Perceive(scene);
        const TacticDecision decision = mTactic->KickDecision();
        if (std::string(c.expected) == "walk")
        {
            const salt::Vector2f me(scene.me.x(), scene.me.y());
            const salt::Vector2f lower = Polar(ball, 0.2f, 180 + turn);
            // The walk target is the nearer of the two points, and a tie goes to the lower one.
            const salt::Vector2f target = (me - lower).Length() > (me - upper).Length() ? upper : lower;
            EXPECT_TRUE(WalksTo(decision, target.x(), target.y(), 0, 1)) << c.what;
        }
        else
        {
            EXPECT_EQ(c.expected, Describe(decision)) << c.what;
        }
    }
}

TEST_F(TacticTest, KickKeepsItsAimUntilItKicks)
{
    // The aim chosen at the first decision is kept while the ball moves and dropped once a kick is
    // made. The later scenes go through PerceiveAgain on the same tactic.
    Scene scene;
    scene.heading = 30.0f;
    scene.me = Player(11.5f, 0);
    scene.ball = Ball(12, -0.525f);
    Perceive(scene);
    // aim (15, -0.525): straight along +x
    EXPECT_NEAR(0.0f, std::any_cast<WalkToParam>(mTactic->KickDecision().second).heading, 0.05f);

    // the ball moves above the centre line, where a new aim would be (15, 0.525)
    scene.ball = Ball(12, 0.525f);
    PerceiveAgain(scene);
    // The kept aim (15, -0.525) seen from the ball's new place (12, 0.525): dx 3 and dy -1.05,
    // about -19.3 degrees.
    const float kept = std::atan2(-1.05f, 3.0f) * 180.0f / kPi;
    EXPECT_NEAR(kept, std::any_cast<WalkToParam>(mTactic->KickDecision().second).heading, 0.05f);

    // lined up with the kept aim: the kick clears it
    scene.heading = kept;
    scene.me = Player(0, 0);
    const salt::Vector3f offset = BallBy(scene, 0.13f, 0.055f) - BallBy(scene, 0, 0);
    scene.me = Player(12 - offset.x(), 0.525f - offset.y());
    PerceiveAgain(scene);
    EXPECT_EQ("kick 1", Describe(mTactic->KickDecision()));

    // After the kick the ball still lies above the centre line, so the fresh aim (15, 0.525) is
    // level with it and the heading is 0 again.
    scene.heading = 30.0f;
    scene.me = Player(11.5f, 0);
    PerceiveAgain(scene);
    EXPECT_NEAR(0.0f, std::any_cast<WalkToParam>(mTactic->KickDecision().second).heading, 0.05f);
}

TEST_F(TacticTest, GoToBallPassesSidewaysToTheSecondRanked)
{
    // The pass partner is second in the ranking, so RankTeammates runs before the decision. For a
    // left-side agent facing 0, a partner at y -1.5 gets "kick -2" and one at y 1.5 gets "kick 2";
    // a right-side agent facing 180 gets the opposite signs. A partner 3.5 m to the side, or one
    // unseen, means holding: a walk to the agent's own spot at its heading in mode 0.
    const salt::Vector2f ball(0, 0);
    struct Case
    {
        const char* what;
        int side;
        float heading;
        std::map<int, salt::Vector3f> others;
        const char* expected;
    };
    const Case cases[] = {
        {"partner below", TI_LEFT, 0, {{3, Player(0.5f, -1.5f)}}, "kick -2"},
        {"partner above", TI_LEFT, 0, {{3, Player(0.5f, 1.5f)}}, "kick 2"},
        {"partner out of reach", TI_LEFT, 0, {{3, Player(0.5f, 3.5f)}}, "hold"},
        {"partner unseen", TI_LEFT, 0, {}, "hold"},
        {"right side: partner below", TI_RIGHT, 180, {{3, Player(-0.5f, -1.5f)}}, "kick 2"},
        {"right side: partner above", TI_RIGHT, 180, {{3, Player(-0.5f, 1.5f)}}, "kick -2"},
        {"not facing the goal", TI_LEFT, 6, {{3, Player(0.5f, -1.5f)}}, "walk"},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        scene.side = c.side;
        scene.heading = c.heading;
        scene.ball = Ball(ball.x(), ball.y());
        const salt::Vector3f offset = BallBy(scene, 0.1f, 0.0f) - BallBy(scene, 0, 0);
        scene.me = Player(ball.x() - offset.x(), ball.y() - offset.y());
        scene.teammates = c.others;
        Perceive(scene);
        mTactic->RankTeammates();
        const TacticDecision decision = mTactic->GoToBallDecision();
        const std::string expected = c.expected;
        if (expected == "hold")
        {
            EXPECT_TRUE(WalksTo(decision, scene.me.x(), scene.me.y(), c.heading, 0)) << c.what;
        }
        else if (expected == "walk")
        {
            EXPECT_TRUE(WalksTo(decision, -0.2f, 0, 0, 1)) << c.what;
        }
        else
        {
            EXPECT_EQ(expected, Describe(decision)) << c.what;
        }
    }
}

TEST_F(TacticTest, GoToBallMeasuresFromTheAgentWhenTheGoalkeeperWasSkipped)
{
    // the goalkeeper is nearest to a ball in its box: the agent counts as nearest,
    // and as the ranking's second entry it is also the pass partner
    Perceive(Scene()
                 .Field(kTwelveByEightField)
                 .Heading(0)
                 .BallAt(Ball(-4.5f, 0.5f))
                 .Me(Player(-4.6f, 0.52f))
                 .Teammates({{1, Player(-4.45f, 0.55f)}})
                 .Opponents({Player(-3.5f, 0.5f)}));
    EXPECT_EQ("kick 2", Describe(mTactic->FieldPlayerDecision()));
    // The ranking itself still lists the goalkeeper first; only the decision counts the agent as
    // nearest.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Numbers(mTactic->GetRanking()));
}

TEST_F(TacticTest, GoalkeepersBoxHandsTheBallToTheNextPlayer)
{
    // The two cases differ only in ball y, 1.0 against 1.4, which fall on either side of the box's
    // edge on this field. Wide of the box, the agent supports at (-4.7, 2.7), 1.3 m above and 0.2
    // m behind the ball.
    struct Case
    {
        const char* what;
        salt::Vector3f ball;
        WalkToParam expected;
    };
    // the goalkeeper is nearest, the agent next; in the box the agent plays the ball (dribbles)
    const Case cases[] = {
        {"in the box", Ball(-4.5f, 1.0f),
         {Polar({-4.5f, 1.0f}, 0.2f, 180 - TurnFor(0.051f)).x(), Polar({-4.5f, 1.0f}, 0.2f, 180 - TurnFor(0.051f)).y(),
          0, 2}},
        {"wide of the box", Ball(-4.5f, 1.4f), {-4.7f, 2.7f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene()
                     .Field(kTwelveByEightField)
                     .Heading(90)
                     .BallAt(c.ball)
                     .Me(Player(c.ball.x() - 0.5f, c.ball.y() + 0.2f))
                     .Teammates({{1, Player(c.ball.x() - 0.3f, c.ball.y())}, {3, Player(5, 5)}}));
        EXPECT_TRUE(WalksTo(mTactic->FieldPlayerDecision(), c.expected)) << c.what;
    }
}

TEST_F(TacticTest, SupportStandsBesideAndBehindTheBall)
{
    struct Case
    {
        const char* what;
        int side;
        salt::Vector3f ball;
        salt::Vector3f me;
        WalkToParam expected;
    };
    const Case cases[] = {
        {"nearer above", TI_LEFT, Ball(1, 0), Player(0, 2), {0.8f, 1.3f, 0, 0}},
        {"nearer below", TI_LEFT, Ball(1, 0), Player(0, -2), {0.8f, -1.3f, 0, 0}},
        {"right side", TI_RIGHT, Ball(1, 0), Player(3, -2), {1.2f, -1.3f, 180, 0}},
        {"no side", TI_NONE, Ball(1, 0), Player(3, -2), {1.2f, -1.3f, 180, 0}},
        {"just inside the upper limit", TI_LEFT, Ball(1, 2.49f), Player(0, 5), {0.8f, 3.79f, 0, 0}},
        {"near the upper touch line", TI_LEFT, Ball(1, 2.51f), Player(0, 5), {0.8f, 1.21f, 0, 0}},
        {"near the lower touch line", TI_LEFT, Ball(1, -2.51f), Player(0, -5), {0.8f, -1.21f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene().Field(kTwelveByEightField).Side(c.side).BallAt(c.ball).Me(c.me));
        EXPECT_TRUE(WalksTo(mTactic->SupportDecision(), c.expected)) << c.what;
    }
}

TEST_F(TacticTest, HoldingAndKickOffSupportPlaces)
{
    Scene scene;
    scene.field = kTwelveByEightField;
    scene.me = Player(-3, 1);
    scene.heading = 40;
    Perceive(scene);
    // KickOffDecision holds the agent's place and heading in mode 0.
    EXPECT_TRUE(WalksTo(mTactic->KickOffDecision(), -3, 1, 40, 0));

    struct Case
    {
        int side;
        bool away;
        std::vector<salt::Vector3f> opponents;
        float y;
    };
    // In each case the support place is at x -1.9 and 1.3 m to one side. On the left side, away
    // picks the side opposite a seen opponent's y and not away picks the same side. On the right
    // side the sign flips for the same opponent, and with none seen the left side gets -1.3.
    const Case cases[] = {
        {TI_LEFT, true, {Player(2, 1)}, -1.3f},   {TI_LEFT, false, {Player(2, 1)}, 1.3f},
        {TI_LEFT, true, {Player(2, -1)}, 1.3f},   {TI_RIGHT, true, {Player(2, 1)}, 1.3f},
        {TI_RIGHT, true, {Player(2, -1)}, -1.3f}, {TI_LEFT, true, {}, -1.3f},
    };
    for (const Case& c : cases)
    {
        scene.side = c.side;
        scene.opponents = c.opponents;
        // The scene object is reused, so field, position and heading stay as set above and only
        // side and opponents change.
        Perceive(scene);
        EXPECT_EQ(salt::Vector3f(-1.9f, c.y, 0), mTactic->KickOffSupportPos(c.away))
            << "side " << c.side << " away " << c.away;
    }
}

// Install asserts on the world model first and on the opponent model second. Each EXPECT_DEATH
// runs in a child process, so the tactic is not installed in the parent and can be tried again
// once the world model is installed.
TEST(TacticLinkTest, WorldModelAndOpponentModelAreRequired)
{
    zeitgeist::Zeitgeist zeitgeist;
    const auto core = zeitgeist.GetCore();
    core->RegisterClassObject(std::make_shared<Class_Tactic>(), TeamWord + "/");
    const auto tactic = std::dynamic_pointer_cast<Tactic>(core->New(TeamWord + "/Tactic"));
    EXPECT_DEATH(core->Install(tactic, ServerPath + TeamWord + "1/tactic"), "Assertion `mWM' failed");

    InstallWorldModel(*core);
    EXPECT_DEATH(core->Install(tactic, ServerPath + TeamWord + "1/tactic"), "Assertion `mOppModel' failed");
}
