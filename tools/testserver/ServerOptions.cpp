/*
 * Reads the command line into a ServerOptions. Flags without a value set their field directly.
 * Options that take a value are looked up in a table of readers, and each reader checks the next
 * argument and writes its field only on success. ParseOptions stops at the first bad argument and
 * reports it through error; fields that are never named keep their defaults. Usage builds the help
 * text, filling in the peer limits and idle times from constants.
 */
#include "ServerOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace testserver
{

namespace
{
bool ReadPort(const std::string& text, std::uint16_t& port)
{
    double value = 0;
    // The floor check refuses fractions such as "3100.5", which the range test alone would let
    // through.
    if (!ReadNumber(text, 0, 65535, value) || value != std::floor(value))
    {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool ReadTeamName(const std::string& text, std::string& name)
{
    if (!IsTeamName(text))
    {
        return false;
    }
    name = text;
    return true;
}
} // namespace

bool ReadNumber(const std::string& text, double low, double high, double& out)
{
    // strtod of an empty string consumes nothing and leaves end on the terminator, so without this
    // check "" would read as 0.
    if (text.empty())
    {
        return false;
    }
    char* end = nullptr;
    // strtod sets errno only on a range error, so errno is cleared first; "1e400" then fails with
    // ERANGE.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // end must point at the terminator, so trailing text such as "12abc" fails; isfinite refuses
    // "inf" and "nan", which strtod accepts.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < low || value > high)
    {
        return false;
    }
    out = value;
    return true;
}

bool IsTeamName(const std::string& text)
{
    // Control characters, space and DEL fail the two range tests, and so do bytes above 0x7F,
    // whether char is signed or not; parentheses are refused as well.
    return !text.empty() && text.size() <= kMaxTeamName &&
           std::none_of(text.begin(), text.end(), [](char c) { return c <= ' ' || c > '~' || c == '(' || c == ')'; });
}

std::string Usage()
{
    return "usage: zarvon3d-testserver [options]\n"
           "  --port N            agent port on 127.0.0.1 (3100; 0: any free port)\n"
           "  --opponent-port N   port for the second team's agents (3101)\n"
           "  --control-port N    port for (playMode NAME), (kickOff Left|Right),\n"
           "                      (ball (pos X Y Z)(vel X Y Z)), (killsim) and\n"
           "                      (agent (unum N)(team Left|Right)(pos X Y Z)) (3200);\n"
           "                      one not so written is refused, with a line\n"
           "  --opponent NAME     team name of the agents on the opponent port (Opponent)\n"
           "  --kickoff-delay S   simulated seconds, passing no faster than the clock's,\n"
           "                      from the last init to the kick-off; negative: kick-off\n"
           "                      on command only (3)\n"
           "  --duration S        seconds of game time to run (the game clock stands still\n"
           "                      before the kick-off); 0: until stopped (0)\n"
           "  --realtime          one cycle per 20 ms of wall-clock time, instead of as fast\n"
           "                      as the agents answer\n"
           "  --timeout MS        how long a cycle waits for an agent's answer; 0: as long\n"
           "                      as it takes, as the league's server in sync mode (1000)\n"
           "  --log FILE          ground truth: one JSON line per cycle and the summary\n"
           "  --no-self-collision without the league's self-collision rule (on: a robot\n"
           "                      whose limbs' boxes collide has both limbs frozen for 1 s)\n"
           "  --help              this text\n"
           "\n"
           "The server takes at most " +
           std::to_string(kMaxPeers) +
           " connections, agents and control ones together,\n"
           "and turns more away. Idle ones keep their places until they are dropped: an\n"
           "agent that has built no robot " +
           std::to_string(kSceneWait.count()) +
           " s after it connected, a control connection\n"
           "silent for " +
           std::to_string(kControlSilence.count()) + " s. Until then, " + std::to_string(kMaxPeers) +
           " idle control connections lock agents out.\n";
}

std::optional<ServerOptions> ParseOptions(int argc, const char* const* argv, std::string& error)
{
    ServerOptions options;
    // One scratch value is shared by the numeric readers; each reader copies it into its own field
    // before another option can overwrite it.
    double number = 0;
    using Reader = std::function<bool(const std::string&)>;
    const std::map<std::string, Reader> valued = {
        {"--port", [&](const std::string& v) { return ReadPort(v, options.agentPort); }},
        {"--opponent-port", [&](const std::string& v) { return ReadPort(v, options.opponentPort); }},
        {"--control-port", [&](const std::string& v) { return ReadPort(v, options.controlPort); }},
        {"--opponent", [&](const std::string& v) { return ReadTeamName(v, options.opponentTeam); }},
        {"--kickoff-delay",
         [&](const std::string& v) { return ReadNumber(v, -1e6, 1e6, number) && (options.kickOffDelay = number, true); }},
        {"--duration",
         [&](const std::string& v) { return ReadNumber(v, 0, 1e6, number) && (options.duration = number, true); }},
        {"--timeout",
         [&](const std::string& v) {
             // The comma expression assigns only after ReadNumber has succeeded, then yields true;
             // the cast drops fractions, so "2.5" gives a timeout of 2 ms.
             return ReadNumber(v, 0, 600000, number) && (options.answerTimeoutMs = static_cast<int>(number), true);
         }},
        {"--log", [&](const std::string& v) { return !v.empty() && (options.logFile = v, true); }},
    };
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        // Flags may come in any order and may repeat, and a later value overrides an earlier one.
        // --help does not end parsing, so an unknown option after it still fails.
        if (option == "--help")
        {
            options.help = true;
        }
        else if (option == "--realtime")
        {
            options.realTime = true;
        }
        else if (option == "--no-self-collision")
        {
            options.selfCollisionRule = false;
        }
        else if (auto found = valued.find(option); found != valued.end())
        {
            // The next argument is taken as the value whatever it looks like, so "--log --help"
            // logs to a file named "--help"; an option given as the last argument fails.
            if (i + 1 >= argc || !found->second(argv[i + 1]))
            {
                error = option + " needs a valid value";
                return std::nullopt;
            }
            // Skips the value that was just consumed.
            ++i;
        }
        else
        {
            error = "unknown option " + option;
            return std::nullopt;
        }
    }
    return options;
}

} // namespace testserver
