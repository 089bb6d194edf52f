#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

using namespace zeitgeist;

namespace
{

class StartupScriptTest : public ::testing::Test
{
protected:
    StartupScriptTest() { mCore->GetLogServer()->AddStream(&mLog, LogServer::eWarning | LogServer::eError); }
    ~StartupScriptTest() override
    {
        unsetenv("ZARVON_HOST");
        unsetenv("ZARVON_PORT");
    }

    std::ostringstream mLog;
    Zeitgeist mZeitgeist;
    std::shared_ptr<Core> mCore = mZeitgeist.GetCore();
    std::shared_ptr<ScriptServer> mScript = mCore->GetScriptServer();
};

TEST_F(StartupScriptTest, Zarvon3dSetsTheAgentDefaults)
{
    unsetenv("ZARVON_HOST");
    unsetenv("ZARVON_PORT");
    ASSERT_TRUE(mScript->Run("scripts/zarvon3d.rb")) << mLog.str();
    std::string host;
    int port = 0;
    float thinkingTime = -1;
    int challenge = 0;
    int attackMode = -1;
    EXPECT_TRUE(mScript->GetVariable("Agent.Host", host));
    EXPECT_TRUE(mScript->GetVariable("Agent.Port", port));
    EXPECT_TRUE(mScript->GetVariable("Agent.ThinkingTime", thinkingTime));
    EXPECT_TRUE(mScript->GetVariable("Agent.Challenge", challenge));
    EXPECT_TRUE(mScript->GetVariable("Agent.AttackMode", attackMode));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 3100);
    EXPECT_EQ(thinkingTime, 0.0f);
    EXPECT_EQ(challenge, 1);
    EXPECT_EQ(attackMode, 0);
    EXPECT_EQ(mLog.str(), "");
}

TEST_F(StartupScriptTest, Zarvon3dTakesTheServerFromTheEnvironment)
{
    setenv("ZARVON_HOST", "10.0.0.7", 1);
    setenv("ZARVON_PORT", "3200", 1);
    ASSERT_TRUE(mScript->Run("scripts/zarvon3d.rb")) << mLog.str();
    std::string host;
    int port = 0;
    EXPECT_TRUE(mScript->GetVariable("Agent.Host", host));
    EXPECT_TRUE(mScript->GetVariable("Agent.Port", port));
    EXPECT_EQ(host, "10.0.0.7");
    EXPECT_EQ(port, 3200);
}

TEST_F(StartupScriptTest, Zarvon3dKeepsTheDefaultsForUnusableValues)
{
    struct Case
    {
        const char* port;
        int expected;
    };
    for (const Case& c : {Case{"", 3100}, Case{"0", 3100}, Case{"65536", 3100}, Case{"-1", 3100}, Case{"31x", 3100},
                          Case{"3100.5", 3100}, Case{"0x10", 3100}, Case{"port", 3100}, Case{"1", 1},
                          Case{"65535", 65535}})
    {
        setenv("ZARVON_HOST", "", 1);
        setenv("ZARVON_PORT", c.port, 1);
        ASSERT_TRUE(mScript->Run("scripts/zarvon3d.rb")) << mLog.str();
        std::string host;
        int port = 0;
        EXPECT_TRUE(mScript->GetVariable("Agent.Host", host));
        EXPECT_TRUE(mScript->GetVariable("Agent.Port", port));
        EXPECT_EQ(host, "127.0.0.1");
        EXPECT_EQ(port, c.expected) << "ZARVON_PORT=" << c.port;
    }
}

} // namespace
