// A three-against-three game of the agent against itself on the test server.
#include "GameLog.h"
#include "GameTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr int kTeamSize = 3;
/** Simulated seconds of the game. */
constexpr int kGameSeconds = 120;
constexpr float kFirstTouchLimit = 30.0f;
/** How near to its formation point a robot stands at the kick-off, in metres. */
constexpr float kFormationTolerance = 0.5f;

struct FormationPoint
{
    int unum;
    float x;
    float y;
};
/** The kick-off formation in the team frame; number 3 stands at either side (y sign). */
const FormationPoint kKickOffFormation[] = {{1, -5.7f, 0.0f}, {2, -2.1f, 0.0f}, {3, -1.9f, 1.3f}};

class TeamGameTest : public GameTest
{
};

/** Field-frame distance of a player from its team's kick-off formation point. */
float FormationDistance(const LoggedPlayer& player)
{
    for (const FormationPoint& point : kKickOffFormation)
    {
        if (point.unum == player.unum)
        {
            const float mirror = player.side == "right" ? -1.0f : 1.0f;
            const float dx = player.x - mirror * point.x;
            const float dy = std::fabs(player.y) - std::fabs(point.y);
            return std::hypot(dx, dy);
        }
    }
    return INFINITY;
}

TEST_F(TeamGameTest, ThreeAgainstThreeBeamReachTheBallAndLeaveCleanly)
{
    StartServer({"--duration", std::to_string(kGameSeconds), "--kickoff-delay", "-1"});
    for (int i = 0; i < kTeamSize; ++i)
    {
        StartAgent(server->GetAgentPort());
    }
    for (int i = 0; i < kTeamSize; ++i)
    {
        StartAgent(server->GetOpponentPort());
    }
    KickOffWhenAllPlay(2 * kTeamSize);
    if (HasFatalFailure())
    {
        return;
    }
    ExpectCleanEnd();

    const GameLog log(logFile);
    const int kickOff = log.FindPlayMode("KickOff");
    ASSERT_GT(kickOff, 0) << "no kick-off in " << logFile;
    const LoggedCycle& lineUp = log.GetCycles()[kickOff - 1];
    ASSERT_EQ(lineUp.players.size(), 2u * kTeamSize);
    for (const LoggedPlayer& player : lineUp.players)
    {
        EXPECT_LT(FormationDistance(player), kFormationTolerance)
            << player.side << " " << player.unum << " at (" << player.x << ", " << player.y << ")";
    }
    const int touch = log.FindTouch(kickOff);
    ASSERT_GE(touch, 0) << "nobody touched the ball";
    EXPECT_LT(log.GetCycles()[touch].time - log.GetCycles()[kickOff].time, kFirstTouchLimit);
}

} // namespace
