/*
 * Builds and starts the zarvon3d agent on the spark framework: the constructor registers two
 * oxygen classes and creates the plugin, then InitApp prints the banner, handles "--help", runs
 * "zarvon3d.rb", registers the system's classes, creates the node tree and opens the log file,
 * returning false at the first check that fails. The tree is a TrainServer node plus the agent's
 * nodes under one agent path, with the Network node given host and port from script variables. The
 * control node is installed last and decides InitApp's result. After the simulation loop,
 * ReportLinkEnd turns the Network node's report into the exit status.
 */
#include "app/SimSpark.h"

#include "agent/Behavior.h"
#include "agent/OppModel.h"
#include "agent/Tactic.h"
#include "agent/worldmodel/WorldModel.h"
#include "control/TrainControl.h"
#include "network/Network.h"
#include "oxygen/Behavior.h"
#include "oxygen/SimulationServer.h"
#include "oxygen/TrainControl.h"
#include "plugin/Plugin.h"
#include "skill/Action.h"
#include "skill/Block.h"
#include "skill/GetUp.h"
#include "skill/Kick.h"
#include "skill/Walk.h"
#include "skill/WalkTo.h"
#include "trainserver/TrainServer.h"
#include "trainserver/TrainSystem.h"
#include "utils/Kinematics.h"
#include "utils/Names.h"
#include "utils/Trajectory.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/CoreContext.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"

#include <iostream>

namespace
{
const std::string kStartupScript = "zarvon3d.rb";
// Every class but TrainSystem is registered under this directory, and nodes are created by this
// directory plus the class name.
const std::string kClassDirectory = TeamWord + "/";
/** TrainSystem alone lives in the root class directory. */
const std::string kRootClassDirectory = "/";

/** One process runs one agent. */
const std::string kAgentNumber = "1";
// Each node of this agent hangs below this path, and ReportLinkEnd finds the Network node through
// it too.
const std::string kAgentPath = ServerPath + TeamWord + kAgentNumber + "/";
const std::string kControlNodeName = "traincontrol" + kAgentNumber;

/** The agent's nodes below the agent path, in the order that lets each node's
 *  link find the siblings it needs already there. */
struct AgentNode
{
    std::string name;
    std::string className;
};
const AgentNode kAgentNodes[] = {
    {WorldModelNodeName, "WorldModel"},
    {OppModelNodeName, "OppModel"},
    {TacticNodeName, "Tactic"},
    {BehaviorNodeName, "Behavior"},
    {NetworkNodeName, "Network"},
    {TrajectoryNodeName, "Trajectory"},
    {KinematicsNodeName, "Kinematics"},
    {WalkToActionName, "WalkTo"},
    {KickActionName, "Kick"},
    {GetUpActionName, "GetUp"},
    {BlockActionName, "Block"},
};

const char* const kBanner[] = {
    "-------------------------------------------",
    "-     The RoboCup Simulation 3D League    -",
    "-                                         -",
    "-             Team Zarvon3D               -",
    "-                                         -",
    "-------------------------------------------",
};

const std::string kHelpOption = "--help";
const std::string kHostVariable = "Agent.Host";
const std::string kPortVariable = "Agent.Port";
const std::string kLogFileVariable = "Agent.LogFile";
} // namespace

SimSpark::SimSpark(const std::string& relPathPrefix) : spark::Spark(relPathPrefix)
{
    RegisterOxygenClasses(*GetCore());
    mPlugin = std::make_shared<plugin::Plugin>(GetZeitgeist());
}

SimSpark::~SimSpark()
{
    // mLogFile is destroyed after this body, so the log server must stop writing to it first.
    GetLog().RemoveStream(&mLogFile);
}

void SimSpark::RegisterOxygenClasses(zeitgeist::Core& core)
{
    core.RegisterClassObject(std::make_shared<oxygen::Class_TrainControl>(), "oxygen/");
    core.RegisterClassObject(std::make_shared<oxygen::Class_Behavior>(), "oxygen/");
}

