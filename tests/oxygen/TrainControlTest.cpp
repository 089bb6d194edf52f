/*
 * Tests the TrainControl control node, which ties in-process Behavior objects to agents of the
 * game control server and runs their think step inside the simulation cycle. The fixture builds a
 * core with the simulation server, a scene and a game control server, and InstallControl adds the
 * control node the way a script would. Each behaviour then created under /usr/agents gets an agent
 * whose aspect the test reaches by client id. Probe perceptors and recording effectors attached to
 * an aspect show which perceptions reach the behaviour and which command text comes back out.
 * Error log output is gathered in a string stream, so each test can check the exact lines.
 */
#include "app/SimSpark.h"
#include "oxygen/AgentAspect.h"
#include "oxygen/Behavior.h"
#include "oxygen/Effector.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/OxygenClasses.h"
#include "oxygen/Perceptor.h"
#include "oxygen/Scene.h"
#include "oxygen/SceneClasses.h"
#include "oxygen/SimulationServer.h"
#include "oxygen/TrainControl.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/CoreContext.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/** An in-process agent that records the perceptions it is given. */
class TestBehavior : public oxygen::Behavior
{
public:
    bool Init() override { return true; }
    void Think(std::shared_ptr<oxygen::PredicateList> perceptions) override
    {
        // The pointer is stored even when null, as the first cycle passes it; onThink runs
        // afterwards, so it sees a count that includes this call.
        received.push_back(perceptions);
        if (onThink)
        {
            onThink(*this);
        }
    }

    std::vector<std::shared_ptr<oxygen::PredicateList>> received;
    std::function<void(TestBehavior&)> onThink;
};

/** Tells its cycle count as the predicate "probe". */
class ProbePerceptor : public oxygen::Perceptor
{
public:
    bool Percept(oxygen::PredicateList& predicates) override
    {
        // Pre-increment makes the first value 1, so the value counts the Percept calls made so
        // far.
        predicates.AddPredicate("probe").GetParameters().AddValue(++count);
        return true;
    }
    int count = 0;
};

/** Records the first value of every action it realises. */
class RecordingEffector : public oxygen::Effector
{
public:
    void Realize(const oxygen::Predicate& action) override
    {
        std::string value;
        auto iter = action.GetParameters().begin();
        // Reads the action's first parameter as text, so (he1 1.5) records 1.5.
        action.GetParameters().AdvanceValue(iter, value);
        realized.push_back(value);
    }
    std::vector<std::string> realized;
};

class TrainControlTest : public ::testing::Test
{
protected:
    TrainControlTest()
    {
        core = zeitgeist.GetCore();
        core->GetLogServer()->AddStream(&errors, zeitgeist::LogServer::eError);
        oxygen::RegisterClasses(*core);
        // the classes as the application registers them
        SimSpark::RegisterOxygenClasses(*core);
        // Registered under test/ with oxygen/Behavior as its base, so it inherits the base's
        // script functions such as setCommand.
        core->RegisterClassObject(
            std::make_shared<zeitgeist::ConcreteClass<TestBehavior>>("TestBehavior", "oxygen/Behavior"), "test/");
        simulation = std::dynamic_pointer_cast<oxygen::SimulationServer>(
            core->CreateContext()->New("oxygen/SimulationServer", "/sys/server/simulation"));
        core->CreateContext()->New("oxygen/Scene", "/usr/scene");
        // The game control server is made last and can be made again through CreateGameControl
        // after a test unlinks it.
        CreateGameControl();
    }

    void CreateGameControl()
    {
        gameControl = std::dynamic_pointer_cast<oxygen::GameControlServer>(
            core->CreateContext()->New("oxygen/GameControlServer", "/sys/server/gamecontrol"));
    }

    /** Installs the control node as a script would. */
    void InstallControl()
    {
        // The node lands at /sys/server/simulation/TrainControl, the path that behaviours look up
        // when they are linked.
        ASSERT_TRUE(simulation->InitControlNode("oxygen/TrainControl", "TrainControl"));
        control = std::dynamic_pointer_cast<oxygen::TrainControl>(core->Get("/sys/server/simulation/TrainControl"));
        ASSERT_TRUE(control);
    }

