/*
 * Tests the application's start-up: how `--help` is recognised, the order and directories in which
 * classes are registered, and the node tree a full `Init` builds under `/sys/server`. It also
 * covers which log priorities reach the terminal and which the log file, the failure when the
 * control node's name is already taken, and how the script variables `Agent.Host` and `Agent.Port`
 * reach the network node. `Init` wraps `app.Init` with captured standard output and error.
 * `AgentNodesTest` registers the classes without running any script, drops the control node's
 * class, and then calls `InitAgentNodes` directly.
 */
#include "app/SimSpark.h"
#include "network/Network.h"
#include "oxygen/SimulationServer.h"
#include "support/LoopbackListener.h"
#include "trainserver/TrainServer.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"
#include "zeitgeist/ScriptServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace
{

// The trailing slash lets node names be appended directly, as in `kAgentPath + absent`.
const std::string kAgentPath = "/sys/server/zarvon1/";
// Its length is cut from a class's full path, so `"/classes/zarvon/Kick"` compares as
// `"zarvon/Kick"` against `kNodeOrder`.
const std::string kClassRoot = "/classes/";
const std::string kBanner = "-------------------------------------------\n"
                            "-     The RoboCup Simulation 3D League    -\n"
                            "-                                         -\n"
                            "-             Team Zarvon3D               -\n"
                            "-                                         -\n"
                            "-------------------------------------------\n";
// Expected immediately after the banner and nothing else, so the usage text must be printed
// exactly once.
const std::string kUsage = "\nusage: zarvon3d [options]\n\noptions:\n --help\t print this message.\n\n";

/** The agent's nodes and their classes, in the order start-up creates them. */
const std::vector<std::pair<std::string, std::string>> kNodeOrder = {
    {"worldmodel", "zarvon/WorldModel"}, {"oppmodel", "zarvon/OppModel"},     {"tactic", "zarvon/Tactic"},
    {"behavior", "zarvon/Behavior"},     {"network", "zarvon/Network"},       {"trajectory", "zarvon/Trajectory"},
    {"kinematics", "zarvon/Kinematics"}, {"walkto", "zarvon/WalkTo"},         {"kick", "zarvon/Kick"},
    {"getup", "zarvon/GetUp"},           {"block", "zarvon/Block"},
};

/** The classes in registration order, with their directories. */
const std::vector<std::string> kClassOrder = {
    "zarvon/TrainControl", "zarvon/WorldModel", "zarvon/Behavior", "zarvon/Tactic",   "zarvon/OppModel",
    "zarvon/TrainServer",  "TrainSystem",       "zarvon/Network",  "zarvon/Trajectory", "zarvon/Kinematics",
    "zarvon/Action",       "zarvon/Walk",       "zarvon/WalkTo",   "zarvon/Kick",     "zarvon/GetUp",
    "zarvon/Block",
};

/** argv as main gets it, from strings the test owns. */
class Args
{
public:
    // The pointers point into the strings `mArgs` owns, so `argv()` is only usable while this
    // `Args` lives.
    explicit Args(std::vector<std::string> args) : mArgs(std::move(args))
    {
        for (auto& arg : mArgs)
        {
            mPointers.push_back(arg.data());
        }
        // As in `main`, `argv[argc]` is null; `argc()` does not count this entry.
        mPointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(mArgs.size()); }
    char** argv() { return mPointers.data(); }

private:
    std::vector<std::string> mArgs;
    std::vector<char*> mPointers;
};

/** Runs the whole start-up; returns what it printed. */
struct Startup
{
    bool ok;
    std::string out;
    std::string err;
};

Startup Init(SimSpark& app, Args args)
{
    CaptureStdout();
    CaptureStderr();
    const bool ok = app.Init(args.argc(), args.argv());
    // Flushing pushes anything still buffered in `std::cout` into the capture before it is read.
    std::cout.flush();
    std::string err = GetCapturedStderr();
    return {ok, GetCapturedStdout(), err};
}

TEST(SimSparkTest, HelpAnywhereEndsStartUpAfterBannerAndUsage)
{
    // `--help` counts in any position: as `argv[0]`, after an unknown option, or repeated.
    const std::vector<std::vector<std::string>> helpCases = {
        {"zarvon3d", "--help"},
        {"--help"},
        {"zarvon3d", "-x", "--help", "--help"},
    };
    for (const auto& args : helpCases)
    {
        SimSpark app("../../");
        const Startup startup = Init(app, Args(args));
        EXPECT_FALSE(startup.ok) << args.back();
        EXPECT_EQ(startup.out, kBanner + kUsage) << "the usage text goes to the log at normal priority, once";
        // `Init` returns false before creating any node, so the help path leaves neither the agent
        // directory nor the training server.
        EXPECT_FALSE(app.GetCore()->Exists("/sys/server/zarvon1")) << "no node is created";
        EXPECT_FALSE(app.GetCore()->Exists("/sys/server/trainserver"));
    }
}

TEST(SimSparkTest, NearMissesOfHelpAndNoArgumentsAtAllStartUp)
{
    SimSpark app("../../");
    // Only the exact string `--help` ends start-up; the empty vector gives `argc` 0 with an `argv`
    // holding just the null entry.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"zarvon3d", "--helpme"}, {"zarvon3d", "--HELP"}, {"zarvon3d", "-help"}, {"--hel"}, {}})
    {
        Args argv(args);
        EXPECT_TRUE(app.ProcessCmdLine(argv.argc(), argv.argv())) << args.size();
    }
    // argc 0 looks at nothing, whatever argv holds
    Args help({"--help"});
    EXPECT_TRUE(app.ProcessCmdLine(0, help.argv()));
}

TEST(SimSparkTest, ClassesAreRegisteredInOrderAndInTheirDirectories)
{
    SimSpark app("../../");
    auto core = app.GetCore();
    SimSpark::RegisterClasses(*core);

    std::vector<std::string> expected;
    for (const std::string& path : kClassOrder)
    {
        // Only classes under `zarvon/` belong in that directory; `substr(7)` drops the
        // seven-character prefix, so `"zarvon/WalkTo"` becomes `"WalkTo"`, and `"TrainSystem"` is
        // left out.
        if (path.rfind("zarvon/", 0) == 0)
        {
            expected.push_back(path.substr(7));
        }
    }
    std::vector<std::string> registered;
    auto directory = std::dynamic_pointer_cast<zeitgeist::Node>(core->Get("/classes/zarvon"));
    ASSERT_TRUE(directory);
    // The children's order is compared against `kClassOrder`, so it stands for registration order.
    for (const auto& child : directory->GetChildren())
    {
        registered.push_back(child->GetName());
    }
    EXPECT_EQ(registered, expected);
    EXPECT_TRUE(core->Exists("/classes/TrainSystem")) << "TrainSystem lives in the root directory";
    EXPECT_FALSE(core->Exists("/classes/zarvon/TrainSystem"));
}

// The one full start-up of this process: a second would build a second control
// node, which looks for the agent "zarvon2" (one process runs one agent).
TEST(SimSparkTest, StartUpBuildsTheNodeTreeInOrderAndSendsTheTraceToTheLogFile)
{
    // The process id in the file name keeps concurrent test processes from sharing one log file.
    const auto file = std::filesystem::temp_directory_path() / ("zarvon_log_" + std::to_string(getpid()));
    setenv("ZARVON_LOG", file.c_str(), 1);
    SimSpark app("../../");
    const Startup startup = Init(app, Args({"zarvon3d"}));
    // The variable is set only around construction and `Init`, so later tests in this process see
    // no `ZARVON_LOG`.
    unsetenv("ZARVON_LOG");
    ASSERT_TRUE(startup.ok) << startup.err;
    // `rfind(kBanner, 0) == 0` checks that the output starts with the banner.
    EXPECT_EQ(startup.out.rfind(kBanner, 0), 0u);
    auto core = app.GetCore();

    // the training server first, then the agent's directory with its nodes in order, each of its class
    std::vector<std::string> servers;
    for (const auto& child : std::dynamic_pointer_cast<zeitgeist::Node>(core->Get("/sys/server"))->GetChildren())
    {
        servers.push_back(child->GetName());
    }
    // If `"trainserver"` is missing, `find` yields `end()`, which is not less than any position,
    // so the check fails.
    const auto trainServer = std::find(servers.begin(), servers.end(), "trainserver");
    EXPECT_LT(trainServer, std::find(servers.begin(), servers.end(), "zarvon1"));
    EXPECT_TRUE(std::dynamic_pointer_cast<TrainServer>(core->Get("/sys/server/trainserver")));
    std::vector<std::pair<std::string, std::string>> created;
    auto agent = std::dynamic_pointer_cast<zeitgeist::Node>(core->Get("/sys/server/zarvon1"));
    ASSERT_TRUE(agent);
    for (const auto& child : agent->GetChildren())
    {
        const auto cls = child->GetClass();
        // A child without a class gets an empty name, which cannot equal any entry of
        // `kNodeOrder`.
        created.emplace_back(child->GetName(), cls ? cls->GetFullPath().substr(kClassRoot.size()) : "");
    }
    EXPECT_EQ(created, kNodeOrder);
    // These classes are registered but must not be instantiated as nodes of the agent.
    for (const char* absent : {"action", "walk", "trainsystem"})
    {
        EXPECT_FALSE(core->Exists(kAgentPath + absent)) << absent;
    }
    const auto control = core->Get("/sys/server/simulation/traincontrol1");
    ASSERT_TRUE(control);
    ASSERT_TRUE(control->GetClass());
    EXPECT_EQ(control->GetClass()->GetFullPath(), kClassRoot + "zarvon/TrainControl");

    // the message trace goes to the file only; the terminal keeps everything else
    CaptureStdout();
    CaptureStderr();
    // Debug output goes to the file only, normal output to standard output and errors to standard
    // error; the file must hold all three in the order written.
    app.GetLog().Debug() << "message (time (now 1.00))\n";
    app.GetLog().Normal() << "(TrainServer) Init a training\n";
    app.GetLog().Error() << "an error\n";
    // Flushing before reading makes sure the file holds all three lines.
    app.GetLog().flush();
    EXPECT_EQ(GetCapturedStderr(), "an error\n");
    EXPECT_EQ(GetCapturedStdout(), "(TrainServer) Init a training\n");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("message (time (now 1.00))\n(TrainServer) Init a training\nan error\n"),
              std::string::npos)
        << text.str();
    std::filesystem::remove(file);
}

