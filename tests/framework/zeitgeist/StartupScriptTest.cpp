/*
 * Runs scripts/zarvon3d.rb through the script server of a fresh Zeitgeist and reads back the Agent
 * variables it sets, with and without the ZARVON_* environment variables. A failed run prints the
 * collected warnings and errors, and one test also requires a clean run to log nothing.
 */
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace zeitgeist;

namespace
{

class StartupScriptTest : public ::testing::Test
{
protected:
    // Registered in the constructor, before any test body runs the script, so each warning or
    // error the script logs reaches mLog.
    StartupScriptTest() { mCore->GetLogServer()->AddStream(&mLog, LogServer::eWarning | LogServer::eError); }
    // The environment is shared by the whole process, so these are cleared to keep one test's
    // values out of later tests.
    ~StartupScriptTest() override
    {
        unsetenv("ZARVON_HOST");
        unsetenv("ZARVON_PORT");
        unsetenv("ZARVON_CHALLENGE");
    }

    // Declared before mZeitgeist, so it is destroyed after it and outlives the log server's use of
    // it.
    std::ostringstream mLog;
    // Must come before mCore and mScript, whose initializers read from it.
    Zeitgeist mZeitgeist;
    std::shared_ptr<Core> mCore = mZeitgeist.GetCore();
    std::shared_ptr<ScriptServer> mScript = mCore->GetScriptServer();
};

TEST_F(StartupScriptTest, Zarvon3dSetsTheAgentDefaults)
{
    // Unset here so the defaults are checked even when the calling shell exported these.
    unsetenv("ZARVON_HOST");
    unsetenv("ZARVON_PORT");
    ASSERT_TRUE(mScript->Run("scripts/zarvon3d.rb")) << mLog.str();
    std::string host;
    int port = 0;
    // Each starting value differs from its expected one, so a read that leaves it untouched fails
    // the comparison.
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

TEST_F(StartupScriptTest, Zarvon3dRefusesUnusableEnvironmentValues)
{
    // A typo must not take the agent to another server or leave it without an
    // exercise: the script fails, naming the variable and its value.
    struct Case
    {
        const char* variable;
        const char* value;
        bool accepted;
    };
    // The bounds are probed on both sides: port 1 and 65535 pass while 0 and 65536 fail, and
    // challenge 0 and 3 pass while -1 and 4 fail.
    for (const Case& c : {Case{"ZARVON_PORT", "0", false}, Case{"ZARVON_PORT", "65536", false},
                          Case{"ZARVON_PORT", "70000", false}, Case{"ZARVON_PORT", "-1", false},
                          Case{"ZARVON_PORT", "31x", false}, Case{"ZARVON_PORT", "3100.5", false},
                          Case{"ZARVON_PORT", "0x10", false}, Case{"ZARVON_PORT", "abc", false},
                          Case{"ZARVON_PORT", "", true}, Case{"ZARVON_PORT", "1", true},
                          Case{"ZARVON_PORT", "65535", true}, Case{"ZARVON_CHALLENGE", "-1", false},
                          Case{"ZARVON_CHALLENGE", "4", false}, Case{"ZARVON_CHALLENGE", "two", false},
                          Case{"ZARVON_CHALLENGE", "", true}, Case{"ZARVON_CHALLENGE", "0", true},
                          Case{"ZARVON_CHALLENGE", "3", true}})
    {
        setenv(c.variable, c.value, 1);
        // Each case is judged only on its own output.
        mLog.str("");
        EXPECT_EQ(mScript->Run("scripts/zarvon3d.rb"), c.accepted) << c.variable << "=" << c.value;
        unsetenv(c.variable);
        const std::string log = mLog.str();
        if (!c.accepted)
        {
            EXPECT_NE(log.find(std::string(c.variable) + " '" + c.value + "' is no "), std::string::npos) << log;
            // Exactly one newline: for ZARVON_PORT=31x the log must hold a single line containing
            // "ZARVON_PORT '31x' is no ".
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        }
    }
    // Both upper bounds at once, after the refused runs, must still give a working setup.
    setenv("ZARVON_PORT", "65535", 1);
    setenv("ZARVON_CHALLENGE", "3", 1);
    ASSERT_TRUE(mScript->Run("scripts/zarvon3d.rb")) << mLog.str();
    int port = 0;
    int challenge = 0;
    EXPECT_TRUE(mScript->GetVariable("Agent.Port", port));
    EXPECT_TRUE(mScript->GetVariable("Agent.Challenge", challenge));
    EXPECT_EQ(port, 65535);
    EXPECT_EQ(challenge, 3);
}

} // namespace
