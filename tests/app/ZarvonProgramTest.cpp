// The zarvon3d program itself, run as a child process against a scripted
// server on loopback that plays recorded perception messages.

#include "oxygen/SexpParser.h"
#include "support/AgentProcess.h"
#include "support/FixtureMessages.h"
#include "support/LoopbackListener.h"
#include "support/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const std::string kScene = "(scene rsg/agent/nao/nao.rsg)";
const std::string kInit = "(init (unum 0)(teamname Zarvon3D))";
/** Ends every answer, so that a server in sync mode steps on. */
const std::string kSync = "(syn)";
constexpr int kStartTimeoutMs = 20000;
constexpr int kReplyTimeoutMs = 5000;
constexpr int kEndTimeoutMs = 20000;
/** Commands the agent may send before the sync: joints, head, beam and init. */
const std::vector<std::string> kCommandNames = {"he1", "he2", "lae1", "lae2", "lae3", "lae4", "rae1", "rae2",
                                                 "rae3", "rae4", "lle1", "lle2", "lle3", "lle4", "lle5", "lle6",
                                                 "rle1", "rle2", "rle3", "rle4", "rle5", "rle6", "beam", "init"};

AgentProcess StartAgent(int port)
{
    return AgentProcess(ZARVON_EXECUTABLE, {{"ZARVON_HOST", "127.0.0.1"}, {"ZARVON_PORT", std::to_string(port)}});
}

bool IsCommand(const std::string& name)
{
    for (const auto& known : kCommandNames)
    {
        if (name == known)
        {
            return true;
        }
    }
    return false;
}

TEST(ZarvonProgramTest, PlaysARecordedGameAndEndsCleanlyWhenTheServerCloses)
{
    const auto perceptions = ReadFixtureMessages(RealServerPerceptions("playon"));
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    constexpr std::size_t kCycles = 250;
    const LoopbackListener listener;
    AgentProcess agent = StartAgent(listener.GetPort());
    ASSERT_TRUE(agent.Started());
    const int descriptor = listener.Accept(kStartTimeoutMs);
    ASSERT_GE(descriptor, 0) << agent.Errors();
    ScriptedPeer server(descriptor);

    std::string message;
    ASSERT_TRUE(server.Receive(message, kStartTimeoutMs));
    EXPECT_EQ(message, kScene);

    oxygen::SexpParser parser;
    std::size_t answered = 0;
    for (std::size_t i = 0; i < kCycles && i < perceptions.size(); ++i)
    {
        ASSERT_TRUE(server.Send(perceptions[i]));
        if (!server.Receive(message, kReplyTimeoutMs))
        {
            continue;
        }
        ++answered;
        // once, at the very end
        ASSERT_GE(message.size(), kSync.size()) << message;
        EXPECT_EQ(message.substr(message.size() - kSync.size()), kSync) << message;
        message.resize(message.size() - kSync.size());
        EXPECT_EQ(message.find(kSync), std::string::npos) << message;
        if (i == 0)
        {
            EXPECT_EQ(message, kInit);
            continue;
        }
        auto commands = parser.Parse(message);
        ASSERT_TRUE(commands) << message;
        ASSERT_GT(commands->GetSize(), 0u) << message;
        for (const auto& command : *commands)
        {
            EXPECT_TRUE(IsCommand(command.GetName())) << message;
        }
    }
    EXPECT_EQ(answered, kCycles) << "every cycle answers";
    server.Close();

    const AgentProcess::Outcome outcome = agent.Wait(kEndTimeoutMs);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0) << agent.Errors();
    EXPECT_NE(agent.Output().find("closed the connection"), std::string::npos) << agent.Output();
    EXPECT_EQ(agent.Output().find("message ("), std::string::npos) << "the message trace stays off the terminal";
    // the recorded See messages hold field lines, which are no unknown objects
    EXPECT_EQ(agent.Errors().find("(WorldModel)"), std::string::npos) << agent.Errors();
}

TEST(ZarvonProgramTest, UnreachableServerEndsWithAFailureNamingIt)
{
    const int port = LoopbackListener::ClosedPort();
    AgentProcess agent = StartAgent(port);
    ASSERT_TRUE(agent.Started());
    const AgentProcess::Outcome outcome = agent.Wait(kEndTimeoutMs);
    EXPECT_TRUE(outcome.exited) << "no abort, no signal";
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(agent.Errors().find("could not connect to the simulation server at 127.0.0.1:" + std::to_string(port)),
              std::string::npos)
        << agent.Errors();
}

TEST(ZarvonProgramTest, HelpEndsStartUpWithStatusOne)
{
    AgentProcess agent(ZARVON_EXECUTABLE, {}, {"--help"});
    ASSERT_TRUE(agent.Started());
    const AgentProcess::Outcome outcome = agent.Wait(kEndTimeoutMs);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(agent.Output().find("usage: zarvon3d [options]"), std::string::npos) << agent.Output();
}

} // namespace
