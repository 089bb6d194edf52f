// Games on the test server under the league's referee rules, either build on
// the left: the own kick-off gives the other team no free kick, and at the other
// team's kick-off the robots keep out of its way once the referee has put them
// there.
#include "GameLog.h"
#include "GameTest.h"
#include "ScriptedAgent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kTeamSize = 3;
/** Simulated seconds of the right team's kick-off, some play, the left team's goal,
 *  its 3 s pause and the kick-off after it. */
constexpr int kTheirKickOffSeconds = 14;
/** Simulated seconds of each phase before the next control command. */
constexpr float kPhaseSeconds = 1.5f;
/** The other team keeps this far (m) from the centre at a kick-off. */
constexpr float kCentreCircle = 2.0f;
/** A robot that walks as the referee moves it stops within this time (s): it ends its
 *  step and its stopping steps, which carry it up to about 0.1 m on, as far as the
 *  referee's 2.5 m lies beyond its reach. */
constexpr float kWalkStopSeconds = 0.6f;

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

/** Own kick-offs of each build: this many games at once, in this many tests. */
constexpr int kKickOffGames = 5;
constexpr int kKickOffTests = 4;
/** After its kick the taker keeps off the ball until another robot has played it, or
 *  for 10 s of match time; then it may walk to the ball, about 4 m away, in some 6 s.
 *  Each game runs this long (s) after the kick. */
constexpr float kWatchAfterKick = 16.0f;
/** The referee drops a kick-off nobody takes into play after this long (s). */
constexpr float kDropBallSeconds = 15.0f;
/** Game seconds after which a game ends by itself: past the watch of the latest kick. */
constexpr int kKickOffSeconds = static_cast<int>(kDropBallSeconds + kWatchAfterKick) + 1;
/** The league's referee takes the taker's contacts up to this many cycles (0.1 s)
 *  after its first touch for the same kick. */
constexpr int kSameKickCycles = 5;

/** The index of the first cycle in which the robot that touched the ball in cycle
 *  taken touches it again, after its kick and before any other robot has; -1 when none. */
int FindSecondTouch(const GameLog& log, int taken)
{
    const auto& cycles = log.GetCycles();
    const auto isToucher = [](const LoggedPlayer& player) { return player.touch; };
    const auto& first = cycles[taken].players;
    const LoggedPlayer taker = *std::find_if(first.begin(), first.end(), isToucher);
    for (int i = taken + 1; i < static_cast<int>(cycles.size()); ++i)
    {
        for (const LoggedPlayer& player : cycles[i].players)
        {
            if (!player.touch)
            {
                continue;
            }
            if (player.side != taker.side || player.unum != taker.unum)
            {
                return -1;
            }
            if (i - taken > kSameKickCycles)
            {
                return i;
            }
        }
    }
    return -1;
}

/** One game of a kick-off test: its server, its agents and its ground truth. */
struct KickOffGame
{
    std::string logFile;
    std::unique_ptr<ServerProcess> server;
    std::vector<std::unique_ptr<AgentProcess>> agents;
};

class OwnKickOffTest : public GameTest, public ::testing::WithParamInterface<std::tuple<Build, int>>
{
protected:
    /** Starts a team of the build's program in every game; the first team a server hears plays on the left. */
    void StartTeams(std::vector<KickOffGame>& games, bool left)
    {
        for (KickOffGame& game : games)
        {
            for (int i = 0; i < kTeamSize; ++i)
            {
                const std::uint16_t port = left ? game.server->GetAgentPort() : game.server->GetOpponentPort();
                game.agents.push_back(std::make_unique<AgentProcess>(
                    std::get<0>(GetParam()).program, AgentEnvironment(port, game.logFile, game.agents.size() + 1)));
                ASSERT_TRUE(game.agents.back()->Started());
                // one at a time, so that the server numbers them in start order
                usleep(100000);
            }
        }
        for (KickOffGame& game : games)
        {
            WaitUntilPlaying(*game.server, left ? kTeamSize : 2 * kTeamSize);
            if (HasFatalFailure())
            {
                return;
            }
        }
    }
};

