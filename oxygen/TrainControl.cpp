/*
 * Runs in-process agents through the simulation cycle. AddBehavior gives each behaviour a fresh
 * agent id on the game-control server, which is looked up at "/sys/server/gamecontrol" on link.
 * StartCycle parses and realises each client's stored command. ActAgent then lets each live
 * behaviour think on the perceptions from the previous EndCycle and stores its new command, and
 * EndCycle collects fresh perceptions. A command is therefore realised at the start of the cycle
 * after the one in which it was produced.
 */
#include "oxygen/TrainControl.h"

#include "oxygen/AgentAspect.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/Behavior.h"
#include "zeitgeist/LogServer.h"

#include <vector>

namespace oxygen
{

namespace
{
const std::string kGameControlPath = "/sys/server/gamecontrol";
}

// Does nothing without the server or a behaviour. A behaviour added twice gets two clients and two
// agent ids.
void TrainControl::AddBehavior(const std::shared_ptr<Behavior>& behavior)
{
    auto server = mGameControlServer.get();
    if (!server || !behavior)
    {
        return;
    }
    auto client = std::make_shared<Client>();
    client->id = ++mLastClientId;
    client->behavior = behavior;
    server->AgentConnect(client->id);
    mClients.insert(client);
}

void TrainControl::RemoveBehavior(const std::shared_ptr<Behavior>& behavior)
{
    auto server = mGameControlServer.get();
    if (!server || !behavior)
    {
        return;
    }
    // Only the first client of the behaviour is removed, and the loop returns right after the
    // erase, so the erased iterator is never advanced.
    for (auto it = mClients.begin(); it != mClients.end(); ++it)
    {
        if ((*it)->behavior.lock() == behavior)
        {
            server->AgentDisappear((*it)->id);
            mClients.erase(it);
            return;
        }
    }
}

void TrainControl::OnLink()
{
    SimControlNode::OnLink();
    mGameControlServer.SetKey(GetCore(), kGameControlPath);
    if (!mGameControlServer)
    {
        GetLog().Error() << "(TrainControl) ERROR: (OnLink) "
                         << "GameControlServer get failed" << std::endl;
    }
}

void TrainControl::OnUnlink()
{
    SimControlNode::OnUnlink();
    mGameControlServer.Clear();
}

void TrainControl::StartCycle()
{
    auto server = mGameControlServer.get();
    if (!server)
    {
        return;
    }
    for (const auto& client : mClients)
    {
        auto aspect = server->GetAgentAspect(client->id);
        if (!aspect)
        {
            GetLog().Error() << "(TrainControl) ERROR: StartCycle agent " << client->id << " not found"
                             << std::endl;
            continue;
        }
        // In the first cycle the command is still empty, so the parser gets empty text.
        aspect->RealizeActions(*server->Parse(client->id, client->command));
    }
}

void TrainControl::ActAgent()
{
    // A behaviour may link or unlink behaviours while it thinks, which changes
    // the set; go through a copy and skip the clients removed meanwhile.
    const std::vector<std::shared_ptr<Client>> clients(mClients.begin(), mClients.end());
    for (const auto& client : clients)
    {
        auto behavior = client->behavior.lock();
        if (!behavior || mClients.count(client) == 0)
        {
            continue;
        }
        behavior->Think(client->perceptions);
        client->command = behavior->GetCommand();
    }
}

void TrainControl::EndCycle()
{
    auto server = mGameControlServer.get();
    if (!server)
    {
        return;
    }
    // Without a parser no perceptions are collected, and clients keep the ones from the previous
    // cycle.
    if (!server->GetParser())
    {
        GetLog().Error() << "(TrainControl) ERROR: got no parser from "
                         << " the GameControlServer" << std::endl;
        return;
    }
    for (const auto& client : mClients)
    {
        auto aspect = server->GetAgentAspect(client->id);
        if (aspect)
        {
            client->perceptions = aspect->QueryPerceptors();
        }
        else
        {
            GetLog().Error() << "(TrainControl) ERROR: agent " << client->id << " not found" << std::endl;
        }
    }
}

} // namespace oxygen
