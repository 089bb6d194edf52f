// The agent's control node against a scripted loopback peer and in-process.

#include "ControlNodeHarness.h"

#include "agent/Behavior.h"
#include "agent/worldmodel/WorldModel.h"
#include "network/Network.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/Scene.h"
#include "oxygen/SimControlNode.h"
#include "oxygen/SexpParser.h"
#include "trainserver/TrainServer.h"
#include "trainserver/TrainSystem.h"
#include "zeitgeist/Core.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace
{

// The agent's first message on connecting, sent before any perception arrives.
const std::string kScene = "(scene rsg/agent/nao/nao.rsg)";
/** The init message, ended as every answer is. */
const std::string kInit = "(init (unum 0)(teamname Zarvon3D))(syn)";

/** The in-process physics time: the sum of the steps taken so far. */
double PhysicsTime(zeitgeist::Core& core)
{
    // Returns -1 when there is no scene node, so a missing scene fails every comparison the tests
    // make.
    const auto scene = std::dynamic_pointer_cast<oxygen::Scene>(core.Get("/usr/scene"));
    return scene ? scene->GetPhysicsTime() : -1.0;
}

/** Counts its steps. */
class CountingTrain : public TrainSystem
{
public:
    // Init reports success so TrainServer::Init accepts the class; only Step records anything.
    bool Init() override { return true; }
    void Step() override { ++steps; }
    void Restart() override {}
    int steps = 0;
};

TEST_F(NetworkedControlTest, SceneFirstThenInitThenEveryCycleACommand)
{
    // Five cycles: the first perception is answered by the init message alone, and each later one
    // by commands.
    const auto perceptions = Perceptions(5);
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    Connect();
    ASSERT_TRUE(mPeer);
    EXPECT_EQ(Reply(), kScene);
    // mOut still holds the stdout of StartSimulation, which ran inside Connect.
    EXPECT_NE(mOut.find("connecting to TCP 127.0.0.1:" + std::to_string(mListener.GetPort())), std::string::npos);

    oxygen::SexpParser parser;
    for (std::size_t i = 0; i < perceptions.size(); ++i)
    {
        ASSERT_TRUE(mPeer->Send(perceptions[i]));
        Cycle();
        const std::string reply = Reply();
        if (i == 0)
        {
            EXPECT_EQ(reply, kInit) << "the first answer is the init message alone";
            continue;
        }
        // Each later reply must parse as s-expressions and hold at least one command.
        auto commands = parser.Parse(reply);
        ASSERT_TRUE(commands) << reply;
        EXPECT_GT(commands->GetSize(), 0u) << reply;
    }
    EXPECT_FALSE(mSimulation->WantsToQuit());
    EXPECT_GT(World()->GetSimTime(), 0.0f);
    // mNormal covers the whole fixture, so this message would show that the agent fell back to
    // in-process play.
    EXPECT_EQ(mNormal.str().find("Debug Mode"), std::string::npos);
}

// The server plays the robot: the in-process one only lends the world model its
// joint anchors, and its physics is left still.
TEST_F(NetworkedControlTest, InProcessRobotIsImportedButNotSimulated)
{
    const auto perceptions = Perceptions(4);
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    Connect();
    ASSERT_TRUE(mPeer);
    Reply();
    auto trainServer = std::dynamic_pointer_cast<TrainServer>(mApp.GetCore()->Get(TrainServer::kNodePath));
    ASSERT_TRUE(trainServer);
    // The body's position just after the import, before any cycle has run.
    const salt::Vector3f imported = trainServer->GetRobotPartPos(RPI_BODY);
    for (const auto& perception : perceptions)
    {
        ASSERT_TRUE(mPeer->Send(perception));
        Cycle();
        Reply();
    }
    // No physics step ran, so the physics time is still zero.
    EXPECT_EQ(PhysicsTime(*mApp.GetCore()), 0.0);
    EXPECT_EQ(trainServer->GetRobotPartPos(RPI_BODY), imported) << "nothing moved it";
    // Four cycles at 0.02 seconds each make 0.08.
    EXPECT_FLOAT_EQ(mSimulation->GetTime(), 0.08f) << "the loop's clock runs";
}

TEST_F(NetworkedControlTest, ThinkingTimeIsWaitedOutInProcessorTime)
{
    const auto perceptions = Perceptions(2);
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    constexpr float kThinkingMs = 30.0f;
    Connect(kThinkingMs);
    ASSERT_TRUE(mPeer);
    Reply();
    for (const auto& perception : perceptions)
    {
        // the message is there before the cycle: the receive does not wait
        ASSERT_TRUE(mPeer->Send(perception));
        const std::clock_t before = std::clock();
        Cycle();
        // The time is measured around the whole of Cycle, so the check gives a lower bound only.
        const double elapsedMs = TrainControl::ElapsedMs(before, std::clock());
        EXPECT_GE(elapsedMs, kThinkingMs);
        Reply();
    }
}

/** A control node that uses up processor time in its sense event, which the loop
 *  runs after the agent's receive and before the agent thinks and sends: to the
 *  think clock it is long thinking. */
class BusyControlNode : public oxygen::SimControlNode
{
public:
    explicit BusyControlNode(double ms) : mMs(ms) {}
    void SenseAgent() override { BurnProcessorTime(mMs); }
    bool UsesPhysics() const override { return false; }

private:
    double mMs;
};

TEST_F(NetworkedControlTest, ThinkingTimeCountsFromTheReceiveNotOnTopOfTheThinking)
{
    const auto perceptions = Perceptions(2);
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    constexpr float kThinkingMs = 200.0f;
    // Work after the receive that uses up the whole think time; the cycle's own
    // work beside it is far less than half the think time, under the sanitizers too.
    constexpr double kWorkMs = kThinkingMs;
    Connect(kThinkingMs);
    ASSERT_TRUE(mPeer);
    Reply();
    // Added after the connection, so only the cycles below carry its work.
    mSimulation->AddChildReference(std::make_shared<BusyControlNode>(kWorkMs));
    for (const auto& perception : perceptions)
    {
        ASSERT_TRUE(mPeer->Send(perception));
        // the work used up the think time: the command goes at once, not after another think time
        EXPECT_LT(TimedCycle(), kWorkMs + kThinkingMs / 2);
        Reply();
    }
}

/** How the link ended, as the program reports it after the loop. */
struct LinkEnd
{
    // 0 when ReportEnd calls the end normal, 1 otherwise.
    int status;
    std::string out;
    std::string err;
};

/** Ends the run as the program does: the done event, then the link's report. */
LinkEnd EndTheRun(oxygen::SimulationServer& simulation, const Network& network)
{
    CaptureStdout();
    CaptureStderr();
    simulation.Done();
    // ReportEnd runs after Done, as the program does, and its output is captured as well.
    const int status = network.ReportEnd() ? 0 : 1;
    std::string err = GetCapturedStderr();
    return {status, GetCapturedStdout(), err};
}

TEST_F(NetworkedControlTest, FailedReceiveThinksOnThePreviousPerceptionAndEndsTheLoop)
{
    const auto perceptions = Perceptions(2);
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    Connect();
    ASSERT_TRUE(mPeer);
    Reply();
    for (const auto& perception : perceptions)
    {
        ASSERT_TRUE(mPeer->Send(perception));
        Cycle();
        Reply();
    }
    // The peer closes the connection, so the next cycle's receive fails.
    mPeer->Close();

    Cycle();
    EXPECT_TRUE(mSimulation->WantsToQuit()) << "the failed receive requests the end";
    // Nothing new arrived, so the only perception thought on is the last one sent.
    EXPECT_EQ(mThought, std::vector<std::string>{perceptions.back()}) << "the cycle thinks on the previous perception";
    EXPECT_EQ(mErr.find("(GetMessage)"), std::string::npos) << "the server's close after the game is no read error";

    const LinkEnd end = EndTheRun(*mSimulation, *Link());
    const std::string server = "127.0.0.1:" + std::to_string(mListener.GetPort());
    EXPECT_EQ(end.status, 0) << "the server closed after the game: a normal end";
    // The exact stdout: the close note first, then the network node's report of who closed.
    EXPECT_EQ(end.out, "closed connection to " + server + "\n(Network) the simulation server at " + server +
                           " closed the connection\n");
    EXPECT_EQ(end.err, "");
}

TEST_F(NetworkedControlTest, FailedSendRequestsTheEnd)
{
    const auto perceptions = Perceptions(2);
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    Connect();
    ASSERT_TRUE(mPeer);
    Reply();
    ASSERT_TRUE(mPeer->Send(perceptions[0]));
    Cycle();
    Reply();
    // the perception arrives whole; the answer to it meets the server gone
    ASSERT_TRUE(mPeer->Send(perceptions[1]));
    mPeer->Reset();

    Cycle();
    // The perception sent before the reset was still received and thought on.
    EXPECT_EQ(mThought, std::vector<std::string>{perceptions[1]}) << "the receive worked";
    EXPECT_TRUE(mSimulation->WantsToQuit()) << "the failed send requests the end";
    EXPECT_EQ(EndTheRun(*mSimulation, *Link()).status, 0) << "the server left while the agent answered: a normal end";
}

TEST_F(ControlNodeTest, UnreachableServerEndsBeforeTheFirstCycleWithOneFailure)
{
    // A port with no listener, so the connection is refused.
    const int port = LoopbackListener::ClosedPort();
    ASSERT_NO_FATAL_FAILURE(Build(port));
    StartSimulation();
    EXPECT_TRUE(mSimulation->WantsToQuit()) << "there is nothing to play";
    // stderr holds only the refusal, with no error from a scene send.
    EXPECT_EQ(mErr, std::string("connection failed with: '") + std::strerror(ECONNREFUSED) + "'\n")
        << "no scene send on a link that never opened";

    // A link that never opened ends with status 1 and its error on stderr.
    const LinkEnd end = EndTheRun(*mSimulation, *Link());
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.out, "") << "no close note for a link that never opened";
    EXPECT_EQ(end.err,
              "(Network) ERROR: could not connect to the simulation server at 127.0.0.1:" + std::to_string(port) + "\n");
}

