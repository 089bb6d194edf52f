/*
 * Connects one numbered player's Behavior to the simulation loop as a SimControlNode. With a
 * network link it sends the scene command at the start; then, each cycle, it receives a
 * perception, thinks, waits out the thinking time and sends the action, and it closes the link at
 * the end. In debug mode, which the log announces when no Network is found, the action from
 * ActAgent is realised on the in-process agent at the next StartCycle. EndCycle generates the
 * perception text that the next SenseAgent takes, and the TrainServer steps after each think.
 * OnLink resolves the links the other methods use.
 */
#include "control/TrainControl.h"

#include "agent/Behavior.h"
#include "network/Network.h"
#include "oxygen/AgentAspect.h"
#include "oxygen/BaseParser.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/SimulationServer.h"
#include "trainserver/TrainServer.h"
#include "utils/Names.h"
#include "utils/RequiredLink.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ParameterList.h"
#include "zeitgeist/ScriptServer.h"

namespace
{
const std::string kSceneCommand = "(scene " + TrainControl::kRobotScene + ")";
const std::string kThinkingTimeVariable = "Agent.ThinkingTime";
const char* const kNoSimulationServer = "(TrainControl) ERROR: SimulationServer not found\n";

// Both bindings cast obj to TrainControl; DefineClass registers them for this class only.
zeitgeist::ScriptValue getTime(zeitgeist::Object* obj, const zeitgeist::ParameterList&)
{
    return static_cast<TrainControl*>(obj)->GetTime();
}

zeitgeist::ScriptValue getPlayerId(zeitgeist::Object* obj, const zeitgeist::ParameterList&)
{
    return static_cast<TrainControl*>(obj)->GetPlayerId();
}
} // namespace

// Each constructed instance takes the next id, the first being 1; the count is never decreased.
int TrainControl::sPlayerCount = 0;

void Class_TrainControl::DefineClass()
{
    AddBaseClass("oxygen/SimControlNode");
    AddFunction("getTime", &getTime);
    AddFunction("getPlayerId", &getPlayerId);
}

// The think clock starts at construction, so a wait before any perception measures from here.
TrainControl::TrainControl() : mThinkStart(std::clock()), mPlayerId(++sPlayerCount) {}

void TrainControl::OnLink()
{
    SimControlNode::OnLink();
    const auto simulation = std::dynamic_pointer_cast<oxygen::SimulationServer>(GetParent());
    mSimulationServer = simulation;
    // Without a SimulationServer parent, the method returns before the network, behaviour and
    // train server are looked up.
    if (!simulation)
    {
        GetLog().Error() << kNoSimulationServer;
        return;
    }
    mGameControlServer = simulation->GetGameControlServer();
    if (!mGameControlServer)
    {
        GetLog().Error() << "(TrainControl) GameControlServer not found." << std::endl;
    }

    const auto core = GetCore();
    // For player 2 the agent's node is ServerPath + TeamWord + "2", and its Network and Behavior
    // sit beneath it.
    const std::string agentPath = ServerPath + TeamWord + std::to_string(mPlayerId);
    mNetwork = std::dynamic_pointer_cast<Network>(core->Get(agentPath + "/" + NetworkNodeName));
    if (!mNetwork)
    {
        GetLog().Normal() << "(TrainControl) Network not found.Entering Debug Mode" << std::endl;
    }
    mBehavior = std::dynamic_pointer_cast<Behavior>(core->Get(agentPath + "/" + BehaviorNodeName));
    REQUIRE_LINK(mBehavior);
    mTrainServer = std::dynamic_pointer_cast<TrainServer>(core->Get(TrainServer::kNodePath));
    REQUIRE_LINK(mTrainServer);

    if (auto script = core->GetScriptServer())
    {
        script->GetVariable(kThinkingTimeVariable, mThinkingTime);
    }
}

void TrainControl::OnUnlink()
{
    SimControlNode::OnUnlink();
    mSimulationServer.reset();
    mGameControlServer.reset();
    mNetwork.reset();
    mBehavior.reset();
}

void TrainControl::InitSimulation()
{
    if (!IsDebugMode())
    {
        // Without a link there is nothing to play: the loop ends before its
        // first cycle, and the link's failure is reported once, at the end.
        if (mNetwork->Connect())
        {
            mNetwork->PutMessage(kSceneCommand);
        }
        else
        {
            // The robot is still imported after a failed connect; the loop then ends on the quit
            // request.
            RequestQuit();
        }
    }
    ImportRobot();
}

