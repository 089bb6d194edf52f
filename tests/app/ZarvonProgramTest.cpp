// The zarvon3d program itself, run as a child process.

#include "support/AgentProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr int kEndTimeoutMs = 20000;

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
