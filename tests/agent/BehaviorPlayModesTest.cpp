// The decision handlers: which handler and action each play mode, side and uniform
// number gets, the formations and their beams, the goal kicks and the challenges.

#include "BehaviorHarness.h"

#include "skill/WalkToParam.h"
#include "utils/Names.h"
#include "utils/NormalizeAngle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace
{
const char* const kWrongUnum = "ERROR: (Behaivor) Wrong uniform number!\n";

std::string Describe(const TacticDecision& decision)
{
    return ::Describe(decision.first, decision.second);
}

/** The command text before the joint and head commands. */
std::string BeamPart(const std::string& command)
{
    return command.substr(0, std::min(command.find("(lle1 "), command.find("(he1 ")));
}

/** What a handler is expected to do. */
enum class Outcome
{
    /** beam and walk as given */
    Formation,
    /** the kick-off formation's supporter: beam to the tactic's support place */
    SupportFormation,
    /** walk as given, no beam */
    Walk,
    Goalie,
    FieldPlayer,
    Attack,
    HoldPlace,
    GoalKick,
    WrongUnum
};

struct PlayModeCase
{
    const char* playMode;
    const char* side;
    int unum;
    int attackMode;
    Outcome outcome;
    const char* beam = "";
    const char* walk = "";
    /** on the league's 30 x 20 field instead of the 12 x 8 one */
    bool leagueField = false;
};

std::ostream& operator<<(std::ostream& out, const PlayModeCase& c)
{
    return out << c.playMode << " " << c.side << " unum " << c.unum << " attack " << c.attackMode
               << (c.leagueField ? " on the league's field" : "");
}

/** A robot of the given side standing away from every formation place, the ball in
 *  view with the other two players nearer to it: the roles' decisions differ here. */
Perception InGame(const PlayModeCase& c)
{
    Perception perception = InPlayMode(c.playMode, c.side, c.unum);
    const salt::Vector3f ball(1.0f, -2.0f, 0.04f);
    perception.ball = ball;
    for (int unum = 1; unum <= 3; ++unum)
    {
        if (unum != c.unum)
        {
            perception.teammates[unum] = ball + salt::Vector3f(0.3f * unum, 0.5f, 0.0f);
        }
    }
    return perception;
}

class PlayModeTableTest : public TwelveByEightBehaviorTest, public testing::WithParamInterface<PlayModeCase>
{
};

TEST_P(PlayModeTableTest, HandlerAndAction)
{
    const PlayModeCase& c = GetParam();
    if (c.leagueField)
    {
        mField = FieldSizes();
    }
    CreateAgent(Behavior::kNormalGame, c.attackMode);
    Think(InGame(c));
    TakeErrors();
    const std::string command = Think(InGame(c));
    const std::string chosen = NextAction();
    switch (c.outcome)
    {
    case Outcome::Formation:
        EXPECT_EQ(BeamPart(command), c.beam);
        EXPECT_EQ(chosen, c.walk);
        break;
    case Outcome::SupportFormation:
    {
        const salt::Vector3f place = mTactic->KickOffSupportPos(true);
        std::ostringstream beam;
        beam << "(beam " << place.x() << " " << place.y() << " 0)";
        EXPECT_EQ(BeamPart(command), beam.str());
        break;
    }
    case Outcome::Walk:
        EXPECT_EQ(BeamPart(command), "");
        EXPECT_EQ(chosen, c.walk);
        break;
    case Outcome::Goalie:
    case Outcome::FieldPlayer:
    case Outcome::Attack:
    case Outcome::HoldPlace:
    case Outcome::GoalKick:
    {
        // the state is one in which the decisions differ, so the match names the handler
        const std::map<Outcome, std::string> decisions = {
            {Outcome::Goalie, Describe(mTactic->GoalieDecision())},
            {Outcome::FieldPlayer, Describe(mTactic->FieldPlayerDecision())},
            {Outcome::Attack, Describe(mTactic->AttackDecision())},
            {Outcome::HoldPlace, Describe(mTactic->KickOffDecision())},
            {Outcome::GoalKick, Describe(mTactic->GoalKickDecision())}};
        for (const auto& [outcome, decision] : decisions)
        {
            if (outcome == c.outcome)
            {
                EXPECT_EQ(chosen, decision);
            }
            else if (outcome != Outcome::GoalKick || c.outcome == Outcome::GoalKick)
            {
                EXPECT_NE(chosen, decision) << "indistinct from outcome " << static_cast<int>(outcome);
            }
        }
        break;
    }
    case Outcome::WrongUnum:
        EXPECT_EQ(chosen, "");
        EXPECT_EQ(TakeErrors(), kWrongUnum + std::string("(Behavior) ERROR:  not found\n"));
        break;
    }
    if (c.outcome != Outcome::WrongUnum)
    {
        EXPECT_EQ(TakeErrors(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, PlayModeTableTest,
    testing::Values(
        // before the kick-off, and a play mode the world model does not know
        PlayModeCase{"BeforeKickOff", "left", 2, 0, Outcome::Formation, "(beam -2.1 0 0)", "walkto -2.05 0 0 0"},
        PlayModeCase{"BeforeKickOff", "right", 2, 0, Outcome::Formation, "(beam -2.1 0 0)", "walkto 2.05 -0 180 0"},
        PlayModeCase{"BeforeKickOff", "left", 1, 1, Outcome::Formation, "(beam -1.35 1.3 0)", "walkto -1.3 1.3 0 0"},
        PlayModeCase{"BeforeKickOff", "right", 3, 0, Outcome::SupportFormation},
        PlayModeCase{"nonsense", "left", 1, 0, Outcome::Formation, "(beam -5.7 0 0)", "walkto -5.65 0 0 0"},
        // kick-offs: the own one is played, the other side's waited out
        PlayModeCase{"KickOff_Left", "left", 2, 0, Outcome::FieldPlayer},
        PlayModeCase{"KickOff_Left", "right", 2, 0, Outcome::HoldPlace},
        PlayModeCase{"KickOff_Right", "right", 1, 0, Outcome::Goalie},
        PlayModeCase{"KickOff_Right", "left", 3, 1, Outcome::HoldPlace},
        PlayModeCase{"KickOff_Right", "right", 3, 1, Outcome::Attack},
        // the play modes of the per-player decision
        PlayModeCase{"PlayOn", "left", 1, 0, Outcome::Goalie},
        PlayModeCase{"PlayOn", "right", 3, 0, Outcome::FieldPlayer},
        PlayModeCase{"PlayOn", "left", 2, 1, Outcome::Attack},
        PlayModeCase{"PlayOn", "left", 1, 1, Outcome::Attack},
        PlayModeCase{"KickIn_Left", "right", 2, 0, Outcome::FieldPlayer},
        PlayModeCase{"KickIn_Right", "left", 1, 0, Outcome::Goalie},
        PlayModeCase{"corner_kick_left", "left", 3, 0, Outcome::FieldPlayer},
        PlayModeCase{"corner_kick_right", "left", 2, 0, Outcome::FieldPlayer},
        PlayModeCase{"offside_left", "right", 1, 0, Outcome::Goalie},
        PlayModeCase{"offside_right", "left", 3, 0, Outcome::FieldPlayer},
        PlayModeCase{"GameOver", "left", 2, 0, Outcome::FieldPlayer},
        PlayModeCase{"free_kick_left", "left", 2, 0, Outcome::FieldPlayer},
        PlayModeCase{"free_kick_right", "right", 1, 1, Outcome::Attack},
        PlayModeCase{"PlayOn", "left", 4, 0, Outcome::WrongUnum},
        PlayModeCase{"PlayOn", "left", 0, 0, Outcome::WrongUnum},
        PlayModeCase{"free_kick_left", "right", 5, 1, Outcome::WrongUnum},
        // goal kicks: the own one is played, the other side's gets out of the way
        PlayModeCase{"goal_kick_left", "left", 2, 0, Outcome::FieldPlayer},
        PlayModeCase{"goal_kick_left", "left", 1, 0, Outcome::Goalie},
        PlayModeCase{"goal_kick_right", "right", 3, 0, Outcome::FieldPlayer},
        PlayModeCase{"goal_kick_left", "right", 2, 0, Outcome::Walk, "", "walkto -2.5 -0 0 0"},
        PlayModeCase{"goal_kick_left", "right", 3, 0, Outcome::Walk, "", "walkto -2.5 2 0 0"},
        PlayModeCase{"goal_kick_right", "left", 3, 0, Outcome::Walk, "", "walkto 2.5 -2 0 0"},
        PlayModeCase{"goal_kick_right", "left", 1, 0, Outcome::Goalie},
        PlayModeCase{"goal_kick_right", "left", 2, 1, Outcome::GoalKick},
        PlayModeCase{"goal_kick_left", "left", 3, 1, Outcome::GoalKick},
        PlayModeCase{"goal_kick_left", "left", 4, 1, Outcome::WrongUnum},
        // after a goal: the scorers take the goal formation, the others the kick-off's
        PlayModeCase{"Goal_Left", "left", 3, 0, Outcome::Formation, "(beam -3.5 0.1 0)", "walkto -3.45 0.1 0 0"},
        PlayModeCase{"Goal_Left", "right", 3, 0, Outcome::SupportFormation},
        PlayModeCase{"Goal_Right", "right", 1, 1, Outcome::Formation, "(beam -1.35 1.3 0)", "walkto 1.3 -1.3 180 0"},
        PlayModeCase{"Goal_Right", "left", 2, 1, Outcome::Formation, "(beam -1.301 0 0)", "walkto -1.251 0 0 0"},
        PlayModeCase{"Goal_Right", "left", 1, 0, Outcome::Formation, "(beam -5.7 0 0)", "walkto -5.65 0 0 0"},
        // on the league's field the places grow with it; the kick-off taker's does not
        // the keeper's place keeps its 0.3 m from the goal line, where it guards the goal in play
        PlayModeCase{"BeforeKickOff", "right", 1, 0, Outcome::Formation, "(beam -14.7 0 0)", "walkto 14.65 -0 180 0",
                     true},
        PlayModeCase{"BeforeKickOff", "left", 2, 0, Outcome::Formation, "(beam -2.1 0 0)", "walkto -2.05 0 0 0", true},
        PlayModeCase{"Goal_Left", "left", 2, 0, Outcome::Formation, "(beam -5.25 0 0)", "walkto -5.2 0 0 0", true},
        PlayModeCase{"goal_kick_left", "right", 3, 0, Outcome::Walk, "", "walkto -6.25 5 0 0", true}));

/** The four formations' places of one uniform number, team frame. */
struct FormationCase
{
    int unum;
    salt::Vector2f attack;
    salt::Vector2f goal;
    /** the kick-off formation; number 3 takes the tactic's support place, whose y has either sign */
    salt::Vector2f kickOff;
    FieldSizes field = kTwelveByEightField;
};

std::ostream& operator<<(std::ostream& out, const FormationCase& c)
{
    return out << "unum " << c.unum << " on " << c.field.length << " x " << c.field.width;
}

class FormationTest : public TwelveByEightBehaviorTest,
                      public testing::WithParamInterface<std::tuple<FormationCase, const char*>>
{
};

TEST_P(FormationTest, PlacesByUniformNumber)
{
    const auto& [c, side] = GetParam();
    mField = c.field;
    CreateAgent();
    Perception perception = InPlayMode("PlayOn", side, c.unum);
    Think(perception);
    Think(perception);
    ExpectFormation(&Behavior::GoalFormationAttack, c.attack, "goal, attack");
    ExpectFormation(&Behavior::KickOffFormationAttack, c.attack, "kick-off, attack");
    ExpectFormation(&Behavior::GoalFormation, c.goal, "goal");
    const salt::Vector3f support = mTactic->KickOffSupportPos(true);
    if (c.unum == 3)
    {
        EXPECT_FLOAT_EQ(support.x(), c.kickOff.x());
        EXPECT_FLOAT_EQ(std::fabs(support.y()), c.kickOff.y());
    }
    ExpectFormation(&Behavior::KickOffFormation, c.unum == 3 ? salt::Vector2f(support.x(), support.y()) : c.kickOff,
                    "kick-off");
}

INSTANTIATE_TEST_SUITE_P(
    Places, FormationTest,
    testing::Combine(testing::Values(FormationCase{1, {-1.35f, 1.3f}, {-5.7f, 0}, {-5.7f, 0}},
                                     FormationCase{2, {-1.301f, 0}, {-2.1f, 0}, {-2.1f, 0}},
                                     FormationCase{3, {-1.35f, -1.3f}, {-3.5f, 0.1f}, {-1.9f, 1.3f}},
                                     FormationCase{4, {-5.7f, 0}, {0, 0}, {0, 0}},
                                     FormationCase{5, {-4.5f, 0}, {0, 0}, {0, 0}},
                                     FormationCase{6, {0, 0}, {0, 0}, {0, 0}}),
                     testing::Values("left", "right")),
    UnumAndSideName());

// On the league's field the places grow with it, x by 30 / 12 and y by 20 / 8; the
// kick-off taker (number 2 at the kick-off, the attack table's first three) stays
// beside the ball on the centre spot, and the keeper's place (-5.7: 0.3 m in front of
// the goal line) keeps its 0.3 m from the goal line.
INSTANTIATE_TEST_SUITE_P(
    LeagueField, FormationTest,
    testing::Combine(testing::Values(FormationCase{1, {-1.35f, 1.3f}, {-14.7f, 0}, {-14.7f, 0}, FieldSizes()},
                                     FormationCase{2, {-1.301f, 0}, {-5.25f, 0}, {-2.1f, 0}, FieldSizes()},
                                     FormationCase{3, {-1.35f, -1.3f}, {-8.75f, 0.25f}, {-4.75f, 1.3f}, FieldSizes()},
                                     FormationCase{4, {-14.7f, 0}, {0, 0}, {0, 0}, FieldSizes()},
                                     FormationCase{5, {-11.25f, 0}, {0, 0}, {0, 0}, FieldSizes()}),
                     testing::Values("left", "right")),
    UnumAndSideName());

// A field that grows more in length (24 / 12) than in width (10 / 8).
INSTANTIATE_TEST_SUITE_P(
    StretchedField, FormationTest,
    testing::Combine(testing::Values(FormationCase{1, {-1.35f, 1.3f}, {-11.7f, 0}, {-11.7f, 0}, {24.0f, 10.0f}},
                                     FormationCase{2, {-1.301f, 0}, {-4.2f, 0}, {-2.1f, 0}, {24.0f, 10.0f}},
                                     FormationCase{3, {-1.35f, -1.3f}, {-7.0f, 0.125f}, {-3.8f, 1.3f}, {24.0f, 10.0f}},
                                     FormationCase{4, {-11.7f, 0}, {0, 0}, {0, 0}, {24.0f, 10.0f}},
                                     FormationCase{5, {-9.0f, 0}, {0, 0}, {0, 0}, {24.0f, 10.0f}}),
                     testing::Values("left", "right")),
    UnumAndSideName());

/** Beams near the kick-off place of number 2, (-2.1, 0) in the team frame. */
class BeamTest : public BehaviorTest, public testing::WithParamInterface<const char*>
{
protected:
    bool IsRight() const { return std::string(GetParam()) == "right"; }

    /** Whether a robot at the team-frame point, turned by turn degrees from facing the
     *  opponents' goal, gets a beam to (-2.1, 0). */
    bool Beams(const salt::Vector2f& at, float turn)
    {
        Perception perception = InPlayMode("PlayOn", GetParam(), 2);
        const float sign = IsRight() ? -1.0f : 1.0f;
        perception.position = salt::Vector3f(sign * at.x(), sign * at.y(), 0.38f);
        perception.yaw = (IsRight() ? 90.0f : -90.0f) + turn;
        Think(perception);
        mBehavior->SetCmdMsg("");
        mBehavior->Beam(salt::Vector3f(-2.1f, 0.0f, 0.0f), -90.0f);
        const bool beamed = mBehavior->GetCmdMsg() == "(beam -2.1 0 0)";
        EXPECT_EQ(mBehavior->IsAfterBeam(), beamed);
        EXPECT_TRUE(beamed || mBehavior->GetCmdMsg().empty()) << mBehavior->GetCmdMsg();
        return beamed;
    }
};

TEST_P(BeamTest, OnlyARobotOutOfPlaceIsBeamed)
{
    CreateAgent();
    ThinkFirst();
    EXPECT_FALSE(Beams({-2.1f, 0.0f}, 0.0f));
    EXPECT_FALSE(Beams({-2.0f, 0.0f}, 3.0f));
    EXPECT_FALSE(Beams({-2.1f, -0.19f}, -4.5f));
    EXPECT_TRUE(Beams({-2.0f, 0.0f}, 10.0f));
    EXPECT_TRUE(Beams({-2.0f, 0.0f}, -10.0f));
    EXPECT_TRUE(Beams({-2.1f, 0.21f}, 0.0f));
    EXPECT_TRUE(Beams({-2.1f, 0.0f}, 180.0f));
}

INSTANTIATE_TEST_SUITE_P(Sides, BeamTest, testing::Values("left", "right"),
                         [](const auto& info) { return std::string(info.param); });

/** The goal-kick spot of the right team on a field: 1 m in front of its goal line, where
 *  the league's server puts the ball on every field (5 m from the centre on 12 x 8). */
struct GoalKickSpotCase
{
    FieldSizes field;
    salt::Vector3f spot;
};

std::ostream& operator<<(std::ostream& out, const GoalKickSpotCase& c)
{
    return out << c.field.length << " x " << c.field.width;
}

class OwnGoalKickTest : public BehaviorTest, public testing::WithParamInterface<GoalKickSpotCase>
{
};

TEST_P(OwnGoalKickTest, PutsABallBelievedBehindTheGoalLineOnTheSpot)
{
    mField = GetParam().field;
    CreateAgent();
    Perception perception = InPlayMode("goal_kick_right", "right", 2);
    perception.position = salt::Vector3f(12.0f, 1.0f, 0.38f);
    perception.ball = salt::Vector3f(3.0f, 1.0f, 0.04f);
    Think(perception);
    Think(perception);
    EXPECT_NEAR(mWM->GetBallPos(0).x(), 3.0f, 0.01f);
    EXPECT_EQ(mWM->GetBallPos(1).z(), mWM->GetBallPos(0).z());

    perception.ball = salt::Vector3f(15.2f, 1.0f, 0.04f);
    Think(perception);
    EXPECT_EQ(mWM->GetBallPos(0), GetParam().spot);
    EXPECT_EQ(mWM->GetBallPos(1), salt::Vector3f(0.0f, 0.0f, -100.0f));
}

INSTANTIATE_TEST_SUITE_P(Fields, OwnGoalKickTest,
                         testing::Values(GoalKickSpotCase{kTwelveByEightField, {5.0f, 0.0f, 0.043f}},
                                         GoalKickSpotCase{FieldSizes(), {14.0f, 0.0f, 0.043f}},
                                         GoalKickSpotCase{{24.0f, 10.0f}, {11.0f, 0.0f, 0.043f}}),
                         [](const auto& info) {
                             const FieldSizes& field = info.param.field;
                             return std::to_string(static_cast<int>(field.length)) + "_by_" +
                                    std::to_string(static_cast<int>(field.width));
                         });

/** A kick-off, and where the agent then believes the ball. */
struct KickOffSpotCase
{
    const char* playMode;
    const char* side;
    bool onTheSpot;
};

std::ostream& operator<<(std::ostream& out, const KickOffSpotCase& c)
{
    return out << c.playMode << " " << c.side;
}

class KickOffSpotTest : public BehaviorTest, public testing::WithParamInterface<KickOffSpotCase>
{
protected:
    /** Whether the next action is the walk to (x, y) with the heading, approaching on. */
    testing::AssertionResult WalksTo(float x, float y, float heading) const
    {
        const auto* walk = std::any_cast<WalkToParam>(&mBehavior->GetActionParam());
        if (mBehavior->GetNextActionName() != WalkToActionName || !walk)
        {
            return testing::AssertionFailure() << "next action " << NextAction();
        }
        constexpr float kPlaceTolerance = 0.005f;
        constexpr float kHeadingTolerance = 0.05f;
        constexpr int kKeepApproaching = 1;
        if (std::fabs(walk->x - x) > kPlaceTolerance || std::fabs(walk->y - y) > kPlaceTolerance ||
            std::fabs(NormalizeAngle(walk->heading - heading)) > kHeadingTolerance || walk->mode != kKeepApproaching)
        {
            return testing::AssertionFailure() << "next action " << NextAction() << ", wanted walkto " << x << " "
                                               << y << " " << heading << " " << kKeepApproaching;
        }
        return testing::AssertionSuccess();
    }
};

// At the own kick-off the untouched ball lies on the centre spot, which the taker's
// fixed head no longer sees once it stands at it: sightings a few centimetres off
// give way to the spot, or the kick lines up beside the ball and walks into it.
// The taker stands 0.3 m behind the spot, a little to the side of its right foot.
TEST_P(KickOffSpotTest, TheOwnKickOffBallLiesOnTheCentreSpot)
{
    CreateAgent();
    Perception perception = InPlayMode(GetParam().playMode, GetParam().side, 2);
    const float toCentre = std::string(GetParam().side) == "left" ? 1.0f : -1.0f;
    perception.position = salt::Vector3f(-0.3f * toCentre, -0.02f * toCentre, 0.38f);
    perception.yaw = std::string(GetParam().side) == "left" ? -90.0f : 90.0f;
    perception.ball = salt::Vector3f(0.04f * toCentre, 0.03f, 0.04f);
    // the walk that lines the kick up on the spot toward the middle of the opponents'
    // goal: 0.2 m behind the ball, turned atan(0.055 / 0.2) off that line, to the
    // taker's side of it
    const salt::Vector2f lineUp(-0.1928f * toCentre, -0.0530f * toCentre);
    const float towardGoal = toCentre > 0.0f ? 0.0f : 180.0f;
    Think(perception);
    Think(perception);
    // the decision of a cycle that saw the ball off the spot is taken from the spot
    if (GetParam().onTheSpot)
    {
        EXPECT_TRUE(WalksTo(lineUp.x(), lineUp.y(), towardGoal)) << "the ball in view";
    }
    // the head no longer sees the ball at the feet
    perception.ball.reset();
    Think(perception);
    const salt::Vector3f ball = mWM->GetBallPos(0);
    if (GetParam().onTheSpot)
    {
        EXPECT_EQ(ball, salt::Vector3f(0.0f, 0.0f, 0.043f));
        EXPECT_TRUE(WalksTo(lineUp.x(), lineUp.y(), towardGoal)) << "the ball out of view";
    }
    else
    {
        EXPECT_NEAR(ball.x(), 0.04f * toCentre, 0.01f);
        EXPECT_NEAR(ball.y(), 0.03f, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, KickOffSpotTest,
                         testing::Values(KickOffSpotCase{"KickOff_Left", "left", true},
                                         KickOffSpotCase{"KickOff_Right", "right", true},
                                         KickOffSpotCase{"KickOff_Right", "left", false},
                                         KickOffSpotCase{"PlayOn", "left", false}),
                         [](const auto& info) { return std::string(info.param.playMode) + "_" + info.param.side; });

TEST_F(BehaviorTest, KickChallengeBeamsBeforeKickOffAndKicksAfter)
{
    CreateAgent(Behavior::kKickChallenge);
    Perception perception = InPlayMode("BeforeKickOff", "right", 1);
    Think(perception);
    EXPECT_EQ(BeamPart(Think(perception)), "(beam -0.15 0.055 0)");
    perception.playMode = "PlayOn";
    Think(perception);
    Think(perception);
    EXPECT_EQ(NextAction(), "kick 1");
    EXPECT_EQ(Skill(KickActionName).starts, 1);
    EXPECT_EQ(Skill(KickActionName).cycles, 2);
    // a beam while the kick runs stops it at once, and the kick starts anew
    perception.playMode = "BeforeKickOff";
    const std::string command = Think(perception);
    EXPECT_EQ(BeamPart(command), "(beam -0.15 0.055 0)");
    EXPECT_NE(command.find("(lle1 "), std::string::npos);
    EXPECT_EQ(Skill(KickActionName).starts, 2);
    EXPECT_EQ(Skill(KickActionName).cycles, 3);
}

TEST_F(BehaviorTest, WalkChallengeWalksToAFieldPointOnEitherSide)
{
    CreateAgent(Behavior::kWalkChallenge);
    Perception perception = InPlayMode("BeforeKickOff", "right", 2);
    Think(perception);
    EXPECT_EQ(BeamPart(Think(perception)), "(beam -5 0 0)");
    perception.playMode = "KickOff_Left";
    Think(perception);
    EXPECT_EQ(NextAction(), "walkto -1 0 0 0");
    EXPECT_EQ(Skill(WalkToActionName).starts, 1);
}

TEST_F(BehaviorTest, FieldPlayerChallengeWaitsTwentyCycles)
{
    CreateAgent(Behavior::kFieldPlayerChallenge);
    Perception perception = InPlayMode("PlayOn", "left", 2);
    perception.ball = salt::Vector3f(-7.0f, 3.0f, 0.04f);
    for (int cycle = 0; cycle <= 20; ++cycle)
    {
        Think(perception);
    }
    EXPECT_EQ(mWM->GetCycleCount(), 20);
    EXPECT_EQ(mBehavior->GetNextActionName(), "");
    Think(perception);
    EXPECT_NE(mBehavior->GetNextActionName(), "");
    EXPECT_EQ(NextAction(),
              Describe(mTactic->FieldPlayerDecision()));
}
} // namespace