TEST_F(ControlNodeTest, WithoutNetworkNodeTheAgentPlaysInProcess)
{
    // Registering CountingTrain under "test/" lets TrainServer::Init create it by that name.
    mApp.GetCore()->RegisterClassObject(
        std::make_shared<zeitgeist::ConcreteClass<CountingTrain>>("CountingTrain", "TrainSystem"), "test/");
    ASSERT_NO_FATAL_FAILURE(Build(std::nullopt));
    // The control node logs this when it is linked and finds no network node.
    EXPECT_NE(mNormal.str().find("(TrainControl) Network not found.Entering Debug Mode\n"), std::string::npos);
    auto trainServer = std::dynamic_pointer_cast<TrainServer>(mApp.GetCore()->Get(TrainServer::kNodePath));
    ASSERT_TRUE(trainServer);
    ASSERT_TRUE(trainServer->Init("test/CountingTrain"));
    // TrainServer::Init installs the training system below its own path.
    auto train = std::dynamic_pointer_cast<CountingTrain>(mApp.GetCore()->Get(TrainServer::kNodePath + "/test/CountingTrain"));
    ASSERT_TRUE(train);

    StartSimulation();
    EXPECT_TRUE(mApp.GetCore()->Exists(AspectPath())) << "the robot is imported in-process";
    EXPECT_EQ(mOut.find("connecting"), std::string::npos) << "no link is made";

    Cycle();
    auto behavior = std::dynamic_pointer_cast<Behavior>(mApp.GetCore()->Get(AgentPath() + "/behavior"));
    ASSERT_TRUE(behavior);
    // The first cycle has nothing generated yet, so it thinks on "" and answers with the init
    // message.
    EXPECT_EQ(mThought, std::vector<std::string>{""}) << "the first cycle thinks on an empty perception";
    EXPECT_EQ(behavior->GetCmdMsg(), kInit);
    Cycle();
    Cycle();
    EXPECT_GT(World()->GetSimTime(), 0.0f) << "later cycles think on the generated perception";
    // Three cycles give three training steps and, at 0.02 seconds each, 0.06 seconds of physics.
    EXPECT_EQ(train->steps, 3) << "one training step per cycle";
    EXPECT_NEAR(PhysicsTime(*mApp.GetCore()), 0.06, 1e-6) << "one physics step per cycle";
    EXPECT_FALSE(mSimulation->WantsToQuit());
    EXPECT_EQ(mLogErrors.str(), "");
}

