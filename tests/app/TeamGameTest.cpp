// Three-against-three games on the test server: the agent against itself, and
// the three-player build against the standard build.
#include "GameLog.h"
#include "GameTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
constexpr int kTeamSize = 3;
/** Simulated seconds of the game. */
constexpr int kGameSeconds = 120;
/** The league's field: goal lines at x = +-15. */
constexpr float kHalfLength = 15.0f;
/** Once the ball has come into its half, a keeper that is up stands this near (m) to
 *  its goal line while the ball is in the other half, ... */
constexpr float kKeeperNearLine = 2.0f;
/** ... or walks back to it, at least this far (m) nearer than this many cycles (1 s)
 *  before, ... */
constexpr float kKeeperWalkBack = 0.1f;
constexpr int kKeeperWalkBackCycles = 50;
/** ... in at least this share of those cycles: it may turn round before it walks back,
 *  and stand up again after a fall on the way (a keeper out of its goal for good keeps
 *  it in less than a tenth). */
constexpr float kKeeperAtGoalShare = 0.5f;
constexpr float kFirstTouchLimit = 30.0f;
/** Simulated seconds of play before the goal that the test declares. */
constexpr float kPlayBeforeGoalSeconds = 2.0f;
/** How near to its formation point a robot stands at the kick-off, in metres. */
constexpr float kFormationTolerance = 0.5f;

/** What the test does to the ball at a time of play (s). The right half has the ball
 *  from the kick-off; at 30 s it is rolled into the left half, to stop some 2.5 m in
 *  front of the left keeper, who plays it; at 70 s it goes into the left goal, and the
 *  left team kicks off into the right half after the goal's pause. The ball does not
 *  vanish from under a keeper in play: one whose feet hide it from its camera would go
 *  on believing it there. */
struct Shot
{
    float afterKickOff;
    std::string command;
};
const Shot kShots[] = {{30.0f, "(ball (pos -9 0.5 0.042)(vel -5 0 0))"}, {70.0f, "(ball (pos -15.3 0 0.1))"}};
const char* const kSides[] = {"left", "right"};

struct FormationPoint
{
    int unum;
    float x;
    float y;
    /** The point's y may have either sign: the player chooses its side. */
    bool eitherSide = false;
};
using Formation = std::vector<FormationPoint>;
/** The kick-off formation in the team frame on the league's field; number 3 stands at either side. */
const Formation kKickOffFormation = {{1, -14.7f, 0.0f}, {2, -2.1f, 0.0f}, {3, -4.75f, 1.3f, true}};
/** The three-player build's formations in attack mode, team frame. */
const Formation kThreePlayerKickOffAttack = {{1, -1.35f, 1.3f}, {2, -1.301f, 0.0f}, {3, -1.35f, -1.3f}};
const Formation kThreePlayerGoalAttack = {{1, -14.8f, 0.0f}, {2, -4.75f, 0.0f}, {3, -8.75f, 0.0f}};

class TeamGameTest : public GameTest
{
protected:
    /** Starts a team of program (run in folder) on the first port and, once it plays, a
     *  team of the standard build on the second port; then kicks off. */
    void StartTeamsAndKickOff(const std::string& program = ZARVON_AGENT, const std::filesystem::path& folder = {})
    {
        for (int i = 0; i < kTeamSize; ++i)
        {
            StartAgent(server->GetAgentPort(), {}, program, folder);
        }
        // the server puts the first team name it hears on the left: that team is in before the other starts
        WaitUntilAllPlay(kTeamSize);
        if (HasFatalFailure())
        {
            return;
        }
        for (int i = 0; i < kTeamSize; ++i)
        {
            StartAgent(server->GetOpponentPort());
        }
        KickOffWhenAllPlay(2 * kTeamSize);
    }
};

/** Field-frame distance of a player from its point in formation, given in its team's frame. */
float FormationDistance(const LoggedPlayer& player, const Formation& formation)
{
    for (const FormationPoint& point : formation)
    {
        if (point.unum == player.unum)
        {
            // the right team's frame is the field turned half round
            const float mirror = player.side == "right" ? -1.0f : 1.0f;
            const float dx = player.x - mirror * point.x;
            const float dy = point.eitherSide ? std::fabs(player.y) - std::fabs(point.y) : player.y - mirror * point.y;
            return std::hypot(dx, dy);
        }
    }
    return INFINITY;
}

