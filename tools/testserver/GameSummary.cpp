/*
 * Accumulates per-cycle records into totals for one game and writes them as a table or as JSON.
 * Add must be called once per cycle, in order: the latest time, play mode and score overwrite
 * earlier ones, and each robot's falls, touches and walked distance depend on its values in the
 * previous cycle. Print and WriteJson read the same totals, with robots ordered by id and calls
 * and failures in the order they were added.
 */
#include "GameSummary.h"

#include "Json.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace testserver
{

void GameSummary::Add(const CycleRecord& cycle)
{
    mTime = cycle.gameTime;
    mPlayMode = cycle.playMode;
    mScoreLeft = cycle.scoreLeft;
    mScoreRight = cycle.scoreRight;
    for (const RobotRecord& robot : cycle.robots)
    {
        // Whether the id was seen before decides below whether the stride counts: a robot's first
        // cycle has no earlier torso to measure from.
        const bool known = mRobots.count(robot.id) != 0;
        RobotTotals& totals = mRobots[robot.id];
        // Identity is taken only from cycles after the init was accepted, so the blank records
        // from before it never erase team, side or unum.
        if (!robot.team.empty())
        {
            totals.team = robot.team;
            totals.side = robot.side;
            totals.unum = robot.unum;
        }
        ++totals.cycles;
        if (robot.fallen)
        {
            // Each cycle on the ground adds one step of lying time, but a fall counts only on the
            // change from not fallen to fallen. Touches below likewise count only the first cycle
            // of each run of touching cycles.
            totals.timeLying += mStep;
            totals.falls += totals.fallen ? 0 : 1;
        }
        totals.fallen = robot.fallen;
        totals.touches += robot.touchedBall && !totals.touching ? 1 : 0;
        totals.touching = robot.touchedBall;
        totals.beams += robot.beamed ? 1 : 0;
        totals.selfCollisionCycles += robot.selfCollisions.empty() ? 0 : 1;
        // A cycle with several colliding pairs counts once in selfCollisionCycles but adds each
        // foul pair to fouls.
        totals.fouls += static_cast<int>(std::count_if(robot.selfCollisions.begin(), robot.selfCollisions.end(),
                                                       [](const auto& collision) { return collision.foul; }));
        const float stride = std::hypot(robot.torso.x() - totals.lastTorso.x(), robot.torso.y() - totals.lastTorso.y());
        // A stride that is not finite, or is kMaxStride or longer, such as a jump to a new place,
        // adds nothing to the walked distance.
        if (known && std::isfinite(stride) && stride < kMaxStride)
        {
            totals.distance += stride;
        }
        totals.lastTorso = robot.torso;
    }
    for (const PhysicsFailure& failure : cycle.physicsFailures)
    {
        mFailures.emplace_back(cycle.gameTime, failure);
    }
    for (const RefereeCall& call : cycle.calls)
    {
        if (call.kind == RefereeCall::Kind::Moved)
        {
            // Moves are only counted per robot, which creates totals for an id not yet seen among
            // the robots; free kicks and goals not counted are kept whole, with their game time.
            ++mRobots[call.id].moved;
        }
        else
        {
            mAwards.emplace_back(cycle.gameTime, call);
        }
    }
}

void GameSummary::Print(std::ostream& out) const
{
    out << "game time " << std::fixed << std::setprecision(2) << mTime << " s, " << mPlayMode << ", score "
        << mScoreLeft << ":" << mScoreRight << "\n";
    out << "  id team             side  unum cycles falls lying(s) walked(m) touches beams moved selfcol fouls\n";
    for (const auto& [id, robot] : mRobots)
    {
        // Team names are cut to 16 characters to fit the column; an empty team or side prints as
        // "-".
        out << "  " << std::setw(2) << id << " " << std::left << std::setw(16)
            << (robot.team.empty() ? "-" : robot.team.substr(0, 16)) << " " << std::setw(5)
            << (robot.side.empty() ? "-" : robot.side) << std::right << " " << std::setw(4) << robot.unum << " "
            << std::setw(6) << robot.cycles << " " << std::setw(5) << robot.falls << " " << std::setw(8)
            << robot.timeLying << " " << std::setw(9) << robot.distance << " " << std::setw(7) << robot.touches
            << " " << std::setw(5) << robot.beams << " " << std::setw(5) << robot.moved << " " << std::setw(7) << robot.selfCollisionCycles << " "
            << std::setw(5) << robot.fouls << "\n";
    }
    for (const auto& [time, call] : mAwards)
    {
        out << "  " << std::setw(7) << time << " s  " << Describe(call) << "\n";
    }
    for (const auto& [time, failure] : mFailures)
    {
        out << "  " << std::setw(7) << time << " s  physics failed: " << failure.body << ", " << failure.reason << "\n";
    }
}

void GameSummary::WriteJson(std::ostream& out) const
{
    out << "{\"gameTime\":";
    WriteJsonNumber(out, mTime);
    out << ",\"playMode\":";
    WriteJsonString(out, mPlayMode);
    out << ",\"goals\":[" << mScoreLeft << "," << mScoreRight << "],\"robots\":[";
    bool first = true;
    for (const auto& [id, robot] : mRobots)
    {
        out << (first ? "" : ",") << "{\"id\":" << id << ",\"team\":";
        WriteJsonString(out, robot.team);
        out << ",\"side\":";
        WriteJsonString(out, robot.side);
        out << ",\"unum\":" << robot.unum << ",\"cycles\":" << robot.cycles << ",\"falls\":" << robot.falls
            << ",\"timeLying\":";
        WriteJsonNumber(out, robot.timeLying);
        out << ",\"distance\":";
        WriteJsonNumber(out, robot.distance);
        out << ",\"touches\":" << robot.touches << ",\"beams\":" << robot.beams << ",\"moved\":" << robot.moved
            << ",\"selfCollisionCycles\":" << robot.selfCollisionCycles << ",\"fouls\":" << robot.fouls << "}";
        first = false;
    }
    out << "],\"freeKicks\":";
    // mAwards is filtered by kind, once for each list.
    WriteAwards(out, RefereeCall::Kind::FreeKick);
    out << ",\"goalsNotCounted\":";
    WriteAwards(out, RefereeCall::Kind::GoalNotCounted);
    out << ",\"physicsFailures\":[";
    first = true;
    for (const auto& [time, failure] : mFailures)
    {
        out << (first ? "" : ",") << "{\"gameTime\":";
        WriteJsonNumber(out, time);
        out << ",\"body\":";
        WriteJsonString(out, failure.body);
        out << ",\"reason\":";
        WriteJsonString(out, failure.reason);
        out << "}";
        first = false;
    }
    out << "]}";
}

void GameSummary::WriteAwards(std::ostream& out, RefereeCall::Kind kind) const
{
    out << "[";
    bool first = true;
    for (const auto& [time, call] : mAwards)
    {
        if (call.kind != kind)
        {
            continue;
        }
        out << (first ? "" : ",") << "{\"gameTime\":";
        WriteJsonNumber(out, time);
        out << ",\"playMode\":";
        WriteJsonString(out, call.playMode);
        out << ",\"reason\":";
        WriteJsonString(out, call.reason);
        out << ",\"side\":";
        WriteJsonString(out, call.side);
        out << ",\"unum\":" << call.unum << "}";
        first = false;
    }
    out << "]";
}

} // namespace testserver
