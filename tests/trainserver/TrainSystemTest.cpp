/*
 * Checks how the training server creates, replaces and steps one training system chosen by class
 * name, resets simulation time past 1200 seconds, and checks the arguments of its script
 * functions. A recording system counts its Init, Step and Restart calls, and its template flag
 * sets what Init answers. Init creates the system as a child of the server named by its class
 * path; each server Step then steps the current system, unless simulation time has passed 1200
 * seconds, in which case the time of the simulation and its control nodes is set to zero and
 * Restart is called instead. Script functions are called through the fixture's Call and, in the
 * last test, from Ruby.
 */
#include "support/TrainServerFixture.h"

#include "oxygen/SimControlNode.h"
#include "zeitgeist/ScriptServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace
{

/** Records what the training server asks of it; Init answers Ready. */
template <bool Ready> class RecordingTrainSystem : public TrainSystem
{
public:
    bool Init() override
    {
        // Counts the call and answers the template flag, so one class stands for a system that
        // starts and another for one that fails to start.
        ++inits;
        return Ready;
    }
    void Step() override { ++steps; }
    void Restart() override
    {
        ++restarts;
        // Records the simulation time seen inside Restart through the optional hook, or -1 when no
        // hook is set; this shows whether the time was reset before Restart ran.
        timeAtRestart = simulationTime ? simulationTime() : -1.0f;
    }

    // True once the system holds a link to the training server.
    bool HasTrainServer() const { return static_cast<bool>(mTrainServer); }

    int inits = 0;
    int steps = 0;
    int restarts = 0;
    float timeAtRestart = -1.0f;
    // Left empty unless a test sets it.
    std::function<float()> simulationTime;
};

using ReadyTrain = RecordingTrainSystem<true>;
using FailingTrain = RecordingTrainSystem<false>;

class TrainSystemTest : public TrainServerFixture
{
protected:
    void SetUp() override
    {
        // Registers both recording classes under "test/", so that init can create them as
        // "test/ReadyTrain" and "test/FailingTrain".
        core->RegisterClassObject(std::make_shared<zeitgeist::ConcreteClass<ReadyTrain>>("ReadyTrain", "TrainSystem"),
                                  "test/");
        core->RegisterClassObject(
            std::make_shared<zeitgeist::ConcreteClass<FailingTrain>>("FailingTrain", "TrainSystem"), "test/");
        CreateTrainServer();
        // Drops the messages logged while creating the server, so each test starts with an empty
        // error log.
        TakeErrors();
    }

    template <class T> std::shared_ptr<T> Created(const std::string& className) const
    {
        // A created system sits below the server at its full class path, for example
        // "/sys/server/trainserver/test/ReadyTrain".
        return std::dynamic_pointer_cast<T>(core->Get("/sys/server/trainserver/" + className));
    }

    zeitgeist::ScriptValue Init(const std::string& className)
    {
        zeitgeist::ParameterList args;
        args.AddValue(className);
        // Passes the class name as the only argument of the script function "init".
        return Call("init", args);
    }

    /** Runs loop cycles of the given step until the simulation time is reached. */
    void RunTo(float step, int cycles)
    {
        // Each cycle advances simulation time by the step, so two cycles of 600 s end at exactly
        // 1200 s.
        simulation->SetSimStep(step);
        for (int i = 0; i < cycles; ++i)
        {
            simulation->Cycle();
        }
    }
};

TEST_F(TrainSystemTest, InitCreatesTheSystemBelowTheServerAndStepsIt)
{
    EXPECT_EQ(zeitgeist::ScriptValue(true), Init("test/ReadyTrain"));
    // A successful init logs its class name on the normal stream, not as an error.
    EXPECT_EQ("(TrainServer) Init test/ReadyTrain\n", normal.str());
    auto system = Created<ReadyTrain>("test/ReadyTrain");
    ASSERT_TRUE(system);
    EXPECT_EQ(1, system->inits);
    EXPECT_TRUE(system->HasTrainServer());

    // Each server Step steps the current system once and does not restart it.
    server->Step();
    server->Step();
    EXPECT_EQ(2, system->steps);
    EXPECT_EQ(0, system->restarts);
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainSystemTest, SystemWhoseInitFailsIsReportedButStepped)
{
    // A failed Init answers false and logs an error, yet the system is still created and stepped.
    EXPECT_EQ(zeitgeist::ScriptValue(false), Init("test/FailingTrain"));
    EXPECT_EQ("(TrainServer) ERROR: unable to initialize test/FailingTrain\n", TakeErrors());
    auto system = Created<FailingTrain>("test/FailingTrain");
    ASSERT_TRUE(system);
    server->Step();
    EXPECT_EQ(1, system->steps);
}

TEST_F(TrainSystemTest, InitThatCannotCreateStopsTheCurrentSystem)
{
    ASSERT_EQ(zeitgeist::ScriptValue(true), Init("test/ReadyTrain"));
    auto previous = Created<ReadyTrain>("test/ReadyTrain");

    // an unknown class, an abstract one, and one that is no training system
    for (const std::string name : {"NoSuchTrain", "TrainSystem", "zeitgeist/Node"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(zeitgeist::ScriptValue(false), Init(name));
        EXPECT_THAT(TakeErrors(), ::testing::EndsWith("(TrainServer) ERROR: unable to create " + name + "\n"));
    }
    // After an init that cannot create anything, no system is stepped, though the earlier one
    // stays in the tree.
    server->Step();
    EXPECT_EQ(0, previous->steps);
    EXPECT_TRUE(Created<ReadyTrain>("test/ReadyTrain")) << "earlier systems stay in the tree";
}

TEST_F(TrainSystemTest, SecondInitOfTheSameClassReplacesTheSystem)
{
    ASSERT_EQ(zeitgeist::ScriptValue(true), Init("test/ReadyTrain"));
    auto first = Created<ReadyTrain>("test/ReadyTrain");
    // A second init of the same class creates a new object and unlinks the old one, so only the
    // new one is stepped.
    EXPECT_EQ(zeitgeist::ScriptValue(true), Init("test/ReadyTrain"));
    EXPECT_EQ("", TakeErrors());
    auto second = Created<ReadyTrain>("test/ReadyTrain");
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->GetParent()) << "the old system leaves the tree";

    server->Step();
    EXPECT_EQ(0, first->steps);
    EXPECT_EQ(1, second->steps);
}

TEST_F(TrainSystemTest, InitWithEmptyNameStopsAllStepping)
{
    ASSERT_EQ(zeitgeist::ScriptValue(true), Init("test/ReadyTrain"));
    normal.str("");
    // An empty name answers true and is logged, but leaves no system to step.
    EXPECT_EQ(zeitgeist::ScriptValue(true), Init(""));
    EXPECT_EQ("(TrainServer) Init \n", normal.str());
    server->Step();
    EXPECT_EQ(0, Created<ReadyTrain>("test/ReadyTrain")->steps);
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainSystemTest, UnlinkingTheServerDropsTheSystem)
{
    ASSERT_EQ(zeitgeist::ScriptValue(true), Init("test/ReadyTrain"));
    auto system = Created<ReadyTrain>("test/ReadyTrain");
    // Once the server is unlinked, its Step no longer reaches the system.
    server->Unlink();
    server->Step();
    EXPECT_EQ(0, system->steps);
}

TEST_F(TrainSystemTest, TimeIsResetOnlyPastTwelveHundredSeconds)
{
    // Two control nodes below the simulation server show that the reset reaches every child, not
    // only one.
    auto agentNode = std::make_shared<oxygen::SimControlNode>();
    auto otherNode = std::make_shared<oxygen::SimControlNode>();
    simulation->AddChildReference(agentNode);
    simulation->AddChildReference(otherNode);
    ASSERT_EQ(zeitgeist::ScriptValue(true), Init("test/ReadyTrain"));
    auto system = Created<ReadyTrain>("test/ReadyTrain");
    system->simulationTime = [this] { return simulation->GetTime(); };

    RunTo(600.0f, 2);
    // At exactly 1200 s the server steps as usual; the reset needs time strictly past that.
    ASSERT_EQ(1200.0f, simulation->GetTime());
    server->Step();
    EXPECT_EQ(1, system->steps);
    EXPECT_EQ(0, system->restarts);

    // At 1200.02 s the server restarts the system instead of stepping it, so steps stays 1;
    // timeAtRestart of 0 shows the times were zeroed before Restart ran.
    RunTo(0.02f, 1);
    ASSERT_GT(simulation->GetTime(), 1200.0f);
    ASSERT_GT(agentNode->GetTime(), 1200.0f);
    server->Step();
    EXPECT_EQ(1, system->steps);
    EXPECT_EQ(1, system->restarts);
    EXPECT_EQ(0.0f, system->timeAtRestart);
    EXPECT_EQ(0.0f, simulation->GetTime());
    EXPECT_EQ(0.0f, agentNode->GetTime());
    EXPECT_EQ(0.0f, otherNode->GetTime());

    // the next period runs with every node in step again
    RunTo(0.02f, 1);
    // After the reset, one cycle of 0.02 s brings the agent's node to 0.02 s.
    server->Step();
    EXPECT_EQ(2, system->steps);
    EXPECT_FLOAT_EQ(0.02f, agentNode->GetTime());
}

TEST_F(TrainSystemTest, NoSimulationServerNoStepping)
{
    // The new server is created after the simulation server is unlinked, so it finds none and its
    // Step does nothing.
    simulation->Unlink();
    server->Unlink();
    CreateTrainServer();
    ASSERT_EQ(zeitgeist::ScriptValue(true), Init("test/ReadyTrain"));
    server->Step();
    EXPECT_EQ(0, Created<ReadyTrain>("test/ReadyTrain")->steps);

    // the unlinked simulation server keeps its time: the reset does not reach it
    simulation->Cycle();
    const float time = simulation->GetTime();
    ASSERT_GT(time, 0.0f);
    server->ResetSimTime();
    EXPECT_EQ(time, simulation->GetTime());
}

TEST_F(TrainSystemTest, SystemLinkedWithoutServerIsReported)
{
    auto system = std::make_shared<ReadyTrain>();
    // The system finds the server by its path, though installed elsewhere; after the server is
    // unlinked, a new install logs the failure.
    ASSERT_TRUE(core->Install(system, "/elsewhere/train"));
    EXPECT_TRUE(system->HasTrainServer()) << "found by its path, wherever the system is";
    EXPECT_EQ("", TakeErrors());

    server->Unlink();
    auto orphan = std::make_shared<ReadyTrain>();
    ASSERT_TRUE(core->Install(orphan, "/elsewhere/orphan"));
    EXPECT_EQ("(TrainSystem) ERROR: TrainServer get failed\n", TakeErrors());
}

template <class... T> zeitgeist::ParameterList Args(T... values)
{
    // The fold adds each value in order; Args() gives an empty list.
    zeitgeist::ParameterList list;
    (list.AddValue(values), ...);
    return list;
}

struct ArgumentCase
{
    const char* function;
    zeitgeist::ParameterList args;
};

TEST_F(TrainSystemTest, ScriptFunctionsRejectWrongArgumentsWithoutEffect)
{
    // Each case has the wrong number or type of arguments; getBallPos takes one integer from 0 to
    // 2, so a string, a float, 3 and -1 are all refused.
    const ArgumentCase cases[] = {
        {"init", Args()},
        {"init", Args("test/ReadyTrain", "test/ReadyTrain")},
        {"init", Args(1)},
        {"setActiveId", Args()},
        {"setActiveId", Args(2)},
        {"setActiveId", Args("2", "3")},
        {"moveAndRotateAgent", Args(0.0f, 0.0f, 0.4f)},
        {"moveAndRotateAgent", Args(0.0f, 0.0f, 0.4f, 90.0f, 1.0f)},
        {"moveAndRotateAgent", Args(0.0f, 0.0f, "high", 90.0f)},
        {"dropBall", Args(1.0f, 2.0f)},
        {"dropBall", Args(1.0f, 2.0f, 3.0f, 4.0f)},
        {"dropBall", Args(1.0f, true, 3.0f)},
        {"setBallVel", Args()},
        {"setBallVel", Args("1", 2.0f, 3.0f)},
        {"getBallPos", Args()},
        {"getBallPos", Args(0, 1)},
        {"getBallPos", Args("0")},
        {"getBallPos", Args(0.0f)},
        {"getBallPos", Args(3)},
        {"getBallPos", Args(-1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.function) + " with " + std::to_string(c.args.GetSize()) + " arguments");
        EXPECT_EQ(zeitgeist::ScriptValue(false), Call(c.function, c.args));
    }
    // Refused calls leave the active id, the normal log and the error log unchanged.
    EXPECT_EQ("1", server->GetActiveId());
    EXPECT_EQ("", normal.str()) << "init must not have run";
    EXPECT_EQ("", TakeErrors()) << "no operation must have run";
}

TEST_F(TrainSystemTest, ActiveIdScriptFunctions)
{
    // An empty id falls back to "1", and getActiveId ignores extra arguments.
    EXPECT_EQ(zeitgeist::ScriptValue(true), Call("setActiveId", Args("")));
    EXPECT_EQ(zeitgeist::ScriptValue(std::string("1")), Call("getActiveId", Args()));
    EXPECT_EQ(zeitgeist::ScriptValue(true), Call("setActiveId", Args("7")));
    EXPECT_EQ(zeitgeist::ScriptValue(std::string("7")), Call("getActiveId", Args("ignored", 3)));
}

TEST_F(TrainSystemTest, RobotScriptFunctionsAnswerTheOutcomeWithoutRobot)
{
    // Without a robot, move, save and restore answer false, restore even with an extra argument;
    // getBallPos answers -1000, while dropBall and setBallVel answer true and accept integers.
    EXPECT_EQ(zeitgeist::ScriptValue(false), Call("moveAndRotateAgent", Args(0.0f, 0.0f, 0.4f, 90.0f)));
    EXPECT_EQ(zeitgeist::ScriptValue(false), Call("saveRobotScene", Args()));
    EXPECT_EQ(zeitgeist::ScriptValue(false), Call("restoreRobotScene", Args(1)));
    EXPECT_EQ(zeitgeist::ScriptValue(-1000.0f), Call("getBallPos", Args(2)));
    EXPECT_EQ(zeitgeist::ScriptValue(true), Call("dropBall", Args(1.0f, 2.0f, 3.0f)));
    EXPECT_EQ(zeitgeist::ScriptValue(true), Call("setBallVel", Args(1, 2, 3)));
}

class TrainScriptRobotTest : public RobotSceneFixture
{
protected:
    void ExpectTorsoAt(float x, float y, float z)
    {
        // Part 3 is the torso.
        const salt::Vector3f pos = server->GetRobotPartPos(3);
        EXPECT_NEAR(x, pos.x(), 1e-5f);
        EXPECT_NEAR(y, pos.y(), 1e-5f);
        EXPECT_NEAR(z, pos.z(), 1e-5f);
    }
};

TEST_F(TrainScriptRobotTest, RobotAndBallScriptFunctionsReachTheScene)
{
    // integers are accepted where floats are asked for
    EXPECT_EQ(zeitgeist::ScriptValue(true), Call("moveAndRotateAgent", Args(1, -2.0f, 0.4f, 90)));
    ExpectTorsoAt(1.0f, -2.0f, 0.4f);
    // The extra argument is ignored, and the restore below brings back the first move's position.
    EXPECT_EQ(zeitgeist::ScriptValue(true), Call("saveRobotScene", Args("ignored")));
    EXPECT_EQ(zeitgeist::ScriptValue(true), Call("moveAndRotateAgent", Args(0.0f, 0.0f, 0.4f, 0.0f)));
    EXPECT_EQ(zeitgeist::ScriptValue(true), Call("restoreRobotScene", Args()));
    ExpectTorsoAt(1.0f, -2.0f, 0.4f);

    EXPECT_EQ(zeitgeist::ScriptValue(true), Call("dropBall", Args(1.5f, 2.5f, 0.1f)));
    // The integer argument chooses the coordinate: 0 for x, 1 for y, 2 for z.
    EXPECT_EQ(zeitgeist::ScriptValue(1.5f), Call("getBallPos", Args(0)));
    EXPECT_EQ(zeitgeist::ScriptValue(2.5f), Call("getBallPos", Args(1)));
    EXPECT_EQ(zeitgeist::ScriptValue(0.1f), Call("getBallPos", Args(2)));
    EXPECT_EQ(zeitgeist::ScriptValue(true), Call("setBallVel", Args(0.0f, 4.0f, 0.0f)));
    EXPECT_FLOAT_EQ(4.0f, Ball()->GetVelocity().y());
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainScriptRobotTest, RubyScriptsCallTheServerByPath)
{
    auto script = core->GetScriptServer();
    ASSERT_TRUE(script);
    zeitgeist::ScriptValue result;
    // The same server is reached from Ruby by its path; on failure the error stream is shown.
    ASSERT_TRUE(script->Eval("get('/sys/server/trainserver').moveAndRotateAgent(0, 0, 0.4, 90)", result))
        << errors.str();
    EXPECT_EQ(zeitgeist::ScriptValue(true), result);
    ASSERT_TRUE(script->Eval("get('/sys/server/trainserver').getBallPos(2)", result));
    // The ball has not been moved here, so its height is the scene's starting 0.042 m.
    EXPECT_EQ(zeitgeist::ScriptValue(0.042f), result);
}

} // namespace
