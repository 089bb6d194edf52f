/*
 * A gtest fixture that runs the test server as a child process and drives scripted players against
 * it. Start launches the server and must come before Join, Control or LastLoggedRobots, since they
 * use the server, its ports or its log. Play runs one poll loop over every player's socket. It
 * stores each incoming message and answers with the player's next scripted line, or "(syn)" once
 * the script is empty. The static helpers pull single fields out of perception text with regular
 * expressions. LastLoggedRobots reads the server's JSON-lines log.
 */
#include "ServedGame.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <poll.h>
#include <regex>
#include <unistd.h>

void ServedGame::Start(std::vector<std::string> options)
{
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // a parameterised test's name holds a slash
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id and test name make the log path unique to this run and this test.
    logFile = ::testing::TempDir() + "testserver_" + std::to_string(getpid()) + "_" + name + ".jsonl";
    options.insert(options.end(), {"--log", logFile});
    server = std::make_unique<ServerProcess>(options);
    // On failure the server's output so far is printed with the assertion.
    ASSERT_TRUE(server->IsRunning()) << server->GetOutput();
}

Player& ServedGame::Join(std::uint16_t port, const std::string& init)
{
    // Each Player lives behind a unique_ptr, so the reference returned stays valid as the vector
    // grows.
    players.push_back(std::make_unique<Player>(port));
    Player& player = *players.back();
    EXPECT_TRUE(player.link.IsConnected());
    player.link.Send(ScriptedAgent::Scene());
    // The scene is sent at once; init waits in the script as the answer to the first perception.
    player.script.push_back(init);
    return player;
}

bool ServedGame::Play(Player& player, int count)
{
    // The target counts from what the player has already received, so repeated calls each wait for
    // count new messages.
    const std::size_t target = player.received.size() + static_cast<std::size_t>(count);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (player.received.size() < target && player.link.IsConnected() &&
           std::chrono::steady_clock::now() < deadline)
    {
        // The poll set is rebuilt each pass with the same order as players. A closed player's -1
        // descriptor is ignored by poll.
        std::vector<pollfd> fds;
        for (const auto& p : players)
        {
            fds.push_back({p->link.GetDescriptor(), POLLIN, 0});
        }
        // A 100 ms poll timeout lets the loop recheck the deadline and the target player's
        // connection.
        if (poll(fds.data(), fds.size(), 100) <= 0)
        {
            continue;
        }
        for (std::size_t i = 0; i < players.size(); ++i)
        {
            Player& p = *players[i];
            if ((fds[i].revents & POLLIN) == 0 || !p.link.IsConnected())
            {
                continue;
            }
            // After POLLIN, Receive may still wait up to kTimeoutMs for the rest of the frame.
            const std::string message = p.link.Receive();
            if (message.empty())
            {
                // An empty result, whether from a close, a timeout or a zero-length message, ends
                // that player's connection.
                p.link.Close();
                continue;
            }
            p.received.push_back(message);
            if (!p.silent)
            {
                // Every non-silent player is answered, not only the one being waited on.
                p.link.Send(p.script.empty() ? "(syn)" : p.script.front());
                if (!p.script.empty())
                {
                    p.script.pop_front();
                }
            }
        }
    }
    return player.received.size() >= target;
}

void ServedGame::Control(const std::string& command)
{
    // a connection of its own, which the server closes once it has carried the
    // command out: commands keep their order, and none waits silent to be dropped
    ScriptedAgent link(server->GetControlPort());
    ASSERT_TRUE(link.Send(command));
    link.FinishSending();
    // The server closing the connection is the signal that it has carried out the command.
    ASSERT_TRUE(link.WaitForClose()) << command;
}

std::string ServedGame::Entry(const Player& player)
{
    // For example, a perception containing "(GS (unum 7) (team left)" yields "left 7".
    static const std::regex entry("\\(GS \\(unum (\\d+)\\) \\(team (\\w+)\\)");
    std::string found = "-";
    int count = 0;
    for (const std::string& message : player.received)
    {
        std::smatch match;
        if (std::regex_search(message, match, entry))
        {
            found = match[2].str() + " " + match[1].str();
            ++count;
        }
    }
    // Two or more matching GS messages give "more than once" instead of the last match.
    return count > 1 ? "more than once" : found;
}

std::string ServedGame::PlayMode(const std::string& perception)
{
    static const std::regex mode("\\(pm (\\w+)\\)");
    std::smatch match;
    return std::regex_search(perception, match, mode) ? match[1].str() : "";
}

std::optional<float> ServedGame::Hinge(const std::string& perception, const std::string& name)
{
    // The regex is built on each call because it contains name.
    const std::regex hinge("\\(HJ \\(n " + name + "\\) \\(ax (-?[0-9.]+)\\)\\)");
    std::smatch match;
    return std::regex_search(perception, match, hinge) ? std::optional<float>(std::stof(match[1])) : std::nullopt;
}

float ServedGame::Time(const std::string& perception)
{
    // The time must open the perception because of the ^ anchor; -1 means no time was found.
    static const std::regex now("^\\(time \\(now (-?[0-9.]+)\\)\\)");
    std::smatch match;
    return std::regex_search(perception, match, now) ? std::stof(match[1]) : -1.0f;
}

std::map<std::string, LoggedRobot> ServedGame::LastLoggedRobots() const
{
    std::ifstream log(logFile);
    std::string line;
    std::string last;
    while (std::getline(log, line))
    {
        // Only lines beginning with {"time" are cycles, and the last one read is kept.
        if (line.rfind("{\"time\"", 0) == 0)
        {
            last = line;
        }
    }
    // The robot fields must appear in exactly this order with no spaces, or the robot is not
    // matched.
    static const std::regex robot("\"id\":(\\d+),\"team\":\"([^\"]*)\",\"side\":\"(\\w*)\",\"unum\":(\\d+),\"pos\":\\[([^,]+),([^,]+),"
                                  "([^\\]]+)\\],\"heading\":([^,]+)");
    std::map<std::string, LoggedRobot> robots;
    for (auto it = std::sregex_iterator(last.begin(), last.end(), robot); it != std::sregex_iterator(); ++it)
    {
        const std::smatch& m = *it;
        LoggedRobot r{m[2], m[3], std::stoi(m[4]), std::stof(m[5]), std::stof(m[6]), std::stof(m[7]), std::stof(m[8])};
        // For example, side "left" and unum 1 give "left 1", and an empty side with id 3 gives "id
        // 3"; a later match with the same key replaces the earlier one.
        robots[r.side.empty() ? "id " + m[1].str() : r.side + " " + std::to_string(r.unum)] = r;
    }
    return robots;
}
