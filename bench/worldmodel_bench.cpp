#include "agent/worldmodel/WorldModel.h"
#include "support/FixtureMessages.h"
#include "support/WorldModelSetup.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <benchmark/benchmark.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

/** A world model in the agent's tree, its log going to a stream that drops everything
 *  of the priorities in mask. */
std::shared_ptr<WorldModel> MakeWorldModel(zeitgeist::Core& core, std::ostream& sink, unsigned mask)
{
    core.GetLogServer()->AddStream(&sink, mask);
    auto wm = InstallWorldModel(core);
    SetupField(core, *wm);
    return wm;
}

/** Update over the whole playon capture; the counter gives the time per message. */
void BM_WorldModelUpdate(benchmark::State& state)
{
    const std::vector<std::string> messages = ReadFixtureMessages(RealServerPerceptions("playon"));
    if (messages.empty())
    {
        state.SkipWithError("playon perceptions not found");
        return;
    }
    zeitgeist::Zeitgeist zeitgeist("");
    std::ostream sink(nullptr);
    auto wm = MakeWorldModel(*zeitgeist.GetCore(), sink, static_cast<unsigned>(state.range(0)));
    for (auto _ : state)
    {
        for (const std::string& message : messages)
        {
            wm->Update(message);
        }
        benchmark::DoNotOptimize(wm->GetRobotPartPos(RPI_BODY));
    }
    state.counters["per_message"] = benchmark::Counter(
        static_cast<double>(messages.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// a null stream taking every priority (the message trace included), and one taking errors only
BENCHMARK(BM_WorldModelUpdate)->Arg(zeitgeist::LogServer::eAll)->Arg(zeitgeist::LogServer::eError)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
