// One zarvon3d process fed simulated seconds of the recorded server messages by a
// loopback server, twice: back to back (each perception as soon as the last answer
// is in) and paced as a server paces it (one perception every 20 ms of wall time).
// For each: its processor time per simulated second, and the reply time (from the
// perception sent to the answer received: the think cycle and the link), median
// and 99th percentile; then its peak resident memory. Paced, a simulated second is
// a second of wall time, so eleven agents need eleven times the share of a core.
// Usage: agent_load [seconds [program]] (default 60 s, the paced run takes that
// long; the program built beside it unless another one is named, to compare two).

#include "support/AgentProcess.h"
#include "support/FixtureMessages.h"
#include "support/LoopbackListener.h"
#include "support/ScriptedPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double kCycleSeconds = 0.02;
constexpr auto kServerCycle = std::chrono::milliseconds(20);
constexpr int kTeamSize = 11;
constexpr int kStartTimeoutMs = 20000;
constexpr int kReplyTimeoutMs = 5000;
constexpr int kEndTimeoutMs = 20000;

enum class Pacing
{
    BackToBack,
    Server
};

struct Run
{
    bool ok = false;
    int answered = 0;
    double cpuSeconds = 0.0;
    double peakMegabytes = 0.0;
    double wallSeconds = 0.0;
    std::vector<double> replyMicroseconds;
};

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
    {
        return 0.0;
    }
    const auto nth = values.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
}

/** One agent process answering the perceptions, sent back to back or one per server cycle. */
Run PlayCycles(const std::string& program, const std::vector<std::string>& perceptions, Pacing pacing)
{
    Run run;
    const auto start = Clock::now();
    const LoopbackListener listener;
    AgentProcess agent(program,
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
    run.replyMicroseconds.reserve(perceptions.size());
    auto due = Clock::now();
    for (const auto& perception : perceptions)
    {
        if (pacing == Pacing::Server)
        {
            std::this_thread::sleep_until(due);
            due += kServerCycle;
        }
        const auto sent = Clock::now();
        if (!server.Send(perception))
        {
            break;
        }
        if (server.Receive(reply, kReplyTimeoutMs))
        {
            ++run.answered;
            run.replyMicroseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
        }
    }
    server.Close();
    const AgentProcess::Outcome outcome = agent.Wait(kEndTimeoutMs);
    run.ok = outcome.exited && outcome.status == 0;
    run.cpuSeconds = Seconds(outcome.usage.ru_utime) + Seconds(outcome.usage.ru_stime);
    run.peakMegabytes = static_cast<double>(outcome.usage.ru_maxrss) / 1024.0;
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

/** The share of one core the run took per simulated second, start-up left out. */
double CoreShare(const Run& game, const Run& startup, int cycles)
{
    return (game.cpuSeconds - startup.cpuSeconds) / (cycles * kCycleSeconds);
}

void Report(const char* title, const Run& game, const Run& startup, int cycles)
{
    const double simulated = cycles * kCycleSeconds;
    const double share = CoreShare(game, startup, cycles);
    std::printf("%s: answered %d of %d, wall %.1f s\n", title, game.answered, cycles, game.wallSeconds);
    std::printf("  processor time per simulated second: %.2f %% of one core without start-up (%.2f %% with it)\n",
                100.0 * share, 100.0 * game.cpuSeconds / simulated);
    std::printf("  reply time: p50 %.0f us, p99 %.0f us\n", Percentile(game.replyMicroseconds, 0.5),
                Percentile(game.replyMicroseconds, 0.99));
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const std::string program = argc > 2 ? argv[2] : ZARVON_EXECUTABLE;
    const int cycles = static_cast<int>(seconds / kCycleSeconds + 0.5);
    const auto recorded = ReadFixtureMessages(RealServerPerceptions("playon"));
    if (recorded.empty() || cycles <= 0)
    {
        std::printf("skipped: the recorded server messages are absent (or no cycles asked for)\n");
        return 0;
    }
    const auto perceptions = PerceptionsForCycles(recorded, cycles);
    // a run of one cycle measures start-up alone
    const Run startup = PlayCycles(program, PerceptionsForCycles(recorded, 1), Pacing::BackToBack);
    const Run backToBack = PlayCycles(program, perceptions, Pacing::BackToBack);
    const Run paced = PlayCycles(program, perceptions, Pacing::Server);
    if (!startup.ok || !backToBack.ok || !paced.ok)
    {
        std::fprintf(stderr, "an agent process did not end cleanly\n");
        return 1;
    }
    std::printf("%s\ncycles %d (%.0f simulated s), start-up %.2f s of processor time\n", program.c_str(), cycles,
                cycles * kCycleSeconds, startup.cpuSeconds);
    Report("back to back", backToBack, startup, cycles);
    Report("paced, one perception every 20 ms", paced, startup, cycles);
    std::printf("  a team of %d: %.2f cores\n", kTeamSize, kTeamSize * CoreShare(paced, startup, cycles));
    std::printf("peak resident memory %.1f MB (start-up alone %.1f MB)\n",
                std::max(backToBack.peakMegabytes, paced.peakMegabytes), startup.peakMegabytes);
    return 0;
}
