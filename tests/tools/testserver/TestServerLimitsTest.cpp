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

class TestServerLimitsTest : public ServedGame
{
protected:
    /** The ball's place in every cycle of the ground-truth log. */
    std::vector<std::array<float, 3>> LoggedBallPlaces() const
    {
        static const std::regex ball("\"ball\":\\{\"pos\":\\[([^,]+),([^,]+),([^\\]]+)\\]");
        std::vector<std::array<float, 3>> places;
        std::ifstream log(logFile);
        for (std::string line; std::getline(log, line);)
        {
            std::smatch match;
            if (std::regex_search(line, match, ball))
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
    const auto places = LoggedBallPlaces();
    ASSERT_FALSE(places.empty());
    for (const auto& [x, y, z] : places)
    {
        EXPECT_LT(std::fabs(x), kWallX);
        EXPECT_LT(std::fabs(y), kWallY);
        EXPECT_GT(z, 0.0f);
        EXPECT_LT(z, kWallTop);
    }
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
    // with the test's control connection, every peer place is taken
    std::vector<std::unique_ptr<ScriptedAgent>> idle;
    for (int i = 1; i < 64; ++i)
    {
        idle.push_back(std::make_unique<ScriptedAgent>(server->GetAgentPort()));
    }
    ScriptedAgent turnedAway(server->GetAgentPort());
    EXPECT_TRUE(turnedAway.WaitForClose());
    // a few seconds without a scene, and the idle ones are gone
    std::this_thread::sleep_for(std::chrono::seconds(6));
    for (const auto& peer : idle)
    {
        EXPECT_TRUE(peer->WaitForClose(1000));
    }
    Player& late = Join(server->GetAgentPort(), ScriptedAgent::Init(0, kTeam));
    ASSERT_TRUE(Play(late, 4)) << server->GetOutput();
    EXPECT_EQ(Entry(late), "left 1");
    EXPECT_NE(server->GetOutput().find("agent 63 built no robot within 5 s: dropped"), std::string::npos);
}

} // namespace
