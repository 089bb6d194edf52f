// Figures of the world model's self-localisation (a measuring tool, not a test):
//  1. on the league server's recorded messages, how many vision messages set the
//     torso pose by each of the localisation's sources;
//  2. in the in-process simulation with its default view, the robot placed at 20
//     known poses across the field, with the camera's noise off and on, and the
//     robot walking and turning for 5 s: the position (m) and heading (degrees)
//     errors of the world model's pose against the simulation's;
//  3. over the stretches without a landmark in view, on the recordings and in the
//     in-process simulation, how far the robot believes it moved against how far it
//     moved: from one landmark fix to the next (the recordings hold no truth beyond
//     the fixes) or to the simulation's own pose.
// The world model's torso pose is its camera's (the head's), so the head is the truth.

#include "agent/worldmodel/WorldModel.h"
#include "skill/WalkTo.h"
#include "skill/WalkToParam.h"
#include "support/FixtureMessages.h"
#include "support/SkillField.h"
#include "support/WorldModelSetup.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"
#include "utils/NormalizeAngle.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/Zeitgeist.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRadToDeg = 57.29577951308232;
/** The camera report after each placement that is measured. */
constexpr int kMeasuredReport = 3;
constexpr int kCyclesPerSecond = 50;
constexpr int kWalkSeconds = 5;
constexpr int kKeepApproaching = 1;
/** Stretches without landmarks shorter than this (s) are not measured. */
constexpr float kMinStretch = 0.5f;
constexpr int kBlindWalkSeconds = 8;

