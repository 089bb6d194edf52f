/*
 * Tests that starting a spark application runs its start-up script before the application's own
 * hook, and that the script leaves the log, the soccer variables and the scene tree set up.
 * RecordingApp is a spark::Spark subclass. It records each InitApp call, captures error-priority
 * log text in its own stream, and registers three class objects ahead of Init. Each test builds a
 * fresh RecordingApp, so no state is shared between tests. Init must run before the checks that
 * read script variables or the tree.
 */
#include "oxygen/Ball.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/Scene.h"
#include "soccer/GameStateAspect.h"
#include "soccer/SoccerRuleAspect.h"
#include "oxygen/SimulationServer.h"
#include "spark/Spark.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace
{

using zeitgeist::LogServer;

class RecordingApp : public spark::Spark
{
public:
    RecordingApp() : Spark("../../")
    {
        // Only eError text is captured here. A failed ASSERT can print why Init failed, and the
        // first test's empty-string check ignores normal and warning output.
        GetLog().AddStream(&errors, LogServer::eError);
        // these classes come with the application's plugin classes
        GetCore()->RegisterClassObject(std::make_shared<oxygen::Class_Ball>(), "");
        GetCore()->RegisterClassObject(std::make_shared<oxygen::Class_GameStateAspect>(), "");
        GetCore()->RegisterClassObject(std::make_shared<oxygen::Class_SoccerRuleAspect>(), "");
    }

    ~RecordingApp() override
    {
        // the start-up script attaches the console; keep the test's output quiet
        GetLog().RemoveStream(&std::cout);
        // Removing a stream the log does not hold just returns false (see LogServerTest). That
        // also covers tests whose Init never ran the script.
        GetLog().RemoveStream(&std::cerr);
    }

    bool InitApp(int argc, char** argv) override
    {
        // With argc 0, argv may be null, as in the second test, so an empty string is recorded
        // instead of argv[0].
        calls.push_back(argc > 0 ? argv[0] : "");
        float length = 0.0f;
        // This is read inside the hook to prove that the start-up script has already run when
        // InitApp is called. The exact 30.0f matches the field length checked again in the sizes
        // test.
        sawFieldLength = GetScriptServer()->GetVariable("Soccer.FieldLength", length) && length == 30.0f;
        // A test sets answer to false to make the hook fail, and Init's result must then follow
        // it.
        return answer;
    }

    using Spark::RunStartupScript;

    std::ostringstream errors;
    std::vector<std::string> calls;
    bool sawFieldLength = false;
    bool answer = true;
};

TEST(Spark, InitRunsTheStartupScriptThenTheApplicationHook)
{
    RecordingApp app;
    char name[] = "zarvon3d";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(app.Init(1, argv)) << app.errors.str();
    ASSERT_EQ(app.calls.size(), 1u);
    EXPECT_EQ(app.calls[0], "zarvon3d");
    EXPECT_TRUE(app.sawFieldLength);
    EXPECT_EQ(app.errors.str(), "");
}

TEST(Spark, InitFailsWhenTheApplicationHookFails)
{
    RecordingApp app;
    app.answer = false;
    // Even with no arguments the hook is called once, and its false result becomes Init's result.
    EXPECT_FALSE(app.Init(0, nullptr));
    EXPECT_EQ(app.calls.size(), 1u);
}

TEST(Spark, FailingStartupScriptSaysWhyOnceEvenBeforeTheLogHasStreams)
{
    using testing::internal::CaptureStderr;
    using testing::internal::GetCapturedStderr;
    RecordingApp app;
    // before "spark.rb" the log has no stream: the reason goes to standard error itself
    CaptureStderr();
    // Before any stream exists, the message must start with the script server's text and hold
    // exactly one newline, so the reason is printed once and not twice.
    EXPECT_FALSE(app.RunStartupScript("no-such-startup.rb"));
    const std::string missing = GetCapturedStderr();
    EXPECT_EQ(missing.rfind("(ScriptServer) ERROR: cannot find the script 'no-such-startup.rb' (looked in ./, ", 0), 0u)
        << missing;
    EXPECT_EQ(std::count(missing.begin(), missing.end(), '\n'), 1) << missing;

    // once "spark.rb" has set up the log's streams, the log says it, once
    CaptureStderr();
    // spark.rb adds cout and cerr to the log. The next missing-script error then reaches standard
    // error through the log's cerr stream, again as a single line.
    EXPECT_TRUE(app.RunStartupScript("spark.rb"));
    EXPECT_FALSE(app.RunStartupScript("no-such-startup.rb"));
    const std::string logged = GetCapturedStderr();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    EXPECT_NE(logged.find("cannot find the script 'no-such-startup.rb'"), std::string::npos) << logged;
}

TEST(Spark, StartupScriptSetsLogStreamsSizesAndTheInProcessScene)
{
    RecordingApp app;
    ASSERT_TRUE(app.Init(0, nullptr)) << app.errors.str();

    LogServer& log = app.GetLog();
    EXPECT_EQ(log.GetPriorityMask(&std::cout), LogServer::eNormal);
    // The script gives cerr the warning and error bits. That is how the missing-script error in
    // the previous test reaches standard error.
    EXPECT_EQ(log.GetPriorityMask(&std::cerr), LogServer::eWarning | LogServer::eError);

    auto script = app.GetScriptServer();
    struct Case
    {
        const char* name;
        float value;
    };
    for (const Case& c : {Case{"Soccer.FieldLength", 30.0f}, Case{"Soccer.FieldWidth", 20.0f},
                          Case{"Soccer.GoalWidth", 2.1f}, Case{"Soccer.GoalDepth", 0.6f},
                          Case{"Soccer.GoalHeight", 0.8f}, Case{"Soccer.PenaltyLength", 1.8f},
                          Case{"Soccer.PenaltyWidth", 3.9f}})
    {
        float value = 0;
        int whole = 0;
        EXPECT_TRUE(script->GetVariable(c.name, value)) << c.name;
        EXPECT_FLOAT_EQ(value, c.value) << c.name;
        // A float variable refuses an int read. This shows the sizes are stored as floats, since a
        // whole number like 30 would otherwise also read as an int.
        EXPECT_FALSE(script->GetVariable(c.name, whole)) << c.name << " is a float";
    }

    // the in-process simulation runs without the server's noise unless a script turns it on
    for (const char* name : {"Soccer.BeamNoise", "Soccer.VisionNoise"})
    {
        bool noise = true;
        EXPECT_TRUE(script->GetVariable(name, noise)) << name;
        EXPECT_FALSE(noise) << name;
    }

    auto core = app.GetCore();
    EXPECT_TRUE(std::dynamic_pointer_cast<oxygen::Scene>(core->Get("/usr/scene")));
    EXPECT_TRUE(std::dynamic_pointer_cast<oxygen::Ball>(core->Get("/usr/scene/Ball")));
    // The simulation server's game control server and the node installed at
    // /sys/server/gamecontrol must be the same object.
    EXPECT_EQ(app.GetSimulationServer()->GetGameControlServer(),
              std::dynamic_pointer_cast<oxygen::GameControlServer>(core->Get("/sys/server/gamecontrol")));
    EXPECT_TRUE(core->Exists("/sys/server/gamecontrol/GameStateAspect"));
    // the league's self-collision rule, on as there
    auto rules = oxygen::SoccerRuleAspect::Find(*core);
    ASSERT_TRUE(rules);
    EXPECT_TRUE(rules->IsSelfCollisionRuleOn());
}

} // namespace
