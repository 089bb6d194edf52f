// The test server against peers that would take it down or lock others out:
// a ball sent far away, a team name that would flood every perception, idle
// connections and a third team.
#include "ServedGame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <regex>
#include <thread>

namespace
{

const std::string kTeam = "Zarvon3D";
/** The longest team name the server takes, as for its --opponent option. */
constexpr std::size_t kMaxTeamName = 64;
/** The inner faces of the field's walls and their top (m). */
constexpr float kWallX = 24.89f;
constexpr float kWallY = 24.9f;
constexpr float kWallTop = 2.0f;

void ExpectInsideTheWalls(const std::vector<std::array<float, 3>>& places)
{
    ASSERT_FALSE(places.empty());
    for (const auto& [x, y, z] : places)
    {
        EXPECT_LT(std::fabs(x), kWallX);
        EXPECT_LT(std::fabs(y), kWallY);
        EXPECT_GT(z, 0.0f);
        EXPECT_LT(z, kWallTop);
    }
}

class TestServerLimitsTest : public ServedGame
{
protected:
    /** The ball's place in every cycle of the ground-truth log. */
    std::vector<std::array<float, 3>> LoggedBallPlaces() const
    {
        return LoggedPlaces(std::regex("\"ball\":\\{\"pos\":\\[([^,]+),([^,]+),([^\\]]+)\\]"));
    }

    /** The torso's place of the robot with number unum in every cycle of the ground-truth log. */
    std::vector<std::array<float, 3>> LoggedTorsoPlaces(int unum) const
    {
        return LoggedPlaces(
            std::regex("\"unum\":" + std::to_string(unum) + ",\"pos\":\\[([^,]+),([^,]+),([^\\]]+)\\]"));
    }

