// The tactic's field zones and places on two fields: written for a 12 x 8 field,
// they sit at the same fractions of whatever field the world model reads, while
// what is tied to the robot or the ball keeps its metres. Each zone line is tried
// a few centimetres to either side.

#include "DecisionHarness.h"

#include "agent/worldmodel/FieldScale.h"
#include "support/SaltMatchers.h"
#include "support/WorldModelSetup.h"
#include "utils/Names.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>

namespace
{
/** How far to either side of a zone line the ball is put. */
constexpr float kMargin = 0.05f;

struct FieldCase
{
    const char* name;
    FieldSizes field;
};

void PrintTo(const FieldCase& c, std::ostream* out)
{
    *out << c.name;
}

class FieldZonesTest : public DecisionTest, public testing::WithParamInterface<FieldCase>
{
protected:
    float Length() const { return GetParam().field.length; }
    float Width() const { return GetParam().field.width; }
    float GoalWidth() const { return GetParam().field.goalWidth; }

    Scene OnField(int side = TI_LEFT) const
    {
        Scene scene;
        scene.field = GetParam().field;
        scene.side = side;
        return scene;
    }
};

TEST_P(FieldZonesTest, ZonesOfTheBallsPlaceAlongTheField)
{
    struct Case
    {
        const char* what;
        int side;
        /** the line's x as a fraction of the field's length; the zone lies beyond it by inward */
        float line;
        float inward;
        /** the ball's y, metres */
        float y;
        std::function<bool(Tactic&)> zone;
    };
    const auto wideNearGoal = [](Tactic& tactic) { return tactic.IsBallWideNearGoal(); };
    const auto attackZone = [](Tactic& tactic) { return tactic.IsBallInAttackZone(); };
    const auto pathClear = [](Tactic& tactic) { return tactic.IsPathClear(0.0f); };
    const Case cases[] = {
        // the last quarter of the length, wide of the posts of every field's goal
        {"near the goal", TI_LEFT, 0.25f, 1.0f, 1.1f, wideNearGoal},
        {"near the goal, right side", TI_RIGHT, -0.25f, -1.0f, -1.1f, wideNearGoal},
        {"attack zone", TI_LEFT, 0.225f, 1.0f, 0.5f, attackZone},
        {"attack zone, right side", TI_RIGHT, -0.225f, -1.0f, 0.5f, attackZone},
        // deep in the opponents' half the opponent 1 m ahead in the lane does not count
        {"deep in the opponents' half", TI_LEFT, 1.0f / 3, 1.0f, 0.0f, pathClear},
        {"deep in the opponents' half, right side", TI_RIGHT, -1.0f / 3, -1.0f, 0.0f, pathClear},
    };
    for (const Case& c : cases)
    {
        for (const bool inside : {true, false})
        {
            Scene scene = OnField(c.side);
            const float x = c.line * Length() + (inside ? kMargin : -kMargin) * c.inward;
            scene.ball = Ball(x, c.y);
            scene.me = Player(x, c.y + 3);
            scene.opponents = {Player(x + c.inward, c.y)};
            Perceive(scene);
            EXPECT_EQ(inside, c.zone(*mTactic)) << c.what << (inside ? ", inside" : ", outside");
        }
    }
}

TEST_P(FieldZonesTest, MeasuresAcrossTheGoalGrowWithIt)
{
    // Written for the 12 x 8 field's goal, 1.4 m wide: a ball near the goal more than
    // 0.69 / 1.4 of the goal's width from its centre line is wide of the posts; the
    // keeper blocks only while it stands within half the goal's width of that line;
    // the kick aims a quarter of the goal's width beside it, on the ball's side while
    // the goalkeeper stands within 0.3 / 1.4 of the goal's width of the centre line.
    const float wide = 0.69f / 1.4f * GoalWidth();
    const float reach = 0.5f * GoalWidth();
    const float centredGoalie = 0.3f / 1.4f * GoalWidth();
    for (const bool beyond : {true, false})
    {
        SCOPED_TRACE(beyond ? "beyond" : "within");
        Scene scene = OnField();
        const float x = 0.3f * Length();
        const float y = wide + (beyond ? 0.01f : -0.01f);
        scene.ball = Ball(x, -y);
        scene.me = Player(x, 3 - y);
        Perceive(scene);
        EXPECT_EQ(beyond, mTactic->IsBallWideNearGoal()) << "wide of the posts";

        // a ball rolling at 10 m/s toward the middle of the own goal from 2 m out
        scene = OnField();
        scene.unum = 1;
        const float goalLine = -Length() / 2;
        scene.me = Player(goalLine + 0.5f, reach + (beyond ? kMargin : -kMargin));
        scene.ballBefore = Ball(goalLine + 2.2f, 0);
        scene.ball = Ball(goalLine + 2, 0);
        Perceive(scene);
        EXPECT_EQ(beyond, mTactic->GoalieDecision().first != BlockActionName) << "keeper beside its goal";

        // the ball high, the goalkeeper a little above the centre line
        scene = OnField();
        scene.ball = Ball(Length() / 2 - 3, 1);
        scene.me = Player(Length() / 2 - 4, 1);
        scene.opponents = {Player(Length() / 2 - 0.3f, centredGoalie + (beyond ? kMargin : -kMargin))};
        Perceive(scene);
        EXPECT_NEAR((beyond ? -0.25f : 0.25f) * GoalWidth(), mOpp->GetKickTarget().y(), 1e-4f) << "goalie centred";
    }

    // no goalkeeper in view: the corner on the ball's side
    Scene scene = OnField();
    scene.ball = Ball(Length() / 2 - 3, 1);
    scene.me = Player(Length() / 2 - 4, 1);
    Perceive(scene);
    EXPECT_NEAR(0.25f * GoalWidth(), mOpp->GetKickTarget().y(), 1e-4f) << "kick aim";
}

TEST_P(FieldZonesTest, GoalkeepersBoxHandsTheBallToTheNextPlayer)
{
    // the box reaches a third of the length from the centre and 1.35 / 8 of the width from the long axis
    const float boxX = -Length() / 3;
    const float boxY = 0.16875f * Width();
    struct Case
    {
        const char* what;
        salt::Vector2f ball;
        bool inBox;
    };
    const Case cases[] = {
        {"in the box", {boxX - kMargin, boxY - kMargin}, true},
        {"before the box", {boxX + kMargin, boxY - kMargin}, false},
        {"beside the box", {boxX - kMargin, boxY + kMargin}, false},
    };
    for (const Case& c : cases)
    {
        // the goalkeeper is nearest to the ball, the agent next
        Scene scene = OnField();
        scene.heading = 90;
        scene.ball = Ball(c.ball.x(), c.ball.y());
        scene.me = Player(c.ball.x() - 0.5f, c.ball.y() + 0.2f);
        scene.teammates = {{1, Player(c.ball.x() - 0.3f, c.ball.y())}, {3, Player(0, 0)}};
        Perceive(scene);
        const TacticDecision decision = mTactic->FieldPlayerDecision();
        // in the box the agent plays the ball (dribbles), else it supports beside it
        const WalkToParam support{c.ball.x() - 0.2f, c.ball.y() + 1.3f, 0, 0};
        EXPECT_EQ(c.inBox, !WalksTo(decision, support)) << c.what << ": " << Describe(decision);
    }
}

TEST_P(FieldZonesTest, BandsAlongTheTouchLines)
{
    const float d = kMargin;
    // the supporter: beyond 2.5 / 8 of the width from the long axis it takes the inner side
    const float supportBand = 0.3125f * Width();
    for (const bool beyond : {true, false})
    {
        Scene scene = OnField();
        const float y = supportBand + (beyond ? d : -d);
        scene.ball = Ball(0, y);
        scene.me = Player(0, y + 2);
        Perceive(scene);
        EXPECT_TRUE(WalksTo(mTactic->SupportDecision(), -0.2f, beyond ? y - 1.3f : y + 1.3f, 0, 0))
            << "supporter, beyond " << beyond;
    }
    // the attack's supporter: beyond 2.4 / 8 of the width its upper point lies at 3.7 / 8
    const float attackBand = 0.3f * Width();
    for (const bool beyond : {true, false})
    {
        Scene scene = OnField();
        const float y = attackBand + (beyond ? d : -d);
        scene.ball = Ball(0, y);
        scene.me = Player(-0.4f, y + 1.5f);
        Perceive(scene);
        EXPECT_TRUE(WalksTo(mTactic->AttackSupportDecision(), -0.4f, beyond ? 0.4625f * Width() : y + 1.2f, 0, 0))
            << "attack supporter, beyond " << beyond;
    }
    // the side kick: beyond 2.7 / 8 of the width it goes toward the middle, though that lane is blocked
    const float kickBand = 0.3375f * Width();
    for (const bool beyond : {true, false})
    {
        Scene scene = OnField();
        const float y = kickBand + (beyond ? d : -d);
        scene.ball = Ball(0, y);
        scene.me = Player(-0.5f, y + 2);
        scene.opponents = {Player(1.5f, y - 1.3f)};
        Perceive(scene);
        EXPECT_EQ(beyond ? -2 : 2, mOpp->ChooseFreeHeading(0.0f)) << "side kick, beyond " << beyond;
    }
}

TEST_P(FieldZonesTest, PlacesAtTheSameFractionsOfTheField)
{
    // the third-ranked field player falls back to 2.7 / 12 of the length into its own half
    for (const int side : {TI_LEFT, TI_RIGHT})
    {
        Scene scene = OnField(side);
        scene.unum = 2;
        scene.me = Player(-3, 1);
        scene.ball = Ball(1, 1);
        scene.teammates = {{3, Player(1.5f, 1)}, {1, Player(1.2f, 1)}};
        Perceive(scene);
        const float sign = side == TI_LEFT ? 1.0f : -1.0f;
        EXPECT_TRUE(WalksTo(mTactic->FieldPlayerDecision(), sign * -0.225f * Length(), 0, side == TI_LEFT ? 0 : 180, 0))
            << "fall back, side " << side;
    }

    // the supporter at the own kick-off: 1.9 / 12 of the length behind the centre, 1.3 m beside it
    Scene scene = OnField();
    scene.me = Player(-3, 1);
    scene.opponents = {Player(2, 1)};
    Perceive(scene);
    EXPECT_EQ(salt::Vector3f(-1.9f / 12 * Length(), -1.3f, 0), mTactic->KickOffSupportPos(true));

    // the opponents' goal kick at the right end: the nearest player stands off at 3.7 / 12
    // of the length, the next nearer to the first place takes it (3.5 / 12, 2 / 8)
    scene = OnField();
    scene.playMode = "goal_kick_right";
    scene.unum = 2;
    scene.me = Player(3, 1);
    scene.teammates = {{1, Player(-5, 0)}, {3, Player(0, 3)}};
    scene.ball = Ball(Length() / 2 - 1, 0.5f);
    Perceive(scene);
    EXPECT_TRUE(WalksTo(mTactic->GoalKickDecision(), 3.7f / 12 * Length(), 0, 0, 0)) << "nearest";
    const salt::Vector2f first(3.5f / 12 * Length(), 0.25f * Width());
    scene.me = Player(first.x() - 0.5f, first.y());
    scene.teammates = {{1, Player(-5, 0)}, {3, Player(Length() / 2 - 2, 0)}};
    Perceive(scene);
    EXPECT_TRUE(WalksTo(mTactic->GoalKickDecision(), first.x(), first.y(), 0, 0)) << "first place";
}

// The league's server puts the ball 1 m in front of the goal line at a goal kick, on
// every field. Without a side the attack-mode goal kick sends the nearest player there.
TEST_P(FieldZonesTest, TheGoalKickSpotKeepsItsMetreFromTheGoalLine)
{
    Scene scene = OnField(TI_NONE);
    scene.playMode = "goal_kick_right";
    scene.unum = 2;
    scene.me = Player(Length() / 2 - 3, 1);
    scene.teammates = {{1, Player(-5, 0)}, {3, Player(0, 3)}};
    scene.ball = Ball(Length() / 2 - 1, 0);
    Perceive(scene);
    EXPECT_TRUE(WalksTo(mTactic->GoalKickDecision(), Length() / 2 - 1, 0, 0, 0));
}

TEST(FieldScaleTest, CarriesWrittenPlacesToTheField)
{
    struct Case
    {
        const char* what;
        FieldScale scale;
        salt::Vector3f expected;
    };
    // a written place with odd digits, and a height that no field changes
    const salt::Vector3f written(-6.1000004f, -1.301f, 0.043f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"12 x 8: exactly as written", FieldScale(12.0f, 8.0f, 1.4f), written},
        {"before the field is known", FieldScale(), written},
        {"30 x 20", FieldScale(30.0f, 20.0f, 2.1f), {-6.1000004f * 2.5f, -1.301f * 2.5f, 0.043f}},
        {"24 x 10", FieldScale(24.0f, 10.0f, 2.1f), {-6.1000004f * 2.0f, -1.301f * 1.25f, 0.043f}},
        {"sizes not read (-1): as written", FieldScale(-1.0f, -1.0f, -1.0f), written},
        {"one size missing", FieldScale(30.0f, nan, 2.1f), {-6.1000004f * 2.5f, -1.301f, 0.043f}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, c.scale.Place(written)) << c.what;
    }
}

