/*
 * Builds the agent's node tree inside an in-process Spark simulation with no network link, so that
 * recorded perceptions can be passed straight to the behaviour. The constructor initialises Spark,
 * connects agent 1 to the game control server and imports the Nao scene. Only when all of these
 * succeed does it create the script variables, install the train server and world model, and
 * install the agent's nodes under player 1's path.
 */
#include "support/OfflineAgent.h"

#include "agent/Behavior.h"
#include "agent/OppModel.h"
#include "agent/Tactic.h"
#include "oxygen/AgentAspect.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/SimulationServer.h"
#include "skill/Block.h"
#include "skill/GetUp.h"
#include "skill/Kick.h"
#include "skill/WalkTo.h"
#include "support/WorldModelSetup.h"
#include "trainserver/TrainServer.h"
#include "utils/Kinematics.h"
#include "utils/Names.h"
#include "utils/Trajectory.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"

#include <iostream>

namespace
{
constexpr int kAgentId = 1;
} // namespace

OfflineAgent::OfflineAgent() : Spark("../../"), mPlugin(GetZeitgeist())
{
    mReady = Init(0, nullptr);
    GetLog().RemoveStream(&std::cout);
    const auto gameControl = GetSimulationServer() ? GetSimulationServer()->GetGameControlServer() : nullptr;
    // Each step runs only when the one before it succeeded, so a missing game control server stops
    // before AgentConnect is called.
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
    // The player number written into the path is 1, the same as kAgentId.
    const std::string agent = ServerPath + TeamWord + "1/";
    // The world model comes from the shared helper and is kept so that GetWorldModel can return
    // it.
    mWorldModel = InstallWorldModel(core);
    core.Install(std::make_shared<OppModel>(), agent + OppModelNodeName);
    mTactic = std::make_shared<Tactic>();
    core.Install(mTactic, agent + TacticNodeName);
    mBehavior = std::make_shared<Behavior>();
    core.Install(mBehavior, agent + BehaviorNodeName);
    core.Install(std::make_shared<Trajectory>(), agent + TrajectoryNodeName);
    core.Install(std::make_shared<Kinematics>(), agent + KinematicsNodeName);
    core.Install(std::make_shared<WalkTo>(), agent + WalkToActionName);
    core.Install(std::make_shared<Kick>(), agent + KickActionName);
    core.Install(std::make_shared<GetUp>(), agent + GetUpActionName);
    core.Install(std::make_shared<Block>(), agent + BlockActionName);
}

std::string OfflineAgent::Think(const std::string& message)
{
    // Requires IsReady: when setup failed, mBehavior was never created and is null.
    return mBehavior->Think(message);
}