TEST_F(ControlNodeTest, EmptyGeneratedPerceptionLeavesThePreviousOne)
{
    ASSERT_NO_FATAL_FAILURE(Build(std::nullopt));
    StartSimulation();
    Cycle();
    Cycle();
    // After the second cycle exactly one non-empty generated perception was thought on.
    ASSERT_EQ(mThought.size(), 1u);
    ASSERT_NE(mThought[0], "");
    // without its robot the agent's perceptors are gone: nothing is generated
    auto aspect = std::dynamic_pointer_cast<zeitgeist::Node>(mApp.GetCore()->Get(AspectPath()));
    ASSERT_TRUE(aspect);
    // Unlinking the aspect's children removes the robot together with its perceptors.
    aspect->UnlinkChildren();
    Cycle();
    // The cycle right after the unlink still yields a non-empty text, which is kept as the one to
    // compare against.
    const std::vector<std::string> lastGenerated = mThought;
    ASSERT_EQ(lastGenerated.size(), 1u);
    ASSERT_NE(lastGenerated[0], "");
    Cycle();
    EXPECT_EQ(mThought, lastGenerated) << "the cycle thinks again on the last perception generated";
}

TEST_F(NetworkedControlTest, ControlNodeOutsideTheSimulationServerLinksNothing)
{
    // Only the tree is built; the control node is installed below somewhere other than the
    // simulation server.
    ASSERT_NO_FATAL_FAILURE(BuildTree(static_cast<int>(mListener.GetPort())));
    const int cyclesBefore = World()->GetCycleCount();
    // Installing outside the simulation server makes the control node log that it found none.
    ASSERT_TRUE(mApp.GetCore()->Install(mControl, "/sys/server/elsewhere/traincontrol"));
    EXPECT_EQ(mLogErrors.str(), "(TrainControl) ERROR: SimulationServer not found\n");

    // not linked to the network node: nothing connects; not to the behaviour: nothing thinks
    mControl->InitSimulation();
    // Accept with a zero timeout returns a negative value: no connection is pending.
    EXPECT_LT(mListener.Accept(0), 0);
    CaptureStdout();
    CaptureStderr();
    mControl->StartCycle();
    mControl->SenseAgent();
    mControl->ActAgent();
    mControl->EndCycle();
    mControl->DoneSimulation();
    const std::string err = GetCapturedStderr();
    // Called directly, every event prints nothing.
    EXPECT_EQ(GetCapturedStdout() + err, "");
    // An unchanged cycle count shows that the world model was not run.
    EXPECT_EQ(World()->GetCycleCount(), cyclesBefore);
}

