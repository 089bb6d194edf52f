// Time of one thinking cycle, Behavior::Think, over the recorded perceptions of a
// real game: the world model's update, the decision, the skill and the command
// text. The counters "p50_us" and "p99_us" are the median and the 99th percentile
// of one cycle in microseconds (the goal is a 99th percentile under 200 us).
// The log keeps no stream, so a logged line costs no output.

#include "support/FixtureMessages.h"
#include "support/OfflineAgent.h"
#include "zeitgeist/LogServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace
{

double Percentile(std::vector<double> values, double fraction)
{
    const auto nth = values.begin() + static_cast<std::ptrdiff_t>(fraction * (values.size() - 1));
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
}

void BM_ThinkOverARealGame(benchmark::State& state)
{
    const std::vector<std::string> messages = ReadFixtureMessages(RealServerPerceptions("playon"));
    if (messages.empty())
    {
        state.SkipWithError("playon perceptions not found");
        return;
    }
    OfflineAgent agent;
    if (!agent.IsReady())
    {
        state.SkipWithError("the in-process scene did not start");
        return;
    }
    agent.GetLog().RemoveStream(&std::cerr);
    std::vector<double> cycles;
    cycles.reserve(messages.size() * 8);
    std::size_t sent = 0;
    for (auto _ : state)
    {
        for (const std::string& message : messages)
        {
            const auto start = std::chrono::steady_clock::now();
            sent += agent.Think(message).size();
            const auto end = std::chrono::steady_clock::now();
            cycles.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    benchmark::DoNotOptimize(sent);
    state.counters["p50_us"] = Percentile(cycles, 0.5);
    state.counters["p99_us"] = Percentile(cycles, 0.99);
    state.counters["cycles"] = static_cast<double>(cycles.size());
}
BENCHMARK(BM_ThinkOverARealGame)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
