// The attack-mode decisions, from perceived scenes.

#include "DecisionHarness.h"

#include "support/SaltMatchers.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"

#include <gmock/gmock.h>

#include <cmath>

namespace
{
using TacticAttackTest = DecisionTest;

/** The dribble's walk target beside the line behind the ball, on the side of +y. */
salt::Vector2f DribbleAbove(const salt::Vector2f& ball)
{
    // Matches the dribble target expected in TacticTest's field-player and goalkeeper cases, so
    // both files check one target: 0.2 m from the ball, turned by TurnFor(0.051) from straight
    // behind it.
    return Polar(ball, 0.2f, 180 - TurnFor(0.051f));
}
} // namespace

// The agent stands 0.2 m behind and 0.1 m above the ball, with teammate 3 three metres behind it,
// so the agent plays the ball. Ball x 2.69 and 2.71 straddle the start of the attack zone. Before
// it, a free path means dribbling and an opponent at (4, 0.5) means walking behind the ball;
// inside it, the same opponent still yields the aimed kick.
TEST_F(TacticAttackTest, NearestPlayerPlaysTheBallTowardTheGoal)
{
    struct Case
    {
        const char* what;
        int unum;
        salt::Vector3f ball;
        std::vector<salt::Vector3f> opponents;
        const char* expected;
    };
    const Case cases[] = {
        // no skipping of the goalkeeper as in the role decisions
        {"goalkeeper in its own box", 1, Ball(-4.5f, 1.0f), {}, "dribble"},
        {"before the attack zone, free path", 2, Ball(2.69f, 0.5f), {}, "dribble"},
        {"before the attack zone, blocked", 2, Ball(2.69f, 0.5f), {Player(4, 0.5f)}, "behind"},
        {"in the attack zone", 2, Ball(2.71f, 0.5f), {Player(4, 0.5f)}, "aim"},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene()
                     .Field(kTwelveByEightField)
                     .Unum(c.unum)
                     .Heading(90)
                     .BallAt(c.ball)
                     .Me(Player(c.ball.x() - 0.2f, c.ball.y() + 0.1f))
                     .Teammates({{3, Player(c.ball.x() - 3, c.ball.y())}})
                     .Opponents(c.opponents));
        const TacticDecision decision = mTactic->AttackDecision();
        const salt::Vector2f ball(c.ball.x(), c.ball.y());
        const std::string expected = c.expected;
        if (expected == "dribble")
        {
            EXPECT_TRUE(WalksTo(decision, DribbleAbove(ball).x(), DribbleAbove(ball).y(), 0, 2)) << c.what;
        }
        else if (expected == "behind")
        {
            EXPECT_TRUE(WalksTo(decision, ball.x() - 0.2f, ball.y(), 0, 1)) << c.what;
        }
        else
        {
            // the kick's walk behind the ball, facing its aim on the goal line away
            // from the opponent nearest to the goal: (6, -0.35)
            const float aim = Atan2Deg(salt::Vector2f(6.0f, -0.35f) - ball);
            // The kick's walk turns by TurnFor(0.055), not the dribble's 0.051, and arrives in
            // mode 1.
            const salt::Vector2f behind = Polar(ball, 0.2f, aim + 180 - TurnFor(0.055f));
            EXPECT_TRUE(WalksTo(decision, behind.x(), behind.y(), aim, 1)) << c.what;
        }
    }
}

// Teammate 3 is 0.2 m from the ball at (1, 0) and the agent 2.24 m, so the agent ranks second and
// supports. On this default field its point is (0.6, 1.2), where TacticTest's 12 x 8 field gives
// (0.8, 1.3) for the same ball.
TEST_F(TacticAttackTest, OtherPlayersSupport)
{
    Perceive(Scene().BallAt(Ball(1, 0)).Me(Player(-1, 1)).Teammates({{1, Player(-5, 0)}, {3, Player(0.8f, 0)}}));
    EXPECT_TRUE(WalksTo(mTactic->AttackDecision(), 0.6f, 1.2f, 0, 0));
}

