#include "ControlNodeHarness.h"

#include "agent/WorldModel.h"
#include "support/FixtureMessages.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"

#include <ctime>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace
{
constexpr int kReplyTimeoutMs = 5000;
}

ControlNodeTest::ControlNodeTest()
{
    mApp.GetCore()->GetLogServer()->AddStream(&mNormal, zeitgeist::LogServer::eNormal);
}

ControlNodeTest::~ControlNodeTest()
{
    mApp.GetCore()->GetLogServer()->RemoveStream(&mNormal);
}

void ControlNodeTest::Build(std::optional<int> port, float thinkingTime)
{
    auto& script = *mApp.GetScriptServer();
    ASSERT_TRUE(script.Run("spark.rb"));
    script.CreateVariable("Agent.Host", std::string("127.0.0.1"));
    script.CreateVariable("Agent.ThinkingTime", thinkingTime);
    script.CreateVariable("Agent.Challenge", 1);
    SimSpark::RegisterClasses(*mApp.GetCore());
    if (port)
    {
        script.CreateVariable("Agent.Port", *port);
    }
    else
    {
        mApp.GetCore()->Delete("/classes/zarvon/Network");
    }
    mApp.InitAgentNodes();
    mControl = std::dynamic_pointer_cast<TrainControl>(mApp.GetCore()->Get("/sys/server/simulation/traincontrol1"));
    ASSERT_TRUE(mControl);
    mSimulation = mApp.GetSimulationServer();
}

void ControlNodeTest::StartSimulation()
{
    CaptureStdout();
    CaptureStderr();
    mSimulation->Init();
    mErr = GetCapturedStderr();
    mOut = GetCapturedStdout();
}

void ControlNodeTest::Cycle()
{
    CaptureStdout();
    CaptureStderr();
    mSimulation->Cycle();
    mErr = GetCapturedStderr();
    mOut = GetCapturedStdout();
}

double ControlNodeTest::TimedCycle()
{
    CaptureStdout();
    CaptureStderr();
    const std::clock_t before = std::clock();
    mSimulation->Cycle();
    const std::clock_t after = std::clock();
    mErr = GetCapturedStderr();
    mOut = GetCapturedStdout();
    return TrainControl::ElapsedMs(before, after);
}

std::shared_ptr<WorldModel> ControlNodeTest::World() const
{
    return std::dynamic_pointer_cast<WorldModel>(mApp.GetCore()->Get("/sys/server/zarvon1/worldmodel"));
}

void NetworkedControlTest::Connect(float thinkingTime)
{
    Build(static_cast<int>(mListener.GetPort()), thinkingTime);
    if (HasFatalFailure())
    {
        return;
    }
    StartSimulation();
    const int descriptor = mListener.Accept();
    ASSERT_GE(descriptor, 0);
    mPeer = std::make_unique<ScriptedPeer>(descriptor);
}

std::string NetworkedControlTest::Reply()
{
    std::string reply;
    EXPECT_TRUE(mPeer->Receive(reply, kReplyTimeoutMs));
    return reply;
}

std::vector<std::string> Perceptions(int count)
{
    return PerceptionsForCycles(ReadFixtureMessages(RealServerPerceptions("playon")), count);
}

void BurnProcessorTime(double ms)
{
    const std::clock_t start = std::clock();
    while (TrainControl::ElapsedMs(start, std::clock()) < ms)
    {
    }
}