TEST_F(ControlNodeTest, WithoutGameControlServerNothingRunsInProcess)
{
    ASSERT_NO_FATAL_FAILURE(BuildTree(std::nullopt));
    // Deleted before the link, so the link finds no game control server.
    ASSERT_TRUE(mApp.GetCore()->Delete("/sys/server/gamecontrol"));
    LinkControlNode();
    EXPECT_EQ(mLogErrors.str(), "(TrainControl) GameControlServer not found.\n");

    StartSimulation();
    EXPECT_FALSE(mApp.GetCore()->Exists(AspectPath())) << "no robot is imported";
    // StartSimulation cleared mLogErrors through Captured, and nothing more was logged.
    EXPECT_EQ(mLogErrors.str(), "");
    // (no cycle thinks: without a robot the world model stops at its joint anchors)
    mLogErrors.str("");
    mControl->StartCycle();
    mControl->EndCycle();
    EXPECT_EQ(mLogErrors.str(), "") << "the cycle's start and end do nothing";
}

TEST_F(ControlNodeTest, AgentNotFoundAtTheStartSkipsTheImport)
{
    ASSERT_NO_FATAL_FAILURE(Build(std::nullopt));
    // something that is no agent aspect stands where the agent's aspect would go
    ASSERT_TRUE(mApp.GetCore()->Install(std::make_shared<zeitgeist::Node>(), AspectPath()));
    StartSimulation();
    // The player id follows the message with no space, as in "agent not found1".
    EXPECT_NE(mLogErrors.str().find("(TrainControl) ERROR: agent not found" + std::to_string(mControl->GetPlayerId()) +
                                    "\n"),
              std::string::npos)
        << mLogErrors.str();
    // spacenao would be the imported robot's node.
    EXPECT_FALSE(mApp.GetCore()->Exists(AspectPath() + "/spacenao")) << "no robot is imported";
}

