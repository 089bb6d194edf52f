// The kick exercise many times at once, each run on a server of its own.
#include "GameLog.h"
#include "GameTest.h"
#include "ScriptedAgent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
/** The kick exercise, this many times at once, each on a server of its own. */
constexpr int kKickRuns = 12;
/** Game seconds of each: the kick, and the ball rolling out. */
constexpr int kKickRunSeconds = 8;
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
        run.server = std::make_unique<ServerProcess>(WaitingServerOptions(
            {"--duration", std::to_string(kKickRunSeconds), "--kickoff-delay", "-1", "--log", run.logFile}));
        ASSERT_TRUE(run.server->IsRunning()) << run.server->GetOutput();
        run.agent = std::make_unique<AgentProcess>(
            ZARVON_AGENT, std::map<std::string, std::string>{{"ZARVON_HOST", "127.0.0.1"},
                                                             {"ZARVON_PORT", std::to_string(run.server->GetAgentPort())},
                                                             {"ZARVON_CHALLENGE", std::to_string(kKickChallenge)}});
        ASSERT_TRUE(run.agent->Started());
    }
    for (KickRun& run : runs)
    {
        WaitUntilPlaying(*run.server, 1);
        if (HasFatalFailure())
        {
            return;
        }
    }
    for (KickRun& run : runs)
    {
        WaitSimulated(*run.server, run.logFile, kBeamSeconds);
    }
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
        ASSERT_EQ(run.server->Wait(kHangMs), 0) << run.server->GetOutput();
        const AgentProcess::Outcome outcome = run.agent->Wait(kHangMs);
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
