// The zarvon3d program itself, run as a child process against a scripted
// server on loopback that plays recorded perception messages.

#include "oxygen/SexpParser.h"
#include "support/AgentProcess.h"
#include "support/FixtureMessages.h"
#include "support/LoopbackListener.h"
#include "support/ScriptedPeer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

const std::string kScene = "(scene rsg/agent/nao/nao.rsg)";
const std::string kInit = "(init (unum 0)(teamname Zarvon3D))";
/** Ends every answer, so that a server in sync mode steps on. */
const std::string kSync = "(syn)";
const std::string kBanner = "-------------------------------------------\n"
                            "-     The RoboCup Simulation 3D League    -\n"
                            "-                                         -\n"
                            "-             Team Zarvon3D               -\n"
                            "-                                         -\n"
                            "-------------------------------------------\n";
/** Wall-clock bound of each wait for the program: only a hang takes this long,
 *  however busy the machine, with the sanitizers. */
constexpr int kHangMs = 60000;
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
    const int descriptor = listener.Accept(kHangMs);
    ASSERT_GE(descriptor, 0) << agent.Errors();
    ScriptedPeer server(descriptor);

    std::string message;
    ASSERT_TRUE(server.Receive(message, kHangMs));
    EXPECT_EQ(message, kScene);

    oxygen::SexpParser parser;
    std::size_t answered = 0;
    for (std::size_t i = 0; i < kCycles && i < perceptions.size(); ++i)
    {
        ASSERT_TRUE(server.Send(perceptions[i]));
        if (!server.Receive(message, kHangMs))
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

    const AgentProcess::Outcome outcome = agent.Wait(kHangMs);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0) << agent.Errors();
    EXPECT_NE(agent.Output().find("closed the connection"), std::string::npos) << agent.Output();
    EXPECT_EQ(agent.Output().find("message ("), std::string::npos) << "the message trace stays off the terminal";
    // the recorded See messages hold field lines, which are no unknown objects
    EXPECT_EQ(agent.Errors().find("(WorldModel)"), std::string::npos) << agent.Errors();
}

TEST(ZarvonProgramTest, HelpEndsStartUpWithStatusOne)
{
    AgentProcess agent(ZARVON_EXECUTABLE, {}, {"--help"});
    ASSERT_TRUE(agent.Started());
    const AgentProcess::Outcome outcome = agent.Wait(kHangMs);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(agent.Output().find("usage: zarvon3d [options]"), std::string::npos) << agent.Output();
}

// --- How the program starts and ends: one case per way, against the real executable.

/** What the server end does in a case. */
enum class Server
{
    eNone,                ///< start-up ends before any connection
    eClosedPort,          ///< the port refuses the first connection, then takes and counts any other
    eSilent,              ///< accepts, takes the scene, sends nothing
    eStalled,             ///< accepts, takes the scene, stops in the middle of a message
    ePlaysThenCloses,     ///< plays a few cycles, each answered, then closes: the game is over
    eCutInPrefix,         ///< plays a few cycles, then closes inside the next message's length prefix
    eCutInPayload,        ///< plays a few cycles, then closes inside the next message's payload
    eClosesWhileAnswered, ///< sends a burst of perceptions and closes while the agent answers them
    eSilentThenTerminate, ///< silent; the agent gets SIGTERM
    eSilentThenInterrupt  ///< silent; the agent gets SIGINT (Ctrl-C)
};

struct StartupCase
{
    const char* name;
    std::map<std::string, std::string> environment; ///< beside ZARVON_HOST and ZARVON_PORT
    /** A start-up script in the working folder, which comes before the installed one. */
    std::string scriptName;
    std::string scriptText;
    Server server;
    int status;
    /** Time from the start, or from the server's last act when it acts, to the
     *  agent's end of the link, or to its exit when it has none. Only the silence
     *  limit is about time: elsewhere the status, the lines and the connections made
     *  tell how it ended. */
    int minMs;
    int maxMs;
    bool banner;
    /** The lines of standard output after the banner and of standard error, as
     *  regular expressions in which {server} stands for 127.0.0.1:port. */
    std::vector<std::string> out;
    std::vector<std::string> err;
    /** Lines standard error may hold besides those. */
    std::string mayErr;
};

