// Speed of the in-process simulation: one robot standing on the field with
// every perceptor on, cycled as the agent's debug mode cycles it (realise the
// command text, step the loop with its physics, generate the perception text).
// The counter "sim_s_per_wall_s" is the simulated time per wall-clock second
// (the goal is at least 50).

#include "oxygen/AgentAspect.h"
#include "oxygen/BaseParser.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/SimulationServer.h"
#include "plugin/Plugin.h"
#include "spark/Spark.h"
#include "zeitgeist/LogServer.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>

namespace
{

constexpr int kAgentId = 1;
const std::string kInit = "(init (unum 0)(teamname Zarvon3D))";

class InProcessField : public spark::Spark
{
public:
    InProcessField() : Spark("../../"), mPlugin(GetZeitgeist())
    {
        mReady = Init(0, nullptr);
        // keep the console for errors only
        GetLog().RemoveStream(&std::cout);
        mSimulation = GetSimulationServer();
        mGameControl = mSimulation ? mSimulation->GetGameControlServer() : nullptr;
        mReady = mReady && mGameControl && mGameControl->AgentConnect(kAgentId);
        mAspect = mReady ? mGameControl->GetAgentAspect(kAgentId) : nullptr;
        mReady = mAspect && mAspect->ImportScene("rsg/agent/nao/nao.rsg", zeitgeist::ParameterList());
        mCommand = kInit;
    }

    bool IsReady() const { return mReady; }

    /** One cycle of the agent's debug mode; the perception text's length. */
    std::size_t Cycle()
    {
        mAspect->RealizeActions(*mGameControl->Parse(kAgentId, mCommand));
        mCommand.clear();
        mSimulation->Cycle();
        return mGameControl->GetParser()->Generate(*mAspect->QueryPerceptors()).size();
    }

    float GetStep() const { return mSimulation->GetSimStep(); }

private:
    plugin::Plugin mPlugin;
    std::shared_ptr<oxygen::SimulationServer> mSimulation;
    std::shared_ptr<oxygen::GameControlServer> mGameControl;
    std::shared_ptr<oxygen::AgentAspect> mAspect;
    std::string mCommand;
    bool mReady = false;
};

void BM_StandingRobotOnTheField(benchmark::State& state)
{
    InProcessField field;
    if (!field.IsReady())
    {
        state.SkipWithError("the in-process field did not start");
        return;
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(field.Cycle());
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(
        field.GetStep() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StandingRobotOnTheField)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
