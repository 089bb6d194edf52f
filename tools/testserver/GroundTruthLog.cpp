/*
 * Writes a game's ground truth as JSON lines: Open truncates the file, Write then appends one
 * object per cycle, and WriteSummary appends the final {"summary": ...} line built by
 * GameSummary::WriteJson. The writers do nothing until Open has succeeded, so a server run without
 * a log file can still call them each cycle. Numbers, vectors and strings go through the Json
 * helpers, so non-finite values become null and names given by agents are escaped.
 */
#include "GroundTruthLog.h"

#include "GameSummary.h"
#include "Json.h"

#include <cerrno>
#include <cstring>

namespace testserver
{

bool GroundTruthLog::Open(const std::string& path, std::string& error)
{
    // trunc makes a rerun with the same path replace the old log rather than append a second game
    // to it.
    mFile.open(path, std::ios::out | std::ios::trunc);
    if (!mFile)
    {
        // The message puts the path first, e.g. "game.log: Permission denied", so the caller can
        // print it as is.
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void GroundTruthLog::Write(const CycleRecord& cycle)
{
    // Without an open file the cycle is dropped without any error.
    if (!IsOpen())
    {
        return;
    }
    mFile << "{\"time\":";
    WriteJsonNumber(mFile, cycle.time);
    mFile << ",\"gameTime\":";
    WriteJsonNumber(mFile, cycle.gameTime);
    mFile << ",\"playMode\":";
    WriteJsonString(mFile, cycle.playMode);
    mFile << ",\"score\":[" << cycle.scoreLeft << "," << cycle.scoreRight << "],\"ball\":{\"pos\":";
    WriteJsonVector(mFile, cycle.ballPos);
    mFile << ",\"vel\":";
    WriteJsonVector(mFile, cycle.ballVel);
    mFile << "},\"robots\":[";
    bool first = true;
    for (const RobotRecord& robot : cycle.robots)
    {
        // Every element but the first gets a leading comma, so the array never ends with a
        // trailing comma.
        mFile << (first ? "" : ",") << "{\"id\":" << robot.id << ",\"team\":";
        WriteJsonString(mFile, robot.team);
        mFile << ",\"side\":";
        WriteJsonString(mFile, robot.side);
        mFile << ",\"unum\":" << robot.unum << ",\"pos\":";
        WriteJsonVector(mFile, robot.torso);
        mFile << ",\"heading\":";
        WriteJsonNumber(mFile, robot.heading);
        mFile << ",\"height\":";
        // height repeats the torso's z from pos as a field of its own.
        WriteJsonNumber(mFile, robot.torso.z());
        mFile << ",\"fallen\":" << (robot.fallen ? "true" : "false")
              << ",\"touch\":" << (robot.touchedBall ? "true" : "false")
              << ",\"beam\":" << (robot.beamed ? "true" : "false") << ",\"selfCollisions\":[";
        bool firstPair = true;
        // Each self-collision is written as a three-element array: the two part names, then
        // whether it counts as a foul.
        for (const auto& collision : robot.selfCollisions)
        {
            mFile << (firstPair ? "[" : ",[");
            WriteJsonString(mFile, collision.part1);
            mFile << ",";
            WriteJsonString(mFile, collision.part2);
            mFile << "," << (collision.foul ? "true" : "false") << "]";
            firstPair = false;
        }
        mFile << "]}";
        first = false;
    }
    mFile << "],\"referee\":[";
    first = true;
    for (const RefereeCall& call : cycle.calls)
    {
        mFile << (first ? "" : ",") << "{\"call\":";
        WriteJsonString(mFile, NameOf(call.kind));
        mFile << ",\"reason\":";
        WriteJsonString(mFile, call.reason);
        // A Moved call names the robot by id and also gets from/to positions; every other kind
        // carries the play mode it set instead.
        if (call.kind == RefereeCall::Kind::Moved)
        {
            mFile << ",\"robot\":" << call.id;
        }
        else
        {
            mFile << ",\"playMode\":";
            WriteJsonString(mFile, call.playMode);
        }
        mFile << ",\"side\":";
        WriteJsonString(mFile, call.side);
        mFile << ",\"unum\":" << call.unum;
        if (call.kind == RefereeCall::Kind::Moved)
        {
            mFile << ",\"from\":";
            WriteJsonVector(mFile, call.from);
            mFile << ",\"to\":";
            WriteJsonVector(mFile, call.to);
        }
        mFile << "}";
        first = false;
    }
    mFile << "],\"physicsFailures\":[";
    first = true;
    for (const PhysicsFailure& failure : cycle.physicsFailures)
    {
        mFile << (first ? "" : ",") << "{\"body\":";
        WriteJsonString(mFile, failure.body);
        mFile << ",\"reason\":";
        WriteJsonString(mFile, failure.reason);
        mFile << "}";
        first = false;
    }
    // The newline ends the cycle's line, so each line parses as one JSON object on its own.
    mFile << "]}\n";
}

void GroundTruthLog::WriteSummary(const GameSummary& summary)
{
    if (!IsOpen())
    {
        return;
    }
    mFile << "{\"summary\":";
    summary.WriteJson(mFile);
    mFile << "}\n";
    // The flush comes after the last line, so the whole log, per-cycle lines included, has reached
    // the file once the summary is written.
    mFile.flush();
}

} // namespace testserver
