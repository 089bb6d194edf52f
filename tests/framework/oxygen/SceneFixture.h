#ifndef TESTS_OXYGEN_SCENEFIXTURE_H
#define TESTS_OXYGEN_SCENEFIXTURE_H

#include "oxygen/Ball.h"
#include "oxygen/Scene.h"
#include "oxygen/SceneClasses.h"
#include "oxygen/Transform.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/FileServer.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

/** A core with a log (errors captured), a file server, the scene classes and a
 *  Scene at "/usr/scene". The robot's sensor and motor classes are stood in for
 *  by plain nodes, so that the robot model imports without them. */
class SceneFixture : public ::testing::Test
{
protected:
    static constexpr float kStep = 0.02f;

    SceneFixture()
    {
        core = zeitgeist::Core::Create();
        log = std::make_shared<zeitgeist::LogServer>();
        core->Install(log, "/sys/server/log");
        core->SetLogServer(log);
        log->AddStream(&errors, zeitgeist::LogServer::eWarning | zeitgeist::LogServer::eError);
        files = std::make_shared<zeitgeist::FileServer>();
        core->Install(files, "/sys/server/file");
        core->SetFileServer(files);
        oxygen::RegisterSceneClasses(*core);
        core->RegisterClassObject(std::make_shared<oxygen::Class_Ball>(), "");
        for (const char* name : {"HingePerceptor", "HingeEffector", "TimePerceptor", "GameStatePerceptor",
                                 "GyroRatePerceptor", "HearPerceptor", "RestrictedVisionPerceptor",
                                 "ForceResistancePerceptor", "InitEffector", "BeamEffector"})
        {
            core->RegisterClassObject(std::make_shared<zeitgeist::ConcreteClass<zeitgeist::Leaf>>(name), "standin/");
        }
        scene = std::dynamic_pointer_cast<oxygen::Scene>(core->New("oxygen/Scene"));
        core->Install(scene, "/usr/scene");
    }

    ~SceneFixture() override { core->Shutdown(); }

    /** A Transform at pos below the scene. */
    std::shared_ptr<oxygen::Transform> AddTransform(const std::string& name, const salt::Vector3f& pos)
    {
        auto transform = std::dynamic_pointer_cast<oxygen::Transform>(core->New("oxygen/Transform"));
        transform->SetLocalPos(pos);
        core->Install(transform, name, scene);
        return transform;
    }

    void Simulate(float seconds)
    {
        const int steps = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < steps; ++i)
        {
            scene->Step(kStep);
        }
    }

    template <class T> std::shared_ptr<T> Get(const std::string& path) const
    {
        return std::dynamic_pointer_cast<T>(core->Get(path));
    }

    std::shared_ptr<zeitgeist::Core> core;
    std::shared_ptr<zeitgeist::LogServer> log;
    std::shared_ptr<zeitgeist::FileServer> files;
    std::shared_ptr<oxygen::Scene> scene;
    std::ostringstream errors;
};

#endif