/** How far the player stands from its own goal line, in metres. */
float FromOwnGoalLine(const LoggedPlayer& player)
{
    return kHalfLength + (player.side == "right" ? -player.x : player.x);
}

/** Whether the ball lies in the half of side's goal. */
bool BallInHalfOf(const LoggedCycle& cycle, const std::string& side)
{
    return side == "right" ? cycle.ballX > 0.0f : cycle.ballX < 0.0f;
}

/** Side's keeper in cycle; nullptr when it is not on the field. */
const LoggedPlayer* FindKeeper(const LoggedCycle& cycle, const std::string& side)
{
    for (const LoggedPlayer& player : cycle.players)
    {
        if (player.side == side && player.unum == 1)
        {
            return &player;
        }
    }
    return nullptr;
}

/** How many cycles of play side's keeper kept its goal, and how many it was watched:
 *  from the first cycle at or after from in which the ball lies in its half, those with
 *  the ball in the other half and the keeper up. */
std::pair<int, int> CountKeeperAtGoal(const GameLog& log, int from, const std::string& side)
{
    const auto& cycles = log.GetCycles();
    int atGoal = 0;
    int watched = 0;
    bool came = false;
    for (int i = from; i < static_cast<int>(cycles.size()); ++i)
    {
        came = came || BallInHalfOf(cycles[i], side);
        const LoggedPlayer* keeper = FindKeeper(cycles[i], side);
        if (!came || cycles[i].playMode != "PlayOn" || BallInHalfOf(cycles[i], side) || !keeper || keeper->fallen)
        {
            continue;
        }
        const LoggedPlayer* before = i >= kKeeperWalkBackCycles ? FindKeeper(cycles[i - kKeeperWalkBackCycles], side) : nullptr;
        const bool walksBack = before && FromOwnGoalLine(*before) - FromOwnGoalLine(*keeper) >= kKeeperWalkBack;
        atGoal += FromOwnGoalLine(*keeper) <= kKeeperNearLine || walksBack;
        ++watched;
    }
    return {atGoal, watched};
}

/** Expects every player of side in cycle at its point of formation. */
void ExpectFormation(const LoggedCycle& cycle, const std::string& side, const Formation& formation,
                     const std::string& what)
{
    int found = 0;
    for (const LoggedPlayer& player : cycle.players)
    {
        if (player.side != side)
        {
            continue;
        }
        ++found;
        EXPECT_LT(FormationDistance(player, formation), kFormationTolerance)
            << what << ": " << player.side << " " << player.unum << " at (" << player.x << ", " << player.y << ")";
    }
    EXPECT_EQ(found, kTeamSize) << what << ": players of the " << side << " team";
}

TEST_F(TeamGameTest, ThreeAgainstThreeBeamReachTheBallKeepTheGoalsAndLeaveCleanly)
{
    StartServer({"--duration", std::to_string(kGameSeconds), "--kickoff-delay", "-1"});
    StartTeamsAndKickOff();
    if (HasFatalFailure())
    {
        return;
    }
    // the ball comes into each half, and each keeper is watched after it
    float played = 0.0f;
    for (const Shot& shot : kShots)
    {
        WaitSimulated(shot.afterKickOff - played);
        played = shot.afterKickOff;
        SendControl(shot.command);
    }
    ExpectCleanEnd();

    const GameLog log(logFile);
    const int kickOff = log.FindGameStart();
    ASSERT_GT(kickOff, 0) << "no kick-off in " << logFile;
    const LoggedCycle& lineUp = log.GetCycles()[kickOff - 1];
    ASSERT_EQ(lineUp.players.size(), 2u * kTeamSize);
    for (const LoggedPlayer& player : lineUp.players)
    {
        EXPECT_LT(FormationDistance(player, kKickOffFormation), kFormationTolerance)
            << player.side << " " << player.unum << " at (" << player.x << ", " << player.y << ")";
    }
    const int touch = log.FindTouch(kickOff);
    ASSERT_GE(touch, 0) << "nobody touched the ball";
    EXPECT_LT(log.GetCycles()[touch].time - log.GetCycles()[kickOff].time, kFirstTouchLimit);

    // places written for another field put a keeper out of its goal; so does one that
    // walks up the field after it got up facing its own goal
    for (const std::string side : kSides)
    {
        const auto [atGoal, watched] = CountKeeperAtGoal(log, kickOff, side);
        EXPECT_GT(watched, 0) << "the ball never came into the " << side << " half and went away again in " << logFile;
        EXPECT_GE(atGoal, kKeeperAtGoalShare * watched)
            << "the " << side << " keeper stood within " << kKeeperNearLine << " m of its goal line or walked back to it in "
            << atGoal << " of the " << watched << " cycles with the ball away after it came into its half, in " << logFile;
    }
}

