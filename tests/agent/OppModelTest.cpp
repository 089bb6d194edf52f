// The opponent model's estimates, from perceived scenes, and its script functions.

#include "DecisionHarness.h"

#include "support/SaltMatchers.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

#include <gmock/gmock.h>

namespace
{
// Tolerance for every comparison in this file, about 2 mm. The estimates are read back after
// Perceive, so they carry the small error of positions recovered from the perceived scene instead
// of being copied from it.
constexpr float kNear = 2e-3f;

// Invokes a script function by name and unwraps the float held in the returned ScriptValue. A
// false return from Invoke is recorded as a failure tagged with the function's name. std::get then
// throws if the value holds another alternative, so the caller gets a float or the test stops.
float CallScript(OppModel& model, const std::string& function, const zeitgeist::ParameterList& args)
{
    zeitgeist::ScriptValue result;
    EXPECT_TRUE(model.Invoke(function, args, result)) << function;
    return std::get<float>(result);
}

// Collects the ints, in order, into a ParameterList. An empty initializer list gives an empty
// list, which the script test uses as a call with no argument.
zeitgeist::ParameterList Args(std::initializer_list<int> values)
{
    zeitgeist::ParameterList list;
    for (int value : values)
    {
        list.AddValue(value);
    }
    return list;
}

using OppModelTest = DecisionTest;
} // namespace

// With two seen opponents and the ball at (1.5, 0.5), the one at (2, 1) is 0.71 m from the ball
// and the one at (3, -1) is 2.12 m from it, so the first is nearest the ball. The goalkeeper
// estimate takes the opponent deepest toward +x for a left-side agent and toward -x for a
// right-side one.
TEST_F(OppModelTest, NearestOpponentIsTheUnseenMarkerWhenNoneIsSeen)
{
    struct Case
    {
        const char* what;
        int side;
        std::vector<salt::Vector3f> opponents;
        salt::Vector3f nearBall;
        salt::Vector3f goalie;
    };
    // A default scene supplies the agent's own position, so the third case can put an opponent
    // exactly there and have it reported at distance 0.
    const Scene base;
    // an opponent reported at distance 0 (here: at the agent's own place) leaves its entry unseen
    const Case cases[] = {
        {"none seen", TI_LEFT, {}, kUnseenPlayer, kUnseenPlayer},
        {"two seen", TI_LEFT, {Player(2, 1), Player(3, -1)}, Player(2, 1), Player(3, -1)},
        {"first entry unseen", TI_LEFT, {base.me, Player(-6, 0)}, Player(-6, 0), Player(-6, 0)},
        {"right side guards -x", TI_RIGHT, {Player(-13, 0.5f), Player(1, 0.5f)}, Player(1, 0.5f),
         Player(-13, 0.5f)},
    };
    for (const Case& c : cases)
    {
        // Every case starts from a fresh scene with the ball at (1.5, 0.5). When only one opponent
        // entry is seen, that entry answers both queries.
        Perceive(Scene().Side(c.side).BallAt(Ball(1.5f, 0.5f)).Opponents(c.opponents));
        const salt::Vector3f nearBall = mOpp->GetOppNearBall();
        const salt::Vector3f goalie = mOpp->GetOppGoaliePos();
        EXPECT_THAT(nearBall, VectorNear(c.nearBall, kNear)) << c.what;
        EXPECT_THAT(goalie, VectorNear(c.goalie, kNear)) << c.what;
    }
}

// Only the first two opponent entries compete for the forward. The lower x wins for a left-side
// agent and the higher x for a right-side one; in the third case the opponent at x -9 is passed
// over although its x is the lowest. An unseen second entry takes part at x 0, so a single seen
// opponent at x 2 loses to it on the left side.
TEST_F(OppModelTest, ForwardOpponentAndTheSideTheOpponentsGatherOn)
{
    struct Case
    {
        const char* what;
        int side;
        std::vector<salt::Vector3f> opponents;
        salt::Vector3f forward;
        bool positiveSide;
    };
    const Case cases[] = {
        // the stored second entry, unseen as it is
        {"none seen", TI_LEFT, {}, kUnseenPlayer, true},
        {"left: lower x", TI_LEFT, {Player(-2, 1), Player(3, -1.05f)}, Player(-2, 1), true},
        {"right: higher x", TI_RIGHT, {Player(-2, 1), Player(3, -1.2f)}, Player(3, -1.2f), false},
        {"third never counts", TI_LEFT, {Player(2, 1), Player(3, 1), Player(-9, -2.1f)}, Player(2, 1), false},
        {"one seen: the unseen second is at x 0", TI_LEFT, {Player(2, -0.05f)}, kUnseenPlayer, true},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene().Side(c.side).Me(Player(-5, 5)).Opponents(c.opponents));
        EXPECT_THAT(mOpp->GetOppForwardPos(), VectorNear(c.forward, kNear)) << c.what;
        EXPECT_EQ(c.positiveSide, mOpp->OppOnPositiveSide()) << c.what;
    }
}