// Two teams of one build, the left one kicking off. Its taker's foot meets the ball
// with the kick's swing, and the taker then keeps off the ball until another robot
// has played it: it touches the ball once, neither again within the kick's motion
// nor after it, before another robot has; nor once its wait has ended.
TEST_P(OwnKickOffTest, GivesTheOtherTeamNoFreeKick)
{
    std::vector<KickOffGame> games(kKickOffGames);
    for (int i = 0; i < kKickOffGames; ++i)
    {
        KickOffGame& game = games[i];
        game.logFile = ::testing::TempDir() + "kickoff_" + std::to_string(getpid()) + "_" + std::get<0>(GetParam()).name +
                       "_" + std::to_string(std::get<1>(GetParam())) + "_" + std::to_string(i) + ".jsonl";
        game.server = std::make_unique<ServerProcess>(WaitingServerOptions(
            {"--duration", std::to_string(kKickOffSeconds), "--kickoff-delay", "-1", "--log", game.logFile}));
        ASSERT_TRUE(game.server->IsRunning()) << game.server->GetOutput();
    }
    StartTeams(games, true);
    if (HasFatalFailure())
    {
        return;
    }
    StartTeams(games, false);
    if (HasFatalFailure())
    {
        return;
    }
    for (KickOffGame& game : games)
    {
        WaitSimulated(*game.server, game.logFile, kBeamSeconds);
    }
    for (KickOffGame& game : games)
    {
        ScriptedAgent control(game.server->GetControlPort());
        ASSERT_TRUE(control.Send("(kickOff Left)"));
    }
    for (KickOffGame& game : games)
    {
        // each game runs until the taker has had time to play the ball after its wait; one
        // that reached its duration meanwhile has ended by itself, and the command is lost
        if (const std::optional<float> kick = WaitForTouch(*game.server, game.logFile))
        {
            WaitUntilSimulated(*game.server, game.logFile, *kick + kWatchAfterKick);
            ScriptedAgent(game.server->GetControlPort()).Send("(killsim)");
        }
    }

    int kickOffs = 0;
    for (KickOffGame& game : games)
    {
        SCOPED_TRACE(game.logFile);
        ASSERT_EQ(game.server->Wait(kHangMs), 0) << game.server->GetOutput();
        for (auto& agent : game.agents)
        {
            const AgentProcess::Outcome outcome = agent->Wait(kHangMs);
            EXPECT_TRUE(outcome.exited && outcome.status == 0) << agent->Output();
            ExpectNoErrorLine(*agent, false);
        }
        const GameLog log(game.logFile);
        const int start = log.FindGameStart();
        ASSERT_GT(start, 0) << "no kick-off";
        const int taken = log.FindTouch(start);
        if (taken < 0 || log.GetCycles()[taken - 1].playMode != "KickOff_Left")
        {
            // not taken within the drop-ball time: no own kick-off to judge
            continue;
        }
        ++kickOffs;
        const float first = log.GetCycles()[taken].time;
        EXPECT_GE(log.GetCycles().back().time, first + kWatchAfterKick) << "the game ended before the taker's wait did";
        const int second = FindSecondTouch(log, taken);
        EXPECT_LT(second, 0) << "the taker touched the ball at " << first << " and again at "
                             << log.GetCycles()[std::max(second, 0)].time << ", nobody else between";
    }
    EXPECT_GT(kickOffs, 0) << "no kick-off was taken";
}

INSTANTIATE_TEST_SUITE_P(Builds, OwnKickOffTest,
                         ::testing::Combine(::testing::ValuesIn(kBuilds), ::testing::Range(0, kKickOffTests)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param));
                         });

class TheirKickOffTest : public GameTest, public ::testing::WithParamInterface<Build>
{
};

// The right team kicks off, first from the line-up and again after the left
// team's goal. The referee moves robots in the way as each phase begins: number
// 2's kick-off place, 2.1 m from the centre, puts its 0.4 m rim inside the circle,
// and the goal's pause finds the robots where play left them. After that the left
// robots stand, or beam to their goal formation's places out of reach: none is
// moved again once the walk it was on as the phase began has stopped.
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
    WaitSimulated(kPhaseSeconds);
    SendControl("(playMode PlayOn)");
    WaitSimulated(kPhaseSeconds);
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
        for (int i = first; i < static_cast<int>(cycles.size()) && isTheirKickOff(cycles[i]); ++i)
        {
            // the referee clears the way as the phase begins; a robot that keeps out of
            // the way stays where it was put once its walk has stopped
            const float intoPhase = cycles[i].time - cycles[first].time;
            for (const LoggedMove& move : cycles[i].moves)
            {
                EXPECT_TRUE(move.side != "left" || intoPhase <= kWalkStopSeconds)
                    << "left " << move.unum << " moved by the referee at " << cycles[i].time << ", " << intoPhase
                    << " s into the phase, in " << logFile;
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
    }
    EXPECT_EQ(phases, 2) << "the kick-off and the goal in " << logFile;
}

INSTANTIATE_TEST_SUITE_P(Builds, TheirKickOffTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return info.param.name; });

} // namespace
