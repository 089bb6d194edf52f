// Eleven agents of one team on the test server: every number above 3 has no
// formation place and beams onto the centre spot, so eight robots stand inside
// each other before the kick-off, as they do on the league's server. (Those
// agents also report their number as wrong every cycle: the builds play 1 to 3.)
#include "GameLog.h"
#include "GameTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

constexpr int kTeamSize = 11;
/** Numbers 4 to 11 share the centre spot. */
constexpr int kPiled = 8;
/** Simulated seconds of the pile before the kick-off, and of the game after it. */
constexpr float kPileSeconds = 10.0f;
constexpr int kGameSeconds = 20;
/** A robot this near the centre spot (m) stands in the pile. */
constexpr float kPileRadius = 1.0f;

class CrowdGameTest : public GameTest
{
};

TEST_F(CrowdGameTest, EightRobotsBeamedOntoOneSpotLeaveTheServerRunningAndEveryAgentItsLink)
{
    StartServer({"--duration", std::to_string(kGameSeconds), "--kickoff-delay", "-1"});
    for (int i = 0; i < kTeamSize; ++i)
    {
        StartAgent(server->GetAgentPort());
    }
    WaitUntilAllPlay(kTeamSize);
    if (HasFatalFailure())
    {
        return;
    }
    WaitSimulated(kPileSeconds);
    if (HasFatalFailure())
    {
        return;
    }
    SendControl("(kickOff Left)");
    ASSERT_EQ(server->Wait(kHangMs), 0) << server->GetOutput();
    for (std::size_t i = 0; i < agents.size(); ++i)
    {
        const AgentProcess::Outcome outcome = agents[i]->Wait(kHangMs);
        EXPECT_TRUE(outcome.exited && outcome.status == 0) << "agent " << i + 1 << ":\n" << agents[i]->Errors();
    }

    const std::string& output = server->GetOutput();
    const std::string beforeTheEnd = output.substr(0, output.find("stopped at simulation time"));
    EXPECT_EQ(beforeTheEnd.find(" left\n"), std::string::npos) << "an agent lost its link:\n" << output;
    EXPECT_EQ(output.find("physics failed"), std::string::npos) << output;

    const GameLog log(logFile);
    const int kickOff = log.FindGameStart();
    ASSERT_GT(kickOff, 0) << "no kick-off in " << logFile;
    // the most robots standing on the centre spot at once before the kick-off
    int piled = 0;
    for (int i = 0; i < kickOff; ++i)
    {
        int near = 0;
        for (const LoggedPlayer& player : log.GetCycles()[i].players)
        {
            near += std::hypot(player.x, player.y) < kPileRadius ? 1 : 0;
        }
        piled = std::max(piled, near);
    }
    EXPECT_EQ(piled, kPiled) << "robots on the centre spot before the kick-off";
    EXPECT_EQ(log.GetCycles().back().players.size(), static_cast<std::size_t>(kTeamSize));
}

} // namespace