// The ball rests at the origin, so each player's distance to where it stops is its distance to the
// origin. The agent is number 1, and the case names give the distances of numbers 1, 2 and 3 in
// turn: in "(1, 2, 3)" the order is 1, 2, 3, and in "(2, 1, 1.5)" it is 2, 3, 1.
TEST_F(OppModelTest, TeammatesByDistanceToTheBallStopPoint)
{
    struct Case
    {
        const char* what;
        salt::Vector3f me;
        std::map<int, salt::Vector3f> others;
        int nearest, middle, farthest;
    };
    // the agent is number 1; distances to the ball at the origin in the names
    const Case cases[] = {
        {"(1, 2, 0.5)", Player(-1, 0), {{2, Player(0, 2)}, {3, Player(0.5f, 0)}}, 3, 3, 2},
        {"(1, 2, 3)", Player(-1, 0), {{2, Player(0, 2)}, {3, Player(0, -3)}}, 1, 2, 3},
        {"(2, 1, 1.5)", Player(-2, 0), {{2, Player(0, 1)}, {3, Player(0, -1.5f)}}, 2, 3, 1},
        // an unseen teammate takes part at (0, 0)
        {"unseen 3 at the origin", Player(-1, 0), {{2, Player(0, 2)}}, 3, 3, 2},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene().Unum(1).Me(c.me).BallAt(Ball(0, 0)).Teammates(c.others));
        // Maps a number to the position the model should report: the agent's own for 1, a listed
        // teammate's, or the origin for a teammate left out of the scene, which is where an unseen
        // teammate is taken to be.
        const auto position = [&](int unum) {
            return unum == 1 ? XYOf(c.me) : c.others.count(unum) ? XYOf(c.others.at(unum)) : salt::Vector2f();
        };
        EXPECT_THAT(mOpp->GetNearestTeammatePos(), VectorNear(position(c.nearest), kNear)) << c.what;
        EXPECT_THAT(mOpp->GetMiddleTeammatePos(), VectorNear(position(c.middle), kNear)) << c.what;
        EXPECT_THAT(mOpp->GetFarthestTeammatePos(), VectorNear(position(c.farthest), kNear)) << c.what;
    }
}

// TacticTest feeds this same scene to the tactic's ranking, which there keeps only two entries;
// here each of the three teammate queries still answers.
TEST_F(OppModelTest, EqualDistancesGoToTheLowerNumber)
{
    Perceive(MirroredTeammatesScene());
    EXPECT_THAT(mOpp->GetFarthestTeammatePos(), VectorNear(salt::Vector2f(2, 0), kNear));
    EXPECT_THAT(mOpp->GetMiddleTeammatePos(), VectorNear(salt::Vector2f(2, 0), kNear));
    EXPECT_THAT(mOpp->GetNearestTeammatePos(), VectorNear(salt::Vector2f(0, 0), kNear));
}