    std::shared_ptr<TestBehavior> LinkBehavior(const std::string& name)
    {
        // Creating the node under /usr/agents links it, which registers it with the control node
        // and gives it the next client id.
        return std::dynamic_pointer_cast<TestBehavior>(
            core->CreateContext()->New("test/TestBehavior", "/usr/agents/" + name));
    }

    std::shared_ptr<oxygen::AgentAspect> Aspect(int id) const { return gameControl->GetAgentAspect(id); }

    template <class T> std::shared_ptr<T> AddToAspect(int id, const std::string& name)
    {
        auto leaf = std::make_shared<T>();
        leaf->SetName(name);
        Aspect(id)->AddChildReference(leaf);
        return leaf;
    }

    // Returns the error log and clears it, so each check sees only the lines written since the
    // last call.
    std::string TakeErrors()
    {
        std::string text = errors.str();
        errors.str("");
        return text;
    }

    zeitgeist::ScriptValue SetCommand(TestBehavior& behavior, const zeitgeist::ParameterList& args)
    {
        zeitgeist::ScriptValue result;
        EXPECT_TRUE(behavior.Invoke("setCommand", args, result));
        return result;
    }

    // declared first: the log writes to it until the tree is shut down
    std::ostringstream errors;
    zeitgeist::Zeitgeist zeitgeist;
    std::shared_ptr<zeitgeist::Core> core;
    std::shared_ptr<oxygen::SimulationServer> simulation;
    std::shared_ptr<oxygen::GameControlServer> gameControl;
    std::shared_ptr<oxygen::TrainControl> control;
};

TEST_F(TrainControlTest, ClassesAreRegisteredAsTheFrameworkSees)
{
    // A core of the real application: its constructor registers them before any script runs.
    SimSpark app("../../");
    // The application's own core, not the fixture's, shows that the classes exist before any
    // script runs.
    auto appCore = app.GetCore();
    auto controlClass = appCore->GetClass("oxygen/TrainControl");
    ASSERT_TRUE(controlClass);
    EXPECT_TRUE(controlClass->SupportsClass("oxygen/SimControlNode"));
    EXPECT_TRUE(std::dynamic_pointer_cast<oxygen::TrainControl>(appCore->New("oxygen/TrainControl")));
    auto behaviorClass = appCore->GetClass("oxygen/Behavior");
    ASSERT_TRUE(behaviorClass);
    EXPECT_TRUE(behaviorClass->SupportsClass("zeitgeist/Leaf"));
    EXPECT_TRUE(behaviorClass->GetFunction("setCommand"));
    EXPECT_FALSE(appCore->New("oxygen/Behavior")) << "the behaviour base is abstract";
    EXPECT_TRUE(core->GetClass("test/TestBehavior")->GetFunction("setCommand")) << "derived classes inherit it";
}

