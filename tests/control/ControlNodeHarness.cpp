/*
 * Builds the agent's node tree around a TrainControl node for gtest fixtures and drives the
 * simulation loop with its output captured. The constructor attaches three string streams to the
 * log server, and the destructor detaches them. Build first runs the start-up script and creates
 * the control node, whose player id names the agent path; it then creates each agent node under
 * that path and finally links the control node under the simulation server. StartSimulation, Cycle
 * and TimedCycle each go through Captured, which clears the error and trace streams, captures
 * stdout and stderr, and pulls the perception texts out of the trace. NetworkedControlTest builds
 * with the loopback listener's port, starts the simulation, then accepts the agent's connection
 * and wraps it in a scripted peer.
 */
#include "ControlNodeHarness.h"

#include "agent/worldmodel/WorldModel.h"
#include "network/Network.h"
#include "trainserver/TrainServer.h"
#include "support/FixtureMessages.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/CoreContext.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"

#include <ctime>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace
{
// How long Reply waits for the agent's next message, in milliseconds.
constexpr int kReplyTimeoutMs = 5000;
// Trace lines that start with this carry a perception; Captured keeps the rest of each such line
// in mThought.
const std::string kTracePrefix = "message ";
// The directory the agent's classes are created from; it is put before each class name given to
// New.
const std::string kClassDirectory = "zarvon/";
// The one node skipped when no port is given, and the node that Link and the port setting look up.
const std::string kNetworkNodeName = "network";

/** The agent's nodes and their classes, in start-up's order, which lets each
 *  node's link find the siblings it needs. */
const std::pair<const char*, const char*> kAgentNodes[] = {
    {"worldmodel", "WorldModel"}, {"oppmodel", "OppModel"},     {"tactic", "Tactic"}, {"behavior", "Behavior"},
    {"network", "Network"},       {"trajectory", "Trajectory"}, {"kinematics", "Kinematics"},
    {"walkto", "WalkTo"},         {"kick", "Kick"},             {"getup", "GetUp"},   {"block", "Block"},
};
} // namespace

// These streams take the log's output for the fixture's whole life: mNormal keeps growing, while
// Captured clears the other two before each step.
ControlNodeTest::ControlNodeTest()
{
    auto log = mApp.GetCore()->GetLogServer();
    log->AddStream(&mNormal, zeitgeist::LogServer::eNormal);
    log->AddStream(&mLogErrors, zeitgeist::LogServer::eError);
    log->AddStream(&mTrace, zeitgeist::LogServer::eDebug);
}

// mTrace is destroyed before mApp, so without these removals the log server could write into a
// destroyed stream while the application shuts down.
ControlNodeTest::~ControlNodeTest()
{
    auto log = mApp.GetCore()->GetLogServer();
    log->RemoveStream(&mNormal);
    log->RemoveStream(&mLogErrors);
    log->RemoveStream(&mTrace);
}

// An ASSERT in BuildTree only returns from BuildTree, so the fatal-failure check keeps the link
// from running with mControl or mSimulation unset.
void ControlNodeTest::Build(std::optional<int> port, float thinkingTime)
{
    BuildTree(port, thinkingTime);
    if (!HasFatalFailure())
    {
        LinkControlNode();
    }
}

void ControlNodeTest::BuildTree(std::optional<int> port, float thinkingTime)
{
    auto& script = *mApp.GetScriptServer();
    // The start-up script must run before the settings and classes below; if it fails, the ASSERT
    // returns at once and leaves mControl empty.
    ASSERT_TRUE(script.Run("spark.rb"));
    script.CreateVariable("Agent.ThinkingTime", thinkingTime);
    script.CreateVariable("Agent.Challenge", 1);
    auto core = mApp.GetCore();
    // Registers the classes that the zarvon/ names below are created from.
    SimSpark::RegisterClasses(*core);
    // The control node is made before any agent node because its player id names the path the loop
    // below creates under.
    mControl = std::dynamic_pointer_cast<TrainControl>(core->New(kClassDirectory + "TrainControl"));
    ASSERT_TRUE(mControl);

    // New with a path installs the created node at that path within this context.
    auto context = core->CreateContext();
    auto trainServer =
        std::dynamic_pointer_cast<TrainServer>(context->New(kClassDirectory + "TrainServer", TrainServer::kNodePath));
    ASSERT_TRUE(trainServer);
    // the robot parts the world model reads are this agent's
    trainServer->SetActiveId(std::to_string(mControl->GetPlayerId()));
    for (const auto& [name, className] : kAgentNodes)
    {
        // Without a port no network node is made, so the control node later finds none and runs
        // in-process.
        if (name == kNetworkNodeName && !port)
        {
            continue;
        }
        // The node's name is streamed so a failure shows which node could not be made.
        ASSERT_TRUE(context->New(kClassDirectory + className, AgentPath() + "/" + name)) << name;
    }
    // The port is set after the node exists and before StartSimulation connects.
    if (port)
    {
        auto network = std::dynamic_pointer_cast<Network>(core->Get(AgentPath() + "/" + kNetworkNodeName));
        ASSERT_TRUE(network);
        network->SetPort(*port);
    }
    // Kept for LinkControlNode and for the cycle helpers.
    mSimulation = mApp.GetSimulationServer();
}