// The ball's distance to the goal line picks the mode. At x 6.99 the ball is 8.01 m from the line
// at x 15 and the target stays level with it; at 7.01 it is 7.99 m away and a corner is chosen.
// Near the goal, a goalkeeper within 0.45 m of the centre line leaves the corner on the ball's
// side, and one farther out sends the aim to the opposite corner. For a right-side agent the line
// is at x -15.
TEST_F(OppModelTest, KickTargetByDistanceAndGoalkeeper)
{
    struct Case
    {
        const char* what;
        int side;
        salt::Vector3f ball;
        std::vector<salt::Vector3f> opponents;
        salt::Vector2f target;
    };
    // the corners and the goalkeeper's centre band are those of the written goal, 1.4 m
    // wide, carried to the league's: 0.35 and 0.3 m become 0.525 and 0.45 m
    const Case cases[] = {
        {"far: level with the ball", TI_LEFT, Ball(6.99f, 1.5f), {Player(14, 0.1f)}, {15, 1.5f}},
        {"just within 8 m", TI_LEFT, Ball(7.01f, 0), {Player(14, 0.6f)}, {15, -0.525f}},
        {"goalie centred, ball at +0.02", TI_LEFT, Ball(12, 0.02f), {Player(14, 0.1f)}, {15, 0.525f}},
        {"goalie centred, ball at -0.05", TI_LEFT, Ball(12, -0.05f), {Player(14, 0.1f)}, {15, -0.525f}},
        // within the carried band, beyond the written one: still centred, so the ball's side
        {"goalie at +0.44, ball high", TI_LEFT, Ball(12, 1.5f), {Player(14, 0.44f)}, {15, 0.525f}},
        {"goalie at -0.32, ball low", TI_LEFT, Ball(12, -1), {Player(14, -0.32f)}, {15, -0.525f}},
        {"right side, goalie at +0.4, ball high", TI_RIGHT, Ball(-12, 1), {Player(-14.5f, 0.4f)}, {-15, 0.525f}},
        // beyond the band: the side away from the goalie, whatever the ball's side
        {"goalie at +0.46, ball high", TI_LEFT, Ball(12, 1), {Player(14, 0.46f)}, {15, -0.525f}},
        {"goalie at -0.5", TI_LEFT, Ball(12, -2), {Player(14, -0.5f)}, {15, 0.525f}},
        {"goalie at +0.6", TI_LEFT, Ball(12, 2), {Player(14, 0.6f)}, {15, -0.525f}},
        // no opponent seen: aim at the corner on the ball's side
        {"no goalie, ball low", TI_LEFT, Ball(12, -1), {}, {15, -0.525f}},
        {"no goalie, ball high", TI_LEFT, Ball(12, 1), {}, {15, 0.525f}},
        {"right side", TI_RIGHT, Ball(-12, 0.02f), {Player(-14.5f, 0.6f)}, {-15, -0.525f}},
        {"right side far", TI_RIGHT, Ball(0, -3), {}, {-15, -3}},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene().Side(c.side).Me(Player(c.ball.x() - 1, c.ball.y())).BallAt(c.ball).Opponents(c.opponents));
        EXPECT_THAT(mOpp->GetKickTarget(), VectorNear(c.target, kNear)) << c.what;
    }
}

// In these cases -2 sends the ball into the lane toward -y and 2 into the lane toward +y. With
// both lanes free, the lane toward the field's middle is chosen: a ball at y 0.5 gives -2, and one
// at y -0.3 gives 2. A blocked lane gives the other, and with both blocked a ball below the middle
// still gets 2. An opponent behind the ball's x, or 1.75 m beside it as in "beyond the tolerance",
// does not block, while one 1.1 m below it does.
TEST_F(OppModelTest, FreeLaneBesideTheBall)
{
    struct Case
    {
        const char* what;
        int side;
        salt::Vector3f ball;
        std::vector<salt::Vector3f> opponents;
        int kick;
    };
    const Case cases[] = {
        {"both free, ball above the middle", TI_LEFT, Ball(0, 0.5f), {}, -2},
        {"both free, ball below the middle", TI_LEFT, Ball(0, -0.3f), {}, 2},
        {"upper lane blocked", TI_LEFT, Ball(0, 0.5f), {Player(1.5f, 2.0f)}, -2},
        {"lower lane blocked", TI_LEFT, Ball(0, 0.5f), {Player(1.5f, -0.6f)}, 2},
        {"both blocked", TI_LEFT, Ball(0, -0.5f), {Player(1.5f, 0.6f), Player(2, -1.8f)}, 2},
        {"beside the lane's start", TI_LEFT, Ball(0, 0.5f), {Player(-0.1f, -0.8f)}, -2},
        {"beyond the tolerance", TI_LEFT, Ball(0, 0.5f), {Player(1.5f, -1.25f)}, -2},
        {"near the upper touch line", TI_LEFT, Ball(0, 3), {Player(1.5f, 1.7f)}, -2},
        {"near the lower touch line", TI_LEFT, Ball(0, -3), {Player(1.5f, -1.7f)}, 2},
        // the right side's lanes run toward -x
        {"right: upper lane blocked", TI_RIGHT, Ball(0, -0.5f), {Player(-1.5f, 0.8f)}, -2},
        {"right: blocker behind the ball", TI_RIGHT, Ball(0, -0.5f), {Player(1.5f, 0.8f)}, 2},
    };
    // With the ball 1 m from a touch line on this 12 x 8 field, the lane toward the middle is
    // returned even with an opponent in it. For a right-side agent an opponent at x +1.5 is behind
    // the ball and leaves both lanes free.
    for (const Case& c : cases)
    {
        Perceive(Scene()
                     .Field(kTwelveByEightField)
                     .Side(c.side)
                     .Me(Player(c.ball.x() - 0.5f, c.ball.y() + 5))
                     .BallAt(c.ball)
                     .Opponents(c.opponents));
        EXPECT_EQ(c.kick, mOpp->ChooseFreeHeading(0.0f)) << c.what;
    }
}

