// The three-player build's own functions, linked here in place of the standard ones.

#include "agent/worldmodel/ObjectNameTable.h"
#include "agent/Tactic.h"
#include "agent/worldmodel/WorldModelTypes.h"
#include "tests/agent/BehaviorHarness.h"
#include "tests/agent/DecisionHarness.h"
#include "tests/agent/worldmodel/WorldModelHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

TEST(ThreePlayerObjectTable, ThreeTeammatesThenThreeOpponents)
{
    const auto table = MakeObjectNameTable();
    EXPECT_EQ(table.size(), 15u);
    EXPECT_EQ(table.at("TEAMMATE1"), 9);
    EXPECT_EQ(table.at("TEAMMATE3"), 11);
    EXPECT_EQ(table.at("OPPONENT1"), 12);
    EXPECT_EQ(table.at("OPPONENT3"), 14);
    EXPECT_EQ(table.count("TEAMMATE4"), 0u);
    EXPECT_EQ(table.count("OPPONENT4"), 0u);
}

TEST_F(WorldModelTest, ThreePlayerBuildKeepsThreePlayersOfEachTeam)
{
    mWM->Update(SeeBothTeamsUpTo(14, "Rival"));
    // teammates 1..3 are 9..11, opponents 1..3 follow at 12..14
    EXPECT_EQ(SeenObjectIds(*mWM, 64), (std::vector<int>{9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(mWM->GetVisionSense(12).distance, 3.0) << "the first opponent";
    const std::string errors = TakeErrors();
    for (int n = 4; n <= 14; ++n)
    {
        for (const std::string name : {"TEAMMATE", "OPPONENT"})
        {
            EXPECT_THAT(errors,
                        ::testing::HasSubstr("(WorldModel) unknown object name: " + name + std::to_string(n) + "\n"));
        }
    }
    EXPECT_THAT(errors, ::testing::Not(::testing::HasSubstr("TEAMMATE3\n")));
    EXPECT_THAT(errors, ::testing::Not(::testing::HasSubstr("OPPONENT3\n")));
}

class ThreePlayerTacticTest : public DecisionTest
{
};

TEST_F(ThreePlayerTacticTest, SupporterStaysCloseOnlyAgainstMatchingNames)
{
    struct Case
    {
        std::string name;
        bool matches;
    };
    // c with u, or w with e, in any case and order; a byte from the network may be anything
    const Case cases[] = {{"UC", true},        {"cup", true},  {"ewe", true},         {"WE", true},
                          {"abc", false},      {"wax", false}, {"Rival", false},      {"\xC3\x9C" "ew", true},
                          {"\xFF\x80q", false}};
    for (const Case& c : cases)
    {
        Perceive(Scene()
                     .Field(kTwelveByEightField)
                     .Unum(2)
                     .Me(Player(-6, 0))
                     .BallAt(Ball(-4.5f, 1))
                     .OpponentTeam(c.name)
                     .Opponents({Player(5, 5)}));
        if (c.matches)
        {
            // 1.1 m behind the ball but not beyond x = -5, 0.4 m to the inner side
            EXPECT_TRUE(WalksTo(mTactic->SupportDecision(), -5.0f, 0.6f, 0.0f, 0, 0.02f)) << c.name;
        }
        else
        {
            // the standard place: 0.2 m behind, 1.3 m to the side nearer the agent
            EXPECT_TRUE(WalksTo(mTactic->SupportDecision(), -4.7f, -0.3f, 0.0f, 0, 0.02f)) << c.name;
        }
    }
}

TEST_F(ThreePlayerTacticTest, SupporterOnTheRightTakesTheNearerSide)
{
    Perceive(Scene()
                 .Field(kTwelveByEightField)
                 .Side(TI_RIGHT)
                 .Unum(2)
                 .Me(Player(5, 1))
                 .Heading(180)
                 .BallAt(Ball(4.5f, -0.2f))
                 .OpponentTeam("cup")
                 .Opponents({Player(-5, 5)}));
    EXPECT_TRUE(WalksTo(mTactic->SupportDecision(), 5.0f, 0.2f, 180.0f, 0, 0.02f));
}

TEST_F(ThreePlayerTacticTest, SupportersLimitGrowsWithTheField)
{
    // on the league's field the limit lies at 5 / 12 of the length from the centre: x -12.5
    Perceive(Scene().Unum(2).Me(Player(-13, 0)).BallAt(Ball(-11.5f, 1)).OpponentTeam("cup").Opponents({Player(5, 5)}));
    EXPECT_TRUE(WalksTo(mTactic->SupportDecision(), -12.5f, 0.6f, 0.0f, 0, 0.02f));
}

TEST_F(ThreePlayerTacticTest, GoalkeeperPlaysABallInItsBoxAgainstMatchingNames)
{
    for (const std::string name : {"ewe", "wax"})
    {
        Perceive(Scene()
                     .Unum(1)
                     .Me(Player(-14, 0))
                     .BallAt(Ball(-10.5f, 0.5f))
                     .Teammates({{2, Player(-10.2f, 0.5f)}})
                     .OpponentTeam(name)
                     .Opponents({Player(5, 5)}));
        const TacticDecision decision = mTactic->GoalieDecision();
        // the guard place lies 0.3 m in front of the own goal line
        const bool guards = WalksTo(decision, -14.7f, 0.0f, 0.0f, 0, 0.05f);
        EXPECT_EQ(guards, name == "wax") << name << ": " << Describe(decision);
    }
}

TEST_F(ThreePlayerTacticTest, GoalkeeperThatPlaysTheBallKicksOrGoesToIt)
{
    struct Case
    {
        const char* what;
        std::string name;
        salt::Vector3f me;
        std::map<int, salt::Vector3f> others;
        std::vector<salt::Vector3f> opponents;
        WalkToParam expected;
    };
    // on the 12 x 8 field, the ball in the own goal area; the kick aims level with the ball on the goal line
    const salt::Vector2f ball(-4.5f, 0.5f);
    const salt::Vector2f kickWalk = Polar(ball, 0.2f, 180 + TurnFor(0.055f));
    const WalkToParam goToBall{ball.x() - 0.2f, ball.y(), 0, 1};
    const salt::Vector3f inTheLane = Player(-3.5f, 0.5f);
    const salt::Vector3f aside = Player(5, 3);
    const Case cases[] = {
        {"name matches, a field player nearer, free path: kick", "ewe", Player(-5.5f, 0), {{2, Player(-4.3f, 0.6f)}},
         {aside}, {kickWalk.x(), kickWalk.y(), 0, 1}},
        {"name matches, a field player nearer, path blocked: go to the ball", "ewe", Player(-5.5f, 0),
         {{2, Player(-4.3f, 0.6f)}}, {inTheLane}, goToBall},
        {"nearest, path blocked: go to the ball", "wax", Player(-5, 0.4f), {{2, Player(-3, -1)}}, {inTheLane},
         goToBall},
    };
    for (const Case& c : cases)
    {
        Perceive(Scene()
                     .Field(kTwelveByEightField)
                     .Unum(1)
                     .Heading(90)
                     .Me(c.me)
                     .BallAt(Ball(ball.x(), ball.y()))
                     .Teammates(c.others)
                     .OpponentTeam(c.name)
                     .Opponents(c.opponents));
        EXPECT_TRUE(WalksTo(mTactic->GoalieDecision(), c.expected)) << c.what;
    }
}

/** The attack formations' places of one uniform number, team frame. */
struct AttackPlaces
{
    int unum;
    salt::Vector2f goal;
    salt::Vector2f kickOff;
    FieldSizes field = kTwelveByEightField;
};

std::ostream& operator<<(std::ostream& out, const AttackPlaces& c)
{
    return out << "unum " << c.unum << " on " << c.field.length << " x " << c.field.width;
}

class ThreePlayerFormationTest : public TwelveByEightBehaviorTest,
                                 public testing::WithParamInterface<std::tuple<AttackPlaces, std::string>>
{
};

TEST_P(ThreePlayerFormationTest, AttackPlacesByUniformNumber)
{
    const auto& [c, side] = GetParam();
    mField = c.field;
    CreateAgent();
    Perception perception = InPlayMode("PlayOn", side, c.unum);
    Think(perception);
    Think(perception);
    ExpectFormation(&Behavior::GoalFormationAttack, c.goal, "goal, attack");
    ExpectFormation(&Behavior::KickOffFormationAttack, c.kickOff, "kick-off, attack");
}

INSTANTIATE_TEST_SUITE_P(Places, ThreePlayerFormationTest,
                         testing::Combine(testing::Values(AttackPlaces{1, {-5.8f, 0}, {-1.35f, 1.3f}},
                                                          AttackPlaces{2, {-1.9f, 0}, {-1.301f, 0}},
                                                          AttackPlaces{3, {-3.5f, 0}, {-1.35f, -1.3f}},
                                                          AttackPlaces{4, {0, 0}, {0, 0}},
                                                          AttackPlaces{5, {0, 0}, {0, 0}}),
                                          testing::Values(std::string("left"), std::string("right"))),
                         UnumAndSideName());

// On larger fields the keeper's goal place (-5.8: 0.2 m in front of the goal line) keeps
// its 0.2 m from the goal line, the others grow with the field, and the kick-off places
// beside the ball on the centre spot stay.
INSTANTIATE_TEST_SUITE_P(
    LargerFields, ThreePlayerFormationTest,
    testing::Combine(testing::Values(AttackPlaces{1, {-14.8f, 0}, {-1.35f, 1.3f}, FieldSizes()},
                                     AttackPlaces{2, {-4.75f, 0}, {-1.301f, 0}, FieldSizes()},
                                     AttackPlaces{3, {-8.75f, 0}, {-1.35f, -1.3f}, FieldSizes()},
                                     AttackPlaces{1, {-11.8f, 0}, {-1.35f, 1.3f}, {24.0f, 10.0f}},
                                     AttackPlaces{3, {-7.0f, 0}, {-1.35f, -1.3f}, {24.0f, 10.0f}}),
                     testing::Values(std::string("left"), std::string("right"))));