TEST_F(TrainControlTest, ClientIdsCountUpAndAreNeverReused)
{
    InstallControl();
    auto first = LinkBehavior("first");
    LinkBehavior("second");
    EXPECT_TRUE(Aspect(1));
    EXPECT_TRUE(Aspect(2));

    // Unlinking removes agent 1, and the next behaviour gets id 3 rather than the freed 1.
    first->Unlink();
    EXPECT_FALSE(Aspect(1)) << "unlinking disconnects the agent";
    LinkBehavior("third");
    EXPECT_TRUE(Aspect(3));
    EXPECT_FALSE(Aspect(1));
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainControlTest, FirstThinkGetsNoPerceptionsThenTheAspectsPerceptions)
{
    InstallControl();
    auto behavior = LinkBehavior("agent");
    AddToAspect<ProbePerceptor>(1, "probe");

    simulation->Cycle();
    ASSERT_EQ(1u, behavior->received.size());
    // The first think gets a null list, because no perceptions are gathered before the first
    // cycle.
    EXPECT_FALSE(behavior->received[0]);

    simulation->Cycle();
    ASSERT_EQ(2u, behavior->received.size());
    ASSERT_TRUE(behavior->received[1]);
    ASSERT_EQ(1u, behavior->received[1]->GetSize());
    // The second think gets the single predicate that the probe perceptor added through agent 1's
    // aspect.
    EXPECT_EQ("probe", (*behavior->received[1])[0].GetName());
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainControlTest, CommandTextIsRealisedAtTheStartOfTheNextCycle)
{
    InstallControl();
    auto behavior = LinkBehavior("agent");
    auto effector = AddToAspect<RecordingEffector>(1, "he1");
    // text the behaviour holds before its first think does not reach the first cycle start
    behavior->SetCommand("(he1 9)");
    behavior->onThink = [](TestBehavior& self) {
        if (self.received.size() == 1)
        {
            self.SetCommand("(he1 1.5)");
        }
    };

    simulation->Cycle();
    EXPECT_TRUE(effector->realized.empty()) << "the first cycle start parses the client's empty text";
    // onThink set (he1 1.5) during the first cycle; that text goes out at the end of the cycle and
    // is realised at the start of the second.
    simulation->Cycle();
    EXPECT_EQ(std::vector<std::string>{"1.5"}, effector->realized);

    // text set by a script between cycles goes out with the next act
    zeitgeist::ParameterList args;
    args.AddValue("(he1 -2)");
    EXPECT_EQ(zeitgeist::ScriptValue(true), SetCommand(*behavior, args));
    // Cycle 3 realises 1.5 again because the behaviour still holds that text; -2 goes out at the
    // end of cycle 3 and is realised at the start of cycle 4.
    simulation->Cycle();
    simulation->Cycle();
    EXPECT_EQ((std::vector<std::string>{"1.5", "1.5", "-2"}), effector->realized);
}

TEST_F(TrainControlTest, UnlinkedBehaviorIsForgottenAndNotKeptAlive)
{
    InstallControl();
    auto behavior = LinkBehavior("agent");
    std::weak_ptr<TestBehavior> watch = behavior;
    simulation->Cycle();
    ASSERT_EQ(1u, behavior->received.size());

    behavior->Unlink();
    simulation->Cycle();
    // An unlinked behaviour gets no further think calls, and its agent is gone.
    EXPECT_EQ(1u, behavior->received.size());
    EXPECT_FALSE(Aspect(1));

    behavior.reset();
    EXPECT_TRUE(watch.expired()) << "the control node must not own the behaviour";
    simulation->Cycle();
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainControlTest, BehaviorDestroyedWithoutDeregistrationIsSkipped)
{
    InstallControl();
    std::weak_ptr<TestBehavior> watch = LinkBehavior("agent");
    // with the control node away, the behaviour's unlinking cannot deregister it
    control->Unlink();
    // Deleting the node destroys the behaviour while the control node still lists it.
    core->Delete("/usr/agents/agent");
    ASSERT_TRUE(watch.expired());
    // The control node is put back by hand, so the next cycle meets the stale entry and must skip
    // it.
    simulation->AddChildReference(control);
    TakeErrors();

    simulation->Cycle();
    EXPECT_TRUE(Aspect(1)) << "its agent stays connected";
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainControlTest, ControlNodeWithoutGameControlLogsAndRegistersNothing)
{
    gameControl->Unlink();
    InstallControl();
    // Without a game control server the control node cannot register agents; this error is logged
    // once, when the node is linked.
    EXPECT_EQ("(TrainControl) ERROR: (OnLink) GameControlServer get failed\n", TakeErrors());

    auto behavior = LinkBehavior("agent");
    // A server created later does not help: the behaviour linked before it was never registered,
    // so it gets no think call and no agent.
    CreateGameControl();
    simulation->Cycle();
    simulation->Cycle();
    EXPECT_TRUE(behavior->received.empty());
    EXPECT_FALSE(Aspect(1));
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainControlTest, ClientsThinkOnWhileTheGameControlServerIsGone)
{
    InstallControl();
    auto behavior = LinkBehavior("agent");
    gameControl->Unlink();
    simulation->Cycle();
    // Thinking goes on without the server: the behaviour still gets its one call.
    EXPECT_EQ(1u, behavior->received.size());
    EXPECT_EQ("", TakeErrors()) << "cycle start and end do nothing without the server";
}

