/*
 * Tests testserver::ParseOptions, which turns an argv-style command line into ServerOptions. On a
 * bad command line it returns nothing and fills the error text. The tests cover the defaults with
 * no arguments, every option read at once, and a table of lines that must be refused.
 */
#include "ServerOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::optional<testserver::ServerOptions> Parse(std::vector<const char*> args, std::string& error)
{
    // The program name is put first as argv[0], so the test arguments start at index 1, as in a
    // real command line.
    args.insert(args.begin(), "zarvon3d-testserver");
    return testserver::ParseOptions(static_cast<int>(args.size()), args.data(), error);
}

TEST(ServerOptionsTest, DefaultsAreTheLeagueServersPortsAndFastPacing)
{
    std::string error;
    const auto options = Parse({}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->agentPort, 3100);
    EXPECT_EQ(options->opponentPort, 3101);
    EXPECT_EQ(options->opponentTeam, "Opponent");
    EXPECT_FALSE(options->realTime);
    EXPECT_TRUE(options->selfCollisionRule) << "on, as on the league's server";
}

TEST(ServerOptionsTest, ReadsEveryOption)
{
    std::string error;
    const auto options = Parse({"--port", "4100", "--opponent-port", "0", "--control-port", "4200", "--opponent",
                                "Rivals", "--kickoff-delay", "-1", "--duration", "30", "--realtime", "--timeout", "50",
                                "--log", "game.jsonl", "--no-self-collision"},
                               error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->agentPort, 4100);
    // A port of 0 is accepted, while 65536 is refused below.
    EXPECT_EQ(options->opponentPort, 0);
    EXPECT_EQ(options->controlPort, 4200);
    EXPECT_EQ(options->opponentTeam, "Rivals");
    // A negative kickoff delay is accepted, though a negative duration or timeout is refused.
    EXPECT_FLOAT_EQ(options->kickOffDelay, -1.0f);
    EXPECT_FLOAT_EQ(options->duration, 30.0f);
    EXPECT_TRUE(options->realTime);
    EXPECT_EQ(options->answerTimeoutMs, 50);
    EXPECT_EQ(options->logFile, "game.jsonl");
    EXPECT_FALSE(options->selfCollisionRule);
}

TEST(ServerOptionsTest, RefusesBadCommandLines)
{
    // The refused lines cover a missing value, a port above 65535, fractional and non-numeric
    // numbers, negative duration and timeout, a team name with a space or a parenthesis, nan, and
    // an unknown option.
    const std::vector<std::vector<const char*>> bad = {
        {"--port"},           {"--port", "65536"},    {"--port", "31.5"},      {"--port", "x"},
        {"--duration", "-1"}, {"--timeout", "-1"},    {"--opponent", "two words"},
        {"--opponent", "(x)"}, {"--kickoff-delay", "nan"}, {"--what"}};
    for (const auto& args : bad)
    {
        std::string error;
        EXPECT_FALSE(Parse(args, error)) << args[0];
        // Every refusal must also explain itself in error.
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
