// Whole games on the test server with real agent processes on loopback.
#include "tests/support/AgentProcess.h"
#include "GameLog.h"
#include "ScriptedAgent.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kTeamSize = 3;
/** Simulated seconds of the three-against-three game. */
constexpr int kGameSeconds = 120;
/** Simulated seconds of each challenge exercise. */
constexpr int kChallengeSeconds = 20;
/** Wall-clock bound for a run; a slower one is a hang, not a game. */
constexpr int kRunTimeoutMs = 100000;
/** How long an agent may take to leave once the server closed its link. */
constexpr int kLeaveTimeoutMs = 10000;
/** Wall-clock bound for the agents to connect and take their numbers. */
constexpr int kJoinTimeoutMs = 30000;
constexpr float kFirstTouchLimit = 30.0f;
/** How near to its formation point a robot stands at the kick-off, in metres. */
constexpr float kFormationTolerance = 0.5f;
constexpr int kWalkChallenge = 2;
constexpr int kKickChallenge = 3;
/** Metres the walk exercise gets forward and the kick exercise sends the ball, at least. */
constexpr float kWalkChallengeProgress = 1.0f;
constexpr float kKickChallengeDistance = 0.5f;
const std::string kCloseReport = "(GetMessage) ERROR:  read returned error 'Success'";
const std::string kNoActionReport = "(Behavior) ERROR:  not found";

struct FormationPoint
{
    int unum;
    float x;
    float y;
};
/** The kick-off formation in the team frame; number 3 stands at either side (y sign). */
const FormationPoint kKickOffFormation[] = {{1, -5.7f, 0.0f}, {2, -2.1f, 0.0f}, {3, -1.9f, 1.3f}};

class GameTest : public ::testing::Test
{
protected:
    void StartServer(std::vector<std::string> options)
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        mBase = ::testing::TempDir() + "game_" + std::to_string(getpid()) + "_" + name;
        logFile = mBase + ".jsonl";
        options.insert(options.end(), {"--log", logFile});
        server = std::make_unique<ServerProcess>(options);
        ASSERT_TRUE(server->IsRunning()) << server->GetOutput();
    }

    AgentProcess& StartAgent(std::uint16_t port, const std::map<std::string, std::string>& environment = {})
    {
        std::map<std::string, std::string> variables = environment;
        variables["ZARVON_HOST"] = "127.0.0.1";
        variables["ZARVON_PORT"] = std::to_string(port);
        agents.push_back(std::make_unique<AgentProcess>(ZARVON_AGENT, variables));
        EXPECT_TRUE(agents.back()->Started());
        // one at a time, so that the server numbers them in start order
        usleep(100000);
        return *agents.back();
    }

    /** Kicks off once count agents play (the kick-off on command, so that the
     *  fast-paced game does not start before the last agent is in), after a
     *  moment for their beams. */
    void KickOffWhenAllPlay(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJoinTimeoutMs);
        auto playing = [&] {
            const std::string& output = server->GetOutput();
            int found = 0;
            for (std::size_t at = output.find(" plays for "); at != std::string::npos;
                 at = output.find(" plays for ", at + 1))
            {
                ++found;
            }
            return found;
        };
        while (playing() < count && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(playing(), count) << server->GetOutput();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ScriptedAgent control(server->GetControlPort());
        ASSERT_TRUE(control.Send("(kickOff Left)"));
    }

    /** Waits for the server to end its run and every agent to leave: each with exit status 0. */
    void ExpectCleanEnd(bool mayWait = false)
    {
        ASSERT_EQ(server->Wait(kRunTimeoutMs), 0) << server->GetOutput();
        const std::string& output = server->GetOutput();
        EXPECT_EQ(output.find("malformed"), std::string::npos) << output;
        for (std::size_t i = 0; i < agents.size(); ++i)
        {
            const AgentProcess::Outcome outcome = agents[i]->Wait(kLeaveTimeoutMs);
            EXPECT_TRUE(outcome.exited && outcome.status == 0) << "agent " << i + 1 << ":\n" << agents[i]->Output();
            ExpectNoErrorLine(*agents[i], mayWait);
        }
    }

    /** No error line but those the agent prints by design: the link's close
     *  report when the server stops, and, in a challenge, whose handler chooses
     *  nothing before its exercise starts (mayWait), the think cycle's report
     *  that no action is chosen yet. */
    static void ExpectNoErrorLine(const AgentProcess& agent, bool mayWait)
    {
        std::istringstream output(agent.Output() + agent.Errors());
        for (std::string line; std::getline(output, line);)
        {
            const bool expected = line.rfind(kCloseReport, 0) == 0 || (mayWait && line == kNoActionReport);
            EXPECT_TRUE(expected || (line.find("ERROR") == std::string::npos && line.find("rror:") == std::string::npos &&
                                     line.find("Unknown challenge type") == std::string::npos))
                << line;
        }
    }

    std::string mBase;
    std::string logFile;
    std::unique_ptr<ServerProcess> server;
    std::vector<std::unique_ptr<AgentProcess>> agents;
};

