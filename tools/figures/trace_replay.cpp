// Replays an agent's trace (the "message " lines that ZARVON_LOG collects) through
// a fresh world model and prints, per cycle, what the agent believed: time, side,
// play mode, pose source, torso position, heading, tilt and fall type, ball.
#include "agent/WorldModel.h"
#include "oxygen/AgentAspect.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/SimulationServer.h"
#include "plugin/Plugin.h"
#include "skill/Action.h"
#include "spark/Spark.h"
#include "support/WorldModelSetup.h"
#include "trainserver/TrainServer.h"
#include "utils/Names.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace
{
class Field : public spark::Spark
{
public:
    Field() : Spark("../../"), mPlugin(GetZeitgeist())
    {
        bool ready = Init(0, nullptr);
        GetLog().RemoveStream(&std::cout);
        auto core = GetCore();
        auto gameControl = GetSimulationServer()->GetGameControlServer();
        ready = ready && gameControl->AgentConnect(1);
        auto aspect = gameControl->GetAgentAspect(1);
        ready = ready && aspect->ImportScene("rsg/agent/nao/nao.rsg", zeitgeist::ParameterList());
        core->RegisterClassObject(std::make_shared<Class_TrainServer>(), TeamWord + "/");
        auto server = std::dynamic_pointer_cast<TrainServer>(core->New(TeamWord + "/TrainServer"));
        ready = ready && server && core->Install(server, ServerPath + "trainserver");
        wm = ready ? InstallWorldModel(*core) : nullptr;
        if (wm)
        {
            wm->SetupFieldInfo();
            wm->SetupJointAnchorMap();
        }
    }
    std::shared_ptr<WorldModel> wm;

private:
    plugin::Plugin mPlugin;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: trace_replay AGENT_LOG\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    Field field;
    if (!field.wm)
    {
        std::cerr << "no world model\n";
        return 1;
    }
    WorldModel& wm = *field.wm;
    const std::string prefix = "message ";
    std::string line;
    while (std::getline(in, line))
    {
        if (line.compare(0, prefix.size(), prefix) != 0)
        {
            continue;
        }
        wm.Update(line.substr(prefix.size()));
        const salt::Vector3f p = wm.GetRobotPartPos(RPI_BODY);
        const float rx = wm.GetRobotPartRotation(RPI_BODY, 0);
        const float ry = wm.GetRobotPartRotation(RPI_BODY, 1);
        const salt::Vector3f b = wm.GetBallPos(0);
        const salt::Vector3f g = wm.GetGyroAngularVel();
        std::printf("%.2f %d %d %d %d %d %.3f %.3f %.3f %.2f %.2f %.2f %d %.3f %.3f %.2f %d %.2f %.2f %.2f %.2f %.2f %.2f\n", wm.GetSimTime(),
                    wm.GetUnum(), wm.GetTeamIndex(), wm.GetPlayMode(), static_cast<int>(wm.GetPoseSource()),
                    line.find("(See ") != std::string::npos, p.x(), p.y(), p.z(), AgentHeading(wm), rx, ry,
                    GetFallType(rx, ry), b.x(), b.y(), g.Length(), static_cast<int>(wm.GetMatchTime() * 100), wm.GetHJoint(11).angle,
                    wm.GetHJoint(12).angle, wm.GetHJoint(17).angle, wm.GetHJoint(15).angle, wm.GetHJoint(1).angle,
                    wm.GetHJoint(2).angle);
    }
    return 0;
}