const char* SourceName(WorldModel::PoseSource source)
{
    switch (source)
    {
    case WorldModel::PoseSource::Triples: return "triples";
    case WorldModel::PoseSource::LandmarkFit: return "fit";
    case WorldModel::PoseSource::LandmarkPair: return "pair";
    case WorldModel::PoseSource::SingleLandmark: return "single";
    case WorldModel::PoseSource::Legs: return "legs";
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

bool FromLandmarks(WorldModel::PoseSource source)
{
    return source != WorldModel::PoseSource::Legs && source != WorldModel::PoseSource::Gyro;
}

float Distance2D(const salt::Vector3f& a, const salt::Vector3f& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

/** Follows the world model cycle by cycle and measures each stretch without
 *  landmarks from the fix that opens it: how far the robot believes it moved, how
 *  far it moved, and how far apart the two end points are. */
class StretchMeter
{
public:
    /** truth: where the robot is (the next fix stands in for it on the recordings). */
    void Cycle(const WorldModel& wm, const salt::Vector3f& believed, const salt::Vector3f& truth)
    {
        const float time = wm.GetSimTime();
        if (FromLandmarks(wm.GetPoseSource()))
        {
            if (mOpen && time - mStartTime >= kMinStretch)
            {
                Print(time, truth, mLastBelieved);
            }
            mOpen = true;
            mStartTime = time;
            mStartBelieved = believed;
            mStartTruth = truth;
        }
        mLastTime = time;
        mLastBelieved = believed;
    }

    /** Closes a stretch still open at the end, against truth. */
    void Finish(const salt::Vector3f& truth)
    {
        if (mOpen && mLastTime - mStartTime >= kMinStretch)
        {
            Print(mLastTime, truth, mLastBelieved);
        }
    }

    static void PrintHeader()
    {
        std::printf("  %7s %6s | %9s %9s %9s\n", "from s", "for s", "moved m", "believed", "end err");
    }

private:
    void Print(float end, const salt::Vector3f& truth, const salt::Vector3f& believed) const
    {
        std::printf("  %7.2f %6.2f | %9.2f %9.2f %9.2f\n", mStartTime, end - mStartTime,
                    Distance2D(truth, mStartTruth), Distance2D(believed, mStartBelieved), Distance2D(believed, truth));
    }

    bool mOpen = false;
    float mStartTime = 0.0f;
    float mLastTime = 0.0f;
    salt::Vector3f mStartBelieved;
    salt::Vector3f mStartTruth;
    salt::Vector3f mLastBelieved;
};

void RecordingStretches()
{
    std::printf("Recordings, stretches of at least %.1f s without a landmark, from fix to fix\n", kMinStretch);
    for (const char* session : {"playon", "single-realtime"})
    {
        // the in-process robot only lends the world model the legs' geometry
        SkillField field(SkillField::View::Default);
        if (!field.IsReady())
        {
            std::printf("  the in-process field did not start\n");
            return;
        }
        WorldModel& wm = field.GetWorldModel();
        std::printf(" %s\n", session);
        StretchMeter::PrintHeader();
        StretchMeter meter;
        for (const std::string& message : ReadFixtureMessages(RealServerPerceptions(session)))
        {
            wm.Update(message);
            // on a fix the belief is the truth
            const salt::Vector3f believed = wm.GetRobotPartPos(RPI_BODY);
            meter.Cycle(wm, believed, believed);
        }
    }
    std::printf("\n");
}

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

/** The walk: in the own half towards a point ahead on the left, turning to
 *  face the side line on the way. */
const Placement kWalkStart = {-8, -2, 0};
const Placement kWalkTarget = {-5, 1, 90};

/** Mean and worst of the position and heading errors of the world model's camera pose. */
class PoseErrors
{
public:
    void Add(SkillField& field)
    {
        const salt::Matrix truth = field.GetTrainServer().GetRobotPartMatrix(RPI_HEAD);
        const salt::Matrix estimate = field.GetWorldModel().GetRobotPartMatrix(RPI_BODY);
        mPosition = std::hypot(estimate.Pos().x() - truth.Pos().x(), estimate.Pos().y() - truth.Pos().y());
        mHeading = std::fabs(NormalizeAngle((GetYawFromMatrix(estimate) - GetYawFromMatrix(truth)) * kRadToDeg));
        mPositionSum += mPosition;
        mHeadingSum += mHeading;
        mPositionWorst = std::max(mPositionWorst, mPosition);
        mHeadingWorst = std::max(mHeadingWorst, mHeading);
        ++mCount;
    }

    double LastPosition() const { return mPosition; }
    double LastHeading() const { return mHeading; }

    void Print() const
    {
        std::printf("  position error (m): mean %.4f, worst %.4f\n", mPositionSum / mCount, mPositionWorst);
        std::printf("  heading error (deg): mean %.3f, worst %.3f\n", mHeadingSum / mCount, mHeadingWorst);
    }

private:
    double mPosition = 0.0;
    double mHeading = 0.0;
    double mPositionSum = 0.0;
    double mHeadingSum = 0.0;
    double mPositionWorst = 0.0;
    double mHeadingWorst = 0.0;
    int mCount = 0;
};

void PlacementErrors(bool noise)
{
    std::printf("In-process simulation, default view, vision noise %s, robot standing at known poses\n",
                noise ? "on" : "off");
    SkillField field(SkillField::View::Default);
    if (!field.IsReady())
    {
        std::printf("  the in-process field did not start\n");
        return;
    }
    field.SetVisionNoise(noise);
    std::printf("  %6s %6s %7s | %-7s %8s %8s\n", "x", "y", "heading", "source", "pos err", "head err");
    PoseErrors errors;
    for (const Placement& placement : kPlacements)
    {
        field.PlaceRobot(placement.x, placement.y, placement.heading, 0);
        // measured at the third camera report after the placement
        int reports = 0;
        while (reports < kMeasuredReport)
        {
            reports += field.Sense() ? 1 : 0;
        }
        errors.Add(field);
        std::printf("  %6.1f %6.1f %7.1f | %-7s %8.4f %8.3f\n", placement.x, placement.y, placement.heading,
                    SourceName(field.GetWorldModel().GetPoseSource()), errors.LastPosition(), errors.LastHeading());
    }
    errors.Print();
    std::printf("\n");
}

/** The walk skill installed on field and started towards target, which param carries. */
std::shared_ptr<WalkTo> StartWalk(SkillField& field, const Placement& target, WalkToParam& param)
{
    auto walk = std::make_shared<WalkTo>();
    field.Install(walk, WalkToActionName);
    param.x = target.x;
    param.y = target.y;
    param.heading = target.heading;
    param.mode = kKeepApproaching;
    walk->Start(std::any(param));
    return walk;
}

void WalkingErrors(bool noise)
{
    std::printf("In-process simulation, default view, vision noise %s, robot walking and turning for %d s "
                "(every cycle)\n",
                noise ? "on" : "off", kWalkSeconds);
    SkillField field(SkillField::View::Default);
    if (!field.IsReady())
    {
        std::printf("  the in-process field did not start\n");
        return;
    }
    field.SetVisionNoise(noise);
    field.PlaceRobot(kWalkStart.x, kWalkStart.y, kWalkStart.heading);
    WalkToParam param;
    const auto walk = StartWalk(field, kWalkTarget, param);
    PoseErrors errors;
    for (int cycle = 0; cycle < kWalkSeconds * kCyclesPerSecond && !field.HasFallen(); ++cycle)
    {
        walk->UpdateParam(std::any(param));
        field.Step(walk.get());
        errors.Add(field);
    }
    const salt::Vector2f end = field.TruePosition();
    std::printf("  from (%.1f, %.1f) heading %.0f towards (%.1f, %.1f) heading %.0f: ended at (%.2f, %.2f) heading "
                "%.0f%s\n",
                kWalkStart.x, kWalkStart.y, kWalkStart.heading, kWalkTarget.x, kWalkTarget.y, kWalkTarget.heading,
                end.x(), end.y(), field.TrueHeading(), field.HasFallen() ? ", fallen" : "");
    errors.Print();
    std::printf("\n");
}

salt::Vector3f TrueTorso(const SkillField& field)
{
    const salt::Vector2f p = field.TruePosition();
    return salt::Vector3f(p.x(), p.y(), 0.0f);
}

/** The walk from facing the opponents' corner flag to the side line and beyond: the
 *  flag leaves the view within the first turn, and nothing else enters it. */
const Placement kBlindStart = {0, 6, 40};
const Placement kBlindTarget = {0, 20, 90};

void BlindWalk(bool noise)
{
    std::printf("In-process simulation, default view, vision noise %s, robot walking for %d s towards the side line "
                "and beyond, out of sight of the landmarks\n",
                noise ? "on" : "off", kBlindWalkSeconds);
    SkillField field(SkillField::View::Default);
    if (!field.IsReady())
    {
        std::printf("  the in-process field did not start\n");
        return;
    }
    field.SetVisionNoise(noise);
    field.PlaceRobot(kBlindStart.x, kBlindStart.y, kBlindStart.heading, 30);
    WalkToParam param;
    const auto walk = StartWalk(field, kBlindTarget, param);
    StretchMeter::PrintHeader();
    StretchMeter meter;
    WorldModel& wm = field.GetWorldModel();
    for (int cycle = 0; cycle < kBlindWalkSeconds * kCyclesPerSecond && !field.HasFallen(); ++cycle)
    {
        walk->UpdateParam(std::any(param));
        field.Step(walk.get());
        meter.Cycle(wm, wm.GetRobotPartPos(RPI_BODY), TrueTorso(field));
    }
    meter.Finish(TrueTorso(field));
    std::printf("\n");
}
} // namespace

int main()
{
    RecordingShares();
    PlacementErrors(false);
    PlacementErrors(true);
    WalkingErrors(false);
    WalkingErrors(true);
    RecordingStretches();
    BlindWalk(false);
    BlindWalk(true);
    return 0;
}