// The free-lane choice checked in OppModelTest sets the kick's direction once the agent faces the
// goal with the ball 0.1 m ahead. At a 6 degree heading error the agent walks to 0.2 m behind the
// ball instead.
TEST_F(TacticAttackTest, NearBallKickGoesIntoTheFreeLane)
{
    struct Case
    {
        const char* what;
        int side;
        float heading;
        salt::Vector3f ball;
        std::vector<salt::Vector3f> opponents;
        const char* expected;
    };
    const Case cases[] = {
        {"both lanes free, ball above the middle", TI_LEFT, 0, Ball(0, 0.5f), {}, "kick -2"},
        {"lower lane blocked", TI_LEFT, 0, Ball(0, -0.5f), {Player(1.5f, -1.8f)}, "kick 2"},
        {"lower lane blocked, ball below", TI_LEFT, 0, Ball(0, -0.5f), {Player(1.5f, -1.8f)}, "kick 2"},
        {"upper lane blocked, ball below", TI_LEFT, 0, Ball(0, -0.5f), {Player(1.5f, 0.8f)}, "kick -2"},
        // the free-lane choice is +2 here, and the right side mirrors the kick
        {"right side", TI_RIGHT, 180, Ball(0, -0.5f), {}, "kick -2"},
        {"not facing the goal", TI_LEFT, 6, Ball(0, 0.5f), {}, "walk"},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        scene.side = c.side;
        scene.heading = c.heading;
        scene.ball = c.ball;
        // BallBy places a ball at the given offsets in the agent's frame, so the difference of the
        // two calls is the 0.1 m forward step turned by the heading. Subtracting it from the ball
        // puts the agent 0.1 m straight behind the ball along its heading.
        const salt::Vector3f offset = BallBy(scene, 0.1f, 0.0f) - BallBy(scene, 0, 0);
        scene.me = Player(c.ball.x() - offset.x(), c.ball.y() - offset.y());
        scene.opponents = c.opponents;
        Perceive(scene);
        const TacticDecision decision = mTactic->AttackNearBallDecision();
        if (std::string(c.expected) == "walk")
        {
            EXPECT_TRUE(WalksTo(decision, c.ball.x() - 0.2f, c.ball.y(), 0, 1)) << c.what;
        }
        else
        {
            EXPECT_EQ(c.expected, Describe(decision)) << c.what;
        }
    }
}

// Ball y 2.39 gives U at 3.59, which is 2.39 + 1.2, while ball y 2.41 and 3 both give 3.7; the
// lower point mirrors this at -3.7. Both points lie 0.4 m from the ball in x: toward -x on the
// left side, and toward +x facing 180 on the right. With no side the point is on the +x side, like
// the right side's, but faced at heading 0.
TEST_F(TacticAttackTest, SupportersShareThePointsBesideTheBall)
{
    struct Case
    {
        const char* what;
        int side;
        int unum;
        salt::Vector3f ball;
        salt::Vector3f me;
        std::map<int, salt::Vector3f> others;
        WalkToParam expected;
    };
    // ball at (1, 3): the points are U (0.6, 3.7) and D (0.6, 1.8)
    const Case cases[] = {
        {"nearest: the nearer point", TI_LEFT, 2, Ball(1, 3), Player(0, 2.5f), {}, {0.6f, 1.8f, 0, 0}},
        {"middle gives way to the farthest", TI_LEFT, 2, Ball(1, 3), Player(0, 2.5f),
         {{1, Player(1, 3.2f)}, {3, Player(0.6f, 1.0f)}}, {0.6f, 3.7f, 0, 0}},
        {"farthest keeps its point", TI_LEFT, 3, Ball(1, 3), Player(0.6f, 1.0f),
         {{1, Player(1, 3.2f)}, {2, Player(0, 2.5f)}}, {0.6f, 1.8f, 0, 0}},
        {"farthest gives way to the middle", TI_LEFT, 3, Ball(1, 3), Player(2, 0.6f),
         {{1, Player(1, 3.2f)}, {2, Player(0.6f, 2.0f)}}, {0.6f, 3.7f, 0, 0}},
        {"upper point at its limit", TI_LEFT, 2, Ball(1, 2.41f), Player(0.6f, 3.6f), {}, {0.6f, 3.7f, 0, 0}},
        {"upper point just inside", TI_LEFT, 2, Ball(1, 2.39f), Player(0.6f, 3.6f), {}, {0.6f, 3.59f, 0, 0}},
        {"lower point at its limit", TI_LEFT, 2, Ball(1, -2.41f), Player(0.6f, -3.6f), {}, {0.6f, -3.7f, 0, 0}},
        {"right side", TI_RIGHT, 2, Ball(1, 0), Player(1.4f, -1), {}, {1.4f, -1.2f, 180, 0}},
        {"no side", TI_NONE, 2, Ball(1, 0), Player(1.4f, 1), {}, {1.4f, 1.2f, 0, 0}},
    };
    // In the ranked cases, the agent and the other supporter split U and D by distance to D. In
    // "middle gives way", teammate 3 is 0.80 m from D and the agent 0.92 m, so the agent takes U.
    // In "farthest keeps its point" the figures swap and the agent takes D. In "farthest gives
    // way", teammate 2 is 0.20 m from D against the agent's 1.84 m.
    for (const Case& c : cases)
    {
        Perceive(
            Scene().Field(kTwelveByEightField).Side(c.side).Unum(c.unum).BallAt(c.ball).Me(c.me).Teammates(c.others));
        EXPECT_TRUE(WalksTo(mTactic->AttackSupportDecision(), c.expected)) << c.what;
    }
}

