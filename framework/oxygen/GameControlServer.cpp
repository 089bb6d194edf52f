/*
 * Links agents and rules to the simulation. On linking, the server registers with the simulation
 * server and installs a control step that calls Update. On unlinking it undoes both, but only if
 * it is still the registered server. Agents are AgentAspect nodes at /usr/scene/AgentAspect<id>,
 * which are created, found and deleted through the core. Command text is parsed only for an agent
 * that is connected.
 */
#include "oxygen/GameControlServer.h"

#include "oxygen/AgentAspect.h"
#include "oxygen/ControlAspect.h"
#include "oxygen/Scene.h"
#include "oxygen/SexpParser.h"
#include "oxygen/SimulationServer.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

namespace oxygen
{

namespace
{
const std::string kScenePath = "/usr/scene";
const std::string kSimulationPath = "/sys/server/simulation";
const std::string kAgentAspectClass = "oxygen/AgentAspect";
const std::string kAgentAspectName = "AgentAspect";

std::shared_ptr<SimulationServer> FindSimulationServer(const zeitgeist::Core& core)
{
    return std::dynamic_pointer_cast<SimulationServer>(core.Get(kSimulationPath));
}
} // namespace

GameControlServer::GameControlServer() : mParser(std::make_shared<SexpParser>())
{
}

void GameControlServer::OnLink()
{
    auto core = GetCore();
    if (auto simulation = core ? FindSimulationServer(*core) : nullptr)
    {
        auto self = std::static_pointer_cast<GameControlServer>(shared_from_this());
        simulation->SetGameControlServer(self);
        // The lambda holds only a weak pointer, so the simulation server does not keep this server
        // alive. Once this server is gone, the step does nothing.
        simulation->SetControlStep([weak = std::weak_ptr<GameControlServer>(self)](float deltaTime) {
            if (auto server = weak.lock())
            {
                server->Update(deltaTime);
            }
        });
    }
}

void GameControlServer::OnUnlink()
{
    auto core = GetCore();
    auto simulation = core ? FindSimulationServer(*core) : nullptr;
    // The identity check stops a server that has been replaced from clearing its successor's
    // registration.
    if (simulation && simulation->GetGameControlServer().get() == this)
    {
        simulation->SetGameControlServer(nullptr);
        simulation->SetControlStep(nullptr);
    }
}

void GameControlServer::Update(float deltaTime)
{
    for (const auto& child : GetChildren())
    {
        if (auto aspect = std::dynamic_pointer_cast<ControlAspect>(child))
        {
            aspect->Update(deltaTime);
        }
    }
}

std::string GameControlServer::GetAgentPath(int id)
{
    // For example, id 3 gives /usr/scene/AgentAspect3.
    return kScenePath + "/" + kAgentAspectName + std::to_string(id);
}

bool GameControlServer::AgentConnect(int id)
{
    auto core = GetCore();
    if (!core || !std::dynamic_pointer_cast<Scene>(core->Get(kScenePath)))
    {
        GetLog().Error() << "(GameControlServer) ERROR: no scene at " << kScenePath << " for agent " << id << "\n";
        return false;
    }
    // A node already at the path means the id is taken. A second connect with the same id fails
    // instead of replacing the first.
    if (core->Get(GetAgentPath(id)))
    {
        GetLog().Error() << "(GameControlServer) ERROR: agent " << id << " is connected already\n";
        return false;
    }
    auto aspect = std::dynamic_pointer_cast<AgentAspect>(core->New(kAgentAspectClass));
    // Fails when the class cannot be made, when it is not an AgentAspect, or when the core refuses
    // the install.
    return aspect && core->Install(aspect, GetAgentPath(id));
}

bool GameControlServer::AgentDisappear(int id)
{
    auto core = GetCore();
    // The aspect is checked first, so a path that holds some other kind of node is not deleted.
    return core && GetAgentAspect(id) && core->Delete(GetAgentPath(id));
}

std::shared_ptr<AgentAspect> GameControlServer::GetAgentAspect(int id) const
{
    auto core = GetCore();
    return core ? std::dynamic_pointer_cast<AgentAspect>(core->Get(GetAgentPath(id))) : nullptr;
}

std::shared_ptr<PredicateList> GameControlServer::Parse(int id, const std::string& text) const
{
    std::shared_ptr<PredicateList> actions;
    if (GetAgentAspect(id))
    {
        actions = mParser->Parse(text);
    }
    // Callers always get a list: an unknown id or a null parse result yields an empty one.
    return actions ? actions : std::make_shared<PredicateList>();
}

} // namespace oxygen