TEST_F(ControlNodeTest, AgentGoneInProcessIsReportedAndTheCyclesGoOn)
{
    ASSERT_NO_FATAL_FAILURE(Build(std::nullopt));
    StartSimulation();
    Cycle();
    // Removes the agent in the middle of the run.
    ASSERT_TRUE(mSimulation->GetGameControlServer()->AgentDisappear(mControl->GetPlayerId()));

    Cycle();
    // Two errors: one without the id at the cycle's start, and one with the id at its end.
    EXPECT_EQ(mLogErrors.str(), "(TrainControl) ERROR: agent not found\n(TrainControl) ERROR: agent not found" +
                                    std::to_string(mControl->GetPlayerId()) + "\n")
        << "at the cycle's start, then at its end";
    EXPECT_EQ(mThought.size(), 1u) << "the cycle still thinks";
    EXPECT_FALSE(mSimulation->WantsToQuit());
}

TEST(TrainControlClassTest, ScriptFunctionsAndIdsOfLaterNodes)
{
    // DefineClass must run before the base classes and function names are read.
    auto cls = std::make_shared<Class_TrainControl>();
    cls->DefineClass();
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{"oxygen/SimControlNode"});
    EXPECT_EQ(cls->GetFunctionNames(), (std::vector<std::string>{"getTime", "getPlayerId"}));

    auto first = std::dynamic_pointer_cast<TrainControl>(cls->Create());
    auto second = std::dynamic_pointer_cast<TrainControl>(cls->Create());
    ASSERT_TRUE(first && second);
    // Each Create takes the next player id.
    EXPECT_EQ(second->GetPlayerId(), first->GetPlayerId() + 1);
    zeitgeist::ScriptValue id;
    ASSERT_TRUE(second->Invoke("getPlayerId", zeitgeist::ParameterList(), id));
    EXPECT_EQ(id, zeitgeist::ScriptValue(second->GetPlayerId()));
    // getTime returns what SetTime stored.
    second->SetTime(1.5f);
    zeitgeist::ScriptValue time;
    ASSERT_TRUE(second->Invoke("getTime", zeitgeist::ParameterList(), time));
    EXPECT_EQ(time, zeitgeist::ScriptValue(1.5f));
}

TEST(TrainControlClockTest, ElapsedTimeSurvivesTheTickCountWrapping)
{
    // 10000 ticks give 10 ms, which matches the POSIX rate of a million ticks per second; the
    // cases cross the 32-bit signed maximum, the 32-bit unsigned wrap and zero, each spanning
    // 10000 ticks, and equal readings give 0.
    const struct
    {
        std::clock_t start;
        std::clock_t now;
        double ms;
    } cases[] = {
        {0, 10000, 10.0},
        {static_cast<std::clock_t>(std::numeric_limits<std::int32_t>::max()) - 4999,
         static_cast<std::clock_t>(std::numeric_limits<std::int32_t>::max()) + 5001, 10.0},
        {static_cast<std::clock_t>(0xFFFFFFFFu) - 4999, 5000, 10.0},
        {-5000, 5000, 10.0},
        {1234, 1234, 0.0},
    };
    for (const auto& c : cases)
    {
        // The failure message names the start and now readings of the failing case.
        EXPECT_DOUBLE_EQ(TrainControl::ElapsedMs(c.start, c.now), c.ms) << c.start << " to " << c.now;
    }
}

} // namespace
