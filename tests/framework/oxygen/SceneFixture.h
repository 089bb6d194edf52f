#ifndef TESTS_OXYGEN_SCENEFIXTURE_H
#define TESTS_OXYGEN_SCENEFIXTURE_H

#include "CoreFixture.h"

#include "oxygen/AccelerometerPerceptor.h"
#include "oxygen/Ball.h"
#include "oxygen/Scene.h"
#include "oxygen/SceneClasses.h"
#include "oxygen/Transform.h"

#include <cmath>
#include <memory>
#include <string>

/** A core with the log and file servers, the scene classes and a Scene at
 *  "/usr/scene". The robot's sensor and motor classes are stood in for
 *  by plain nodes, so that the robot model imports without them. */
class SceneFixture : public CoreFixture
{
protected:
    static constexpr float kStep = 0.02f;

    SceneFixture()
    {
        oxygen::RegisterSceneClasses(*core);
        core->RegisterClassObject(std::make_shared<oxygen::Class_Ball>(), "");
        // the real one: the robot scene calls its script function
        core->RegisterClassObject(std::make_shared<oxygen::Class_AccelerometerPerceptor>(), "");
        RegisterStandIns({"HingePerceptor", "HingeEffector", "TimePerceptor", "GameStatePerceptor",
                          "GyroRatePerceptor", "HearPerceptor", "RestrictedVisionPerceptor",
                          "ForceResistancePerceptor", "InitEffector", "BeamEffector"});
        scene = std::dynamic_pointer_cast<oxygen::Scene>(core->New("oxygen/Scene"));
        core->Install(scene, "/usr/scene");
    }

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

    std::shared_ptr<oxygen::Scene> scene;
};

#endif