struct MixedGame
{
    /** The standard build's team name, as the test server gives it to the second port's agents. */
    std::string opponentName;
    /** Whether the three-player build plays in attack mode, where its own formations apply. */
    bool attackMode;
};

void PrintTo(const MixedGame& game, std::ostream* out)
{
    *out << game.opponentName << (game.attackMode ? ", attack mode" : "");
}

/** The three-player build on the first port, on the left; the standard build on the second. */
class MixedBuildGameTest : public TeamGameTest, public ::testing::WithParamInterface<MixedGame>
{
protected:
    ~MixedBuildGameTest() override
    {
        if (!mFolder.empty())
        {
            std::filesystem::remove_all(mFolder);
        }
    }

    /** A folder whose start-up script is the installed one with attack mode turned on. */
    std::filesystem::path AttackModeFolder()
    {
        mFolder = ::testing::TempDir() + "attack_" + std::to_string(getpid());
        std::filesystem::create_directories(mFolder);
        std::ofstream script(mFolder / "zarvon3d.rb");
        script << "run '" << ZARVON_DATA_DIR << "/scripts/zarvon3d.rb'\n"
               << "createVariable('Agent', 'AttackMode', 1)\n";
        return mFolder;
    }

    /** Declares a goal of the left team for a moment, so that both teams take their goal formations. */
    void DeclareLeftGoal()
    {
        WaitSimulated(kPlayBeforeGoalSeconds);
        SendControl("(playMode Goal_Left)");
    }

    std::filesystem::path mFolder;
};

TEST_P(MixedBuildGameTest, EachBuildTakesItsFormationsAndBothLeaveCleanly)
{
    const MixedGame game = GetParam();
    StartServer({"--duration", std::to_string(kGameSeconds), "--kickoff-delay", "-1", "--opponent",
                 game.opponentName});
    const std::filesystem::path folder = game.attackMode ? AttackModeFolder() : std::filesystem::path();
    StartTeamsAndKickOff(ZARVON_THREE_PLAYER_AGENT, folder);
    if (HasFatalFailure())
    {
        return;
    }
    if (game.attackMode)
    {
        DeclareLeftGoal();
    }
    ExpectCleanEnd();
    const std::string& output = server->GetOutput();
    EXPECT_NE(output.find("plays for Zarvon3D as left"), std::string::npos) << output;
    EXPECT_NE(output.find("plays for " + game.opponentName + " as right"), std::string::npos) << output;

    const GameLog log(logFile);
    const int kickOff = log.FindGameStart();
    ASSERT_GT(kickOff, 0) << "no kick-off in " << logFile;
    const LoggedCycle& lineUp = log.GetCycles()[kickOff - 1];
    ExpectFormation(lineUp, "left", game.attackMode ? kThreePlayerKickOffAttack : kKickOffFormation,
                    "three-player kick-off");
    ExpectFormation(lineUp, "right", kKickOffFormation, "standard kick-off");
    ASSERT_GE(log.FindTouch(kickOff), 0) << "nobody touched the ball";

    if (game.attackMode)
    {
        const int goal = log.FindPlayMode("Goal_Left", kickOff);
        ASSERT_GT(goal, 0) << "no goal in " << logFile;
        const int after = log.FindPlayMode("KickOff", goal);
        ASSERT_GT(after, goal) << "no kick-off after the goal in " << logFile;
        // the scorers take their goal formation, the others that of the kick-off
        const LoggedCycle& goalLineUp = log.GetCycles()[after - 1];
        ExpectFormation(goalLineUp, "left", kThreePlayerGoalAttack, "three-player goal");
        ExpectFormation(goalLineUp, "right", kKickOffFormation, "standard after a goal against it");
    }
}

// "Cup" is a name against which the three-player build plays its own support
// and goalkeeping; "Rival" is not, and there it plays in attack mode instead,
// where its own formations apply
INSTANTIATE_TEST_SUITE_P(Opponents, MixedBuildGameTest,
                         ::testing::Values(MixedGame{"Cup", false}, MixedGame{"Rival", true}),
                         [](const auto& info) { return info.param.opponentName; });

} // namespace