TEST(SimSparkTest, StartUpWithoutItsControlNodeFails)
{
    // the control node's name is taken: the loop would have nothing to control
    SimSpark app("../../");
    // A plain node already holding the name makes `Init` fail with the error checked below.
    app.GetSimulationServer()->AddChildReference(std::make_shared<zeitgeist::Node>("traincontrol1"));
    const Startup startup = Init(app, Args({"zarvon3d"}));
    EXPECT_FALSE(startup.ok);
    EXPECT_EQ(startup.err, "(SimulationServer) ERROR: cannot install control node 'traincontrol1': the name is taken\n");
}

/** Start-up's node tree with the given script variables, without the start-up scripts. */
class AgentNodesTest : public testing::Test
{
protected:
    AgentNodesTest()
    {
        // Classes are registered without running the start-up scripts, so only the variables a
        // test creates take effect.
        SimSpark::RegisterClasses(*mApp.GetCore());
        // no control node: it would take this process's one agent number
        mApp.GetCore()->Delete("/classes/zarvon/TrainControl");
    }

    /** What the network node prints when it connects. */
    std::string Connects()
    {
        auto network = std::dynamic_pointer_cast<Network>(mApp.GetCore()->Get(kAgentPath + "network"));
        EXPECT_TRUE(network);
        // A missing network node already fails the expectation above; returning empty avoids a
        // null dereference.
        if (!network)
        {
            return "";
        }
        CaptureStdout();
        CaptureStderr();
        network->Connect();
        // Standard error is captured and thrown away, so only the connect line is compared.
        GetCapturedStderr();
        return GetCapturedStdout();
    }

