// The test server against scripted agents: what agents rely on in the league
// server's protocol.

#include "ServedGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <regex>
#include <thread>

namespace
{

const std::string kTeam = "Zarvon3D";

bool HasSee(const std::string& message)
{
    return message.find("(See ") != std::string::npos;
}

class TestServerProtocolTest : public ServedGame
{
};

TEST_F(TestServerProtocolTest, SessionStartsAsOnTheLeagueServer)
{
    Start({"--kickoff-delay", "-1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 7));

    const std::string& first = player.received[0];
    EXPECT_EQ(first.rfind("(time (now ", 0), 0u) << first;
    EXPECT_NE(first.find("(GS (sl 0) (sr 0) (t 0.00) (pm BeforeKickOff))"), std::string::npos) << first;
    // the predicates come in the server's order
    std::size_t last = 0;
    for (const char* part : {"(time", "(GS", "(GYR (n torso)", "(ACC (n torso)", "(HJ (n hj1)", "(HJ (n hj2)", "(See", "(HJ (n raj1)",
                             "(HJ (n llj6)"})
    {
        const std::size_t at = first.find(part);
        ASSERT_NE(at, std::string::npos) << part;
        EXPECT_GT(at + 1, last) << part << " out of order";
        last = at + 1;
    }
    // init answered to message 0 shows in the GS of message 2, and only there
    EXPECT_EQ(player.received[2].find("(GS (unum 1) (team left) (sl 0) (sr 0) (t 0.00) (pm BeforeKickOff))"), 
              first.find("(GS"));
    EXPECT_EQ(Entry(player), "left 1");
    // vision every third message, from the first on
    for (std::size_t i = 0; i < player.received.size(); ++i)
    {
        EXPECT_EQ(HasSee(player.received[i]), i % 3 == 0) << "message " << i;
    }
    for (std::size_t i = 1; i < player.received.size(); ++i)
    {
        EXPECT_NEAR(Time(player.received[i]) - Time(player.received[i - 1]), 0.02f, 0.011f);
    }
}

TEST_F(TestServerProtocolTest, UniformNumbersAreAssignedRefusedAndReused)
{
    Start({"--kickoff-delay", "-1"});
    Player& first = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(first, 4));
    Player& second = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(second, 4));
    Player& taken = Join(server->GetAgentPort(), ScriptedAgent::Init(2, kTeam));
    ASSERT_TRUE(Play(taken, 4));
    Player& eleven = Join(server->GetAgentPort(), ScriptedAgent::Init(11, kTeam));
    ASSERT_TRUE(Play(eleven, 4));
    Player& tooHigh = Join(server->GetAgentPort(), ScriptedAgent::Init(12, kTeam));
    ASSERT_TRUE(Play(tooHigh, 4));

    EXPECT_EQ(Entry(first), "left 1");
    EXPECT_EQ(Entry(second), "left 2");
    EXPECT_EQ(Entry(taken), "-");
    EXPECT_EQ(Entry(eleven), "left 11");
    EXPECT_EQ(Entry(tooHigh), "-");

    // a leaving agent gives its number back
    first.link.Close();
    ASSERT_TRUE(Play(second, 3));
    Player& late = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(late, 4));
    EXPECT_EQ(Entry(late), "left 1");
}

TEST_F(TestServerProtocolTest, SidesFollowTeamNamesAndTheSecondPortPlaysForTheOtherTeam)
{
    Start({"--kickoff-delay", "-1", "--opponent", "Rivals"});
    Player& home = Join(server->GetAgentPort(), ScriptedAgent::Init(0, "Alpha"));
    ASSERT_TRUE(Play(home, 4));
    // whatever its init says, an agent on the second port plays for the other team
    Player& away = Join(server->GetOpponentPort(), ScriptedAgent::Init(0, "Alpha"));
    ASSERT_TRUE(Play(away, 4));
    ASSERT_TRUE(Play(home, 6));

    EXPECT_EQ(Entry(home), "left 1");
    EXPECT_EQ(Entry(away), "right 1");
    // the server's names, in the log as in the summary
    server->Stop();
    auto robots = LastLoggedRobots();
    EXPECT_EQ(robots["left 1"].team, "Alpha");
    EXPECT_EQ(robots["right 1"].team, "Rivals");
}

/** Who sees whom under which name, with a team on each port. */
struct TeamNamesCase
{
    std::string name;
    std::string homeInit;
    std::string awayInit;
    /** --opponent: the server's name for the second port's team. */
    std::string opponent;
    /** The name under which the home player sees the away team. */
    std::string homeSeesAway;
    /** The names under which an away player sees its teammate and the home player. */
    std::string awaySeesMate;
    std::string awaySeesHome;
};

