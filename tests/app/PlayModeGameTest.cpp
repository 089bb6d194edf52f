// One row per play mode: the test server sets the mode, and the robots' ground
// truth shows what each agent's play-mode handler chose.
#include "GameLog.h"
#include "GameTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** Simulated seconds of play before a mode whose handler beams, so that the
 *  robots have left the places they are beamed back to. */
constexpr float kLeadInSeconds = 3.0f;
/** Simulated seconds each row's mode is watched, at most: the referee leaves a
 *  goal's mode after 3 s (a set piece after 15 s or a touch, which the rows'
 *  distances rule out). */
constexpr float kWatchSeconds = 6.0f;
/** The watch is over as the referee changes the mode, but lasts at least this long. */
constexpr float kMinWatchSeconds = 2.5f;

/** A beam moves the robot further than this (m) in one cycle; walking and falling do not. */
constexpr float kBeamJump = 0.25f;
/** A formation stands its robot this near (m) to its place: the beam lands
 *  within the server's placement error, and a robot within 0.2 m is not beamed. */
constexpr float kPlaceTolerance = 0.25f;
/** A robot this far (m) from its place can only have got there by a beam. */
constexpr float kBeamFrom = 0.5f;
/** The formation has placed its robot this many simulated seconds into the mode. */
constexpr float kBeamDelay = 0.5f;
/** A robot that walks somewhere gets this much nearer (m) while it stands in
 *  the watched mode (a slow turn can take seconds of it), */
constexpr float kWalkProgress = 0.4f;
/** and the way it made points where it walks to, within this angle (degrees): the
 *  keeper's way to the ball bends, as it comes round behind the ball. */
constexpr float kWalkAngle = 40.0f;
/** A robot that holds its place stays this near (m) to where the mode found it:
 *  a robot caught in stride runs out a few steps before its walk stops. */
constexpr float kHoldTolerance = 0.5f;
/** A walk is judged when the robot stood at least this long (s) in the mode. */
constexpr float kJudgedSeconds = 4.0f;

const std::string kLeft = "left";
const std::string kRight = "right";
const std::string kPlayOn = "PlayOn";

/** What the handler of the row's mode has a robot do. */
enum class Does
{
    WalkToBall,
    Hold,
    /** Beamed into its formation place (x, y). */
    BeamTo,
    /** Walks to the fixed place (x, y). */
    WalkTo,
    /** In the line-up for its number's sake; its handler shows nothing of the row's mode. */
    Anything,
};

struct Robot
{
    std::string side;
    int unum;
    Does does;
    /** Field frame. */
    float x = 0.0f;
    float y = 0.0f;
    /** The place is (x, y) or (x, -y): the side is the robot's choice. */
    bool eitherSide = false;
};

struct PlayModeCase
{
    std::string mode;
    /** Tells rows of the same mode apart. */
    std::string lineUp;
    /** Where the ball lies when the mode starts (field frame). */
    float ballX;
    float ballY;
    /** Play first, so that the robots stand away from their formation places. */
    bool leadIn;
    std::vector<Robot> robots;
};

void PrintTo(const PlayModeCase& row, std::ostream* out)
{
    *out << row.mode << row.lineUp;
}

/** The goalkeepers at their formation places, field frame. */
Robot LeftKeeper(Does does)
{
    return {kLeft, 1, does, -14.7f, 0.0f};
}
Robot RightKeeper(Does does)
{
    return {kRight, 1, does, 14.7f, 0.0f};
}

/** The play mode and simulated time of the newest cycle that the log holds in full. */
struct LogTail
{
    std::string mode;
    float time = -1.0f;
};