// Each of the three script functions takes one int that selects a component of its estimate: 0 for
// x, 1 for y, 2 for the height, which reads 0.4 for a perceived player. The answer -1000 marks
// both an empty model and a bad argument.
TEST_F(OppModelTest, ScriptFunctionsAnswerAComponent)
{
    const auto cls = mOpp->GetClass();
    ASSERT_NE(nullptr, cls);
    EXPECT_EQ(std::vector<std::string>{"zeitgeist/Leaf"}, cls->GetBaseClasses());
    EXPECT_EQ((std::vector<std::string>{"getOppForwardPos", "getOppGoaliePos", "getOppNearBall"}),
              cls->GetFunctionNames());

    // before the first update the lists are empty
    EXPECT_EQ(-1000.0f, CallScript(*mOpp, "getOppNearBall", Args({0})));

    Scene scene;
    scene.ball = Ball(1, 1);
    scene.opponents = {Player(2, 1), Player(13, -0.5f)};
    Perceive(scene);
    // With the ball at (1, 1), the opponent at (2, 1) answers both the nearest-to-ball and the
    // forward query, and the one at (13, -0.5) is the goalkeeper.
    EXPECT_NEAR(2.0f, CallScript(*mOpp, "getOppNearBall", Args({0})), kNear);
    EXPECT_NEAR(-0.5f, CallScript(*mOpp, "getOppGoaliePos", Args({1})), kNear);
    EXPECT_NEAR(0.4f, CallScript(*mOpp, "getOppForwardPos", Args({2})), kNear);
    EXPECT_NEAR(2.0f, CallScript(*mOpp, "getOppForwardPos", Args({0})), kNear);

    zeitgeist::ParameterList floatArg;
    floatArg.AddValue(1.0f);
    // A bad index, a missing or extra argument and a float argument all give -1000, while Invoke
    // still reports success, as CallScript checks.
    for (const auto& args : {Args({3}), Args({-1}), Args({}), Args({0, 1}), floatArg})
    {
        EXPECT_EQ(-1000.0f, CallScript(*mOpp, "getOppNearBall", args));
    }

    // none seen: the unseen marker's components
    scene.opponents.clear();
    Perceive(scene);
    // With no opponent seen, the functions answer from the unseen marker, whose height is -1 and x
    // is 0, not with -1000.
    EXPECT_EQ(-1.0f, CallScript(*mOpp, "getOppNearBall", Args({2})));
    EXPECT_EQ(0.0f, CallScript(*mOpp, "getOppGoaliePos", Args({0})));
}

TEST(OppModelLinkTest, WithoutAWorldModelItLogsAndAnEstimateStops)
{
    // A bare core with no world model installed, so the model's lookup during Install fails.
    zeitgeist::Zeitgeist zeitgeist;
    const auto core = zeitgeist.GetCore();
    std::ostringstream errors;
    // Error-level log lines are captured in the string, so the exact message written during
    // Install can be compared.
    core->GetLogServer()->AddStream(&errors, zeitgeist::LogServer::eError);
    core->RegisterClassObject(std::make_shared<Class_OppModel>(), TeamWord + "/");
    const auto model = std::dynamic_pointer_cast<OppModel>(core->New(TeamWord + "/OppModel"));
    // Install still succeeds; the failed lookup is only logged.
    ASSERT_TRUE(core->Install(model, ServerPath + TeamWord + "1/oppmodel"));
    EXPECT_EQ("(OppModel) Get WorldModel failed!\n", errors.str());
    // EXPECT_DEATH runs the call in a child process, which the assertion on mWM ends, so no
    // estimate is computed without a world model.
    EXPECT_DEATH(model->GetKickTarget(), "Assertion `mWM' failed");
}