void SimSpark::RegisterClasses(zeitgeist::Core& core)
{
    // One line per class, in this order: TrainControl, WorldModel, Behavior,
    // Tactic, OppModel, TrainServer, TrainSystem, Network, Trajectory,
    // Kinematics, Action, Walk, WalkTo, Kick, GetUp, Block.
    core.RegisterClassObject(std::make_shared<Class_TrainControl>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_WorldModel>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_Behavior>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_Tactic>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_OppModel>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_TrainServer>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_TrainSystem>(), kRootClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_Network>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_Trajectory>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_Kinematics>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_Action>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_Walk>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_WalkTo>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_Kick>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_GetUp>(), kClassDirectory);
    core.RegisterClassObject(std::make_shared<Class_Block>(), kClassDirectory);
}

bool SimSpark::InitApp(int argc, char** argv)
{
    PrintGreeting();
    if (!ProcessCmdLine(argc, argv))
    {
        return false;
    }
    // without its settings the agent would play against whatever server the defaults name
    if (!RunStartupScript(kStartupScript))
    {
        return false;
    }
    // Registration must come before InitAgentNodes, which creates nodes by these class names.
    RegisterClasses(*GetCore());
    // without its control node the loop would run with nothing to control
    if (!InitAgentNodes())
    {
        return false;
    }
    // Opened last, so messages from the earlier steps reach only the streams the log server had
    // before.
    OpenLogFile();
    return true;
}

void SimSpark::PrintGreeting()
{
    for (const char* line : kBanner)
    {
        std::cout << line << '\n';
    }
}

bool SimSpark::ProcessCmdLine(int argc, char** argv)
{
    // Every argument, the program name included, is compared to "--help"; all other arguments are
    // ignored.
    for (int i = 0; i < argc; ++i)
    {
        if (argv[i] != nullptr && argv[i] == kHelpOption)
        {
            PrintHelp();
            return false;
        }
    }
    return true;
}

void SimSpark::PrintHelp()
{
    GetLog().Normal() << "\nusage: zarvon3d [options]\n"
                      << "\noptions:\n"
                      << " --help\t print this message.\n"
                      << "\n";
}

bool SimSpark::InitAgentNodes()
{
    auto script = GetScriptServer();
    std::string host;
    // Host and port are applied only when the script sets them; otherwise the Network node keeps
    // its own defaults.
    const bool hasHost = script->GetVariable(kHostVariable, host);
    int port = 0;
    const bool hasPort = script->GetVariable(kPortVariable, port);

    auto simulation = GetSimulationServer();
    auto context = GetCore()->CreateContext();
    // The TrainServer node sits at its own path, outside the agent's subtree, and is created
    // before the agent's nodes.
    context->New(kClassDirectory + "TrainServer", TrainServer::kNodePath);
    for (const AgentNode& node : kAgentNodes)
    {
        auto created = context->New(kClassDirectory + node.className, kAgentPath + node.name);
        // Only the Network node, found by the cast, is configured; every other node, and a null
        // result from New, gives null and is skipped.
        auto network = std::dynamic_pointer_cast<Network>(created);
        if (!network)
        {
            continue;
        }
        if (hasHost)
        {
            network->SetServer(host);
        }
        if (hasPort)
        {
            // a port outside 1..65535 is refused with a message; the default stays
            network->SetPort(port);
        }
    }
    // Its result is the one failure this function reports; a node that New could not create does
    // not stop start-up.
    return simulation->InitControlNode(kClassDirectory + "TrainControl", kControlNodeName);
}

void SimSpark::OpenLogFile()
{
    zeitgeist::LogServer& log = GetLog();
    std::string fileName;
    // An empty name counts as no log file; an existing file is truncated on each start.
    if (GetScriptServer()->GetVariable(kLogFileVariable, fileName) && !fileName.empty())
    {
        mLogFile.open(fileName, std::ios::out | std::ios::trunc);
        if (mLogFile)
        {
            log.AddStream(&mLogFile, zeitgeist::LogServer::eAll);
        }
        else
        {
            // A file that can't be opened costs only this message; start-up goes on without it.
            log.Error() << "(SimSpark) ERROR: cannot open the log file '" << fileName << "'\n";
        }
    }
}

int SimSpark::ReportLinkEnd()
{
    // Looks the node up by the same path InitAgentNodes created it under.
    auto network = std::dynamic_pointer_cast<Network>(GetCore()->Get(kAgentPath + NetworkNodeName));
    // without a network node the agent ran in-process: there was no link to fail
    if (!network)
    {
        return 0;
    }
    return network->ReportEnd() ? 0 : 1;
}