void PrintTo(const TeamNamesCase& row, std::ostream* out)
{
    *out << row.name;
}

class TeamNamesSeenTest : public ServedGame, public ::testing::WithParamInterface<TeamNamesCase>
{
protected:
    /** The team name under which the player saw robot unum in its last sight of it; "-" when never. */
    static std::string SeenTeam(const Player& player, int unum)
    {
        const std::regex seen("\\(P \\(team (\\S+)\\) \\(id " + std::to_string(unum) + "\\)");
        for (auto message = player.received.rbegin(); message != player.received.rend(); ++message)
        {
            std::smatch match;
            if (std::regex_search(*message, match, seen))
            {
                return match[1];
            }
        }
        return "-";
    }
};

// On the league's server two teams each see themselves under the name their own
// init gave: the second port's renaming must not show an agent its teammates as
// opponents, nor the other team as its own.
TEST_P(TeamNamesSeenTest, EachTeamSeesItselfUnderItsOwnInitsNameAndTheOtherUnderAnother)
{
    const TeamNamesCase& row = GetParam();
    Start({"--kickoff-delay", "-1", "--opponent", row.opponent});
    // in their teams' frames, all in a row along the field's x axis: each away
    // player faces the home one, the viewer sees its teammate before it
    Player& home = Join(server->GetAgentPort(), ScriptedAgent::Init(5, row.homeInit));
    home.script.push_back("(beam -2 0 0)");
    ASSERT_TRUE(Play(home, 3));
    Player& viewer = Join(server->GetOpponentPort(), ScriptedAgent::Init(1, row.awayInit));
    viewer.script.push_back("(beam -10 0 0)");
    Player& mate = Join(server->GetOpponentPort(), ScriptedAgent::Init(2, row.awayInit));
    mate.script.push_back("(beam -6 1 0)");
    ASSERT_TRUE(Play(mate, 9));
    ASSERT_EQ(Entry(viewer), "right 1");
    ASSERT_EQ(Entry(mate), "right 2");

    EXPECT_EQ(SeenTeam(home, 1), row.homeSeesAway);
    EXPECT_EQ(SeenTeam(home, 2), row.homeSeesAway);
    EXPECT_EQ(SeenTeam(viewer, 2), row.awaySeesMate);
    EXPECT_EQ(SeenTeam(viewer, 5), row.awaySeesHome);
    EXPECT_EQ(SeenTeam(mate, 5), row.awaySeesHome);
}

const TeamNamesCase kTeamNames[] = {
    {"SameInitNames", "Zarvon3D", "Zarvon3D", "Opponent", "Opponent", "Zarvon3D", "Opponent"},
    {"DifferentInitNames", "Alpha", "Beta", "Rivals", "Rivals", "Beta", "Alpha"},
    {"AnotherTeamOnTheFirstPort", "Other", "Zarvon3D", "Opponent", "Opponent", "Zarvon3D", "Other"},
    {"SecondInitNamesTheServersName", "Alpha", "Rivals", "Rivals", "Rivals", "Rivals", "Alpha"},
};

INSTANTIATE_TEST_SUITE_P(Ports, TeamNamesSeenTest, ::testing::ValuesIn(kTeamNames),
                         [](const auto& info) { return info.param.name; });

TEST_F(TestServerProtocolTest, BeamWorksInTheOwnTeamFrameBeforeKickOffOnly)
{
    Start({"--kickoff-delay", "-1"});
    Player& left = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(left, 3));
    Player& right = Join(server->GetOpponentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(right, 3));
    left.script = {"(beam -5 2 0)"};
    // the opponent half and beyond the side line are clamped to the own half
    right.script = {"(beam 4 12 90)"};
    ASSERT_TRUE(Play(left, 6));

    // the log is written as the server goes: stop it first to read everything
    server->Stop();
    auto robots = LastLoggedRobots();
    ASSERT_EQ(robots.size(), 2u);
    EXPECT_NEAR(robots["left 1"].x, -5.0f, 0.3f);
    EXPECT_NEAR(robots["left 1"].y, 2.0f, 0.3f);
    EXPECT_NEAR(robots["left 1"].heading, 0.0f, 15.0f) << "up to 10 degrees of beam noise";
    // the right team's frame is the field turned by half a turn; one that the
    // beam's noise put across the centre line the referee moves back into its half
    EXPECT_GE(robots["right 1"].x, -0.1f);
    EXPECT_LE(robots["right 1"].x, 0.5f);
    EXPECT_NEAR(robots["right 1"].y, -10.0f, 0.3f);
    EXPECT_NEAR(std::fabs(robots["right 1"].heading), 90.0f, 15.0f);
    // the summary counts each robot's beam
    std::ifstream log(logFile);
    std::string line;
    std::string summary;
    while (std::getline(log, line))
    {
        summary = line;
    }
    const std::size_t first = summary.find("\"beams\":1,");
    ASSERT_NE(first, std::string::npos) << summary;
    EXPECT_NE(summary.find("\"beams\":1,", first + 1), std::string::npos) << summary;
}

