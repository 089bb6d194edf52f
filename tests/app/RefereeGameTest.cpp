// Games on the test server under the league's referee rules, either build on
// the left: at the other team's kick-off the robots keep out of its way once
// the referee has put them there.
#include "GameLog.h"
#include "GameTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <thread>

namespace
{
constexpr int kTeamSize = 3;
/** Simulated seconds of the right team's kick-off, some play, the left team's goal,
 *  its 3 s pause and the kick-off after it. */
constexpr int kTheirKickOffSeconds = 14;
/** Wall-clock time of each phase before the next control command. */
constexpr auto kPhase = std::chrono::milliseconds(1500);
/** The other team keeps this far (m) from the centre at a kick-off. */
constexpr float kCentreCircle = 2.0f;

struct Build
{
    std::string name;
    std::string program;
};

void PrintTo(const Build& build, std::ostream* out)
{
    *out << build.name;
}

const Build kBuilds[] = {{"Standard", ZARVON_AGENT}, {"ThreePlayer", ZARVON_THREE_PLAYER_AGENT}};

class TheirKickOffTest : public GameTest, public ::testing::WithParamInterface<Build>
{
};

// The right team kicks off, first from the line-up and again after the left
// team's goal. The left formation's places near the centre lie within the
// referee's reach: each robot is moved at most once in either, and stays out.
TEST_P(TheirKickOffTest, RobotsStayOutOfTheCircleAndTheOtherHalf)
{
    StartServer({"--duration", std::to_string(kTheirKickOffSeconds), "--kickoff-delay", "-1"});
    for (int i = 0; i < kTeamSize; ++i)
    {
        StartAgent(server->GetAgentPort(), {}, GetParam().program);
    }
    // the server puts the first team name it hears on the left
    WaitUntilAllPlay(kTeamSize);
    if (HasFatalFailure())
    {
        return;
    }
    for (int i = 0; i < kTeamSize; ++i)
    {
        StartAgent(server->GetOpponentPort());
    }
    WaitUntilAllPlay(2 * kTeamSize);
    if (HasFatalFailure())
    {
        return;
    }
    SendControl("(kickOff Right)");
    std::this_thread::sleep_for(kPhase);
    SendControl("(playMode PlayOn)");
    std::this_thread::sleep_for(kPhase);
    SendControl("(ball (pos 15.3 0 0.1))");
    ExpectCleanEnd();

    const GameLog log(logFile);
    const auto& cycles = log.GetCycles();
    const auto isTheirKickOff = [](const LoggedCycle& cycle) {
        return cycle.playMode == "KickOff_Right" || cycle.playMode == "Goal_Left";
    };
    int phases = 0;
    for (int first = 0; first < static_cast<int>(cycles.size()); ++first)
    {
        if (!isTheirKickOff(cycles[first]) || (first > 0 && isTheirKickOff(cycles[first - 1])))
        {
            continue;
        }
        ++phases;
        std::map<int, int> moves;
        for (int i = first; i < static_cast<int>(cycles.size()) && isTheirKickOff(cycles[i]); ++i)
        {
            for (const LoggedMove& move : cycles[i].moves)
            {
                moves[move.unum] += move.side == "left" ? 1 : 0;
            }
            for (const LoggedPlayer& player : cycles[i].players)
            {
                if (player.side == "left" && cycles[i].playMode == "KickOff_Right")
                {
                    EXPECT_LE(player.x, 0.0f) << "left " << player.unum << " at " << cycles[i].time;
                    EXPECT_GE(std::hypot(player.x, player.y), kCentreCircle)
                        << "left " << player.unum << " at " << cycles[i].time;
                }
            }
        }
        for (const auto& [unum, count] : moves)
        {
            EXPECT_LE(count, 1) << "left " << unum << " moved by the referee from " << cycles[first].time << " in "
                                << logFile;
        }
    }
    EXPECT_EQ(phases, 2) << "the kick-off and the goal in " << logFile;
}

INSTANTIATE_TEST_SUITE_P(Builds, TheirKickOffTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return info.param.name; });

} // namespace
