// Replays a recorded window of what the goalkeeper received from the league's server
// through the agent's whole think cycle, as it thinks in a game (open loop: its
// answers go nowhere), and sets what it believed and decided against the server's
// truth, joined by game time. Per window it prints:
//  - how many sightings of a ball at rest predict a roll, and how many of a rolling
//    ball get their path;
//  - the goal entries (break-goal points) found, against the shots the truth shows;
//  - the decisions taken cycle by cycle and how far the walk's target jumps from one
//    vision to the next;
//  - each stretch in which the ball's motion has lapsed (unseen for 1 s): the
//    decisions, where the walk goes, and the believed stop point against the last
//    sighting.
// A window is two files beside each other: WINDOW.messages.gz (one message a line,
// starting in the middle of play) and WINDOW.truth.csv.gz (one row per monitor frame:
// game time, play mode, the ball's position and velocity, the keeper's torso); see
// tests/fixtures/real-server/keeper-play/.

#include "agent/Behavior.h"
#include "agent/worldmodel/WorldModel.h"
#include "skill/WalkToParam.h"
#include "support/FixtureMessages.h"
#include "support/OfflineAgent.h"
#include "utils/Names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/** The recorded keeper: uniform number 1 of the left team. The server names both in
 *  the game state once, after the init, which the windows do not hold. */
const std::string kKeeperGameState = "(GS (unum 1) (team left) ";
const char* const kWindowsFolder = "keeper-play";
const char* const kRecordedWindows[] = {"still-ball-before-goal", "keeper-away-from-goal"};
const char* const kMessagesSuffix = ".messages.gz";
const char* const kTruthSuffix = ".truth.csv.gz";

/** A truth row this far from a message's game time (s) is not its truth. */
constexpr float kJoinTolerance = 0.03f;
/** The ball rests below this speed by the truth (m/s). */
constexpr float kAtRestSpeed = 0.05f;
/** The ball rolls from this speed on by the truth (m/s): the least that the path rule
 *  predicts (0.019 m per cycle). */
constexpr float kRollingSpeed = 0.95f;
/** A rolling ball is a shot at the goal when the truth has it reach the goal area within
 *  this time (s); the area begins this far in front of the goal line (m). */
constexpr float kShotHorizon = 3.0f;
constexpr float kGoalAreaDepth = 0.38f;
/** The ball's motion lapses after this many cycles without a sighting. */
constexpr int kLapseCycles = 50;

struct TruthRow
{
    float gameTime = 0.0f;
    float ballX = 0.0f;
    float ballY = 0.0f;
    float ballVx = 0.0f;
    float ballVy = 0.0f;
    float keeperX = 0.0f;
    float keeperY = 0.0f;

