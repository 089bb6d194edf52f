#ifndef TESTS_OXYGEN_AGENTFIXTURE_H
#define TESTS_OXYGEN_AGENTFIXTURE_H

#include "CoreFixture.h"

#include "oxygen/Ball.h"
#include "oxygen/AgentAspect.h"
#include "oxygen/Collider.h"
#include "oxygen/ForceResistancePerceptor.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/GyroRatePerceptor.h"
#include "oxygen/HingeEffector.h"
#include "oxygen/HingePerceptor.h"
#include "oxygen/OxygenClasses.h"
#include "oxygen/Predicate.h"
#include "oxygen/PredicateList.h"
#include "oxygen/Scene.h"
#include "oxygen/SceneClasses.h"
#include "oxygen/SimulationServer.h"
#include "oxygen/TimePerceptor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

/** A core with the log and file servers, the simulation server, the scene
 *  "/usr/scene" and the game-control server, and the classes the robot scene
 *  "rsg/agent/nao/nao.rsg" names. The soccer classes are stood in for by plain
 *  leaves unless a derived fixture registers the real ones. */
class AgentFixture : public CoreFixture
{
protected:
    static constexpr int kId = 1;
    static constexpr float kStep = 0.02f;
    static constexpr const char* kRobotScene = "rsg/agent/nao/nao.rsg";
    /** Torso height of the robot standing on the ground. */
    static constexpr float kStandingHeight = 0.386f;

    void SetUp() override
    {
        oxygen::RegisterClasses(*core);
        for (const auto& cls : std::vector<std::shared_ptr<zeitgeist::Class>>{
                 std::make_shared<oxygen::Class_TimePerceptor>(), std::make_shared<oxygen::Class_GyroRatePerceptor>(),
                 std::make_shared<oxygen::Class_HingePerceptor>(), std::make_shared<oxygen::Class_HingeEffector>(),
                 std::make_shared<oxygen::Class_ForceResistancePerceptor>()})
        {
            core->RegisterClassObject(cls, "");
        }
        core->RegisterClassObject(std::make_shared<oxygen::Class_Ball>(), "");
        RegisterSoccerClasses();

        simulation = Install<oxygen::SimulationServer>("oxygen/SimulationServer", "/sys/server/simulation");
        // after the simulation server, which takes the scene's physics step
        scene = Install<oxygen::Scene>("oxygen/Scene", "/usr/scene");
        gameControl = Install<oxygen::GameControlServer>("oxygen/GameControlServer", "/sys/server/gamecontrol");
        parser = gameControl->GetParser();
    }

    virtual void RegisterSoccerClasses()
    {
        RegisterStandIns(
            {"GameStatePerceptor", "HearPerceptor", "RestrictedVisionPerceptor", "InitEffector", "BeamEffector"});
    }

    template <class T> std::shared_ptr<T> Install(const std::string& classPath, const std::string& path)
    {
        auto object = std::dynamic_pointer_cast<T>(core->New(classPath));
        EXPECT_TRUE(object) << classPath;
        EXPECT_TRUE(core->Install(object, path)) << path;
        return object;
    }

    void AddGround()
    {
        Install<oxygen::Collider>("oxygen/PlaneCollider", "/usr/scene/ground");
    }

    /** Connects agent id and builds its robot with the torso centre at torso. */
    std::shared_ptr<oxygen::AgentAspect> ConnectRobot(int id, const salt::Vector3f& torso)
    {
        EXPECT_TRUE(gameControl->AgentConnect(id));
        auto aspect = gameControl->GetAgentAspect(id);
        EXPECT_TRUE(aspect);
        if (aspect)
        {
            aspect->SetLocalPos(torso);
            EXPECT_TRUE(aspect->ImportScene(kRobotScene, zeitgeist::ParameterList())) << errors.str();
        }
        return aspect;
    }

    /** One cycle as the in-process control node runs it: realise the command
     *  text, step, then query the perceptors. */
    std::shared_ptr<oxygen::PredicateList> Cycle(const std::string& command = "", int id = kId)
    {
        auto aspect = gameControl->GetAgentAspect(id);
        aspect->RealizeActions(*gameControl->Parse(id, command));
        simulation->Cycle();
        return aspect->QueryPerceptors();
    }

    std::shared_ptr<oxygen::PredicateList> Run(int cycles, const std::string& command = "")
    {
        std::shared_ptr<oxygen::PredicateList> perception;
        for (int i = 0; i < cycles; ++i)
        {
            perception = Cycle(i == 0 ? command : "");
        }
        return perception;
    }

    /** The first predicate of that name whose "n" is name (any "n" when name is empty). */
    static const oxygen::Predicate* Find(const oxygen::PredicateList& list, const std::string& predicate,
                                         const std::string& name = "")
    {
        for (const auto& p : list)
        {
            std::string n;
            oxygen::Predicate::Iterator iter;
            const bool named = p.FindParameter(iter, "n") && oxygen::Predicate::GetValue(iter, n);
            if (p.GetName() == predicate && (name.empty() || (named && n == name)))
            {
                return &p;
            }
        }
        return nullptr;
    }

    /** count floats after key in the predicate. */
    static std::vector<float> Values(const oxygen::Predicate& p, const std::string& key, int count = 1)
    {
        std::vector<float> values;
        oxygen::Predicate::Iterator iter;
        float v;
        if (p.FindParameter(iter, key))
        {
            while (static_cast<int>(values.size()) < count && oxygen::Predicate::AdvanceValue(iter, v))
            {
                values.push_back(v);
            }
        }
        return values;
    }

    /** The angle of a hinge joint read back from the generated perception text. */
    float HingeAngle(const oxygen::PredicateList& perception, const std::string& name)
    {
        auto reparsed = parser->Parse(parser->Generate(perception));
        const oxygen::Predicate* hinge = reparsed ? Find(*reparsed, "HJ", name) : nullptr;
        EXPECT_TRUE(hinge) << name;
        const auto values = hinge ? Values(*hinge, "ax") : std::vector<float>();
        return values.empty() ? 0.0f : values[0];
    }

    std::shared_ptr<oxygen::SimulationServer> simulation;
    std::shared_ptr<oxygen::Scene> scene;
    std::shared_ptr<oxygen::GameControlServer> gameControl;
    std::shared_ptr<oxygen::BaseParser> parser;
};

#endif
