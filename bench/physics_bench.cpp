// Speed of the in-process physics: one robot standing on the field, stepped as
// the simulation loop steps it. The counter "sim_s_per_wall_s" is the simulated
// time per wall-clock second (the goal is at least 50).

#include "oxygen/RubySceneImporter.h"
#include "oxygen/Scene.h"
#include "oxygen/SceneClasses.h"
#include "oxygen/Transform.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/FileServer.h"
#include "zeitgeist/LogServer.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

namespace
{

constexpr float kStep = 0.02f;

/** The robot's sensor and motor classes, stood in for by plain leaves: only the physics is measured. */
const char* const kSensorAndMotorClasses[] = {"HingePerceptor",  "HingeEffector",           "TimePerceptor",
                                              "GameStatePerceptor", "GyroRatePerceptor",    "HearPerceptor",
                                              "RestrictedVisionPerceptor", "ForceResistancePerceptor"};

class FieldWithRobot
{
public:
    FieldWithRobot() : mCore(zeitgeist::Core::Create())
    {
        auto log = std::make_shared<zeitgeist::LogServer>();
        mCore->Install(log, "/sys/server/log");
        mCore->SetLogServer(log);
        log->AddStream(&std::cerr, zeitgeist::LogServer::eWarning | zeitgeist::LogServer::eError);
        auto files = std::make_shared<zeitgeist::FileServer>();
        mCore->Install(files, "/sys/server/file");
        mCore->SetFileServer(files);
        oxygen::RegisterSceneClasses(*mCore);
        for (const char* name : kSensorAndMotorClasses)
        {
            if (!mCore->GetClass(name))
            {
                mCore->RegisterClassObject(std::make_shared<zeitgeist::ConcreteClass<zeitgeist::Leaf>>(name), "");
            }
        }
        mScene = std::dynamic_pointer_cast<oxygen::Scene>(mCore->New("oxygen/Scene"));
        mCore->Install(mScene, "/usr/scene");
        oxygen::RubySceneImporter importer(mCore);
        auto aspect = std::dynamic_pointer_cast<oxygen::Transform>(mCore->New("oxygen/Transform"));
        aspect->SetLocalPos(salt::Vector3f(-5, 0, 0.385f));
        mCore->Install(aspect, "AgentAspect1", mScene);
        mReady = importer.Import("rsg/soccer/field.rsg", mScene, zeitgeist::ParameterList()) &&
                 importer.Import("rsg/agent/nao/nao.rsg", aspect, zeitgeist::ParameterList());
    }

    ~FieldWithRobot() { mCore->Shutdown(); }

    bool IsReady() const { return mReady; }
    oxygen::Scene& GetScene() { return *mScene; }

private:
    std::shared_ptr<zeitgeist::Core> mCore;
    std::shared_ptr<oxygen::Scene> mScene;
    bool mReady = false;
};

void BM_StandingRobotOnTheField(benchmark::State& state)
{
    FieldWithRobot world;
    if (!world.IsReady())
    {
        state.SkipWithError("the scene did not import");
        return;
    }
    for (auto _ : state)
    {
        world.GetScene().Step(kStep);
    }
    state.counters["sim_s_per_wall_s"] =
        benchmark::Counter(kStep * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StandingRobotOnTheField)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
