#ifndef TESTS_APP_GAMETEST_H
#define TESTS_APP_GAMETEST_H

#include "tests/support/AgentProcess.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/** A whole game on the test server with real agent processes on loopback:
 *  the server and every agent are child processes of the test. */
class GameTest : public ::testing::Test
{
public:
    /** The challenge type of the kick exercise. */
    static constexpr int kKickChallenge = 3;

protected:
    /** Wall-clock bound of each wait for the server or the agents: only a hang
     *  takes this long, however busy the machine. What a game shows is judged in
     *  simulated time, and the server waits for every agent's answer. */
    static constexpr int kHangMs = 1200000;
    /** Simulated seconds for the agents' beams once they play. */
    static constexpr float kBeamSeconds = 1.0f;

    /** Starts the test server with options, its ground-truth log in logFile; each
     *  cycle waits for every agent's answer, however long it takes. */
    void StartServer(std::vector<std::string> options);
    /** Starts one agent of program on port, in folder when given (where a
     *  "zarvon3d.rb" of its own comes before the installed one); the server
     *  numbers agents in start order. */
    AgentProcess& StartAgent(std::uint16_t port, const std::map<std::string, std::string>& environment = {},
                             const std::string& program = ZARVON_AGENT, const std::filesystem::path& folder = {});
    /** The environment of the agent number (from 1) of the game logged to gameLog, on
     *  port: the server's address and, when ZARVON_GAME_TRACES is set, a log of the
     *  agent's own (ZARVON_LOG) beside the game's, to read a failed game's agents. */
    static std::map<std::string, std::string> AgentEnvironment(std::uint16_t port, const std::string& gameLog,
                                                               std::size_t number);
    /** Waits until count agents play, then kBeamSeconds for their beams. */
    void WaitUntilAllPlay(int count);
    /** How many agents play on the server so far. */
    static int CountPlaying(ServerProcess& server);
    /** Sends text to the server's control port. */
    void SendControl(const std::string& text);
    /** Waits until the game has run on for seconds of simulated time, as its
     *  ground-truth log tells: a phase's length then does not hang on how fast
     *  the agents answer. */
    void WaitSimulated(float seconds);
    /** The same for a server of the test's own and its ground-truth log. */
    static void WaitSimulated(ServerProcess& server, const std::string& log, float seconds);
    /** Waits until the game of server stands at simulated time (s), as its log tells. */
    static void WaitUntilSimulated(ServerProcess& server, const std::string& log, float time);
    /** Waits until the ground-truth log shows a robot touching the ball after the kick-off,
     *  and returns the simulated time of that cycle; nothing when the server ended first. */
    static std::optional<float> WaitForTouch(ServerProcess& server, const std::string& log);
    /** Waits until server has count agents playing. */
    static void WaitUntilPlaying(ServerProcess& server, int count);
    /** Arguments that start a test server whose cycles wait for every answer. */
    static std::vector<std::string> WaitingServerOptions(std::vector<std::string> options);
    /** Kicks off once count agents play (the kick-off on command, so that the
     *  fast-paced game does not start before the last agent is in), after a
     *  moment for their beams. */
    void KickOffWhenAllPlay(int count);
    /** Waits for the server to end its run and every agent to leave: each with
     *  exit status 0, the report that the server closed its link, and no error
     *  line (see ExpectNoErrorLine). */
    void ExpectCleanEnd(bool mayWait = false);
    /** No error line but the one the agent prints by design: in a challenge,
     *  whose handler chooses nothing before its exercise starts (mayWait), the
     *  think cycle's report that no action is chosen yet. */
    static void ExpectNoErrorLine(const AgentProcess& agent, bool mayWait);

    std::string logFile;
    std::unique_ptr<ServerProcess> server;
    std::vector<std::unique_ptr<AgentProcess>> agents;
};

#endif