void TrainControl::ImportRobot()
{
    if (!mGameControlServer)
    {
        return;
    }
    // The result of AgentConnect is not checked; a failed connect shows up as a missing aspect
    // below.
    mGameControlServer->AgentConnect(mPlayerId);
    auto aspect = mGameControlServer->GetAgentAspect(mPlayerId);
    if (!aspect)
    {
        GetLog().Error() << "(TrainControl) ERROR: agent not found" << mPlayerId << std::endl;
        return;
    }
    aspect->ImportScene(kRobotScene, zeitgeist::ParameterList());
}

void TrainControl::DoneSimulation()
{
    if (!IsDebugMode())
    {
        mNetwork->Close();
    }
}

void TrainControl::StartCycle()
{
    if (!IsDebugMode() || mSimulationServer.expired() || !mGameControlServer)
    {
        return;
    }
    auto aspect = mGameControlServer->GetAgentAspect(mPlayerId);
    if (!aspect)
    {
        GetLog().Error() << "(TrainControl) ERROR: agent not found" << std::endl;
        return;
    }
    // mAction holds the text that ActAgent produced in the previous cycle.
    aspect->RealizeActions(*mGameControlServer->Parse(mPlayerId, mAction));
}

void TrainControl::SenseAgent()
{
    if (IsDebugMode())
    {
        // This is the text generated by the previous EndCycle.
        mPerception = mGeneratedPerception;
    }
    else if (!mNetwork->GetMessage(mPerception))
    {
        if (mSimulationServer.expired())
        {
            GetLog().Error() << kNoSimulationServer;
            return;
        }
        // this cycle still thinks on the previous perception; the loop ends after it
        mSimulationServer.lock()->Quit();
    }
    // The thinking time is counted from the arrival of the perception.
    RestartThinkClock(ClockEvent::Received);
}

void TrainControl::ActAgent()
{
    // before the first perception (its receive failed and ends the loop) there
    // is nothing to think about and nobody to answer
    if (!IsDebugMode() && !mNetwork->HasReceived())
    {
        return;
    }
    // Without a Behavior the action is an empty command.
    mAction = mBehavior ? mBehavior->Think(mPerception) : std::string();
    if (IsDebugMode())
    {
        if (mTrainServer)
        {
            mTrainServer->Step();
        }
        return;
    }
    WaitForThinkingTime();
    const bool sent = mNetwork->PutMessage(mAction);
    if (!sent)
    {
        RequestQuit();
    }
    // After a failed send the clock restarts only while the simulation still exists.
    if (sent || !mSimulationServer.expired())
    {
        RestartThinkClock(ClockEvent::Sent);
    }
}

void TrainControl::RequestQuit()
{
    if (const auto simulation = mSimulationServer.lock())
    {
        simulation->Quit();
    }
    else
    {
        GetLog().Error() << kNoSimulationServer;
    }
}

double TrainControl::ElapsedMs(std::clock_t start, std::clock_t now)
{
    // The subtraction is done in 32-bit unsigned arithmetic, so a counter that wrapped still gives
    // the short interval: start 0xFFFFFFF0 and now 0x10 give 32 ticks.
    const std::uint32_t ticks = static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(start);
    return static_cast<double>(ticks) / CLOCKS_PER_SEC * 1000.0;
}

void TrainControl::WaitForThinkingTime() const
{
    // A busy wait on processor time: the think time stands for work, not for
    // wall-clock time. A think time that is no number ends it at once.
    while (mThinkingTime > ElapsedMs(mThinkStart, std::clock()))
    {
    }
}

void TrainControl::EndCycle()
{
    if (!IsDebugMode() || mSimulationServer.expired() || !mGameControlServer)
    {
        return;
    }
    auto parser = mGameControlServer->GetParser();
    if (!parser)
    {
        GetLog().Error() << "(TrainControl) ERROR: got no parser from " << " the GameControlServer" << std::endl;
        return;
    }
    auto aspect = mGameControlServer->GetAgentAspect(mPlayerId);
    if (!aspect)
    {
        GetLog().Error() << "(TrainControl) ERROR: agent not found" << mPlayerId << std::endl;
        return;
    }
    const std::string text = parser->Generate(*aspect->QueryPerceptors());
    // An empty text keeps the previous perception, so SenseAgent passes that one on again.
    if (!text.empty())
    {
        mGeneratedPerception = text;
    }
}