LogTail ReadLogTail(const std::string& file)
{
    // the server writes its log in blocks: the last line may be cut
    constexpr std::streamoff kTail = 16384;
    std::ifstream log(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = log ? static_cast<std::streamoff>(log.tellg()) : 0;
    log.seekg(std::max<std::streamoff>(0, size - kTail));
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind('\n');
    if (end == std::string::npos)
    {
        return {};
    }
    const std::size_t before = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    const std::size_t begin = before == std::string::npos ? 0 : before + 1;
    const std::string line = text.substr(begin, end - begin);
    const std::string timeKey = "{\"time\":";
    const std::string modeKey = "\"playMode\":\"";
    const std::size_t mode = line.find(modeKey);
    if (line.rfind(timeKey, 0) != 0 || mode == std::string::npos)
    {
        return {};
    }
    const std::size_t modeEnd = line.find('"', mode + modeKey.size());
    return {line.substr(mode + modeKey.size(), modeEnd - mode - modeKey.size()),
            std::strtof(line.c_str() + timeKey.size(), nullptr)};
}

/** The first cycle at or after from whose mode is mode; -1 when none. */
int FindMode(const GameLog& log, const std::string& mode, int from)
{
    const auto& cycles = log.GetCycles();
    for (int i = std::max(from, 0); i < static_cast<int>(cycles.size()); ++i)
    {
        if (cycles[i].playMode == mode)
        {
            return i;
        }
    }
    return -1;
}

const LoggedPlayer* FindPlayer(const LoggedCycle& cycle, const Robot& robot)
{
    for (const LoggedPlayer& player : cycle.players)
    {
        if (player.side == robot.side && player.unum == robot.unum)
        {
            return &player;
        }
    }
    return nullptr;
}

float Distance(float x1, float y1, float x2, float y2)
{
    return std::hypot(x1 - x2, y1 - y2);
}

/** The robot got nearer to (x, y), and on a way that pointed there. */
void ExpectWalkToward(const LoggedPlayer& before, const LoggedPlayer& after, float x, float y, const std::string& what)
{
    const float progress = Distance(before.x, before.y, x, y) - Distance(after.x, after.y, x, y);
    const float way = Distance(before.x, before.y, after.x, after.y);
    const float angle = std::fabs(std::remainder(
        std::atan2(after.y - before.y, after.x - before.x) - std::atan2(y - before.y, x - before.x), 2 * M_PI));
    EXPECT_GT(progress, kWalkProgress) << what << " (" << x << ", " << y << ")";
    EXPECT_LT(angle * 180 / M_PI, kWalkAngle) << what << " (" << x << ", " << y << "): " << way << " m astray";
}

/** How far the robot stands from the place of its row. */
float DistanceFromPlace(const LoggedPlayer& player, const Robot& robot)
{
    const float distance = Distance(player.x, player.y, robot.x, robot.y);
    return robot.eitherSide ? std::min(distance, Distance(player.x, player.y, robot.x, -robot.y)) : distance;
}

std::string Describe(const Robot& robot)
{
    return robot.side + " " + std::to_string(robot.unum);
}

class PlayModeGameTest : public GameTest, public ::testing::WithParamInterface<PlayModeCase>
{
protected:
    /** Waits until the newest logged cycle satisfies done. */
    LogTail WaitForLog(const std::function<bool(const LogTail&)>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
        LogTail tail = ReadLogTail(logFile);
        while (!done(tail) && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            tail = ReadLogTail(logFile);
        }
        EXPECT_TRUE(done(tail)) << "the server stands at " << tail.mode << " " << tail.time << "\n"
                                << server->GetOutput();
        return tail;
    }

    /** Sets mode and waits until it has run for seconds (or ended earlier by the referee's hand). */
    void Run(const std::string& mode, float seconds, const std::string& ball = "")
    {
        SendControl(ball + "(playMode " + mode + ")");
        const LogTail start = WaitForLog([&mode](const LogTail& tail) { return tail.mode == mode; });
        WaitForLog([&](const LogTail& tail) { return tail.time >= start.time + seconds; });
    }

    /** Expects of robot what its row says; whether a beam moved it. */
    static bool CheckRobot(const GameLog& log, int first, int last, const Robot& robot, float ballX, float ballY);
};

bool PlayModeGameTest::CheckRobot(const GameLog& log, int first, int last, const Robot& robot, float ballX,
                                  float ballY)
{
    const auto& cycles = log.GetCycles();
    for (int i = first - 1; i <= last; ++i)
    {
        if (!FindPlayer(cycles[i], robot))
        {
            ADD_FAILURE() << Describe(robot) << " is missing at " << cycles[i].time;
            return false;
        }
    }
    const LoggedPlayer& before = *FindPlayer(cycles[first - 1], robot);
    // the first cycle that moved the robot by a beam's leap, if any
    int leap = -1;
    // a fallen robot gets up whatever its handler says: what it does is judged while it stands
    int upright = last;
    for (int i = first; i <= last; ++i)
    {
        const LoggedPlayer& previous = *FindPlayer(cycles[i - 1], robot);
        const LoggedPlayer& now = *FindPlayer(cycles[i], robot);
        if (leap < 0 && Distance(previous.x, previous.y, now.x, now.y) > kBeamJump)
        {
            leap = i;
        }
        if (upright == last && now.fallen)
        {
            upright = i - 1;
        }
    }
    const LoggedPlayer& after = *FindPlayer(cycles[upright], robot);
    std::ostringstream path;
    path << Describe(robot) << " from (" << before.x << ", " << before.y << ") to (" << after.x << ", " << after.y
         << ") in " << cycles[upright].time - cycles[first].time << " s";
    const bool walks = robot.does == Does::WalkToBall || robot.does == Does::WalkTo;
    const bool judged = !walks || cycles[upright].time - cycles[first].time >= kJudgedSeconds;
    if (!judged)
    {
        std::cout << path.str() << ", then fell: its walk is not judged" << std::endl;
    }
    switch (robot.does)
    {
    case Does::BeamTo:
    {
        int placed = first;
        while (placed < last && cycles[placed].time - cycles[first].time < kBeamDelay)
        {
            ++placed;
        }
        const LoggedPlayer& at = *FindPlayer(cycles[placed], robot);
        EXPECT_LT(DistanceFromPlace(at, robot), kPlaceTolerance)
            << path.str() << ": at (" << at.x << ", " << at.y << ") after " << kBeamDelay << " s";
        const bool beamed = leap >= 0 && leap <= placed;
        EXPECT_TRUE(beamed || DistanceFromPlace(before, robot) < kBeamFrom) << path.str() << ": no beam";
        return beamed;
    }
    case Does::WalkToBall:
        if (judged)
        {
            ExpectWalkToward(before, after, ballX, ballY, path.str() + ": toward the ball");
        }
        break;
    case Does::WalkTo:
        if (judged)
        {
            ExpectWalkToward(before, after, robot.x, robot.y, path.str() + ": toward its place");
        }
        break;
    case Does::Anything:
        return false;
    case Does::Hold:
        for (int i = first; i <= upright; ++i)
        {
            const LoggedPlayer& now = *FindPlayer(cycles[i], robot);
            if (Distance(before.x, before.y, now.x, now.y) >= kHoldTolerance)
            {
                ADD_FAILURE() << path.str() << ": left its place at " << cycles[i].time;
                break;
            }
        }
        break;
    }
    // only the modes whose handlers beam may move a robot by a leap
    EXPECT_LT(leap, 0) << path.str() << ": a leap at " << cycles[leap].time;
    return leap >= 0;
}

TEST_P(PlayModeGameTest, RobotsDoWhatTheModesHandlerSays)
{
    const PlayModeCase& row = GetParam();
    StartServer({"--kickoff-delay", "-1"});
    int players = 0;
    // the server puts the first team name it hears on the left: that team is in before the other starts
    for (const std::string& side : {kLeft, kRight})
    {
        for (const Robot& robot : row.robots)
        {
            if (robot.side == side)
            {
                StartAgent(side == kLeft ? server->GetAgentPort() : server->GetOpponentPort());
                ++players;
            }
        }
        WaitUntilAllPlay(players);
        if (HasFatalFailure())
        {
            return;
        }
    }
    if (row.leadIn)
    {
        Run(kPlayOn, kLeadInSeconds);
    }
    std::ostringstream ball;
    ball << "(ball (pos " << row.ballX << " " << row.ballY << " 0.042)(vel 0 0 0))";
    Run(row.mode, kWatchSeconds, ball.str());
    SendControl("(killsim)");
    ExpectCleanEnd();

    const GameLog log(logFile);
    const int leadIn = row.leadIn ? FindMode(log, kPlayOn, 0) : 0;
    const int first = FindMode(log, row.mode, leadIn);
    ASSERT_GT(first, 0) << "no " << row.mode << " in " << logFile;
    const auto& cycles = log.GetCycles();
    int last = first;
    while (last + 1 < static_cast<int>(cycles.size()) && cycles[last + 1].playMode == row.mode &&
           cycles[last + 1].time <= cycles[first].time + kWatchSeconds)
    {
        ++last;
    }
    // the referee left the mode alone for the time watched
    ASSERT_GT(cycles[last].time - cycles[first].time, kMinWatchSeconds) << logFile;
    bool beamed = false;
    bool beams = false;
    for (const Robot& robot : row.robots)
    {
        beamed = CheckRobot(log, first, last, robot, row.ballX, row.ballY) || beamed;
        beams = beams || robot.does == Does::BeamTo;
    }
    // the lead-in took the robots away from their places, so that a beam brings one back
    EXPECT_EQ(beamed, beams) << "nobody was beamed in " << logFile;
}

/** Every play mode with a handler. Modes named for a side are played from both
 *  sides: for the left team X_Left is its own, for the right team the
 *  opponents'. The ball lies where both keepers see it (a robot walks to where
 *  it believes the ball), nearly ahead of them (the walk turns slowly on the
 *  spot) and too far away to be reached in the watched time. */
const PlayModeCase kCases[] = {
    // the formations beam: into place before the kick-off and after either team's goal
    {"BeforeKickOff", "", 0.0f, 0.0f, true, {LeftKeeper(Does::BeamTo), RightKeeper(Does::BeamTo)}},
    {"Goal_Left", "", 0.0f, 0.0f, true, {LeftKeeper(Does::BeamTo), RightKeeper(Does::BeamTo)}},
    {"Goal_Right", "", 0.0f, 0.0f, true, {LeftKeeper(Does::BeamTo), RightKeeper(Does::BeamTo)}},
    // the own goal's formation and the opponents' (that of the kick-off) part
    // at number 3; the keeper falls back to its goal while number 2 is nearer
    // the ball, and may not have left its place
    {"Goal_Left", "_Team", 0.0f, 0.0f, true,
     {LeftKeeper(Does::Anything), {kLeft, 2, Does::BeamTo, -5.25f, 0.0f}, {kLeft, 3, Does::BeamTo, -8.75f, 0.25f}}},
    {"Goal_Right", "_Team", 0.0f, 0.0f, true,
     {LeftKeeper(Does::Anything), {kLeft, 2, Does::BeamTo, -2.1f, 0.0f}, {kLeft, 3, Does::BeamTo, -4.75f, 1.3f, true}}},
    // the own kick-off goes to the ball, the opponents' waits
    {"KickOff_Left", "", 0.0f, 0.0f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::Hold)}},
    {"KickOff_Right", "", 0.0f, 0.0f, false, {LeftKeeper(Does::Hold), RightKeeper(Does::WalkToBall)}},
    // the per-player decision: a keeper alone in its team is the one nearest to the ball
    {"PlayOn", "", 1.0f, 1.5f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::WalkToBall)}},
    {"KickIn_Left", "", 0.0f, 2.0f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::WalkToBall)}},
    {"KickIn_Right", "", 0.0f, -2.0f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::WalkToBall)}},
    {"corner_kick_left", "", 1.0f, 2.0f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::WalkToBall)}},
    {"corner_kick_right", "", -1.0f, -2.0f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::WalkToBall)}},
    {"free_kick_left", "", 0.5f, -1.5f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::WalkToBall)}},
    {"free_kick_right", "", -0.5f, 1.5f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::WalkToBall)}},
    {"offside_left", "", 1.0f, -2.0f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::WalkToBall)}},
    {"offside_right", "", -1.0f, 2.0f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::WalkToBall)}},
    {"GameOver", "", 0.0f, 1.5f, false, {LeftKeeper(Does::WalkToBall), RightKeeper(Does::WalkToBall)}},
    // the goal kick: the left number 2 goes for the ball at its own, to its
    // goal-kick place at the opponents'; the ball lies well off the way there.
    // The keeper gives number 2 its number; it keeps the per-player decision in
    // either goal kick.
    {"goal_kick_left", "", 1.0f, 3.5f, false, {LeftKeeper(Does::Anything), {kLeft, 2, Does::WalkToBall}}},
    {"goal_kick_right", "", 1.0f, 3.5f, false, {LeftKeeper(Does::Anything), {kLeft, 2, Does::WalkTo, 6.25f, 0.0f}}},
};

INSTANTIATE_TEST_SUITE_P(Modes, PlayModeGameTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.mode + info.param.lineUp; });

} // namespace
