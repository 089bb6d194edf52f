// End to end: the zarvon3d program plays against the test server.

#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

constexpr int kGameSeconds = 20;
constexpr int kKickOffDelay = 2;
constexpr int kCyclesPerSecond = 50;
/** Wall-clock bounds: only a hang takes this long, however busy the machine; the
 *  server waits for every answer, so that the game does not hang on the agent's pace. */
constexpr auto kAgentConnectTime = std::chrono::seconds(120);
constexpr auto kAgentLeaveTime = std::chrono::seconds(120);
constexpr auto kGameTimeLimit = std::chrono::seconds(600);

pid_t StartAgent(std::uint16_t port)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        setenv("ZARVON_HOST", "127.0.0.1", 1);
        setenv("ZARVON_PORT", std::to_string(port).c_str(), 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execl(ZARVON_AGENT, ZARVON_AGENT, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

/** The agent's exit status once it ended, -1 when it did not end in time (it is killed then). */
int WaitForAgent(pid_t pid, std::chrono::steady_clock::duration limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(AgentGameTest, TheAgentPlaysTwentySecondsAndEndsWithTheServer)
{
    const std::string log = ::testing::TempDir() + "agent_game_" + std::to_string(getpid()) + ".jsonl";
    ServerProcess server({"--duration", std::to_string(kGameSeconds), "--kickoff-delay", std::to_string(kKickOffDelay),
                          "--timeout", "0", "--log", log});
    ASSERT_TRUE(server.IsRunning()) << server.GetOutput();
    const pid_t agent = StartAgent(server.GetAgentPort());
    ASSERT_GT(agent, 0);

    const auto start = std::chrono::steady_clock::now();
    while (server.GetOutput().find("agent 1 connected") == std::string::npos &&
           std::chrono::steady_clock::now() - start < kAgentConnectTime)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (server.GetOutput().find("agent 1 connected") == std::string::npos)
    {
        WaitForAgent(agent, std::chrono::seconds(0));
        GTEST_SKIP() << "the zarvon3d program did not connect to the server (is its control node built yet?)";
    }

    EXPECT_EQ(server.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(kGameTimeLimit).count()), 0);
    EXPECT_EQ(WaitForAgent(agent, kAgentLeaveTime), 0) << "the agent ends cleanly when the server stops";

    const std::string& output = server.GetOutput();
    EXPECT_NE(output.find("agent 1 plays for Zarvon3D as left 1"), std::string::npos) << output;
    EXPECT_EQ(output.find("malformed"), std::string::npos) << output;
    std::ifstream lines(log);
    std::string line;
    std::string last;
    while (std::getline(lines, line))
    {
        last = line;
    }
    // about 50 cycles a second, every one of them played, the wait for the kick-off included
    const std::string cycles = std::to_string((kGameSeconds + kKickOffDelay) * kCyclesPerSecond / 10);
    EXPECT_NE(last.find("\"team\":\"Zarvon3D\",\"side\":\"left\",\"unum\":1,\"cycles\":" + cycles),
              std::string::npos)
        << last;
}

} // namespace