void PrintTo(const StartupCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kInstalled = R"(\(SimulationServer\) control node 'traincontrol1' installed)";
const std::string kConnecting = "connecting to TCP {server}";
const std::string kCloseNote = "closed connection to {server}";
const std::string kServerClosed = R"(\(Network\) the simulation server at {server} closed the connection)";
const std::string kServerCut =
    R"(\(Network\) ERROR: the simulation server at {server} closed the connection in the middle of a message)";
/** The last cycle, whose receive found the link closed, thinks again on the last perception. */
const std::string kRepeatedPerception = R"(\(Time Jump\) ([0-9.]+) \1)";
constexpr int kSilenceMs = 10000;
/** What a process may take beyond the silence limit to let go of its link, on a busy machine. */
constexpr int kSilenceSlackMs = 15000;

std::string ScriptError(const std::string& script, const std::string& message)
{
    return R"(\(ScriptServer\) ERROR: .*/)" + script + R"(:[0-9]+: )" + message + R"( \(RuntimeError\))";
}

const StartupCase kStartupCases[] = {
    {"FrameworkScriptFails", {}, "spark.rb", "raise 'no data here'\n", Server::eNone, 1, 0, kHangMs, false, {},
     {ScriptError(R"(spark\.rb)", "no data here")}, ""},
    {"AgentScriptFails", {}, "zarvon3d.rb", "raise 'no settings here'\n", Server::eNone, 1, 0, kHangMs, true, {},
     {ScriptError(R"(zarvon3d\.rb)", "no settings here")}, ""},
    {"BadPort", {{"ZARVON_PORT", "70000"}}, "", "", Server::eNone, 1, 0, kHangMs, true, {},
     {ScriptError(R"(zarvon3d\.rb)", R"(ZARVON_PORT '70000' is no port number \(1\.\.65535\))")}, ""},
    {"BadChallenge", {{"ZARVON_CHALLENGE", "9"}}, "", "", Server::eNone, 1, 0, kHangMs, true, {},
     {ScriptError(R"(zarvon3d\.rb)", R"(ZARVON_CHALLENGE '9' is no challenge \(0\.\.3\))")}, ""},
    {"Unreachable", {}, "", "", Server::eClosedPort, 1, 0, kHangMs, true, {kInstalled, kConnecting},
     {"connection failed with: 'Connection refused'",
      R"(\(Network\) ERROR: could not connect to the simulation server at {server})"},
     ""},
    {"SilentServer", {}, "", "", Server::eSilent, 1, kSilenceMs, kSilenceMs + kSilenceSlackMs, true,
     {kInstalled, kConnecting, kCloseNote},
     {R"(\(Network\) ERROR: the simulation server at {server} sent nothing for 10 s)"}, ""},
    {"StalledServer", {}, "", "", Server::eStalled, 1, kSilenceMs, kSilenceMs + kSilenceSlackMs, true,
     {kInstalled, kConnecting, kCloseNote},
     {R"(\(Network\) ERROR: the simulation server at {server} sent nothing for 10 s)"}, ""},
    {"NormalClose", {}, "", "", Server::ePlaysThenCloses, 0, 0, kHangMs, true,
     {kInstalled, kConnecting, kCloseNote, kServerClosed}, {kRepeatedPerception}, ""},
    // a cut is told from the silence by its lines, not by its time
    {"CutInPrefix", {}, "", "", Server::eCutInPrefix, 1, 0, kHangMs, true,
     {kInstalled, kConnecting, kCloseNote}, {kRepeatedPerception, kServerCut}, ""},
    {"CutInPayload", {}, "", "", Server::eCutInPayload, 1, 0, kHangMs, true,
     {kInstalled, kConnecting, kCloseNote}, {kRepeatedPerception, kServerCut}, ""},
    {"CloseWhileAnswering", {}, "", "", Server::eClosesWhileAnswered, 0, 0, kHangMs, true,
     {kInstalled, kConnecting, kCloseNote, kServerClosed}, {}, kRepeatedPerception},
    {"Terminated", {}, "", "", Server::eSilentThenTerminate, 0, 0, kHangMs, true,
     {kInstalled, kConnecting, kCloseNote}, {}, ""},
    {"Interrupted", {}, "", "", Server::eSilentThenInterrupt, 0, 0, kHangMs, true,
     {kInstalled, kConnecting, kCloseNote}, {}, ""},
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

std::string WithServer(std::string pattern, const std::string& server)
{
    const std::string key = "{server}";
    for (auto at = pattern.find(key); at != std::string::npos; at = pattern.find(key))
    {
        pattern.replace(at, key.size(), server);
    }
    return pattern;
}

/** Lines match patterns one to one, in order; lines matching mayMatch are passed over. */
void ExpectLines(const std::string& text, const std::vector<std::string>& patterns, const std::string& mayMatch,
                 const std::string& server, const char* stream)
{
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text))
    {
        if (mayMatch.empty() || !std::regex_match(line, std::regex(mayMatch)))
        {
            lines.push_back(line);
        }
    }
    ASSERT_EQ(lines.size(), patterns.size()) << stream << ":\n" << text;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(WithServer(patterns[i], server))))
            << stream << " line " << i + 1 << ": " << lines[i] << "\nexpected: " << patterns[i];
    }
}

