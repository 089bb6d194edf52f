/*
 * Drives a SimulationServer created by class path in a fresh zeitgeist core and installed at
 * /sys/server/simulation. The server's children are RecordingNode objects that append "tag:event"
 * strings to one shared trace, so tests can check the order of callbacks. Physics and rule steps
 * are lambdas that count their calls or write to the same trace, which places them among the node
 * events. SetUp must run first, because it registers the oxygen classes that New needs. AddNode
 * then attaches the recording children in the order the tests expect events to reach them.
 */
#include "oxygen/OxygenClasses.h"
#include "oxygen/SimControlNode.h"
#include "oxygen/SimulationServer.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

using Trace = std::vector<std::string>;

// Records every simulation callback it receives as "tag:event". The trace is held by reference, so
// it must outlive the node; the fixture's member trace does.
class RecordingNode : public oxygen::SimControlNode
{
public:
    RecordingNode(Trace& trace, std::string tag) : mTrace(trace), mTag(std::move(tag)) {}

    void InitSimulation() override { Record("init"); }
    void DoneSimulation() override { Record("done"); }
    void StartCycle() override { Record("start"); }
    void SenseAgent() override { Record("sense"); }
    void ActAgent() override { Record("act"); }
    void EndCycle() override { Record("end"); }

    bool UsesPhysics() const override { return usesPhysics; }

    // Runs right after "act" is recorded, so a test can act in the middle of a cycle, for example
    // by quitting the run.
    std::function<void()> onAct;
    // Returned by UsesPhysics; the physics test sets it per node to decide whether the physics and
    // rule steps run.
    bool usesPhysics = true;

private:
    void Record(const std::string& event)
    {
        // The entry is pushed before onAct runs, so "b:act" appears in the trace ahead of anything
        // the hook causes.
        mTrace.push_back(mTag + ":" + event);
        if (event == "act" && onAct)
        {
            onAct();
        }
    }

    Trace& mTrace;
    std::string mTag;
};

class SimulationServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classes must be registered before New can resolve "oxygen/SimulationServer". ASSERT
        // in SetUp stops the test if creation or installation fails.
        oxygen::RegisterClasses(*mZeitgeist.GetCore());
        mServer = std::dynamic_pointer_cast<oxygen::SimulationServer>(
            mZeitgeist.GetCore()->New("oxygen/SimulationServer"));
        ASSERT_TRUE(mServer);
        ASSERT_TRUE(mZeitgeist.GetCore()->Install(mServer, "/sys/server/simulation"));
    }

    std::shared_ptr<RecordingNode> AddNode(const std::string& tag)
    {
        auto node = std::make_shared<RecordingNode>(mTrace, tag);
        // This name becomes the child's name under the server, which is how the install test finds
        // "control1" already taken.
        node->SetName(tag);
        // Children are appended, so nodes get each event in the order they were added.
        mServer->AddChildReference(node);
        return node;
    }

    zeitgeist::Zeitgeist mZeitgeist;
    std::shared_ptr<oxygen::SimulationServer> mServer;
    // Shared by every RecordingNode the fixture creates, through their references.
    Trace mTrace;
};

TEST_F(SimulationServerTest, DeliversEachEventToAllNodesInChildOrder)
{
    AddNode("a");
    auto b = AddNode("b");
    int physicsSteps = 0;
    mServer->SetPhysicsStep([&](float step) {
        EXPECT_FLOAT_EQ(step, 0.02f);
        ++physicsSteps;
        mTrace.push_back("physics");
    });
    mServer->SetControlStep([&](float step) {
        EXPECT_FLOAT_EQ(step, 0.02f);
        mTrace.push_back("rules");
    });
    // Quitting during b's act still lets the cycle finish: physics, rules and both end events
    // follow. Then done reaches every node, so exactly one 0.02 s cycle elapses.
    b->onAct = [&] { mServer->Quit(); };

    mServer->Run();

    // Each phase reaches all nodes in child order before the next phase begins, and physics and
    // then rules run between act and end.
    const Trace expected = {"a:init",  "b:init", "a:start", "b:start", "a:sense", "b:sense", "a:act",
                            "b:act",   "physics", "rules",  "a:end",  "b:end",   "a:done",  "b:done"};
    EXPECT_EQ(mTrace, expected);
    EXPECT_EQ(physicsSteps, 1);
    EXPECT_EQ(mServer->GetCycle(), 1);
    EXPECT_FLOAT_EQ(mServer->GetTime(), 0.02f);
}

