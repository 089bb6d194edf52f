// Speed of the in-process simulation: one robot standing on the field with
// every perceptor on, cycled as the agent's debug mode cycles it (realise the
// command text, step the loop with its physics, generate the perception text).
// The counter "sim_s_per_wall_s" is the simulated time per wall-clock second
// (the goal is at least 50).
// And a pile: robots beamed onto one spot every cycle, as numbers without a
// formation place are before the kick-off (the goal is real time, 1 or more).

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

/** Robots of one team, each beamed onto the centre spot every cycle. */
class PileOnTheField : public spark::Spark
{
public:
    explicit PileOnTheField(int robots) : Spark("../../"), mPlugin(GetZeitgeist())
    {
        mReady = Init(0, nullptr);
        GetLog().RemoveStream(&std::cout);
        mSimulation = GetSimulationServer();
        mGameControl = mSimulation ? mSimulation->GetGameControlServer() : nullptr;
        for (int id = 1; mReady && mGameControl && id <= robots; ++id)
        {
            mReady = mGameControl->AgentConnect(id) &&
                     mGameControl->GetAgentAspect(id)->ImportScene("rsg/agent/nao/nao.rsg", zeitgeist::ParameterList());
        }
        mReady = mReady && mGameControl;
        for (int id = 1; mReady && id <= robots; ++id)
        {
            mGameControl->GetAgentAspect(id)->RealizeActions(*mGameControl->Parse(id, kInit));
        }
        mRobots = robots;
    }

    bool IsReady() const { return mReady; }

    void Cycle()
    {
        for (int id = 1; id <= mRobots; ++id)
        {
            mGameControl->GetAgentAspect(id)->RealizeActions(*mGameControl->Parse(id, "(beam 0 0 0)"));
        }
        mSimulation->Cycle();
    }

    float GetStep() const { return mSimulation->GetSimStep(); }

private:
    plugin::Plugin mPlugin;
    std::shared_ptr<oxygen::SimulationServer> mSimulation;
    std::shared_ptr<oxygen::GameControlServer> mGameControl;
    int mRobots = 0;
    bool mReady = false;
};

void BM_RobotsBeamedOntoOneSpot(benchmark::State& state)
{
    PileOnTheField field(static_cast<int>(state.range(0)));
    if (!field.IsReady())
    {
        state.SkipWithError("the in-process field did not start");
        return;
    }
    for (auto _ : state)
    {
        field.Cycle();
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(
        field.GetStep() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RobotsBeamedOntoOneSpot)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
