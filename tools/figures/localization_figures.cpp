// Figures of the world model's self-localisation (a measuring tool, not a test):
//  1. on the league server's recorded messages, how many vision messages set the
//     torso pose by each of the localisation's sources;
//  2. in the in-process simulation with its default view, the robot placed at 20
//     known poses across the field: the position (m) and heading (degrees) errors
//     of the world model's torso pose against the simulated torso.

#include "agent/WorldModel.h"
#include "oxygen/AgentAspect.h"
#include "oxygen/BaseParser.h"
#include "oxygen/Body.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/SimulationServer.h"
#include "plugin/Plugin.h"
#include "spark/Spark.h"
#include "support/FixtureMessages.h"
#include "support/WorldModelSetup.h"
#include "trainserver/TrainServer.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"
#include "utils/NormalizeAngle.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRadToDeg = 57.29577951308232;
constexpr int kAgentId = 1;
/** Torso height of the robot standing on the ground. */
constexpr float kStandingHeight = 0.385f;
/** Cycles after each placement: three vision messages, the last one measured. */
constexpr int kSettleCycles = 9;

const char* SourceName(WorldModel::PoseSource source)
{
    switch (source)
    {
    case WorldModel::PoseSource::Triples: return "triples";
    case WorldModel::PoseSource::LandmarkFit: return "fit";
    case WorldModel::PoseSource::LandmarkPair: return "pair";
    case WorldModel::PoseSource::Gyro: return "gyro";
    }
    return "?";
}

void RecordingShares()
{
    std::printf("Vision messages of the recordings, by the source of the torso pose\n");
    std::map<WorldModel::PoseSource, int> total;
    int visionTotal = 0;
    for (const char* session : {"playon", "single-realtime"})
    {
        const std::vector<std::string> messages = ReadFixtureMessages(RealServerPerceptions(session));
        if (messages.empty())
        {
            std::printf("  %s: no recording under %s\n", session, RealServerDir().c_str());
            continue;
        }
        zeitgeist::Zeitgeist zeitgeist("");
        auto core = zeitgeist.GetCore();
        auto wm = InstallWorldModel(*core);
        SetupField(*core, *wm);
        std::map<WorldModel::PoseSource, int> counts;
        int vision = 0;
        for (const std::string& message : messages)
        {
            wm->Update(message);
            if (message.find("(See ") != std::string::npos)
            {
                ++vision;
                ++counts[wm->GetPoseSource()];
            }
        }
        std::printf("  %-16s %4d vision messages:", session, vision);
        for (const auto& [source, count] : counts)
        {
            std::printf("  %s %d (%.1f %%)", SourceName(source), count, 100.0 * count / vision);
            total[source] += count;
        }
        std::printf("\n");
        visionTotal += vision;
    }
    std::printf("  %-16s %4d vision messages:", "all", visionTotal);
    for (const auto& [source, count] : total)
    {
        std::printf("  %s %d (%.1f %%)", SourceName(source), count, 100.0 * count / visionTotal);
    }
    std::printf("\n\n");
}

/** The in-process field of the agent's debug mode, with the training server and a
 *  world model that reads robot 1's perception text. */
class InProcessField : public spark::Spark
{
public:
    InProcessField() : Spark("../../"), mPlugin(GetZeitgeist())
    {
        mReady = Init(0, nullptr);
        GetLog().RemoveStream(&std::cout);
        auto core = GetCore();
        mSimulation = GetSimulationServer();
        mGameControl = mSimulation ? mSimulation->GetGameControlServer() : nullptr;
        mReady = mReady && mGameControl && mGameControl->AgentConnect(kAgentId);
        mAspect = mReady ? mGameControl->GetAgentAspect(kAgentId) : nullptr;
        mReady = mAspect && mAspect->ImportScene("rsg/agent/nao/nao.rsg", zeitgeist::ParameterList());
        if (!mReady)
        {
            return;
        }
        core->RegisterClassObject(std::make_shared<Class_TrainServer>(), TeamWord + "/");
        mTrainServer = std::dynamic_pointer_cast<TrainServer>(core->New(TeamWord + "/TrainServer"));
        mReady = mTrainServer && core->Install(mTrainServer, ServerPath + "trainserver");
        mWorldModel = mReady ? InstallWorldModel(*core) : nullptr;
        if (mWorldModel)
        {
            mWorldModel->SetupFieldInfo();
            mWorldModel->SetupJointAnchorMap();
        }
    }