    std::string InitNodes()
    {
        CaptureStderr();
        mApp.InitAgentNodes();
        return GetCapturedStderr();
    }

    zeitgeist::ScriptServer& Script() { return *mApp.GetScriptServer(); }

    SimSpark mApp{"../../"};
};

TEST_F(AgentNodesTest, PortAloneIsApplied)
{
    // A real listener supplies a free port, and its accepted descriptor is closed at the end of
    // the test.
    const LoopbackListener listener;
    Script().CreateVariable("Agent.Port", static_cast<int>(listener.GetPort()));
    InitNodes();
    EXPECT_EQ(Connects(), "connecting to TCP 127.0.0.1:" + std::to_string(listener.GetPort()) + "\n");
    close(listener.Accept());
}

TEST_F(AgentNodesTest, HostAloneIsApplied)
{
    // The host cannot resolve, but the printed line shows the host applied and the default port
    // 3100 kept.
    Script().CreateVariable("Agent.Host", std::string("no-such-host.invalid"));
    InitNodes();
    EXPECT_EQ(Connects(), "connecting to TCP no-such-host.invalid:3100\n");
}

TEST_F(AgentNodesTest, PortOutOfRangeIsRefusedAndTheDefaultKept)
{
    Script().CreateVariable("Agent.Host", std::string("no-such-host.invalid"));
    // 65536 + 3200 = 68736, outside 1..65535, so the network node reports it and keeps 3100 while
    // still taking the host.
    Script().CreateVariable("Agent.Port", 65536 + 3200);
    const std::string err = InitNodes();
    EXPECT_NE(err.find("(Network) ERROR: port 68736 is outside 1..65535; keeping 3100\n"), std::string::npos) << err;
    EXPECT_EQ(Connects(), "connecting to TCP no-such-host.invalid:3100\n");
}

} // namespace
