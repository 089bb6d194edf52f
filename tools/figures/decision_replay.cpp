// Replays an agent's trace (the "message " lines that ZARVON_LOG collects, or a
// file of bare perception messages, one per line) through the agent's whole think
// cycle and prints, per cycle, what it believed and decided: its pose, the ball it
// plays and how long ago it last saw it, the decision and the running action with
// the kick's phase. Open loop: the commands go nowhere, so a trace of the agent's
// own game gives its own answers again.
#include "Columns.h"
#include "agent/Behavior.h"
#include "agent/worldmodel/WorldModel.h"
#include "skill/Action.h"
#include "skill/Kick.h"
#include "support/ActionText.h"
#include "support/OfflineAgent.h"
#include "utils/MathUtils.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
const std::vector<Column> kColumns = {
    {"time", "simulation time (s)"},
    {"gameTime", "game time (s)"},
    {"see", "1 when the message held vision"},
    {"ballSeen", "1 when that vision held the ball"},
    {"age", "cycles since the ball was last seen, -1 before"},
    {"x", "torso position, field frame (m)"},
    {"y", ""},
    {"z", ""},
    {"heading", "degrees, 0 along +x, counter-clockwise"},
    {"poseSource", "0 landmark triples, 1 landmark fit, 2 landmark pair, 3 one landmark, 4 legs, 5 gyro"},
    {"ballX", "newest ball position, field frame (m)"},
    {"ballY", ""},
    {"stopX", "the ball's predicted stop point (m)"},
    {"stopY", ""},
    {"ahead", "the newest ball from the torso along the heading (m)"},
    {"right", "and to its right (m)"},
    {"next", "the decision: the action, its parameters after commas (walkto,x,y,heading,mode)"},
    {"current", "the action that ran in this cycle"},
    {"phase", "the kick's phase when the kick ran, else -1"},
    {"finished", "1 when the action that ran reported itself finished"},
};

void PrintUsage(std::ostream& out)
{
    out << "usage: decision_replay TRACE [FIRST_MESSAGE]\n"
           "Replays the \"message \" lines of an agent's log (ZARVON_LOG), or bare perception\n"
           "messages one per line, through the agent's think cycle and prints one line per\n"
           "message. FIRST_MESSAGE, when given, is thought first: a window cut from a game\n"
           "holds no init, so it names the agent, e.g. \"(GS (unum 1) (team left))\".\n"
           "The first line names the columns:\n";
    PrintColumnMeanings(out, kColumns);
}

/** The action as one word: its text with commas for blanks, "-" for none. */
std::string ActionWord(const std::string& name, const std::any& param = std::any())
{
    std::string text = name.empty() ? "-" : Describe(name, param);
    std::replace(text.begin(), text.end(), ' ', ',');
    return text;
}

/** The perception text of a trace line, empty when the line holds none. */
std::string MessageOf(const std::string& line)
{
    const std::string prefix = "message ";
    if (line.compare(0, prefix.size(), prefix) == 0)
    {
        return line.substr(prefix.size());
    }
    return !line.empty() && line[0] == '(' ? line : std::string();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help")
    {
        PrintUsage(std::cout);
        return 0;
    }
    if (argc != 2 && argc != 3)
    {
        PrintUsage(std::cerr);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::cerr << "decision_replay: cannot read " << argv[1] << "\n";
        return 1;
    }
    OfflineAgent agent;
    if (!agent.IsReady())
    {
        std::cerr << "decision_replay: the agent did not start\n";
        return 1;
    }
    WorldModel& wm = agent.GetWorldModel();
    Behavior& behavior = agent.GetBehavior();
    if (argc == 3)
    {
        agent.Think(argv[2]);
    }
    PrintColumnNames(std::cout, kColumns);
    std::string line;
    int lastSeenCycle = -1;
    while (std::getline(in, line))
    {
        const std::string message = MessageOf(line);
        if (message.empty())
        {
            continue;
        }
        agent.Think(message);
        const bool ballSeen = wm.GetVisionSense(VO_BALL).IsSeen();
        if (ballSeen)
        {
            lastSeenCycle = wm.GetCycleCount();
        }
        const salt::Vector2f me = wm.GetMyPos();
        const salt::Vector2f ball = XYOf(wm.GetBallPos(0));
        const salt::Vector2f stop = wm.GetBallStopPos();
        const float heading = AgentHeading(wm);
        const salt::Vector2f fromMe = ToHeadingFrame2D(ball - me, heading);
        const auto& current = behavior.GetCurrentAction();
        const auto kick = std::dynamic_pointer_cast<Kick>(current);
        const int phase = kick ? kick->GetPhase() : -1;
        std::printf("%.2f %.2f %d %d %d %.3f %.3f %.3f %.1f %d %.3f %.3f %.3f %.3f %.3f %.3f %s %s %d %d\n",
                    wm.GetSimTime(), wm.GetMatchTime(), message.find("(See ") != std::string::npos, ballSeen,
                    lastSeenCycle < 0 ? -1 : wm.GetCycleCount() - lastSeenCycle, me.x(), me.y(),
                    wm.GetRobotPartPos(RPI_BODY).z(), heading, static_cast<int>(wm.GetPoseSource()), ball.x(),
                    ball.y(), stop.x(), stop.y(), fromMe.x(), fromMe.y(),
                    ActionWord(behavior.GetNextActionName(), behavior.GetActionParam()).c_str(),
                    ActionWord(behavior.GetCurrentActionName()).c_str(), phase, current && current->IsFinished());
    }
    return 0;
}
