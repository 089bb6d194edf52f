// One zarvon3d process fed simulated seconds of perception messages by a
// loopback server: its peak resident memory and its processor time per
// simulated second. Usage: agent_load [seconds] (default 60).

#include "support/AgentProcess.h"
#include "support/FixtureMessages.h"
#include "support/LoopbackListener.h"
#include "support/ScriptedPeer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr double kCycleSeconds = 0.02;
constexpr int kStartTimeoutMs = 20000;
constexpr int kReplyTimeoutMs = 5000;
constexpr int kEndTimeoutMs = 20000;

struct Run
{
    bool ok = false;
    int answered = 0;
    double cpuSeconds = 0.0;
    double peakMegabytes = 0.0;
    double wallSeconds = 0.0;
};

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

/** One agent process for the given number of cycles. */
Run PlayCycles(const std::vector<std::string>& perceptions)
{
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const LoopbackListener listener;
    AgentProcess agent(ZARVON_EXECUTABLE,
                       {{"ZARVON_HOST", "127.0.0.1"}, {"ZARVON_PORT", std::to_string(listener.GetPort())}});
    const int descriptor = listener.Accept(kStartTimeoutMs);
    if (descriptor < 0)
    {
        std::fprintf(stderr, "the agent did not connect:\n%s", agent.Errors().c_str());
        return run;
    }
    ScriptedPeer server(descriptor);
    std::string reply;
    server.Receive(reply, kStartTimeoutMs);
    for (const auto& perception : perceptions)
    {
        if (!server.Send(perception))
        {
            break;
        }
        if (server.Receive(reply, kReplyTimeoutMs))
        {
            ++run.answered;
        }
    }
    server.Close();
    const AgentProcess::Outcome outcome = agent.Wait(kEndTimeoutMs);
    run.ok = outcome.exited && outcome.status == 0;
    run.cpuSeconds = Seconds(outcome.usage.ru_utime) + Seconds(outcome.usage.ru_stime);
    run.peakMegabytes = static_cast<double>(outcome.usage.ru_maxrss) / 1024.0;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int cycles = static_cast<int>(seconds / kCycleSeconds + 0.5);
    const auto recorded = ReadFixtureMessages(RealServerPerceptions("playon"));
    if (recorded.empty() || cycles <= 0)
    {
        std::printf("skipped: the recorded server messages are absent (or no cycles asked for)\n");
        return 0;
    }
    // a run of one cycle measures start-up alone
    const Run startup = PlayCycles(PerceptionsForCycles(recorded, 1));
    const Run game = PlayCycles(PerceptionsForCycles(recorded, cycles));
    if (!startup.ok || !game.ok)
    {
        std::fprintf(stderr, "an agent process did not end cleanly\n");
        return 1;
    }
    const double simulated = cycles * kCycleSeconds;
    const double cycling = game.cpuSeconds - startup.cpuSeconds;
    std::printf("cycles %d (%.0f simulated s), answered %d, wall %.1f s\n", cycles, simulated, game.answered,
                game.wallSeconds);
    std::printf("peak resident memory %.1f MB (start-up alone %.1f MB)\n", game.peakMegabytes,
                startup.peakMegabytes);
    std::printf("processor time %.2f s in all, %.2f s of it start-up\n", game.cpuSeconds, startup.cpuSeconds);
    std::printf("processor time per simulated second: %.2f %% of one core with start-up, %.2f %% without\n",
                100.0 * game.cpuSeconds / simulated, 100.0 * cycling / simulated);
    return 0;
}
