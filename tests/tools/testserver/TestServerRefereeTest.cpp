// The test server's referee against scripted agents: the rules of the league's
// server that shape play. Robots are placed and the ball is rolled into them
// through the control port, as a trainer would.

#include "ServedGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::string kTeam = "Zarvon3D";
/** The ball starts this far (m) in front of the robot's torso, and this fast (m/s); */
constexpr float kRollStart = 0.2f;
constexpr float kRollSpeed = 2.0f;
/** it has touched the feet after this many cycles, for less than 0.1 s, */
constexpr int kTouchCycles = 6;
/** and is then laid this far (m) in front of them for some cycles. */
constexpr float kLayAway = 1.0f;
constexpr int kLaidCycles = 10;
/** A robot in the way is moved this far (m) from the ball. */
constexpr float kMovedTo = 2.5f;
/** A ball at a robot's feet lies no further (m) ahead of its torso. */
constexpr float kFootReach = 0.2f;
/** How near (m) a moved robot lands to where the rule puts it. */
constexpr float kPlaceTolerance = 0.05f;

/** A robot by team word ("Left", "Right") and number, at a field place. */
struct Place
{
    std::string team;
    int unum;
    float x;
    float y;
};

std::string Key(const Place& place)
{
    return (place.team == "Left" ? "left " : "right ") + std::to_string(place.unum);
}

class TestServerRefereeTest : public ServedGame
{
protected:
    /** Left 1 and 2 and right 1 in the game, standing before the kick-off. */
    void StartThreeRobots()
    {
        Start({"--kickoff-delay", "-1"});
        Join(server->GetAgentPort(), ScriptedAgent::Init(1, kTeam));
        Join(server->GetAgentPort(), ScriptedAgent::Init(2, kTeam));
        Join(server->GetOpponentPort(), ScriptedAgent::Init(1, kTeam));
        ASSERT_TRUE(Play(First(), 5));
    }

    Player& First() { return *players.front(); }

    void Put(const Place& place)
    {
        std::ostringstream command;
        command << "(agent (unum " << place.unum << ")(team " << place.team << ")(pos " << place.x << " " << place.y
                << " 0.4))";
        Control(command.str());
    }

    /** Rolls the ball into the feet of the robot at place, which faces the other team's goal. */
    void RollInto(const Place& place)
    {
        const float facing = place.team == "Left" ? 1.0f : -1.0f;
        std::ostringstream roll;
        roll << "(ball (pos " << place.x + facing * kRollStart << " " << place.y << " 0.042)(vel "
             << -facing * kRollSpeed << " 0 0))";
        Control(roll.str());
        ASSERT_TRUE(Play(First(), kTouchCycles));
        // a ball left resting at the feet would touch them again and again
        std::ostringstream away;
        away << "(ball (pos " << place.x + facing * kLayAway << " " << place.y << " 0.042))";
        Control(away.str());
        ASSERT_TRUE(Play(First(), kLaidCycles));
    }

    std::string Mode() { return PlayMode(First().received.back()); }

