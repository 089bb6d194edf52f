// The challenge exercises, one agent each, on the test server.
#include "GameLog.h"
#include "GameTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
/** Simulated seconds of each exercise. */
constexpr int kChallengeSeconds = 20;
constexpr int kWalkChallenge = 2;
/** Metres the walk exercise gets forward, at least. */
constexpr float kWalkChallengeProgress = 1.0f;

struct Challenge
{
    int type;
    /** Where the exercise beams the robot on the left side before the kick-off. */
    float beamX;
    float beamY;
};

class ChallengeTest : public GameTest, public ::testing::WithParamInterface<Challenge>
{
};

TEST_P(ChallengeTest, RunsWithoutAnErrorLineAndDoesItsExercise)
{
    StartServer({"--duration", std::to_string(kChallengeSeconds), "--kickoff-delay", "-1"});
    StartAgent(server->GetAgentPort(), {{"ZARVON_CHALLENGE", std::to_string(GetParam().type)}});
    KickOffWhenAllPlay(1);
    if (HasFatalFailure())
    {
        return;
    }
    ExpectCleanEnd(true);

    const GameLog log(logFile);
    const int start = log.FindGameStart();
    ASSERT_GT(start, 0) << "no kick-off in " << logFile;
    const LoggedCycle& lineUp = log.GetCycles()[start - 1];
    const LoggedCycle& last = log.GetCycles().back();
    ASSERT_EQ(lineUp.players.size(), 1u);
    ASSERT_EQ(last.players.size(), 1u);
    if (GetParam().type == kWalkChallenge)
    {
        EXPECT_GT(last.players[0].x - lineUp.players[0].x, kWalkChallengeProgress) << "the walk did not go forward";
    }
    if (!std::isnan(GetParam().beamX))
    {
        EXPECT_NEAR(lineUp.players[0].x, GetParam().beamX, 0.3f);
        EXPECT_NEAR(lineUp.players[0].y, GetParam().beamY, 0.3f);
    }
}

// the field-player exercise does not beam
INSTANTIATE_TEST_SUITE_P(Exercises, ChallengeTest,
                         ::testing::Values(Challenge{0, NAN, NAN}, Challenge{kWalkChallenge, -5.0f, 0.0f},
                                           Challenge{GameTest::kKickChallenge, -0.15f, 0.055f}),
                         [](const auto& info) { return "type" + std::to_string(info.param.type); });
} // namespace
