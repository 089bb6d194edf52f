#ifndef TESTS_SUPPORT_TRAINSERVERFIXTURE_H
#define TESTS_SUPPORT_TRAINSERVERFIXTURE_H

#include "oxygen/AgentAspect.h"
#include "oxygen/Body.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/OxygenClasses.h"
#include "oxygen/Scene.h"
#include "oxygen/SimulationServer.h"
#include "plugin/Plugin.h"
#include "soccer/SoccerClasses.h"
#include "trainserver/TrainServer.h"
#include "trainserver/TrainSystem.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/CoreContext.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

/** A framework core with the simulation server and the training server at
 *  their start-up paths; the log's normal and error text is captured apart. */
class TrainServerFixture : public ::testing::Test
{
protected:
    TrainServerFixture()
    {
        core = zeitgeist.GetCore();
        core->GetLogServer()->AddStream(&normal, zeitgeist::LogServer::eNormal);
        core->GetLogServer()->AddStream(&errors, zeitgeist::LogServer::eError);
        oxygen::RegisterClasses(*core);
        oxygen::RegisterSoccerClasses(*core);
        core->RegisterClassObject(std::make_shared<Class_TrainServer>(), "zarvon/");
        core->RegisterClassObject(std::make_shared<Class_TrainSystem>(), "/");
        simulation = std::dynamic_pointer_cast<oxygen::SimulationServer>(
            core->CreateContext()->New("oxygen/SimulationServer", "/sys/server/simulation"));
    }

    /** Creates the training server as start-up does, after whatever the test set up before. */
    void CreateTrainServer()
    {
        server = std::dynamic_pointer_cast<TrainServer>(
            core->CreateContext()->New("zarvon/TrainServer", "/sys/server/trainserver"));
        ASSERT_TRUE(server);
    }

    /** Calls a script function of the training server. */
    zeitgeist::ScriptValue Call(const std::string& function, const zeitgeist::ParameterList& args)
    {
        zeitgeist::ScriptValue result;
        EXPECT_TRUE(server->Invoke(function, args, result)) << function;
        return result;
    }

    std::string TakeErrors()
    {
        std::string text = errors.str();
        errors.str("");
        return text;
    }

    // declared first: the log writes to them until the tree is shut down
    std::ostringstream normal;
    std::ostringstream errors;
    zeitgeist::Zeitgeist zeitgeist;
    plugin::Plugin plugin{zeitgeist};
    std::shared_ptr<zeitgeist::Core> core;
    std::shared_ptr<oxygen::SimulationServer> simulation;
    std::shared_ptr<TrainServer> server;
};

/** Adds the in-process scene as the agent's debug mode has it: the field with
 *  its ball, the game-control server, and robot 1 imported from the robot
 *  model into its agent aspect. */
class RobotSceneFixture : public TrainServerFixture
{
protected:
    RobotSceneFixture()
    {
        scene = std::dynamic_pointer_cast<oxygen::Scene>(core->CreateContext()->New("oxygen/Scene", "/usr/scene"));
        gameControl = std::dynamic_pointer_cast<oxygen::GameControlServer>(
            core->CreateContext()->New("oxygen/GameControlServer", "/sys/server/gamecontrol"));
        CreateTrainServer();
    }

    void SetUp() override
    {
        ASSERT_TRUE(scene && gameControl && server);
        zeitgeist::ScriptValue imported;
        zeitgeist::ParameterList file;
        file.AddValue("rsg/soccer/field.rsg");
        ASSERT_TRUE(scene->Invoke("importScene", file, imported));
        ASSERT_EQ(zeitgeist::ScriptValue(true), imported) << errors.str();
        ConnectRobot(1);
        ASSERT_EQ("", TakeErrors());
    }

    void ConnectRobot(int id)
    {
        ASSERT_TRUE(gameControl->AgentConnect(id));
        ASSERT_TRUE(gameControl->GetAgentAspect(id)->ImportScene("rsg/agent/nao/nao.rsg", zeitgeist::ParameterList()))
            << errors.str();
    }

    /** Every body of robot id, in tree order. */
    std::vector<std::shared_ptr<oxygen::Body>> RobotBodies(int id = 1) const
    {
        std::vector<std::shared_ptr<oxygen::Body>> bodies;
        gameControl->GetAgentAspect(id)->ForEachDescendantOfType<oxygen::Body>(
            [&bodies](const auto& body) { bodies.push_back(body); });
        return bodies;
    }

    /** One cycle of robot 1 as the in-process control node runs it: realise the
     *  command text, step the physics, and write the perception text. */
    std::string Cycle(const std::string& command = "")
    {
        const auto aspect = gameControl->GetAgentAspect(1);
        aspect->RealizeActions(*gameControl->Parse(1, command));
        simulation->Cycle();
        return gameControl->GetParser()->Generate(*aspect->QueryPerceptors());
    }

    std::shared_ptr<oxygen::Body> Ball() const
    {
        return std::dynamic_pointer_cast<oxygen::Body>(core->Get("/usr/scene/Ball/physics"));
    }

    std::shared_ptr<oxygen::Scene> scene;
    std::shared_ptr<oxygen::GameControlServer> gameControl;
};

#endif