    /** The ground truth's lines that hold text (the server stopped first, so that all is written). */
    int CountLoggedLines(const std::string& text) const
    {
        std::ifstream log(logFile);
        int count = 0;
        for (std::string line; std::getline(log, line);)
        {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

// As the league's server, on every field (its GoalKickDist): the ball 1 m in
// front of the goal line on the goal's centre line, not at the penalty area's edge.
TEST_F(TestServerRefereeTest, AGoalKicksBallLiesOneMetreInFrontOfTheGoalLineOnItsCentre)
{
    Start({"--kickoff-delay", "-1"});
    Join(server->GetAgentPort(), ScriptedAgent::Init(1, kTeam));
    ASSERT_TRUE(Play(First(), 3));
    const struct
    {
        const char* out;
        std::string mode;
        float x;
    } ends[] = {{"(ball (pos -15.3 4 0.042))", "goal_kick_left", -14.0f},
                {"(ball (pos 15.3 -4 0.042))", "goal_kick_right", 14.0f}};
    for (const auto& end : ends)
    {
        Control("(playMode PlayOn)");
        Control(end.out);
        ASSERT_TRUE(Play(First(), 3));
        EXPECT_EQ(Mode(), end.mode);
    }
    server->Stop();
    // the ball of each goal kick's first cycle
    const std::regex laid(
        "\"playMode\":\"(goal_kick_\\w+)\",\"score\":\\[\\d+,\\d+\\],\"ball\":\\{\"pos\":\\[([^,]+),([^,]+),");
    std::map<std::string, std::pair<float, float>> balls;
    std::ifstream log(logFile);
    for (std::string line; std::getline(log, line);)
    {
        std::smatch match;
        if (std::regex_search(line, match, laid) && balls.count(match[1]) == 0)
        {
            balls[match[1]] = {std::stof(match[2]), std::stof(match[3])};
        }
    }
    for (const auto& end : ends)
    {
        ASSERT_EQ(balls.count(end.mode), 1u) << end.mode;
        EXPECT_NEAR(balls[end.mode].first, end.x, 0.01f) << end.mode;
        EXPECT_NEAR(balls[end.mode].second, 0.0f, 0.01f) << end.mode;
    }
}

const Place kLeft1{"Left", 1, -0.3f, 0.0f};
const Place kLeft2{"Left", 2, -0.3f, 1.5f};
const Place kRight1{"Right", 1, 3.0f, 0.0f};

TEST_F(TestServerRefereeTest, TheTakersSecondTouchGivesTheOtherTeamAFreeKick)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeRobots());
    Put(kLeft1);
    Put(kLeft2);
    Control("(kickOff Left)");
    RollInto(kLeft1);
    ASSERT_EQ(Mode(), "PlayOn") << "left 1 took the kick-off";
    RollInto(kLeft1);
    EXPECT_EQ(Mode(), "free_kick_right");

    server->Stop();
    EXPECT_NE(server->GetOutput().find("free kick, free_kick_right: double touch by left 1"), std::string::npos)
        << server->GetOutput();
    EXPECT_EQ(CountLoggedLines("\"referee\":[{\"call\":\"free kick\",\"reason\":\"double touch\","
                               "\"playMode\":\"free_kick_right\",\"side\":\"left\",\"unum\":1}"),
              1);
    // and in the same cycle the taker is moved 2.5 m away from the ball at its feet, toward its goal
    const auto robots = LastLoggedRobots();
    EXPECT_LT(robots.at("left 1").x, kLeft1.x - (kMovedTo - kFootReach));
    EXPECT_EQ(CountLoggedLines("\"freeKicks\":[{\"gameTime\":"), 1) << "the summary lists it";
}

TEST_F(TestServerRefereeTest, AnotherRobotsTouchInBetweenLetsTheTakerPlayOn)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeRobots());
    Put(kLeft1);
    Put(kLeft2);
    Control("(kickOff Left)");
    RollInto(kLeft1);
    RollInto(kLeft2);
    RollInto(kLeft1);
    RollInto(kLeft1);
    EXPECT_EQ(Mode(), "PlayOn");
    server->Stop();
    EXPECT_EQ(server->GetOutput().find("free kick"), std::string::npos) << server->GetOutput();
}

struct KickOffGoal
{
    std::string name;
    /** Who touches the ball after the kick-off's taker, left 1. */
    std::vector<Place> touches;
    std::string mode;
    std::string score;
};

void PrintTo(const KickOffGoal& row, std::ostream* out)
{
    *out << row.name;
}

class KickOffGoalTest : public TestServerRefereeTest, public ::testing::WithParamInterface<KickOffGoal>
{
};

TEST_P(KickOffGoalTest, TheKickOffTeamScoresOnlyOnceTheBallWasPlayedOn)
{
    const KickOffGoal& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartThreeRobots());
    Put(kLeft1);
    Control("(kickOff Left)");
    RollInto(kLeft1);
    for (const Place& place : row.touches)
    {
        Put(place);
        RollInto(place);
    }
    Control("(ball (pos 15.3 0 0.1))");
    ASSERT_TRUE(Play(First(), 3));
    EXPECT_EQ(Mode(), row.mode);
    EXPECT_NE(First().received.back().find(row.score), std::string::npos) << First().received.back();
}

// the ball leaves the circle (2 m) on its way to left 2, which then plays it
const KickOffGoal kKickOffGoals[] = {
    {"StraightIn", {}, "goal_kick_right", "(sl 0) (sr 0)"},
    {"AfterAnOpponentsTouch", {{"Right", 1, 3.0f, 0.0f}}, "Goal_Left", "(sl 1) (sr 0)"},
    {"PlayedOnOutsideTheCircle", {{"Left", 2, -3.0f, 1.5f}}, "Goal_Left", "(sl 1) (sr 0)"},
};