TEST_F(SimulationServerTest, PhysicsAndRulesAreSteppedUnlessEveryControlNodePlaysElsewhere)
{
    const struct
    {
        std::vector<bool> nodesUsingPhysics;
        bool stepped;
    } cases[] = {{{}, true}, {{true}, true}, {{false}, false}, {{false, true}, true}, {{false, false}, false}};
    for (const auto& c : cases)
    {
        // Removes the previous case's nodes so each case sees only its own list.
        const auto previous = mServer->GetChildren();
        for (const auto& child : previous)
        {
            mServer->RemoveChildReference(child);
        }
        for (std::size_t i = 0; i < c.nodesUsingPhysics.size(); ++i)
        {
            AddNode("n" + std::to_string(i))->usesPhysics = c.nodesUsingPhysics[i];
        }
        int physicsSteps = 0;
        int ruleSteps = 0;
        // Replaced in every case, so the counters belong to the current case only.
        mServer->SetPhysicsStep([&](float) { ++physicsSteps; });
        mServer->SetControlStep([&](float) { ++ruleSteps; });
        const float before = mServer->GetTime();
        mServer->Cycle();
        EXPECT_EQ(physicsSteps, c.stepped ? 1 : 0) << c.nodesUsingPhysics.size() << " nodes";
        EXPECT_EQ(ruleSteps, physicsSteps) << "the rules judge the step, so they rest with it";
        // The clock advances by 0.02 s whether or not physics stepped.
        EXPECT_FLOAT_EQ(mServer->GetTime(), before + 0.02f) << "the clock runs either way";
    }
}

TEST_F(SimulationServerTest, NodeTimeFollowsActAndNodesAheadAreSkipped)
{
    auto a = AddNode("a");
    auto late = AddNode("late");
    // Ahead of the simulation by 0.0051 s, just past a margin of 0.005. The node misses start,
    // sense and act, but still gets end, by which time the clock has reached 0.02.
    late->SetTime(0.0051f); // just past the margin: skipped until the simulation catches up

    mServer->Cycle();
    // A node's time follows the act phase: after one cycle it matches the server's 0.02 s.
    EXPECT_FLOAT_EQ(a->GetTime(), 0.02f);
    // by the end event the simulation time has caught up with the late node
    const Trace firstCycle = {"a:start", "a:sense", "a:act", "a:end", "late:end"};
    EXPECT_EQ(mTrace, firstCycle);

    mTrace.clear();
    mServer->Cycle();
    // In the second cycle both nodes get start, sense, act and end: 2 × 4 = 8 entries.
    EXPECT_EQ(mTrace.size(), 8u);
}

TEST_F(SimulationServerTest, NodeWithinMarginIsNotSkipped)
{
    auto a = AddNode("a");
    // Exactly at the 0.005 s margin, so the node is not skipped and its first entry is "start".
    a->SetTime(0.005f);
    mServer->Cycle();
    EXPECT_EQ(mTrace.front(), "a:start");
}

TEST_F(SimulationServerTest, ResetTimeAndInstallByClassPath)
{
    mServer->Cycle();
    mServer->Cycle();
    // Checked with a tolerance because adding 0.02 twice in float need not give exactly 0.04.
    EXPECT_NEAR(mServer->GetTime(), 0.04f, 1e-6f);

    zeitgeist::ScriptValue result;
    // Called by its script name with no parameters; the clock returns to zero.
    EXPECT_TRUE(mServer->Invoke("resetTime", zeitgeist::ParameterList(), result));
    EXPECT_FLOAT_EQ(mServer->GetTime(), 0.0f);

    // Creates the node by class path and installs it under the server by name. An unknown class
    // returns false and leaves nothing at the path.
    EXPECT_TRUE(mServer->InitControlNode("oxygen/SimControlNode", "control1"));
    EXPECT_TRUE(std::dynamic_pointer_cast<oxygen::SimControlNode>(
        mZeitgeist.GetCore()->Get("/sys/server/simulation/control1")));
    EXPECT_FALSE(mServer->InitControlNode("oxygen/NoSuchClass", "control2"));
    EXPECT_FALSE(mZeitgeist.GetCore()->Exists("/sys/server/simulation/control2"));
}

TEST_F(SimulationServerTest, InstallRefusesANameAChildHasAndLogsIt)
{
    std::ostringstream errors;
    // Captures only error-level log output, so the comparison below sees exactly one message.
    mZeitgeist.GetCore()->GetLogServer()->AddStream(&errors, zeitgeist::LogServer::eError);
    auto first = AddNode("control1");
    EXPECT_FALSE(mServer->InitControlNode("oxygen/SimControlNode", "control1"));
    EXPECT_EQ(errors.str(), "(SimulationServer) ERROR: cannot install control node 'control1': the name is taken\n");
    EXPECT_EQ(mServer->GetChildren().size(), 1u);
    // The child that already had the name stays in place and remains the one found at the path.
    EXPECT_EQ(mZeitgeist.GetCore()->Get("/sys/server/simulation/control1"), first);
    // The log server was given the stream's address, so the stream is removed before the local
    // goes out of scope.
    mZeitgeist.GetCore()->GetLogServer()->RemoveStream(&errors);
}

} // namespace