void ControlNodeTest::LinkControlNode()
{
    // The name carries the player id, so for example id 3 gives "traincontrol3".
    mControl->SetName("traincontrol" + std::to_string(mControl->GetPlayerId()));
    // Once linked, the simulation server's Init, Cycle and Done reach the control node too.
    mSimulation->AddChildReference(mControl);
}

// Only the error and trace streams are cleared, so they hold just this step's text; mNormal is
// left to accumulate.
template <class Step> void ControlNodeTest::Captured(Step step)
{
    mLogErrors.str("");
    mTrace.str("");
    CaptureStdout();
    CaptureStderr();
    // Each GetCaptured call ends its own capture and returns what the step printed.
    step();
    mErr = GetCapturedStderr();
    mOut = GetCapturedStdout();
    // mThought is rebuilt from scratch each step; a trace line of just "message " yields an empty
    // entry, as the first in-process cycle shows.
    mThought.clear();
    std::istringstream trace(mTrace.str());
    for (std::string line; std::getline(trace, line);)
    {
        // rfind from position 0 acts as a starts-with test, so lines without the prefix are
        // skipped.
        if (line.rfind(kTracePrefix, 0) == 0)
        {
            mThought.push_back(line.substr(kTracePrefix.size()));
        }
    }
}

void ControlNodeTest::StartSimulation()
{
    Captured([this] { mSimulation->Init(); });
}

void ControlNodeTest::Cycle()
{
    Captured([this] { mSimulation->Cycle(); });
}

// The clock is read inside the step, so the capture set-up and the trace parsing afterwards are
// not counted.
double ControlNodeTest::TimedCycle()
{
    std::clock_t before = 0;
    std::clock_t after = 0;
    Captured([&] {
        before = std::clock();
        mSimulation->Cycle();
        after = std::clock();
    });
    // std::clock measures processor time, not wall time, and ElapsedMs tolerates a wrapped tick
    // count.
    return TrainControl::ElapsedMs(before, after);
}

// For example, player id 1 gives "/sys/server/zarvon1".
std::string ControlNodeTest::AgentPath() const
{
    return "/sys/server/zarvon" + std::to_string(mControl->GetPlayerId());
}

std::string ControlNodeTest::AspectPath() const
{
    return "/usr/scene/AgentAspect" + std::to_string(mControl->GetPlayerId());
}

// Returns null when no world model stands at that path; unlike Link, it records no failure.
std::shared_ptr<WorldModel> ControlNodeTest::World() const
{
    return std::dynamic_pointer_cast<WorldModel>(mApp.GetCore()->Get(AgentPath() + "/worldmodel"));
}

std::shared_ptr<Network> ControlNodeTest::Link() const
{
    // EXPECT rather than ASSERT: a missing node is recorded as a failure, but the null pointer is
    // still returned to the caller.
    auto network = std::dynamic_pointer_cast<Network>(mApp.GetCore()->Get(AgentPath() + "/" + kNetworkNodeName));
    EXPECT_TRUE(network);
    return network;
}

// The agent is built to connect to the listener's own port.
void NetworkedControlTest::Connect(float thinkingTime)
{
    Build(static_cast<int>(mListener.GetPort()), thinkingTime);
    if (HasFatalFailure())
    {
        return;
    }
    StartSimulation();
    // StartSimulation has already made the agent connect, so Accept takes that connection.
    const int descriptor = mListener.Accept();
    ASSERT_GE(descriptor, 0);
    mPeer = std::make_unique<ScriptedPeer>(descriptor);
}

std::string NetworkedControlTest::Reply()
{
    std::string reply;
    // On a timeout a failure is recorded and an empty string is returned.
    EXPECT_TRUE(mPeer->Receive(reply, kReplyTimeoutMs));
    return reply;
}

std::vector<std::string> Perceptions(int count)
{
    // Takes the recorded "playon" messages and cuts them to count cycles.
    return PerceptionsForCycles(ReadFixtureMessages(RealServerPerceptions("playon")), count);
}

// Spins instead of sleeping, because only spinning uses up the processor time that std::clock
// counts.
void BurnProcessorTime(double ms)
{
    const std::clock_t start = std::clock();
    while (TrainControl::ElapsedMs(start, std::clock()) < ms)
    {
    }
}
