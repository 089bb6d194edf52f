// The agent's control node against a scripted loopback peer and in-process.

#include "ControlNodeHarness.h"

#include "agent/Behavior.h"
#include "agent/WorldModel.h"
#include "oxygen/Scene.h"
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

const std::string kScene = "(scene rsg/agent/nao/nao.rsg)";
/** The init message, ended as every answer is. */
const std::string kInit = "(init (unum 0)(teamname Zarvon3D))(syn)";

/** The in-process physics time: the sum of the steps taken so far. */
double PhysicsTime(zeitgeist::Core& core)
{
    const auto scene = std::dynamic_pointer_cast<oxygen::Scene>(core.Get("/usr/scene"));
    return scene ? scene->GetPhysicsTime() : -1.0;
}

/** Counts its steps. */
class CountingTrain : public TrainSystem
{
public:
    bool Init() override { return true; }
    void Step() override { ++steps; }
    void Restart() override {}
    int steps = 0;
};

TEST_F(NetworkedControlTest, SceneFirstThenInitThenEveryCycleACommand)
{
    const auto perceptions = Perceptions(5);
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    Connect();
    ASSERT_TRUE(mPeer);
    EXPECT_EQ(Reply(), kScene);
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
        auto commands = parser.Parse(reply);
        ASSERT_TRUE(commands) << reply;
        EXPECT_GT(commands->GetSize(), 0u) << reply;
    }
    EXPECT_FALSE(mSimulation->WantsToQuit());
    EXPECT_GT(World()->GetSimTime(), 0.0f);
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
    const salt::Vector3f imported = trainServer->GetRobotPartPos(RPI_BODY);
    for (const auto& perception : perceptions)
    {
        ASSERT_TRUE(mPeer->Send(perception));
        Cycle();
        Reply();
    }
    EXPECT_EQ(PhysicsTime(*mApp.GetCore()), 0.0);
    EXPECT_EQ(trainServer->GetRobotPartPos(RPI_BODY), imported) << "nothing moved it";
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
        const double elapsedMs = TrainControl::ElapsedMs(before, std::clock());
        EXPECT_GE(elapsedMs, kThinkingMs);
        Reply();
    }
}

TEST_F(NetworkedControlTest, FailedReceiveEndsTheLoopAfterTheCycle)
{
    const auto perceptions = Perceptions(1);
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    Connect();
    ASSERT_TRUE(mPeer);
    Reply();
    ASSERT_TRUE(mPeer->Send(perceptions[0]));
    Cycle();
    EXPECT_EQ(Reply(), kInit);
    mPeer->Close();

    const float timeBefore = World()->GetSimTime();
    Cycle();
    EXPECT_TRUE(mSimulation->WantsToQuit()) << "the failed receive requests the end";
    EXPECT_EQ(mErr.find("(GetMessage)"), std::string::npos) << "the server's close after the game is no read error";
    EXPECT_EQ(World()->GetSimTime(), timeBefore) << "the cycle thought on the previous perception";

    CaptureStdout();
    CaptureStderr();
    mSimulation->Done();
    const int status = mApp.ReportLinkEnd();
    const std::string err = GetCapturedStderr();
    const std::string server = "127.0.0.1:" + std::to_string(mListener.GetPort());
    EXPECT_EQ(status, 0) << "the server closed after the game: a normal end";
    EXPECT_EQ(GetCapturedStdout(), "closed connection to " + server + "\n(Network) the simulation server at " + server +
                                       " closed the connection\n");
    EXPECT_EQ(err, "");
}