/** Field-frame distance of a player from its team's kick-off formation point. */
float FormationDistance(const LoggedPlayer& player)
{
    for (const FormationPoint& point : kKickOffFormation)
    {
        if (point.unum == player.unum)
        {
            const float mirror = player.side == "right" ? -1.0f : 1.0f;
            const float dx = player.x - mirror * point.x;
            const float dy = std::fabs(player.y) - std::fabs(point.y);
            return std::hypot(dx, dy);
        }
    }
    return INFINITY;
}

TEST_F(GameTest, ThreeAgainstThreeBeamReachTheBallAndLeaveCleanly)
{
    StartServer({"--duration", std::to_string(kGameSeconds), "--kickoff-delay", "-1"});
    for (int i = 0; i < kTeamSize; ++i)
    {
        StartAgent(server->GetAgentPort());
    }
    for (int i = 0; i < kTeamSize; ++i)
    {
        StartAgent(server->GetOpponentPort());
    }
    KickOffWhenAllPlay(2 * kTeamSize);
    if (HasFatalFailure())
    {
        return;
    }
    ExpectCleanEnd();

    const GameLog log(logFile);
    const int kickOff = log.FindPlayMode("KickOff");
    ASSERT_GT(kickOff, 0) << "no kick-off in " << logFile;
    const LoggedCycle& lineUp = log.GetCycles()[kickOff - 1];
    ASSERT_EQ(lineUp.players.size(), 2u * kTeamSize);
    for (const LoggedPlayer& player : lineUp.players)
    {
        EXPECT_LT(FormationDistance(player), kFormationTolerance)
            << player.side << " " << player.unum << " at (" << player.x << ", " << player.y << ")";
    }
    const int touch = log.FindTouch(kickOff);
    ASSERT_GE(touch, 0) << "nobody touched the ball";
    EXPECT_LT(log.GetCycles()[touch].time - log.GetCycles()[kickOff].time, kFirstTouchLimit);
}

struct Challenge
{
    int type;
    /** Where the exercise beams the robot on the left side before the kick-off. */
    float beamX;
    float beamY;
};

class ChallengeTest : public GameTest, public ::testing::WithParamInterface<Challenge>
{
};

TEST_P(ChallengeTest, RunsWithoutAnErrorLineAndDoesItsExercise)
{
    StartServer({"--duration", std::to_string(kChallengeSeconds), "--kickoff-delay", "-1"});
    StartAgent(server->GetAgentPort(), {{"ZARVON_CHALLENGE", std::to_string(GetParam().type)}});
    KickOffWhenAllPlay(1);
    if (HasFatalFailure())
    {
        return;
    }
    ExpectCleanEnd(true);

    const GameLog log(logFile);
    const int kickOff = log.FindPlayMode("KickOff");
    ASSERT_GT(kickOff, 0) << "no kick-off in " << logFile;
    const LoggedCycle& lineUp = log.GetCycles()[kickOff - 1];
    const LoggedCycle& last = log.GetCycles().back();
    ASSERT_EQ(lineUp.players.size(), 1u);
    ASSERT_EQ(last.players.size(), 1u);
    if (GetParam().type == kWalkChallenge)
    {
        EXPECT_GT(last.players[0].x - lineUp.players[0].x, kWalkChallengeProgress) << "the walk did not go forward";
    }
    if (GetParam().type == kKickChallenge)
    {
        EXPECT_GT(last.ballX - lineUp.ballX, kKickChallengeDistance) << "the kick did not move the ball";
    }
    if (!std::isnan(GetParam().beamX))
    {
        EXPECT_NEAR(lineUp.players[0].x, GetParam().beamX, 0.3f);
        EXPECT_NEAR(lineUp.players[0].y, GetParam().beamY, 0.3f);
    }
}

// the field-player exercise does not beam
INSTANTIATE_TEST_SUITE_P(Exercises, ChallengeTest,
                         ::testing::Values(Challenge{0, NAN, NAN}, Challenge{kWalkChallenge, -5.0f, 0.0f},
                                           Challenge{kKickChallenge, -0.15f, 0.055f}),
                         [](const auto& info) { return "type" + std::to_string(info.param.type); });

} // namespace
