#include "agent/WorldModel.h"
#include "oxygen/SexpParser.h"
#include "support/FixtureMessages.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"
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
    core.RegisterClassObject(std::make_shared<oxygen::Class_BaseParser>(), "oxygen/");
    core.RegisterClassObject(std::make_shared<oxygen::Class_SexpParser>(), "/");
    core.RegisterClassObject(std::make_shared<Class_WorldModel>(), "zarvon/");
    auto wm = std::dynamic_pointer_cast<WorldModel>(core.New("zarvon/WorldModel"));
    core.Install(wm, "/sys/server/zarvon1/worldmodel");
    auto script = core.GetScriptServer();
    script->CreateVariable("Soccer.FieldLength", 30.0f);
    script->CreateVariable("Soccer.FieldWidth", 20.0f);
    script->CreateVariable("Soccer.GoalWidth", 2.1f);
    script->CreateVariable("Soccer.GoalDepth", 0.6f);
    script->CreateVariable("Soccer.GoalHeight", 0.8f);
    wm->SetupFieldInfo();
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