TEST_F(ControlNodeTest, UnreachableServerEndsBeforeTheFirstCycleWithOneFailure)
{
    const int port = LoopbackListener::ClosedPort();
    ASSERT_NO_FATAL_FAILURE(Build(port));
    StartSimulation();
    EXPECT_TRUE(mSimulation->WantsToQuit()) << "there is nothing to play";
    EXPECT_EQ(mErr, std::string("connection failed with: '") + std::strerror(ECONNREFUSED) + "'\n")
        << "no scene send on a link that never opened";

    CaptureStdout();
    CaptureStderr();
    mSimulation->Done();
    const int status = mApp.ReportLinkEnd();
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(GetCapturedStdout(), "") << "no close note for a link that never opened";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "(Network) ERROR: could not connect to the simulation server at 127.0.0.1:" + std::to_string(port) + "\n");
}

TEST_F(ControlNodeTest, WithoutNetworkNodeTheAgentPlaysInProcess)
{
    mApp.GetCore()->RegisterClassObject(
        std::make_shared<zeitgeist::ConcreteClass<CountingTrain>>("CountingTrain", "TrainSystem"), "test/");
    ASSERT_NO_FATAL_FAILURE(Build(std::nullopt));
    EXPECT_NE(mNormal.str().find("(TrainControl) Network not found.Entering Debug Mode\n"), std::string::npos);
    auto trainServer = std::dynamic_pointer_cast<TrainServer>(mApp.GetCore()->Get(TrainServer::kNodePath));
    ASSERT_TRUE(trainServer);
    ASSERT_TRUE(trainServer->Init("test/CountingTrain"));
    auto train = std::dynamic_pointer_cast<CountingTrain>(mApp.GetCore()->Get(TrainServer::kNodePath + "/test/CountingTrain"));
    ASSERT_TRUE(train);

    StartSimulation();
    EXPECT_TRUE(mApp.GetCore()->Exists("/usr/scene/AgentAspect1")) << "the robot is imported in-process";
    EXPECT_EQ(mOut.find("connecting"), std::string::npos) << "no link is made";

    Cycle();
    auto behavior = std::dynamic_pointer_cast<Behavior>(mApp.GetCore()->Get("/sys/server/zarvon1/behavior"));
    ASSERT_TRUE(behavior);
    EXPECT_EQ(behavior->GetCmdMsg(), kInit) << "the first cycle thinks, on an empty perception";
    EXPECT_EQ(World()->GetSimTime(), 0.0f);
    Cycle();
    Cycle();
    EXPECT_GT(World()->GetSimTime(), 0.0f) << "later cycles think on the generated perception";
    EXPECT_EQ(train->steps, 3) << "one training step per cycle";
    EXPECT_NEAR(PhysicsTime(*mApp.GetCore()), 0.06, 1e-6) << "one physics step per cycle";
    EXPECT_FALSE(mSimulation->WantsToQuit());
}

TEST(TrainControlClassTest, ScriptFunctionsAndIdsOfLaterNodes)
{
    auto cls = std::make_shared<Class_TrainControl>();
    cls->DefineClass();
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{"oxygen/SimControlNode"});
    EXPECT_EQ(cls->GetFunctionNames(), (std::vector<std::string>{"getTime", "getPlayerId"}));

    auto first = std::dynamic_pointer_cast<TrainControl>(cls->Create());
    auto second = std::dynamic_pointer_cast<TrainControl>(cls->Create());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->GetPlayerId(), first->GetPlayerId() + 1);
    zeitgeist::ScriptValue id;
    ASSERT_TRUE(second->Invoke("getPlayerId", zeitgeist::ParameterList(), id));
    EXPECT_EQ(id, zeitgeist::ScriptValue(second->GetPlayerId()));
    second->SetTime(1.5f);
    zeitgeist::ScriptValue time;
    ASSERT_TRUE(second->Invoke("getTime", zeitgeist::ParameterList(), time));
    EXPECT_EQ(time, zeitgeist::ScriptValue(1.5f));
}

TEST(TrainControlClockTest, ElapsedTimeSurvivesTheTickCountWrapping)
{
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
        EXPECT_DOUBLE_EQ(TrainControl::ElapsedMs(c.start, c.now), c.ms) << c.start << " to " << c.now;
    }
}

} // namespace