/** Perceptions of the cycles from 0.02 s on: time and game state, all a server must send. */
std::string Perception(int cycle)
{
    std::ostringstream text;
    text << "(time (now " << std::fixed << std::setprecision(2) << (cycle + 1) * 0.02
         << "))(GS (t 0.00) (pm BeforeKickOff))";
    return text.str();
}

/** The first bytes of a message: its length prefix and the start of its payload. */
const std::string kPartOfAMessage("\0\0\0\x40(time", 9);
constexpr std::size_t kPartOfThePrefix = 2;

void SendRaw(int descriptor, const std::string& bytes)
{
    EXPECT_EQ(send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

/** Plays the server's part of a case once the agent has connected; returns when its last act was. */
std::chrono::steady_clock::time_point PlayServer(Server server, ScriptedPeer& peer, int descriptor,
                                                 const AgentProcess& agent)
{
    std::string message;
    EXPECT_TRUE(peer.Receive(message, kHangMs));
    EXPECT_EQ(message, kScene);
    switch (server)
    {
    case Server::eStalled:
        SendRaw(descriptor, kPartOfAMessage);
        break;
    case Server::ePlaysThenCloses:
    case Server::eCutInPrefix:
    case Server::eCutInPayload:
        for (int cycle = 0; cycle < 5; ++cycle)
        {
            EXPECT_TRUE(peer.Send(Perception(cycle)));
            EXPECT_TRUE(peer.Receive(message, kHangMs));
        }
        if (server != Server::ePlaysThenCloses)
        {
            SendRaw(descriptor, server == Server::eCutInPrefix ? kPartOfAMessage.substr(0, kPartOfThePrefix)
                                                                : kPartOfAMessage);
        }
        peer.Close();
        break;
    case Server::eClosesWhileAnswered:
        for (int cycle = 0; cycle < 50; ++cycle)
        {
            EXPECT_TRUE(peer.Send(Perception(cycle)));
        }
        EXPECT_TRUE(peer.Receive(message, kHangMs));
        peer.Close();
        break;
    case Server::eSilentThenTerminate:
        agent.Signal(SIGTERM);
        break;
    case Server::eSilentThenInterrupt:
        agent.Signal(SIGINT);
        break;
    default:
        break;
    }
    return std::chrono::steady_clock::now();
}

/** Waits until the program's standard error holds text; false if it does not within timeoutMs. */
bool WaitForError(const AgentProcess& agent, const std::string& text, int timeoutMs)
{
    constexpr auto kPoll = std::chrono::milliseconds(5);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (agent.Errors().find(text) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() > until)
        {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

/** How many connections wait at the listener; each is taken and closed. */
int TakeConnections(const LoopbackListener& listener)
{
    int count = 0;
    for (int descriptor = listener.Accept(0); descriptor >= 0; descriptor = listener.Accept(0))
    {
        close(descriptor);
        ++count;
    }
    return count;
}

class StartupTest : public testing::TestWithParam<StartupCase>
{
protected:
    ~StartupTest() override
    {
        if (!mFolder.empty())
        {
            std::filesystem::remove_all(mFolder);
        }
    }

    /** A working folder with the case's start-up script, or none. */
    std::filesystem::path Folder(const StartupCase& c)
    {
        if (c.scriptName.empty())
        {
            return {};
        }
        mFolder = std::filesystem::temp_directory_path() / ("zarvon_startup_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        std::ofstream(mFolder / c.scriptName) << c.scriptText;
        return mFolder;
    }

    std::filesystem::path mFolder;
};

TEST_P(StartupTest, ExitStatusTimeAndLines)
{
    const StartupCase& c = GetParam();
    // an unreachable server: the port refuses the agent's first attempt and takes any later one
    const LoopbackListener listener(c.server == Server::eClosedPort ? LoopbackListener::Start::Refusing
                                                                   : LoopbackListener::Start::Listening);
    const int port = listener.GetPort();
    std::map<std::string, std::string> environment = {{"ZARVON_HOST", "127.0.0.1"},
                                                      {"ZARVON_PORT", std::to_string(port)}};
    for (const auto& [name, value] : c.environment)
    {
        environment[name] = value;
    }
    auto from = std::chrono::steady_clock::now();
    AgentProcess agent(ZARVON_EXECUTABLE, environment, {}, Folder(c));
    ASSERT_TRUE(agent.Started());

    std::unique_ptr<ScriptedPeer> peer;
    if (c.server == Server::eClosedPort)
    {
        ASSERT_TRUE(WaitForError(agent, "connection failed with", kHangMs)) << agent.Errors();
        listener.Listen();
    }
    else if (c.server != Server::eNone)
    {
        const int descriptor = listener.Accept(kHangMs);
        ASSERT_GE(descriptor, 0) << agent.Errors();
        peer = std::make_unique<ScriptedPeer>(descriptor);
        from = PlayServer(c.server, *peer, descriptor, agent);
        // the end of its link comes before the exit's teardown, which a busy machine drags out
        for (std::string ignored; peer->Receive(ignored, kHangMs);)
        {
        }
    }
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
    const AgentProcess::Outcome outcome = agent.Wait(kHangMs);

    EXPECT_TRUE(outcome.exited) << "no signal, no abort, no hang";
    EXPECT_EQ(outcome.status, c.status) << agent.Errors();
    EXPECT_GE(tookMs, c.minMs);
    EXPECT_LT(tookMs, c.maxMs);
    if (c.server == Server::eNone || c.server == Server::eClosedPort)
    {
        // a failed start-up connects nowhere; an unreachable server is tried once
        EXPECT_EQ(TakeConnections(listener), 0)
            << (c.server == Server::eNone ? "connected though start-up failed" : "tried again after the refusal");
    }
    const std::string server = R"(127\.0\.0\.1:)" + std::to_string(port);
    std::string out = agent.Output();
    if (c.banner)
    {
        ASSERT_EQ(out.rfind(kBanner, 0), 0u) << out;
        out.erase(0, kBanner.size());
    }
    ExpectLines(out, c.out, "", server, "standard output");
    ExpectLines(agent.Errors(), c.err, c.mayErr, server, "standard error");
}

INSTANTIATE_TEST_SUITE_P(Ways, StartupTest, testing::ValuesIn(kStartupCases),
                         [](const testing::TestParamInfo<StartupCase>& info) { return info.param.name; });

} // namespace