TEST_F(TrainControlTest, MissingAgentIsReportedAndKeepsItsPerceptions)
{
    InstallControl();
    auto behavior = LinkBehavior("agent");
    simulation->Cycle();
    // Agent 1 is removed without the control node's knowledge, so the next cycle cannot find it.
    gameControl->AgentDisappear(1);

    simulation->Cycle();
    // One line comes from the cycle start and one from a later step of the same cycle.
    EXPECT_EQ("(TrainControl) ERROR: StartCycle agent 1 not found\n"
              "(TrainControl) ERROR: agent 1 not found\n",
              TakeErrors());
    const auto kept = behavior->received.back();
    ASSERT_TRUE(kept);
    simulation->Cycle();
    // The same list object is passed again rather than a new one.
    EXPECT_EQ(kept, behavior->received.back());
}

TEST_F(TrainControlTest, BehaviorMayUnlinkItselfWhileThinking)
{
    InstallControl();
    auto quitter = LinkBehavior("quitter");
    auto stayer = LinkBehavior("stayer");
    // The quitter unlinks during its first think, and the cycle must carry on with the stayer.
    quitter->onThink = [](TestBehavior& self) { self.Unlink(); };

    simulation->Cycle();
    simulation->Cycle();
    // The quitter thought once and the stayer in both cycles; only the quitter's agent is gone.
    EXPECT_EQ(1u, quitter->received.size());
    EXPECT_EQ(2u, stayer->received.size());
    EXPECT_FALSE(Aspect(1));
    EXPECT_TRUE(Aspect(2));
}

TEST_F(TrainControlTest, BehaviorLinkedBeforeTheControlNodeStaysUnregistered)
{
    // Linked before the control node exists, so it logs the error and is not registered later on.
    auto behavior = LinkBehavior("early");
    EXPECT_EQ("(Behavior) ERROR: (OnLink) TrainControl not found\n", TakeErrors());
    InstallControl();
    simulation->Cycle();
    EXPECT_TRUE(behavior->received.empty());
    EXPECT_FALSE(Aspect(1));
}

TEST_F(TrainControlTest, NodeOfAnotherClassAtTheControlPathCountsAsMissing)
{
    // A plain SimControlNode is put at the control path, so the lookup of a TrainControl there
    // fails.
    ASSERT_TRUE(simulation->InitControlNode("oxygen/SimControlNode", "TrainControl"));
    TakeErrors();
    LinkBehavior("agent");
    EXPECT_EQ("(Behavior) ERROR: (OnLink) TrainControl not found\n", TakeErrors());
    EXPECT_FALSE(Aspect(1));
}

TEST_F(TrainControlTest, UnlinkingAfterTheControlNodeWentIsReported)
{
    InstallControl();
    auto behavior = LinkBehavior("agent");
    control->Unlink();
    // The behaviour cannot deregister, so its agent is left connected.
    behavior->Unlink();
    EXPECT_EQ("(Behavior) ERROR: (OnUnlink) TrainControl not found\n", TakeErrors());
    EXPECT_TRUE(Aspect(1)) << "the agent stays connected";
}

TEST_F(TrainControlTest, SetCommandTakesExactlyOneString)
{
    InstallControl();
    auto behavior = LinkBehavior("agent");
    behavior->SetCommand("(he1 1)");

    zeitgeist::ParameterList two;
    two.AddValue("(he1 2)");
    two.AddValue("(he2 2)");
    zeitgeist::ParameterList number;
    number.AddValue(3);
    for (const auto* args : {&two, &number})
    {
        // Each rejected call returns false and leaves the held text as it was.
        EXPECT_EQ(zeitgeist::ScriptValue(false), SetCommand(*behavior, *args));
        EXPECT_EQ("(he1 1)", behavior->GetCommand());
    }

    zeitgeist::ParameterList empty;
    empty.AddValue("");
    // An empty string is still one string, so the call is accepted and clears the text.
    EXPECT_EQ(zeitgeist::ScriptValue(true), SetCommand(*behavior, empty));
    EXPECT_EQ("", behavior->GetCommand());
}

} // namespace
