// Replays an agent's trace (the "message " lines that ZARVON_LOG collects) through
// a fresh world model and prints, per cycle, what the agent believed: one line
// of numbers per message, under a header line that names the columns.
#include "Columns.h"
#include "agent/worldmodel/WorldModel.h"
#include "skill/Action.h"
#include "support/OfflineAgent.h"
#include "utils/Names.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// The order must match the printf in main value for value: this one list gives both the header
// names and the help text, so a column added here needs its value and format added there too.
const std::vector<Column> kColumns = {
    {"time", "simulation time (s)"},
    {"unum", "uniform number, 0 before the server gave one"},
    {"side", "0 none yet, 1 left, 2 right"},
    {"playMode", "play mode number, 0 BeforeKickOff ... 17 unknown"},
    {"poseSource", "0 landmark triples, 1 landmark fit, 2 landmark pair, 3 one landmark, 4 legs, 5 gyro"},
    {"see", "1 when the message held vision"},
    {"x", "torso position, field frame (m)"},
    {"y", ""},
    {"z", ""},
    {"heading", "degrees, 0 along +x, counter-clockwise"},
    {"rotX", "torso rotation about x (degrees)"},
    {"rotY", "torso rotation about y (degrees)"},
    {"fallType", "0 upright; 1, 2: rotX below -40, above 30; 3, 4: rotY below -40, above 40"},
    {"ballX", "ball position, field frame (m)"},
    {"ballY", ""},
    {"gyro", "gyro rate, the length of its vector (deg/s)"},
    {"gameTimeCs", "game time (1/100 s)"},
    {"llj1", "joint angles (degrees)"},
    {"rlj1", ""},
    {"llj4", ""},
    {"llj3", ""},
    {"hj2", ""},
    {"hj1", ""},
};

void PrintUsage(std::ostream& out)
{
    // The help text, followed by each column's name and meaning from kColumns.
    out << "usage: trace_replay AGENT_LOG\n"
           "Replays the \"message \" lines of an agent's log (ZARVON_LOG) through a fresh world\n"
           "model and prints one line per message; the first line names the columns:\n";
    PrintColumnMeanings(out, kColumns);
}
} // namespace

int main(int argc, char** argv)
{
    // Help goes to standard output with status 0. A wrong argument count prints the same text on
    // standard error with status 2, while an unreadable log or a failed start gives status 1.
    if (argc == 2 && std::string(argv[1]) == "--help")
    {
        PrintUsage(std::cout);
        return 0;
    }
    if (argc != 2)
    {
        PrintUsage(std::cerr);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::cerr << "trace_replay: cannot read " << argv[1] << "\n";
        return 1;
    }
    OfflineAgent agent;
    if (!agent.IsReady())
    {
        std::cerr << "trace_replay: the world model did not start\n";
        return 1;
    }
    // the agent's nodes stay idle: the world model alone reads the messages
    WorldModel& wm = agent.GetWorldModel();
    // Both run once, before the header is printed and before any message is replayed.
    wm.SetupFieldInfo();
    wm.SetupJointAnchorMap();
    PrintColumnNames(std::cout, kColumns);
    const std::string prefix = "message ";
    std::string line;
    while (std::getline(in, line))
    {
        // Lines without the prefix are skipped; a line shorter than the prefix compares unequal
        // and is skipped too.
        if (line.compare(0, prefix.size(), prefix) != 0)
        {
            continue;
        }
        // Only the text after the prefix is the message, e.g. "message (time (now 1.2))" gives
        // "(time (now 1.2))".
        wm.Update(line.substr(prefix.size()));
        const salt::Vector3f p = wm.GetRobotPartPos(RPI_BODY);
        // Axes 0 and 1 give the rotX and rotY columns, which also decide the fall type.
        const float rx = wm.GetRobotPartRotation(RPI_BODY, 0);
        const float ry = wm.GetRobotPartRotation(RPI_BODY, 1);
        // Entry 0 of the ball history.
        const salt::Vector3f b = wm.GetBallPos(0);
        const salt::Vector3f g = wm.GetGyroAngularVel();
        // The see column is the bool promoted to 0 or 1. Game time is cut, not rounded, to
        // hundredths, so 12.347 s prints as 1234.
        std::printf("%.2f %d %d %d %d %d %.3f %.3f %.3f %.2f %.2f %.2f %d %.3f %.3f %.2f %d %.2f %.2f %.2f %.2f %.2f %.2f\n", wm.GetSimTime(),
                    wm.GetUnum(), wm.GetTeamIndex(), wm.GetPlayMode(), static_cast<int>(wm.GetPoseSource()),
                    line.find("(See ") != std::string::npos, p.x(), p.y(), p.z(), AgentHeading(wm), rx, ry,
                    GetFallType(rx, ry), b.x(), b.y(), g.Length(), static_cast<int>(wm.GetMatchTime() * 100), wm.GetHJoint(JID_LLJ1).angle,
                    wm.GetHJoint(JID_RLJ1).angle, wm.GetHJoint(JID_LLJ4).angle, wm.GetHJoint(JID_LLJ3).angle,
                    wm.GetHJoint(JID_HJ2).angle, wm.GetHJoint(JID_HJ1).angle);
    }
    return 0;
}