// The play mode names the end of the kick, and the agent's side says whether the kick is the
// opponents' or its own. With no side, the left-end case gets the right side's place (-3.7, 0)
// facing 180, and the right-end case gets (5, 0) instead of the left side's (3.7, 0).
TEST_F(TacticAttackTest, GoalKickPlaces)
{
    struct Case
    {
        const char* what;
        const char* playMode;
        int side;
        int unum;
        salt::Vector3f me;
        std::map<int, salt::Vector3f> others;
        WalkToParam expected; // mode -1: the attack decision's support walk
    };
    const Case cases[] = {
        {"theirs on the right end: nearest stands off", "goal_kick_right", TI_LEFT, 2, Player(3, 1),
         {{1, Player(-5, 0)}, {3, Player(0, 3)}}, {3.7f, 0, 0, 0}},
        {"theirs on the right end: nearer to P", "goal_kick_right", TI_LEFT, 2, Player(2, 2),
         {{1, Player(-5, 0)}, {3, Player(4, 0)}}, {3.5000002f, 2, 0, 0}},
        {"theirs on the right end: farther from P", "goal_kick_right", TI_LEFT, 2, Player(-1, 2),
         {{1, Player(-5, 0)}, {3, Player(4, 0)}}, {4.6f, -2, 0, 0}},
        {"theirs on the left end", "goal_kick_left", TI_RIGHT, 2, Player(-3, 1),
         {{1, Player(5, 0)}, {3, Player(0, 3)}}, {-3.7f, 0, 180, 0}},
        {"own on the right end, farthest", "goal_kick_right", TI_RIGHT, 2, Player(5, 6),
         {{1, Player(8, 0)}, {3, Player(13, 0)}}, {6.1000004f, 2, 180, 0}},
        {"own on the left end, 3.6 cm behind the nearest: takes the ball", "goal_kick_left", TI_LEFT, 2,
         Player(-12.97f, 0.52f), {{1, Player(-10, 0)}, {3, Player(-13, 0.5f)}}, {0, 0, 0, -1}},
        // (with teammate 3 nearest, the middle query answers teammate 3: the agent counts as farthest)
        {"own on the right end, 3.6 cm behind the nearest: does not", "goal_kick_right", TI_RIGHT, 2,
         Player(12.97f, 0.52f), {{1, Player(10, 0)}, {3, Player(13, 0.5f)}}, {6.1000004f, 2, 180, 0}},
        {"no side, left end", "goal_kick_left", TI_NONE, 2, Player(-3, 1), {{1, Player(5, 0)}, {3, Player(0, 3)}},
         {-3.7f, 0, 180, 0}},
        {"no side, right end", "goal_kick_right", TI_NONE, 2, Player(3, 1), {{1, Player(-5, 0)}, {3, Player(0, 3)}},
         {5, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // The ball lies 14 m out on the end the play mode names, so mode and ball position agree
        // in every case.
        Perceive(Scene()
                     .Field(kTwelveByEightField)
                     .PlayMode(c.playMode)
                     .Side(c.side)
                     .Unum(c.unum)
                     .Me(c.me)
                     .Teammates(c.others)
                     .BallAt(std::string(c.playMode) == "goal_kick_left" ? Ball(-14, 0.5f) : Ball(14, 0.5f)));
        const TacticDecision decision = mTactic->GoalKickDecision();
        if (c.expected.mode == -1)
        {
            // the attack decision: teammate 3 is first, so the agent supports beside the ball
            EXPECT_TRUE(WalksTo(decision, -14.4f, 1.7f, 0, 0)) << c.what;
        }
        else
        {
            EXPECT_TRUE(WalksTo(decision, c.expected)) << c.what;
        }
    }
}