    /** Fills every peer place from port with connections that say nothing, and expects
     *  the server to drop them after idle and let a later agent in, saying note. */
    void ExpectIdlePeersDroppedForALateAgent(int port, std::chrono::seconds idle, const std::string& note)
    {
        std::vector<std::unique_ptr<ScriptedAgent>> peers;
        for (int i = 0; i < 64; ++i)
        {
            peers.push_back(std::make_unique<ScriptedAgent>(port));
        }
        ScriptedAgent turnedAway(server->GetAgentPort());
        EXPECT_TRUE(turnedAway.WaitForClose());
        std::this_thread::sleep_for(idle);
        for (const auto& peer : peers)
        {
            EXPECT_TRUE(peer->WaitForClose());
        }
        Player& late = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
        ASSERT_TRUE(Play(late, 4)) << server->GetOutput();
        EXPECT_EQ(Entry(late), "left 1");
        EXPECT_NE(server->GetOutput().find(note), std::string::npos) << server->GetOutput();
    }

private:
    std::vector<std::array<float, 3>> LoggedPlaces(const std::regex& place) const
    {
        std::vector<std::array<float, 3>> places;
        std::ifstream log(logFile);
        for (std::string line; std::getline(log, line);)
        {
            std::smatch match;
            if (std::regex_search(line, match, place))
            {
                places.push_back({std::stof(match[1]), std::stof(match[2]), std::stof(match[3])});
            }
        }
        return places;
    }
};

TEST_F(TestServerLimitsTest, ABallSentBeyondTheWallsStaysInsideThem)
{
    Start({"--kickoff-delay", "-1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 3));
    Control("(playMode PlayOn)");
    for (const char* command : {"(ball (pos 1e9 -1e9 1e9))", "(ball (pos -3e38 3e38 -3e38)(vel 0 0 0))"})
    {
        Control(command);
        ASSERT_TRUE(Play(player, 5)) << command << "\n" << server->GetOutput();
    }
    EXPECT_TRUE(server->IsRunning());
    EXPECT_EQ(server->Stop(), 0);
    ExpectInsideTheWalls(LoggedBallPlaces());
}

TEST_F(TestServerLimitsTest, ARobotSentBeyondTheWallsStaysInsideThemAndInTheGame)
{
    Start({"--kickoff-delay", "-1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 3));
    Control("(playMode PlayOn)");
    for (const char* command : {"(agent (unum 1)(team Left)(pos 1 1 1e9))", "(agent (unum 1)(team Left)(pos -1e9 1e9 0.4))",
                                "(agent (unum 1)(team Left)(pos 3e38 -3e38 -3e38))"})
    {
        Control(command);
        ASSERT_TRUE(Play(player, 5)) << command << "\n" << server->GetOutput();
    }
    EXPECT_EQ(server->Stop(), 0);
    EXPECT_EQ(server->GetOutput().find("physics failed"), std::string::npos) << server->GetOutput();
    ExpectInsideTheWalls(LoggedTorsoPlaces(1));
}

// Read strictly, unlike the perceptions: "abc" read as 0 and "4x" as 4 sent the ball
// where nobody meant it to go, and an unknown play mode was ignored without a word.
TEST_F(TestServerLimitsTest, AControlCommandNotAsWrittenIsRefusedWithALineAndChangesNothing)
{
    Start({"--kickoff-delay", "-1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 3));
    Control("(playMode PlayOn)");
    Control("(ball (pos 3 2 0.042))");
    Control("(agent (unum 1)(team Left)(pos -3 1 0.4))");
    ASSERT_TRUE(Play(player, 3));
    const std::string refused = "a control command refused (expected ";
    EXPECT_EQ(server->GetOutput().find(refused), std::string::npos) << "commands as written are carried out";
    const struct
    {
        const char* command;
        /** The form the refusal names. */
        const char* expected;
    } cases[] = {
        // a number is the whole word, finite and within a float's range; a part holds three
        {"(ball (pos abc 3 0.1))", "(ball "},
        {"(ball (pos 4x 3 0.1))", "(ball "},
        {"(ball (pos 5 nan 0.1))", "(ball "},
        {"(ball (pos 1e39 6 0.1))", "(ball "},
        {"(ball (pos 5 6))", "(ball "},
        {"(ball (pos 5 6 0.1 7))", "(ball "},
        {"(ball (pos))", "(ball "},
        {"(ball (pos 5 6 0.1)(vel 1 inf 0))", "(ball "},
        {"(ball (pos 5 6 0.1)(vel 1 2))", "(ball "},
        {"(ball (pos 5 6 0.1)(vel 1 2 0 4))", "(ball "},
        {"(agent (unum 1)(team Left)(pos abc 5 0.4))", "(agent "},
        {"(agent (unum 1)(team Left)(pos 4 5 0.4 9))", "(agent "},
        {"(agent (unum 1x)(team Left)(pos 4 5 0.4))", "(agent "},
        {"(agent (unum 1)(team Middle)(pos 4 5 0.4))", "(agent "},
        {"(agent (unum 1)(team Left)(move 4 5 0.4 90))", "(agent "},
        {"(playMode Foo)", "(playMode "},
        {"(playMode playon)", "(playMode "},
        {"(playMode)", "(playMode "},
        {"(kickOff Middle)", "(kickOff "},
    };
    std::size_t seen = server->GetOutput().size();
    for (const auto& row : cases)
    {
        Control(row.command);
        ASSERT_TRUE(Play(player, 2)) << row.command;
        const std::string said = server->GetOutput().substr(seen);
        seen += said.size();
        int lines = 0;
        for (std::size_t at = said.find(refused); at != std::string::npos; at = said.find(refused, at + 1))
        {
            ++lines;
        }
        EXPECT_EQ(lines, 1) << row.command << "\n" << said;
        EXPECT_NE(said.find(refused + row.expected), std::string::npos) << row.command << "\n" << said;
    }
    EXPECT_EQ(PlayMode(player.received.back()), "PlayOn");
    EXPECT_EQ(server->Stop(), 0);
    const auto ball = LoggedBallPlaces();
    ASSERT_FALSE(ball.empty());
    EXPECT_NEAR(ball.back()[0], 3.0f, 0.01f);
    EXPECT_NEAR(ball.back()[1], 2.0f, 0.01f);
    const auto robot = LoggedTorsoPlaces(1);
    ASSERT_FALSE(robot.empty());
    // where it was put, give or take what a robot standing still sways or falls
    EXPECT_NEAR(robot.back()[0], -3.0f, 1.0f);
    EXPECT_NEAR(robot.back()[1], 1.0f, 1.0f);
}

TEST_F(TestServerLimitsTest, SixtyBeamsRealisedInOneCycleLeaveATiltedRobotUprightAtItsPlace)
{
    // what a server that read an agent's answers late did: the robot's
    // rotations broke down beam by beam until the physics aborted the server
    Start({"--kickoff-delay", "-1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 3));
    // dropped from above the field with its limbs moving, it lands tilted
    Control("(agent (unum 1)(team Left)(pos -5 0 1.2))");
    player.script.assign(20, "(lae1 3)(rle3 -4)(lle4 5)");
    std::string beams;
    for (int i = 0; i < 60; ++i)
    {
        beams += "(beam -3 2 0)";
    }
    player.script.push_back(beams);
    ASSERT_TRUE(Play(player, 25)) << server->GetOutput();
    EXPECT_TRUE(server->IsRunning()) << server->GetOutput();
    EXPECT_EQ(server->Stop(), 0);
    const auto robots = LastLoggedRobots();
    ASSERT_EQ(robots.count("left 1"), 1u);
    const LoggedRobot& robot = robots.at("left 1");
    // the league's beam noise, 0.05 m and 10 degrees, and what the robot's feet then
    // turn and slide as it settles
    EXPECT_NEAR(robot.x, -3.0f, 0.1f);
    EXPECT_NEAR(robot.y, 2.0f, 0.1f);
    EXPECT_NEAR(robot.heading, 0.0f, 15.0f);
    EXPECT_GT(robot.z, 0.3f) << "standing";
}

TEST_F(TestServerLimitsTest, AControlConnectionThatSendsGarbageIsDropped)
{
    Start({"--kickoff-delay", "-1"});
    const struct
    {
        std::string message;
        bool dropped;
    } cases[] = {{"(((((", true},
                 {std::string("\0\x01\xff", 3), true},
                 {std::string(70000, '('), true},
                 {"(playMode PlayOn)", false},
                 {"(dropBall)", false},
                 {"", false}};
    for (const auto& row : cases)
    {
        ScriptedAgent peer(server->GetControlPort());
        ASSERT_TRUE(peer.Send(row.message));
        // a connection kept stays open well beyond the time a dropped one takes
        EXPECT_EQ(peer.WaitForClose(row.dropped ? ScriptedAgent::kTimeoutMs : 1000), row.dropped)
            << row.message.substr(0, 20);
    }
    EXPECT_TRUE(server->IsRunning());
    const std::string& output = server->GetOutput();
    EXPECT_NE(output.find("a control connection sent a malformed message: dropped"), std::string::npos) << output;
    EXPECT_NE(output.find("a control connection sent a message longer than 65536 bytes: dropped"), std::string::npos)
        << output;
}

TEST_F(TestServerLimitsTest, SilentControlConnectionsAreDroppedSoThatLaterAgentsGetIn)
{
    Start({"--kickoff-delay", "-1"});
    // half a minute without a message, and the silent ones are gone
    ExpectIdlePeersDroppedForALateAgent(server->GetControlPort(), std::chrono::seconds(31),
                                        "a control connection was silent for 30 s: dropped");
}

TEST_F(TestServerLimitsTest, ABallFlungFasterThanAnythingInAGameIsPutBackAndReported)
{
    Start({"--kickoff-delay", "-1"});
    Player& player = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(player, 3));
    Control("(playMode PlayOn)");
    Control("(ball (pos 3 0 0.1)(vel 1e30 -1e30 1e30))");
    ASSERT_TRUE(Play(player, 10)) << server->GetOutput();
    EXPECT_EQ(server->Stop(), 0);
    const std::regex reported("the ball's physics failed \\(a body moves at [0-9.]+e\\+30 m/s\\): put back on the centre spot");
    EXPECT_TRUE(std::regex_search(server->GetOutput(), reported)) << server->GetOutput();
    const auto places = LoggedBallPlaces();
    ASSERT_FALSE(places.empty());
    EXPECT_NEAR(places.back()[0], 0.0f, 0.01f);
    std::ifstream log(logFile);
    std::string last;
    for (std::string line; std::getline(log, line);)
    {
        last = line;
    }
    EXPECT_NE(last.find("\"physicsFailures\":[{\"gameTime\":"), std::string::npos) << last;
    EXPECT_NE(last.find("\"body\":\"ball\",\"reason\":\"a body moves at "), std::string::npos) << last;
}

TEST_F(TestServerLimitsTest, ATeamNameLongerThanTheLimitIsRefusedAndTheAgentDropped)
{
    Start({"--kickoff-delay", "-1"});
    Player& longest = Join(server->GetAgentPort(), ScriptedAgent::Init(0, std::string(kMaxTeamName, 'a')));
    ASSERT_TRUE(Play(longest, 3));
    Player& tooLong = Join(server->GetAgentPort(), ScriptedAgent::Init(0, std::string(kMaxTeamName + 1, 'b')));
    // the name that made every other agent's perception too long to read
    Player& huge = Join(server->GetAgentPort(), ScriptedAgent::Init(0, std::string(16 * 1024, 'c')));
    ASSERT_TRUE(Play(longest, 10));

    EXPECT_EQ(Entry(longest), "left 1");
    for (const Player* refused : {&tooLong, &huge})
    {
        EXPECT_EQ(Entry(*refused), "-");
        EXPECT_FALSE(refused->link.IsConnected());
    }
    const std::string& output = server->GetOutput();
    EXPECT_NE(output.find("agent 2: a team name of 65 characters refused"), std::string::npos) << output;
    EXPECT_NE(output.find("agent 3: a team name of 16384 characters refused"), std::string::npos) << output;
}

TEST_F(TestServerLimitsTest, AThirdTeamIsRefusedAndTheAgentDropped)
{
    Start({"--kickoff-delay", "-1"});
    Player& home = Join(server->GetAgentPort(), ScriptedAgent::Init(0, "Alpha"));
    ASSERT_TRUE(Play(home, 3));
    Player& away = Join(server->GetAgentPort(), ScriptedAgent::Init(0, "Beta"));
    ASSERT_TRUE(Play(away, 3));
    Player& third = Join(server->GetAgentPort(), ScriptedAgent::Init(0, "Gamma"));
    ASSERT_TRUE(Play(home, 8));

    EXPECT_EQ(Entry(home), "left 1");
    EXPECT_EQ(Entry(away), "right 1");
    EXPECT_EQ(Entry(third), "-");
    EXPECT_FALSE(third.link.IsConnected());
    EXPECT_TRUE(away.link.IsConnected());
    EXPECT_NE(server->GetOutput().find("agent 3: a third team (Gamma) refused"), std::string::npos)
        << server->GetOutput();
}

TEST_F(TestServerLimitsTest, IdleConnectionsAreDroppedSoThatLaterAgentsGetIn)
{
    Start({"--kickoff-delay", "-1"});
    // a few seconds without a scene, and the idle ones are gone
    ExpectIdlePeersDroppedForALateAgent(server->GetAgentPort(), std::chrono::seconds(6),
                                        "agent 64 built no robot within 5 s: dropped");
}

} // namespace