INSTANTIATE_TEST_SUITE_P(Goals, KickOffGoalTest, ::testing::ValuesIn(kKickOffGoals),
                         [](const auto& info) { return info.param.name; });

struct MoveCase
{
    std::string name;
    /** Sets the play mode (and the ball) once the robots stand at their places. */
    std::string command;
    std::vector<Place> from;
    /** Where each robot of from stands after a few cycles. */
    std::vector<Place> to;
};

void PrintTo(const MoveCase& row, std::ostream* out)
{
    *out << row.name;
}

class RefereeMoveTest : public TestServerRefereeTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(RefereeMoveTest, RobotsInTheWayAreMovedOut)
{
    const MoveCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartThreeRobots());
    for (const Place& place : row.from)
    {
        Put(place);
    }
    if (!row.command.empty())
    {
        Control(row.command);
    }
    ASSERT_TRUE(Play(First(), 5));
    server->Stop();
    auto robots = LastLoggedRobots();
    bool moves = false;
    for (std::size_t i = 0; i < row.to.size(); ++i)
    {
        const Place& place = row.to[i];
        EXPECT_NEAR(robots[Key(place)].x, place.x, kPlaceTolerance) << Key(place);
        EXPECT_NEAR(robots[Key(place)].y, place.y, kPlaceTolerance) << Key(place);
        moves = moves || place.x != row.from[i].x || place.y != row.from[i].y;
    }
    EXPECT_EQ(CountLoggedLines("\"call\":\"moved\"") > 0, moves) << "a move is logged";
}

// The other team keeps 2 m away from a set piece's ball and from the centre at
// a kick-off, measured to a robot's rim (0.4 m around the torso); one too near
// is moved to 2.5 m, toward its own goal (along y at the goal line). Nobody
// stays in the opponents' half before the kick-off or at it.
const MoveCase kMoves[] = {
    {"BeforeKickOffOutOfTheOpponentsHalf", "", {{"Left", 1, 3.0f, 2.0f}}, {{"Left", 1, -0.4f, 2.0f}}},
    {"KickOffOutOfTheCircle", "(kickOff Left)", {{"Right", 1, 1.0f, 0.0f}}, {{"Right", 1, 2.5f, 0.0f}}},
    {"KickOffRimInsideTheCircle", "(kickOff Left)", {{"Right", 1, 2.1f, 0.0f}}, {{"Right", 1, 2.5f, 0.0f}}},
    {"KickOffOutOfTheKickersHalfAndCircle", "(kickOff Left)", {{"Right", 1, -1.0f, 1.0f}},
     {{"Right", 1, 0.928f, 2.321f}}},
    {"KickOffKickerBackIntoItsHalf", "(kickOff Left)", {{"Left", 1, 2.0f, 1.0f}}, {{"Left", 1, -0.4f, 1.0f}}},
    {"KickOffFarEnough", "(kickOff Left)", {{"Right", 1, 3.0f, 0.0f}}, {{"Right", 1, 3.0f, 0.0f}}},
    // the right team's kick-off follows the left team's goal: its moves apply in the goal's pause
    {"GoalPauseBeforeTheOtherKickOff", "(playMode PlayOn)(ball (pos 15.3 0 0.1))", {{"Left", 1, -2.1f, 0.0f}},
     {{"Left", 1, -2.5f, 0.0f}}},
    {"FreeKickTowardTheOwnGoal", "(ball (pos 3 2 0.042))(playMode free_kick_left)", {{"Right", 1, 4.0f, 2.0f}},
     {{"Right", 1, 5.5f, 2.0f}}},
    {"FreeKickRimInside", "(ball (pos 3 2 0.042))(playMode free_kick_left)", {{"Right", 1, 3.0f, 4.1f}},
     {{"Right", 1, 4.356f, 4.1f}}},
    {"FreeKickTakersTeamStays", "(ball (pos 3 2 0.042))(playMode free_kick_left)", {{"Left", 1, 3.5f, 2.0f}},
     {{"Left", 1, 3.5f, 2.0f}}},
    {"CornerAlongTheGoalLine", "(ball (pos 15 10 0.042))(playMode corner_kick_left)", {{"Right", 1, 14.5f, 9.0f}},
     {{"Right", 1, 14.5f, 7.551f}}},
};

INSTANTIATE_TEST_SUITE_P(Rules, RefereeMoveTest, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return info.param.name; });

} // namespace