TEST(FieldScaleTest, KeepsTheMetresFromTheGoalLinesAndGrowsWithTheGoal)
{
    struct Case
    {
        const char* what;
        FieldScale scale;
        /** where -5.7 and 5.8 (0.3 and 0.2 m in front of the goal lines) land */
        float nearOwnGoal;
        float nearTheirGoal;
        /** where 0.69 m across the goal lands */
        float acrossGoal;
    };
    const Case cases[] = {
        {"12 x 8: exactly as written", FieldScale(12.0f, 8.0f, 1.4f), -5.7f, 5.8f, 0.69f},
        {"before the field is known", FieldScale(), -5.7f, 5.8f, 0.69f},
        {"30 x 20", FieldScale(30.0f, 20.0f, 2.1f), -14.7f, 14.8f, 1.035f},
        {"24 x 10", FieldScale(24.0f, 10.0f, 2.1f), -11.7f, 11.8f, 1.035f},
        {"sizes not read (-1): as written", FieldScale(-1.0f, -1.0f, -1.0f), -5.7f, 5.8f, 0.69f},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(c.nearOwnGoal, c.scale.ByGoalLine(-5.7f)) << c.what;
        EXPECT_FLOAT_EQ(c.nearTheirGoal, c.scale.ByGoalLine(5.8f)) << c.what;
        EXPECT_FLOAT_EQ(c.acrossGoal, c.scale.ByGoal(0.69f)) << c.what;
    }
    // on the written field the numbers stay exactly as written
    const FieldScale written(12.0f, 8.0f, 1.4f);
    EXPECT_EQ(-5.7f, written.ByGoalLine(-5.7f));
    EXPECT_EQ(0.69f, written.ByGoal(0.69f));
}

// The third field grows more in length than in width, so that a line carried along
// the wrong axis shows.
INSTANTIATE_TEST_SUITE_P(Fields, FieldZonesTest,
                         testing::Values(FieldCase{"twelve_by_eight", kTwelveByEightField},
                                         FieldCase{"league_30_by_20", FieldSizes()},
                                         FieldCase{"stretched_24_by_10", FieldSizes{24.0f, 10.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