    float BallSpeed() const { return std::hypot(ballVx, ballVy); }
};

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
    {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

/** The lines of a gzip file; nothing when it cannot be read. */
std::optional<std::vector<std::string>> ReadGzipLines(const std::string& path)
{
    if (!std::ifstream(path))
    {
        return std::nullopt;
    }
    FILE* pipe = popen(("gzip -dc -- " + Quoted(path)).c_str(), "r");
    if (!pipe)
    {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    char buffer[65536];
    while (std::fgets(buffer, sizeof(buffer), pipe))
    {
        line += buffer;
        if (!line.empty() && line.back() == '\n')
        {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
    {
        lines.push_back(line);
    }
    if (pclose(pipe) != 0)
    {
        return std::nullopt;
    }
    return lines;
}

/** The truth rows, in the order of game time; nothing when a row does not read. */
std::optional<std::vector<TruthRow>> ParseTruth(const std::vector<std::string>& lines)
{
    std::vector<TruthRow> rows;
    for (std::size_t i = 1; i < lines.size(); ++i)
    {
        std::vector<std::string> fields;
        std::stringstream text(lines[i]);
        for (std::string field; std::getline(text, field, ',');)
        {
            fields.push_back(field);
        }
        // game_time,play_mode,ball_x,ball_y,ball_z,ball_vx,ball_vy,keeper_x,keeper_y,...
        if (fields.size() < 9)
        {
            return std::nullopt;
        }
        TruthRow row;
        row.gameTime = std::stof(fields[0]);
        row.ballX = std::stof(fields[2]);
        row.ballY = std::stof(fields[3]);
        row.ballVx = std::stof(fields[5]);
        row.ballVy = std::stof(fields[6]);
        row.keeperX = std::stof(fields[7]);
        row.keeperY = std::stof(fields[8]);
        rows.push_back(row);
    }
    return rows;
}

/** The row nearest to the game time, if one lies within the join's tolerance. */
const TruthRow* TruthAt(const std::vector<TruthRow>& rows, float gameTime)
{
    const auto after = std::lower_bound(rows.begin(), rows.end(), gameTime,
                                        [](const TruthRow& row, float time) { return row.gameTime < time; });
    const TruthRow* best = nullptr;
    for (auto it : {after - (after != rows.begin() ? 1 : 0), after})
    {
        if (it != rows.end() && std::fabs(it->gameTime - gameTime) <= kJoinTolerance &&
            (!best || std::fabs(it->gameTime - gameTime) < std::fabs(best->gameTime - gameTime)))
        {
            best = &*it;
        }
    }
    return best;
}

/** Whether the truth has the ball, rolling at this row, reach the left goal's area
 *  (between the posts, at most kGoalAreaDepth in front of the goal line) within the
 *  shot's horizon. */
bool IsShotAtGoal(const std::vector<TruthRow>& rows, const TruthRow& row, const WorldModel& wm)
{
    if (row.BallSpeed() < kRollingSpeed)
    {
        return false;
    }
    const float areaX = kGoalAreaDepth - wm.GetFieldLength() * 0.5f;
    for (const TruthRow* it = &row; it != rows.data() + rows.size() && it->gameTime <= row.gameTime + kShotHorizon; ++it)
    {
        if (it->ballX <= areaX && std::fabs(it->ballY) <= wm.GetGoalWidth() * 0.5f)
        {
            return true;
        }
    }
    return false;
}

/** The decision of a cycle, by the kind of action: a walk by its mode. */
std::string DecisionName(const Behavior& behavior)
{
    const std::string& name = behavior.GetNextActionName();
    if (const auto* walk = std::any_cast<WalkToParam>(&behavior.GetActionParam()); walk && name == WalkToActionName)
    {
        static const char* const kWalkModes[] = {"walk-and-stop", "walk-to-ball", "dribble"};
        return walk->mode >= 0 && walk->mode <= 2 ? kWalkModes[walk->mode] : "walk";
    }
    return name.empty() ? "none" : name;
}

std::optional<salt::Vector2f> WalkTarget(const Behavior& behavior)
{
    const auto* walk = std::any_cast<WalkToParam>(&behavior.GetActionParam());
    if (!walk || behavior.GetNextActionName() != WalkToActionName)
    {
        return std::nullopt;
    }
    return salt::Vector2f(walk->x, walk->y);
}

bool HasBreakGoalPoint(const WorldModel& wm)
{
    return wm.GetBreakGoalPoint().z() > 0.0f;
}

float Median(std::vector<float> values)
{
    if (values.empty())
    {
        return 0.0f;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

float Max(const std::vector<float>& values)
{
    return values.empty() ? 0.0f : *std::max_element(values.begin(), values.end());
}

double Percent(int part, int whole)
{
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

std::string Counts(const std::map<std::string, int>& counts)
{
    std::string text;
    for (const auto& [name, count] : counts)
    {
        text += (text.empty() ? "" : ", ") + name + " " + std::to_string(count);
    }
    return text.empty() ? "none" : text;
}

/** A stretch of cycles in which the ball's motion had lapsed. */
struct Lapse
{
    float from = 0.0f;
    float to = 0.0f;
    salt::Vector2f lastSighting;
    std::map<std::string, int> decisions;
    std::optional<salt::Vector2f> firstTarget;
    std::optional<salt::Vector2f> lastTarget;
    salt::Vector2f stop;
};

/** Gathers the figures of one window cycle by cycle. */
class WindowFigures
{
public:
    void Cycle(const WorldModel& wm, const Behavior& behavior, bool vision, bool ballSeen, const TruthRow* truth,
               const std::vector<TruthRow>& rows)
    {
        ++mCycles;
        mVisions += vision ? 1 : 0;
        ++mDecisions[DecisionName(behavior)];
        mCyclesUnseen = ballSeen ? 0 : mCyclesUnseen + 1;
        const std::optional<salt::Vector2f> target = WalkTarget(behavior);
        if (vision)
        {
            if (target && mVisionTarget)
            {
                mTargetJumps.push_back((*target - *mVisionTarget).Length());
            }
            mVisionTarget = target;
        }
        FollowLapse(wm, behavior, target);
        if (ballSeen)
        {
            ++mSightings;
            if (truth)
            {
                Sighting(wm, *truth, rows);
            }
        }
    }

    void Print(const char* name, const WorldModel& wm, float firstTime, float lastTime) const
    {
        std::printf("%s: game time %.2f-%.2f, %d cycles, %d visions, the ball seen in %d\n", name, firstTime, lastTime,
                    mCycles, mVisions, mSightings);
        std::printf("  ball at rest (truth below %.2f m/s): %d sightings, %d predict a roll (%.1f %%); stop point "
                    "from the ball median %.2f m, max %.2f m; believed speed median %.2f m/s, max %.2f m/s; read as "
                    "coming at the goal (x speed below -0.5 m/s): %d\n",
                    kAtRestSpeed, mAtRest, mAtRestRolls, Percent(mAtRestRolls, mAtRest), Median(mPhantomStops),
                    Max(mPhantomStops), Median(mAtRestSpeeds), Max(mAtRestSpeeds), mAtRestComing);
        std::printf("  ball rolling slowly (truth %.2f-%.2f m/s, too slow for a path): %d sightings, %d predict a "
                    "roll\n",
                    kAtRestSpeed, kRollingSpeed, mSlow, mSlowRolls);
        std::printf("  ball rolling (truth %.2f m/s or more): %d sightings, %d get a path (%.1f %%)\n", kRollingSpeed,
                    mRolling, mRollingPaths, Percent(mRollingPaths, mRolling));
        std::printf("  goal entries found at %d sightings, %d false; shots at the goal by the truth at %d sightings, "
                    "%d found\n",
                    mEntries, mEntries - mRealEntriesFound, mShots, mRealEntriesFound);
        std::printf("  decisions (cycles): %s\n", Counts(mDecisions).c_str());
        std::printf("  walk target's jump from one vision to the next: median %.2f m, max %.2f m (%zu jumps)\n",
                    Median(mTargetJumps), Max(mTargetJumps), mTargetJumps.size());
        const salt::Vector2f stop = wm.GetBallStopPos();
        const salt::Vector3f last = wm.GetBallPos(0);
        std::printf("  at the end: last sighting (%.2f, %.2f), believed stop point (%.2f, %.2f), %.2f m from it\n",
                    last.x(), last.y(), stop.x(), stop.y(), (stop - salt::Vector2f(last.x(), last.y())).Length());
        for (const Lapse& lapse : mLapses)
        {
            PrintLapse(lapse);
        }
    }

private:
    void Sighting(const WorldModel& wm, const TruthRow& truth, const std::vector<TruthRow>& rows)
    {
        const bool path = !wm.GetBallPath().empty();
        const salt::Vector3f velocity = wm.GetBallVel();
        if (truth.BallSpeed() < kAtRestSpeed)
        {
            ++mAtRest;
            mAtRestSpeeds.push_back(std::hypot(velocity.x(), velocity.y()));
            // the left keeper's block reads a ball moving toward x = -15 faster than this as coming
            mAtRestComing += velocity.x() < -0.5f ? 1 : 0;
            if (path)
            {
                ++mAtRestRolls;
                mPhantomStops.push_back((wm.GetBallStopPos() - salt::Vector2f(truth.ballX, truth.ballY)).Length());
            }
        }
        else if (truth.BallSpeed() < kRollingSpeed)
        {
            ++mSlow;
            mSlowRolls += path ? 1 : 0;
        }
        else
        {
            ++mRolling;
            mRollingPaths += path ? 1 : 0;
        }
        const bool shot = IsShotAtGoal(rows, truth, wm);
        mShots += shot ? 1 : 0;
        if (HasBreakGoalPoint(wm))
        {
            ++mEntries;
            mRealEntriesFound += shot ? 1 : 0;
        }
    }

    void FollowLapse(const WorldModel& wm, const Behavior& behavior, const std::optional<salt::Vector2f>& target)
    {
        if (mCyclesUnseen < kLapseCycles)
        {
            mInLapse = false;
            return;
        }
        if (!mInLapse)
        {
            mInLapse = true;
            Lapse lapse;
            lapse.from = wm.GetMatchTime();
            const salt::Vector3f last = wm.GetBallPos(0);
            lapse.lastSighting = salt::Vector2f(last.x(), last.y());
            lapse.firstTarget = target;
            mLapses.push_back(lapse);
        }
        Lapse& lapse = mLapses.back();
        lapse.to = wm.GetMatchTime();
        ++lapse.decisions[DecisionName(behavior)];
        lapse.lastTarget = target ? target : lapse.lastTarget;
        lapse.stop = wm.GetBallStopPos();
    }

    static void PrintLapse(const Lapse& lapse)
    {
        const auto text = [](const std::optional<salt::Vector2f>& point) {
            char buffer[64];
            std::snprintf(buffer, sizeof(buffer), "(%.2f, %.2f)", point ? point->x() : 0.0f, point ? point->y() : 0.0f);
            return point ? std::string(buffer) : std::string("none");
        };
        std::printf("  ball unseen for 1 s or more, game time %.2f-%.2f: believed stop point %s, %.2f m from the "
                    "last sighting %s; walk target %s at first, %s at last; decisions (cycles): %s\n",
                    lapse.from, lapse.to, text(lapse.stop).c_str(), (lapse.stop - lapse.lastSighting).Length(),
                    text(lapse.lastSighting).c_str(), text(lapse.firstTarget).c_str(), text(lapse.lastTarget).c_str(),
                    Counts(lapse.decisions).c_str());
    }

    int mCycles = 0;
    int mVisions = 0;
    int mSightings = 0;
    int mAtRest = 0;
    int mAtRestRolls = 0;
    int mAtRestComing = 0;
    std::vector<float> mAtRestSpeeds;
    std::vector<float> mPhantomStops;
    int mSlow = 0;
    int mSlowRolls = 0;
    int mRolling = 0;
    int mRollingPaths = 0;
    int mEntries = 0;
    int mShots = 0;
    int mRealEntriesFound = 0;
    std::map<std::string, int> mDecisions;
    std::optional<salt::Vector2f> mVisionTarget;
    std::vector<float> mTargetJumps;
    int mCyclesUnseen = 0;
    bool mInLapse = false;
    std::vector<Lapse> mLapses;
};

const char* const kCycleColumns =
    "gameTime vision ballSeen truthBallX truthBallY truthBallSpeed ballX ballY velX velY pathPoints stopX stopY "
    "breakX breakY decision targetX targetY running";

void WriteCycle(std::ostream& out, WorldModel& wm, const Behavior& behavior, bool vision, bool ballSeen,
                const TruthRow* truth)
{
    const salt::Vector3f ball = wm.GetBallPos(0);
    const salt::Vector3f velocity = wm.GetBallVel();
    const salt::Vector2f stop = wm.GetBallStopPos();
    const salt::Vector3f entry = wm.GetBreakGoalPoint();
    const std::optional<salt::Vector2f> target = WalkTarget(behavior);
    char line[512];
    std::snprintf(line, sizeof(line), "%.2f %d %d", wm.GetMatchTime(), vision, ballSeen);
    out << line;
    if (truth)
    {
        std::snprintf(line, sizeof(line), " %.3f %.3f %.3f", truth->ballX, truth->ballY, truth->BallSpeed());
    }
    else
    {
        std::snprintf(line, sizeof(line), " - - -");
    }
    out << line;
    std::snprintf(line, sizeof(line), " %.3f %.3f %.2f %.2f %zu %.3f %.3f", ball.x(), ball.y(), velocity.x(),
                  velocity.y(), wm.GetBallPath().size(), stop.x(), stop.y());
    out << line;
    if (HasBreakGoalPoint(wm))
    {
        std::snprintf(line, sizeof(line), " %.3f %.3f", entry.x(), entry.y());
    }
    else
    {
        std::snprintf(line, sizeof(line), " - -");
    }
    out << line << " " << DecisionName(behavior);
    if (target)
    {
        std::snprintf(line, sizeof(line), " %.3f %.3f", target->x(), target->y());
    }
    else
    {
        std::snprintf(line, sizeof(line), " - -");
    }
    out << line << " " << (behavior.GetCurrentActionName().empty() ? "none" : behavior.GetCurrentActionName()) << "\n";
}

/** The first message with the keeper's number and side in its game state. */
std::string WithKeeperGameState(std::string message)
{
    const std::string gameState = "(GS ";
    const std::size_t at = message.find(gameState);
    return at == std::string::npos ? kKeeperGameState + ")" + message
                                   : message.replace(at, gameState.size(), kKeeperGameState);
}

/** Replays one window; false when its files do not read. */
bool ReplayWindow(const std::string& window, std::ostream* cycles)
{
    const auto messages = ReadGzipLines(window + kMessagesSuffix);
    const auto truthLines = ReadGzipLines(window + kTruthSuffix);
    const auto truth = truthLines ? ParseTruth(*truthLines) : std::nullopt;
    if (!messages || messages->empty() || !truth)
    {
        std::cerr << "keeper_replay: cannot read " << window << kMessagesSuffix << " and " << window << kTruthSuffix
                  << "\n";
        return false;
    }
    OfflineAgent agent;
    if (!agent.IsReady())
    {
        std::cerr << "keeper_replay: the agent did not start\n";
        return false;
    }
    WorldModel& wm = agent.GetWorldModel();
    const Behavior& behavior = agent.GetBehavior();
    WindowFigures figures;
    // the first cycle answers with the init and decides nothing
    agent.Think(WithKeeperGameState(messages->front()));
    const float firstTime = wm.GetMatchTime();
    for (std::size_t i = 1; i < messages->size(); ++i)
    {
        const std::string& message = (*messages)[i];
        agent.Think(message);
        const bool vision = message.find("(See ") != std::string::npos;
        const bool ballSeen = wm.GetVisionSense(VO_BALL).IsSeen();
        const TruthRow* row = TruthAt(*truth, wm.GetMatchTime());
        figures.Cycle(wm, behavior, vision, ballSeen, row, *truth);
        if (cycles)
        {
            WriteCycle(*cycles, wm, behavior, vision, ballSeen, row);
        }
    }
    const std::string name = window.substr(window.find_last_of('/') + 1);
    figures.Print(name.c_str(), wm, firstTime, wm.GetMatchTime());
    return true;
}

void PrintUsage(std::ostream& out)
{
    out << "usage: keeper_replay [--cycles FILE] [WINDOW...]\n"
           "Replays recorded windows of the goalkeeper's (uniform number 1, left) messages through\n"
           "the agent's think cycle and prints, set against the server's truth: sightings of a ball\n"
           "at rest that predict a roll, rolling balls that get a path, goal entries found, the\n"
           "decisions, and where the walk goes while the ball's motion has lapsed. A WINDOW is the\n"
           "path before .messages.gz and .truth.csv.gz; without one, the recorded windows of\n"
           "tests/fixtures/real-server/keeper-play/.\n"
           "  --cycles FILE  also writes one line per cycle to FILE, under a header naming the columns:\n"
           "                 "
        << kCycleColumns << "\n";
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> windows;
    std::string cyclesFile;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--help")
        {
            PrintUsage(std::cout);
            return 0;
        }
        if (argument == "--cycles" && i + 1 < argc)
        {
            cyclesFile = argv[++i];
        }
        else if (argument.compare(0, 1, "-") == 0)
        {
            PrintUsage(std::cerr);
            return 2;
        }
        else
        {
            windows.push_back(argument);
        }
    }
    if (windows.empty())
    {
        for (const char* window : kRecordedWindows)
        {
            windows.push_back((RealServerDir() / kWindowsFolder / window).string());
        }
    }
    std::ofstream cycles;
    if (!cyclesFile.empty())
    {
        cycles.open(cyclesFile);
        if (!cycles)
        {
            std::cerr << "keeper_replay: cannot write " << cyclesFile << "\n";
            return 1;
        }
        cycles << kCycleColumns << "\n";
    }
    bool replayed = true;
    for (const std::string& window : windows)
    {
        replayed = ReplayWindow(window, cyclesFile.empty() ? nullptr : &cycles) && replayed;
    }
    return replayed ? 0 : 1;
}
