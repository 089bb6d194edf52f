#ifndef TESTS_SOCCER_SOCCERFIXTURE_H
#define TESTS_SOCCER_SOCCERFIXTURE_H

#include "../oxygen/AgentFixture.h"

#include "oxygen/Body.h"
#include "oxygen/Effector.h"
#include "oxygen/RubySceneImporter.h"
#include "oxygen/Transform.h"
#include "soccer/GameStateAspect.h"
#include "soccer/SoccerClasses.h"
#include "soccer/VisionPerceptor.h"
#include "zeitgeist/ScriptServer.h"

#include <cmath>

/** The agent fixture with the real soccer classes, the game state and the field
 *  scene (ground, landmarks, goals and ball). */
class SoccerFixture : public AgentFixture
{
protected:
    static constexpr const char* kTeam = "Zarvon3D";

    void SetUp() override
    {
        AgentFixture::SetUp();
        gameState = Install<oxygen::GameStateAspect>("GameStateAspect", "/sys/server/gamecontrol/GameStateAspect");
        oxygen::RubySceneImporter importer(core);
        ASSERT_TRUE(importer.Import("rsg/soccer/field.rsg", scene, zeitgeist::ParameterList())) << errors.str();
    }

    void RegisterSoccerClasses() override
    {
        oxygen::RegisterSoccerClasses(*core);
        core->RegisterClassObject(std::make_shared<oxygen::Class_VisionPerceptor>(), "");
        core->RegisterClassObject(std::make_shared<oxygen::Class_GameStateAspect>(), "");
    }

    static std::string TorsoPath(int id)
    {
        return "/usr/scene/AgentAspect" + std::to_string(id) + "/spacenao/body";
    }

    /** A robot with the torso's init and beam effectors, which the league's robot carries. */
    std::shared_ptr<oxygen::AgentAspect> ConnectPlayer(int id, const salt::Vector3f& torso)
    {
        auto aspect = ConnectRobot(id, torso);
        for (const auto& [cls, name] : {std::pair{"InitEffector", "init"}, std::pair{"BeamEffector", "beam"}})
        {
            const std::string path = TorsoPath(id) + "/" + name;
            if (!core->Exists(path))
            {
                Install<oxygen::Effector>(cls, path);
            }
        }
        return aspect;
    }

    /** Realises a command at once, without a physics step. */
    void Act(const std::string& command, int id = kId)
    {
        gameControl->GetAgentAspect(id)->RealizeActions(*gameControl->Parse(id, command));
    }

    std::shared_ptr<oxygen::Body> Torso(int id = kId) const
    {
        auto transform = Get<oxygen::Transform>(TorsoPath(id));
        return transform ? transform->GetBody() : nullptr;
    }

    /** Sets a script variable, as a start-up script would, installing the script server on first use. */
    void SetScriptVariable(const std::string& name, bool value)
    {
        if (!core->GetScriptServer())
        {
            auto script = std::make_shared<zeitgeist::ScriptServer>();
            ASSERT_TRUE(core->Install(script, "/sys/server/script"));
            core->SetScriptServer(script);
        }
        core->GetScriptServer()->CreateVariable(name, value);
    }

    /** The torso's forward direction (its own +y axis) in the field. */
    salt::Vector3f Forward(int id = kId) const { return Torso(id)->GetRotation().Column(1); }

    std::shared_ptr<oxygen::GameStateAspect> gameState;
};

#endif
