#include "GameTest.h"

#include "ScriptedAgent.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{
/** How an agent says that the server closed its link at the end of the game. */
const std::string kCloseReport = "(Network) the simulation server at 127.0.0.1:";
const std::string kCloseReportEnd = " closed the connection";
const std::string kNoActionReport = "(Behavior) ERROR:  not found";
const std::string kCycleStart = "{\"time\":";
const std::string kTouch = "\"touch\":true";
/** Robots that join stand near the centre spot until their beams: touches then are no play. */
const std::string kBeforeKickOff = "\"playMode\":\"BeforeKickOff\"";

/** The simulated time of the last whole cycle line of a ground-truth log; 0 before the first. */
float LastLoggedTime(const std::string& file)
{
    std::ifstream in(file);
    float time = 0.0f;
    // a line without its end is still being written
    for (std::string line; std::getline(in, line) && !in.eof();)
    {
        if (line.compare(0, kCycleStart.size(), kCycleStart) == 0)
        {
            time = std::strtof(line.c_str() + kCycleStart.size(), nullptr);
        }
    }
    return time;
}

/** The simulated time of the first whole cycle line of a ground-truth log, after the
 *  kick-off, in which a robot touches the ball. */
std::optional<float> FirstLoggedTouch(const std::string& file)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line) && !in.eof();)
    {
        if (line.compare(0, kCycleStart.size(), kCycleStart) == 0 && line.find(kTouch) != std::string::npos &&
            line.find(kBeforeKickOff) == std::string::npos)
        {
            return std::strtof(line.c_str() + kCycleStart.size(), nullptr);
        }
    }
    return std::nullopt;
}

/** Waits until done() holds, the server has ended or only a hang would take longer; whether done() holds. */
template <class Done>
bool WaitWhileRunning(ServerProcess& server, int hangMs, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(hangMs);
    // the server's wait also reads its output, and returns at once when it has ended
    while (!done() && server.IsRunning() && std::chrono::steady_clock::now() < deadline)
    {
        server.Wait(50);
    }
    return done();
}
} // namespace

int GameTest::CountPlaying(ServerProcess& server)
{
    const std::string& output = server.GetOutput();
    int found = 0;
    for (std::size_t at = output.find(" plays for "); at != std::string::npos; at = output.find(" plays for ", at + 1))
    {
        ++found;
    }
    return found;
}

void GameTest::StartServer(std::vector<std::string> options)
{
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    logFile = ::testing::TempDir() + "game_" + std::to_string(getpid()) + "_" + name + ".jsonl";
    options.insert(options.end(), {"--log", logFile});
    server = std::make_unique<ServerProcess>(WaitingServerOptions(options));
    ASSERT_TRUE(server->IsRunning()) << server->GetOutput();
}

AgentProcess& GameTest::StartAgent(std::uint16_t port, const std::map<std::string, std::string>& environment,
                                   const std::string& program, const std::filesystem::path& folder)
{
    std::map<std::string, std::string> variables = AgentEnvironment(port, logFile, agents.size() + 1);
    variables.insert(environment.begin(), environment.end());
    agents.push_back(std::make_unique<AgentProcess>(program, variables, std::vector<std::string>(), folder));
    EXPECT_TRUE(agents.back()->Started());
    // one at a time, so that the server numbers them in start order
    usleep(100000);
    return *agents.back();
}

std::map<std::string, std::string> GameTest::AgentEnvironment(std::uint16_t port, const std::string& gameLog,
                                                             std::size_t number)
{
    std::map<std::string, std::string> variables = {{"ZARVON_HOST", "127.0.0.1"}, {"ZARVON_PORT", std::to_string(port)}};
    if (std::getenv("ZARVON_GAME_TRACES") != nullptr)
    {
        variables["ZARVON_LOG"] = gameLog + ".agent" + std::to_string(number) + ".log";
    }
    return variables;
}

std::vector<std::string> GameTest::WaitingServerOptions(std::vector<std::string> options)
{
    // a slow agent holds the game up, as on the league's server in sync mode,
    // rather than losing cycles of its play
    options.insert(options.end(), {"--timeout", "0"});
    return options;
}

void GameTest::WaitUntilPlaying(ServerProcess& server, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    while (CountPlaying(server) < count && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(CountPlaying(server), count) << server.GetOutput();
}

void GameTest::WaitUntilAllPlay(int count)
{
    WaitUntilPlaying(*server, count);
    if (!HasFatalFailure())
    {
        WaitSimulated(kBeamSeconds);
    }
}

void GameTest::SendControl(const std::string& text)
{
    ScriptedAgent control(server->GetControlPort());
    ASSERT_TRUE(control.Send(text));
}

void GameTest::WaitSimulated(float seconds)
{
    WaitSimulated(*server, logFile, seconds);
}

void GameTest::WaitSimulated(ServerProcess& server, const std::string& log, float seconds)
{
    WaitUntilSimulated(server, log, LastLoggedTime(log) + seconds);
}

void GameTest::WaitUntilSimulated(ServerProcess& server, const std::string& log, float time)
{
    const bool reached = WaitWhileRunning(server, kHangMs, [&log, time] { return LastLoggedTime(log) >= time; });
    EXPECT_TRUE(reached || !server.IsRunning())
        << "the game stands at " << LastLoggedTime(log) << " s, not " << time << " s:\n"
        << server.GetOutput();
}

std::optional<float> GameTest::WaitForTouch(ServerProcess& server, const std::string& log)
{
    std::optional<float> touch;
    const bool found = WaitWhileRunning(server, kHangMs, [&log, &touch] {
        touch = FirstLoggedTouch(log);
        return touch.has_value();
    });
    EXPECT_TRUE(found || !server.IsRunning()) << "nobody touched the ball:\n" << server.GetOutput();
    return touch;
}

void GameTest::KickOffWhenAllPlay(int count)
{
    WaitUntilAllPlay(count);
    if (!HasFatalFailure())
    {
        SendControl("(kickOff Left)");
    }
}

void GameTest::ExpectCleanEnd(bool mayWait)
{
    ASSERT_EQ(server->Wait(kHangMs), 0) << server->GetOutput();
    const std::string& output = server->GetOutput();
    EXPECT_EQ(output.find("malformed"), std::string::npos) << output;
    for (std::size_t i = 0; i < agents.size(); ++i)
    {
        const AgentProcess::Outcome outcome = agents[i]->Wait(kHangMs);
        EXPECT_TRUE(outcome.exited && outcome.status == 0) << "agent " << i + 1 << ":\n" << agents[i]->Output();
        const std::string output = agents[i]->Output();
        const auto report = output.find(kCloseReport);
        EXPECT_TRUE(report != std::string::npos && output.find(kCloseReportEnd, report) != std::string::npos)
            << "agent " << i + 1 << " says once that the server closed its link:\n"
            << output;
        ExpectNoErrorLine(*agents[i], mayWait);
    }
}

void GameTest::ExpectNoErrorLine(const AgentProcess& agent, bool mayWait)
{
    std::istringstream output(agent.Output() + agent.Errors());
    for (std::string line; std::getline(output, line);)
    {
        const bool expected = mayWait && line == kNoActionReport;
        EXPECT_TRUE(expected || (line.find("ERROR") == std::string::npos && line.find("rror:") == std::string::npos &&
                                 line.find("Unknown challenge type") == std::string::npos))
            << line;
    }
}