    bool IsReady() const { return mReady && mWorldModel; }

    /** One cycle of the debug mode, the world model reading its perception; whether
     *  the perception carried vision. */
    bool Cycle()
    {
        mAspect->RealizeActions(*mGameControl->Parse(kAgentId, ""));
        mSimulation->Cycle();
        const std::string perception = mGameControl->GetParser()->Generate(*mAspect->QueryPerceptors());
        mWorldModel->Update(perception);
        return perception.find("(See ") != std::string::npos;
    }

    TrainServer& Server() { return *mTrainServer; }
    WorldModel& Model() { return *mWorldModel; }

private:
    plugin::Plugin mPlugin;
    std::shared_ptr<oxygen::SimulationServer> mSimulation;
    std::shared_ptr<oxygen::GameControlServer> mGameControl;
    std::shared_ptr<oxygen::AgentAspect> mAspect;
    std::shared_ptr<TrainServer> mTrainServer;
    std::shared_ptr<WorldModel> mWorldModel;
    bool mReady = false;
};

struct Placement
{
    float x;
    float y;
    /** the robot's heading in the field, degrees (0 = facing +x) */
    float heading;
};

/** Across the field, each with two or more landmarks in view: facing a goal, a corner
 *  or, from a side line, the field. */
const Placement kPlacements[] = {
    {-12, 0, 180}, {-12, 6, -150}, {-12, -6, 150}, {-8, 3, 0},  {-8, -8, 30},   {-5, 0, 0},    {-4, 8, -30},
    {-2, -3, 170}, {0, 0, 0},      {0, 0, 180},    {0, -9.5f, 90}, {-3, -9, 90}, {3, 2, 10},    {4, -4, -20},
    {6, 8, -30},   {7, 0, 0},      {9, -8, 30},    {11, 4, 20},  {13, -2, 20},   {14, 6, -100}};

void PlacementErrors()
{
    std::printf("In-process simulation, default view, robot standing at known poses\n");
    InProcessField field;
    if (!field.IsReady())
    {
        std::printf("  the in-process field did not start\n");
        return;
    }
    std::printf("  %6s %6s %7s | %-7s %8s %8s\n", "x", "y", "heading", "source", "pos err", "head err");
    double positionSum = 0.0;
    double headingSum = 0.0;
    double positionWorst = 0.0;
    double headingWorst = 0.0;
    for (const Placement& placement : kPlacements)
    {
        // the robot's forward axis is its torso's y: heading 0 turns the torso by -90 about z
        field.Server().MoveAndRotateAgent(salt::Vector3f(placement.x, placement.y, kStandingHeight),
                                          placement.heading - 90.0f);
        salt::Matrix truth;
        salt::Matrix estimate;
        WorldModel::PoseSource source = WorldModel::PoseSource::Gyro;
        for (int cycle = 0; cycle < kSettleCycles; ++cycle)
        {
            if (field.Cycle())
            {
                truth = field.Server().GetRobotPartMatrix(RPI_BODY);
                estimate = field.Model().GetRobotPartMatrix(RPI_BODY);
                source = field.Model().GetPoseSource();
            }
        }
        const double positionError = std::hypot(estimate.Pos().x() - truth.Pos().x(),
                                                estimate.Pos().y() - truth.Pos().y());
        const double headingError = std::fabs(
            NormalizeAngle((GetYawFromMatrix(estimate) - GetYawFromMatrix(truth)) * kRadToDeg));
        std::printf("  %6.1f %6.1f %7.1f | %-7s %8.4f %8.3f\n", placement.x, placement.y, placement.heading,
                    SourceName(source), positionError, headingError);
        positionSum += positionError;
        headingSum += headingError;
        positionWorst = std::max(positionWorst, positionError);
        headingWorst = std::max(headingWorst, headingError);
    }
    const double count = static_cast<double>(std::size(kPlacements));
    std::printf("  position error (m): mean %.4f, worst %.4f\n", positionSum / count, positionWorst);
    std::printf("  heading error (deg): mean %.3f, worst %.3f\n", headingSum / count, headingWorst);
}
} // namespace

int main()
{
    RecordingShares();
    PlacementErrors();
    return 0;
}