TEST_F(TestServerProtocolTest, BeamIsIgnoredDuringPlay)
{
    Start({"--kickoff-delay", "-1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 3));
    Control("(playMode PlayOn)");
    ASSERT_TRUE(Play(player, 3));
    EXPECT_EQ(PlayMode(player.received.back()), "PlayOn");
    player.script = {"(beam -5 2 0)"};
    ASSERT_TRUE(Play(player, 6));
    server->Stop();
    auto robots = LastLoggedRobots();
    // still near its place after init
    EXPECT_NEAR(robots["left 1"].x, -14.2f, 0.5f);
    EXPECT_NEAR(robots["left 1"].y, 9.2f, 0.5f);
}

TEST_F(TestServerProtocolTest, RobotsWaitingForTheirInitAreNotBuiltIntoEachOther)
{
    Start({"--kickoff-delay", "-1"});
    for (int i = 0; i < 4; ++i)
    {
        Join(server->GetAgentPort(), "(syn)");
    }
    ASSERT_TRUE(Play(*players.front(), 5));
    server->Stop();
    const auto robots = LastLoggedRobots();
    ASSERT_EQ(robots.size(), 4u);
    for (const auto& [name, robot] : robots)
    {
        EXPECT_NEAR(robot.y, -1.0f, 0.2f) << name;
        for (const auto& [otherName, other] : robots)
        {
            EXPECT_TRUE(name == otherName || std::fabs(robot.x - other.x) > 0.9f) << name << " and " << otherName;
        }
    }
}

TEST_F(TestServerProtocolTest, HingeVelocitiesPersistUntilTheNextCommand)
{
    Start({"--kickoff-delay", "-1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 3));
    player.script = {"(he1 1.0)"};
    ASSERT_TRUE(Play(player, 22));
    const float before = *Hinge(player.received[player.received.size() - 2], "hj1");
    const float after = *Hinge(player.received.back(), "hj1");
    // 1 rad/s for about 20 cycles, and still turning at 1.15 degrees a cycle
    EXPECT_NEAR(after, 20 * 1.146f, 3.0f);
    EXPECT_NEAR(after - before, 1.146f, 0.1f);

    player.script = {"(he1 0)"};
    ASSERT_TRUE(Play(player, 6));
    EXPECT_NEAR(*Hinge(player.received.back(), "hj1"), *Hinge(player.received[player.received.size() - 2], "hj1"),
                0.05f);
}

TEST_F(TestServerProtocolTest, GameFlowFollowsTheBallAndTheControlPort)
{
    Start({"--kickoff-delay", "-1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 3));
    const auto modeAfter = [&](const std::string& command, int cycles) {
        Control(command);
        Play(player, cycles);
        return PlayMode(player.received.back());
    };
    EXPECT_EQ(modeAfter("(kickOff Left)", 4), "KickOff_Left");
    EXPECT_EQ(modeAfter("(playMode PlayOn)", 4), "PlayOn");
    // into the right goal: the left team scores, and after the pause the right team kicks off
    EXPECT_EQ(modeAfter("(ball (pos 15.3 0 0.1))", 4), "Goal_Left");
    EXPECT_NE(player.received.back().find("(sl 1) (sr 0)"), std::string::npos);
    EXPECT_EQ(modeAfter("(syn)", 150), "KickOff_Right");
    // over the side line, in the right half, untouched: the right team's kick-in
    Control("(playMode PlayOn)");
    EXPECT_EQ(modeAfter("(ball (pos 3 10.3 0.042))", 4), "KickIn_Right");
    Control("(playMode PlayOn)");
    EXPECT_EQ(modeAfter("(ball (pos -15.3 4 0.042))", 4), "goal_kick_left");
    EXPECT_EQ(modeAfter("(playMode corner_kick_right)", 4), "corner_kick_right");
}

TEST_F(TestServerProtocolTest, ControlCommandSentJustBeforeTheCloseIsCarriedOut)
{
    Start({"--kickoff-delay", "-1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 3));
    {
        ScriptedAgent once(server->GetControlPort());
        ASSERT_TRUE(once.Send("(kickOff Left)"));
    }
    ASSERT_TRUE(Play(player, 10));
    EXPECT_EQ(PlayMode(player.received.back()), "KickOff_Left");
}

TEST_F(TestServerProtocolTest, KickOffComesAfterTheDelayAndPlayOnWithoutATouch)
{
    Start({"--kickoff-delay", "0.5"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 20));
    EXPECT_EQ(PlayMode(player.received.back()), "BeforeKickOff");
    EXPECT_NE(player.received.back().find("(t 0.00)"), std::string::npos) << "the clock stands before kick-off";
    ASSERT_TRUE(Play(player, 20));
    EXPECT_EQ(PlayMode(player.received.back()), "KickOff_Left");
    // nobody touches the ball: PlayOn after 15 s
    ASSERT_TRUE(Play(player, 740));
    EXPECT_EQ(PlayMode(player.received.back()), "PlayOn");
}

TEST_F(TestServerProtocolTest, InTheFastPacingAnAgentStartedASecondLaterStillJoinsBeforeTheKickOff)
{
    Start({"--kickoff-delay", "3"});
    Player& first = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(first, 3));
    // the first one answers at once, which ran the delay out in a fraction of that second
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < later)
    {
        ASSERT_TRUE(Play(first, 1));
    }
    Player& late = Join(server->GetOpponentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(late, 3));
    ASSERT_EQ(Entry(late), "right 1");
    const auto entry = std::find_if(late.received.begin(), late.received.end(),
                                    [](const std::string& message) { return message.find("(GS (unum") != std::string::npos; });
    EXPECT_EQ(PlayMode(*entry), "BeforeKickOff");
}

TEST_F(TestServerProtocolTest, OneAgentsBadInputStopsNobody)
{
    Start({"--kickoff-delay", "-1", "--timeout", "200"});
    Player& good = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(good, 3));
    Player& garbage = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    garbage.script = {"(((((", ")(init", "(he1 nan)(he2 1e400)(beam)", std::string("\0\x01\xff", 3),
                      std::string(70000, '(')};
    Player& silent = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    silent.silent = true;
    Player& leaving = Join(server->GetOpponentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(good, 10));
    leaving.link.Close();
    // no framing at all: read as a huge length, skipped as an oversized message
    garbage.link.SendRaw("hello, server");
    ASSERT_TRUE(Play(good, 30));

    for (std::size_t i = 1; i < good.received.size(); ++i)
    {
        EXPECT_NEAR(Time(good.received[i]) - Time(good.received[i - 1]), 0.02f, 0.011f) << "message " << i;
    }
    EXPECT_TRUE(server->IsRunning());
    EXPECT_EQ(server->Stop(), 0);
    EXPECT_NE(server->GetOutput().find("agent 4 left"), std::string::npos) << server->GetOutput();
    EXPECT_NE(server->GetOutput().find("agent 2 sent a malformed message"), std::string::npos);
    EXPECT_EQ(server->GetOutput().find("agent 1 sent a malformed message"), std::string::npos);
}

// as the league's server in sync mode: a slow agent holds the game up rather than missing cycles
TEST_F(TestServerProtocolTest, WithoutATimeoutEachCycleWaitsForEveryAnswer)
{
    Start({"--kickoff-delay", "-1", "--timeout", "0"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 3));
    // longer than the default time-out
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(Play(player, 3));
    EXPECT_EQ(server->Stop(), 0);
    EXPECT_EQ(server->GetOutput().find("did not answer in time"), std::string::npos) << server->GetOutput();
}

TEST_F(TestServerProtocolTest, RunEndsAfterItsDurationClosingEveryConnection)
{
    Start({"--kickoff-delay", "0", "--duration", "1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    EXPECT_FALSE(Play(player, 100));
    EXPECT_FALSE(player.link.IsConnected());
    // the game clock, which counts the duration, starts at the kick-off
    const std::string& lastMessage = player.received.back();
    ASSERT_NE(lastMessage.find("(t "), std::string::npos) << lastMessage;
    EXPECT_NEAR(std::stof(lastMessage.substr(lastMessage.find("(t ") + 3)), 1.0f, 0.03f) << lastMessage;
    EXPECT_EQ(server->Wait(10000), 0);
    EXPECT_NE(server->GetOutput().find("stopped at simulation time"), std::string::npos);
    std::ifstream log(logFile);
    std::string line;
    std::string last;
    while (std::getline(log, line))
    {
        last = line;
    }
    EXPECT_EQ(last.rfind("{\"summary\":{", 0), 0u) << last;
    EXPECT_NE(last.find("\"team\":\"Zarvon3D\",\"side\":\"left\",\"unum\":1,\"cycles\":"), std::string::npos) << last;
}

} // namespace
