#ifndef TESTSERVER_SERVEROPTIONS_H
#define TESTSERVER_SERVEROPTIONS_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace testserver
{

/** The test server's command line. */
struct ServerOptions
{
    std::uint16_t agentPort = 3100;
    /** Agents here play for the second team, named opponentTeam whatever their init says. */
    std::uint16_t opponentPort = 3101;
    /** Play mode, kick-off, ball and stop commands. */
    std::uint16_t controlPort = 3200;
    std::string opponentTeam = "Opponent";
    /** Simulated seconds from the first accepted init to the kick-off; negative: on command only. */
    float kickOffDelay = 3.0f;
    /** Seconds of game time (which stands still before the kick-off) to run; 0: until stopped. */
    float duration = 0.0f;
    /** Pace cycles by the wall clock instead of by the agents' answers. */
    bool realTime = false;
    /** How long a cycle waits for an agent's answer (wall-clock milliseconds); 0: until it comes. */
    int answerTimeoutMs = 1000;
    /** Ground-truth JSON lines; empty: none. */
    std::string logFile;
    /** The league's self-collision rule, which freezes a robot's colliding limbs. */
    bool selfCollisionRule = true;
    bool help = false;
};

/** Longest team name the server takes, from the command line or from an agent's init. */
constexpr std::size_t kMaxTeamName = 64;

/** More peers than this, agents and control connections together, are turned away at once. */
constexpr std::size_t kMaxPeers = 64;
/** An agent whose robot is not built this long after it connected is dropped,
 *  so that idle connections cannot keep the peer places taken. */
constexpr auto kSceneWait = std::chrono::seconds(5);
/** A control connection silent this long is dropped, for the same reason;
 *  a trainer's script says something far more often. */
constexpr auto kControlSilence = std::chrono::seconds(30);

/** Whether text is, as a whole, a finite number within [low, high]; then it is
 *  read into out. The command line and the control commands read numbers so. */
bool ReadNumber(const std::string& text, double low, double high, double& out);

/** Whether text may be a team name: it goes into every other agent's perception
 *  unquoted, so one word of plain characters, at most kMaxTeamName of them. */
bool IsTeamName(const std::string& text);

/** The options of argv; nullopt with error set on a bad command line. */
std::optional<ServerOptions> ParseOptions(int argc, const char* const* argv, std::string& error);

std::string Usage();

} // namespace testserver

#endif
