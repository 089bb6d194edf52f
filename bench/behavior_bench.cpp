// Time of one thinking cycle, Behavior::Think, over the recorded perceptions of a
// real game: the world model's update, the decision, the skill and the command
// text. The counters "p50_us" and "p99_us" are the median and the 99th percentile
// of one cycle in microseconds (the goal is a 99th percentile under 200 us).
// The log keeps no stream, so a logged line costs no output.

#include "agent/Behavior.h"
#include "agent/OppModel.h"
#include "agent/Tactic.h"
#include "oxygen/AgentAspect.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/SimulationServer.h"
#include "plugin/Plugin.h"
#include "skill/Block.h"
#include "skill/GetUp.h"
#include "skill/Kick.h"
#include "skill/WalkTo.h"
#include "spark/Spark.h"
#include "support/FixtureMessages.h"
#include "support/WorldModelSetup.h"
#include "trainserver/TrainServer.h"
#include "utils/Kinematics.h"
#include "utils/Names.h"
#include "utils/Trajectory.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kAgentId = 1;

/** The framework with the field and robot 1 of the in-process scene (whose joints
 *  the world model reads once), and the agent's nodes as start-up creates them. */
class Agent : public spark::Spark
{
public:
    Agent() : Spark("../../"), mPlugin(GetZeitgeist())
    {
        mReady = Init(0, nullptr);
        GetLog().RemoveStream(&std::cout);
        GetLog().RemoveStream(&std::cerr);
        const auto gameControl = GetSimulationServer() ? GetSimulationServer()->GetGameControlServer() : nullptr;
        mReady = mReady && gameControl && gameControl->AgentConnect(kAgentId) &&
                 gameControl->GetAgentAspect(kAgentId)->ImportScene("rsg/agent/nao/nao.rsg", zeitgeist::ParameterList());
        if (!mReady)
        {
            return;
        }
        auto& core = *GetCore();
        core.GetScriptServer()->CreateVariable("Agent.Challenge", static_cast<int>(Behavior::kNormalGame));
        core.GetScriptServer()->CreateVariable("Agent.AttackMode", 0);
        core.Install(std::make_shared<TrainServer>(), TrainServer::kNodePath);
        const std::string agent = ServerPath + TeamWord + "1/";
        InstallWorldModel(core);
        core.Install(std::make_shared<OppModel>(), agent + "oppmodel");
        core.Install(std::make_shared<Tactic>(), agent + TacticNodeName);
        mBehavior = std::make_shared<Behavior>();
        core.Install(mBehavior, agent + "behavior");
        core.Install(std::make_shared<Trajectory>(), agent + TrajectoryNodeName);
        core.Install(std::make_shared<Kinematics>(), agent + KinematicsNodeName);
        core.Install(std::make_shared<WalkTo>(), agent + WalkToActionName);
        core.Install(std::make_shared<Kick>(), agent + KickActionName);
        core.Install(std::make_shared<GetUp>(), agent + GetUpActionName);
        core.Install(std::make_shared<Block>(), agent + BlockActionName);
    }

    bool IsReady() const { return mReady; }
    Behavior& GetBehavior() { return *mBehavior; }

private:
    plugin::Plugin mPlugin;
    std::shared_ptr<Behavior> mBehavior;
    bool mReady = false;
};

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
    Agent agent;
    if (!agent.IsReady())
    {
        state.SkipWithError("the in-process scene did not start");
        return;
    }
    std::vector<double> cycles;
    cycles.reserve(messages.size() * 8);
    std::size_t sent = 0;
    for (auto _ : state)
    {
        for (const std::string& message : messages)
        {
            const auto start = std::chrono::steady_clock::now();
            sent += agent.GetBehavior().Think(message).size();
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
