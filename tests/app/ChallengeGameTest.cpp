// The challenge exercises, one agent each, on the test server.
#include "GameLog.h"
#include "GameTest.h"
#include "ScriptedAgent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
/** Simulated seconds of each exercise. */
constexpr int kChallengeSeconds = 20;
constexpr int kWalkChallenge = 2;
constexpr int kKickChallenge = 3;
/** Metres the walk exercise gets forward, at least. */
constexpr float kWalkChallengeProgress = 1.0f;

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
    const int start = log.FindGameStart();
    ASSERT_GT(start, 0) << "no kick-off in " << logFile;
    const LoggedCycle& lineUp = log.GetCycles()[start - 1];
    const LoggedCycle& last = log.GetCycles().back();
    ASSERT_EQ(lineUp.players.size(), 1u);
    ASSERT_EQ(last.players.size(), 1u);
    if (GetParam().type == kWalkChallenge)
    {
        EXPECT_GT(last.players[0].x - lineUp.players[0].x, kWalkChallengeProgress) << "the walk did not go forward";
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


/** The kick exercise, this many times at once, each on a server of its own. */
constexpr int kKickRuns = 12;
/** Game seconds of each: the kick, and the ball rolling out. */
constexpr int kKickRunSeconds = 8;
/** How long each server waits for its agent's answer (ms): twelve agents at once, beside
 *  the other tests, may answer late, and an agent not waited for misses its game. */
constexpr int kKickRunAnswerTimeoutMs = 10000;
/** What the agent prints when the swing's foot lies out of the leg's reach. */
const char* const kUnreachableSwing[] = {"cosKneePitch", "CalIKJAngle failed"};

/** One kick exercise: its server, its agent and its ground truth. */
struct KickRun
{
    std::string logFile;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<AgentProcess> agent;
};

class KickChallengeTest : public GameTest
{
};

// The torso's height, which places the swing's foot, comes from the standing leg:
// beamed with the league's noise, the robot reaches for the ball in every run.
TEST_F(KickChallengeTest, EverySwingLiesWithinTheLegsReach)
{
    std::vector<KickRun> runs(kKickRuns);
    for (int i = 0; i < kKickRuns; ++i)
    {
        KickRun& run = runs[i];
        run.logFile = ::testing::TempDir() + "kick_" + std::to_string(getpid()) + "_" + std::to_string(i) + ".jsonl";
        run.server = std::make_unique<ServerProcess>(std::vector<std::string>{
            "--duration", std::to_string(kKickRunSeconds), "--kickoff-delay", "-1", "--timeout",
            std::to_string(kKickRunAnswerTimeoutMs), "--log", run.logFile});
        ASSERT_TRUE(run.server->IsRunning()) << run.server->GetOutput();
        run.agent = std::make_unique<AgentProcess>(
            ZARVON_AGENT, std::map<std::string, std::string>{{"ZARVON_HOST", "127.0.0.1"},
                                                             {"ZARVON_PORT", std::to_string(run.server->GetAgentPort())},
                                                             {"ZARVON_CHALLENGE", std::to_string(kKickChallenge)}});
        ASSERT_TRUE(run.agent->Started());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJoinTimeoutMs);
    for (KickRun& run : runs)
    {
        while (CountPlaying(*run.server) < 1 && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(CountPlaying(*run.server), 1) << run.server->GetOutput();
    }
    // a moment for the beams
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (KickRun& run : runs)
    {
        ScriptedAgent control(run.server->GetControlPort());
        ASSERT_TRUE(control.Send("(kickOff Left)"));
    }

    std::ostringstream distances;
    for (int i = 0; i < kKickRuns; ++i)
    {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        KickRun& run = runs[i];
        ASSERT_EQ(run.server->Wait(kRunTimeoutMs), 0) << run.server->GetOutput();
        const AgentProcess::Outcome outcome = run.agent->Wait(kLeaveTimeoutMs);
        EXPECT_TRUE(outcome.exited && outcome.status == 0) << run.agent->Output();
        ExpectNoErrorLine(*run.agent, true);
        const std::string output = run.agent->Output() + run.agent->Errors();
        for (const char* line : kUnreachableSwing)
        {
            EXPECT_EQ(output.find(line), std::string::npos) << output;
        }
        const GameLog log(run.logFile);
        ASSERT_FALSE(log.GetCycles().empty()) << run.logFile;
        const LoggedCycle& last = log.GetCycles().back();
        distances << " " << std::hypot(last.ballX, last.ballY);
    }
    RecordProperty("ball_distances_m", distances.str());
}
} // namespace
