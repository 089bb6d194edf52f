// Feeds arbitrary text to the world model as perception messages, so that the
// sanitizers see every reader of the server's input: predicates of any shape,
// numbers at the edges of their types, vision of any geometry. After every
// message every value the rest of the agent reads must be finite: a value that
// goes bad stops the run as a crash would.
#include "agent/worldmodel/ObjectNameTable.h"
#include "agent/worldmodel/WorldModel.h"
#include "support/WorldModelSetup.h"
#include "utils/RigidFit.h"
#include "zeitgeist/Zeitgeist.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

/** One world model for the whole run, as the agent keeps one for a whole game. */
class FuzzWorld
{
public:
    FuzzWorld()
    {
        auto core = mZeitgeist.GetCore();
        mWorldModel = InstallWorldModel(*core);
        SetupField(*core, *mWorldModel);
    }

    WorldModel& Get() { return *mWorldModel; }

private:
    zeitgeist::Zeitgeist mZeitgeist;
    std::shared_ptr<WorldModel> mWorldModel;
};

template <class Value> void Check(bool finite, const char* what, Value index)
{
    if (!finite)
    {
        std::fprintf(stderr, "world model: %s %d is not finite\n", what, static_cast<int>(index));
        std::abort();
    }
}

void CheckPoints(const std::vector<salt::Vector3f>& points, const char* what)
{
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        Check(IsFinite(points[i]), what, i);
    }
}

bool IsFinite2D(const salt::Vector2f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y());
}

void CheckJoints(WorldModel& wm)
{
    for (int joint = JID_HJ2; joint <= JID_RLJ6; ++joint)
    {
        const JointSense hinge = wm.GetHJoint(joint);
        Check(std::isfinite(hinge.angle) && std::isfinite(hinge.rate), "hinge joint", joint);
        const UniversalJointSense universal = wm.GetUJoint(joint);
        Check(std::isfinite(universal.angle1) && std::isfinite(universal.angle2) && std::isfinite(universal.rate1) &&
                  std::isfinite(universal.rate2),
              "universal joint", joint);
    }
}

void CheckVision(WorldModel& wm)
{
    for (const auto& [name, object] : MakeObjectNameTable())
    {
        const VisionSense& sense = wm.GetVisionSense(object);
        Check(std::isfinite(sense.distance) && std::isfinite(sense.theta) && std::isfinite(sense.phi) &&
                  IsFinite(sense.local) && IsFinite(sense.global),
              "vision object", object);
    }
}

void CheckQueries(WorldModel& wm)
{
    Check(std::isfinite(wm.GetSimTime()), "simulation time", 0);
    Check(std::isfinite(wm.GetMatchTime()), "match time", 0);
    Check(std::isfinite(wm.GetHearTime()), "hear time", 0);
    Check(IsFinite(wm.GetGyroAngularVel()), "gyro", 0);
    Check(IsFinite(wm.GetLFCenter()) && IsFinite(wm.GetRFCenter()), "foot contact point", 0);
    Check(IsFinite(wm.GetLFForce()) && IsFinite(wm.GetRFForce()), "foot force", 0);
    CheckJoints(wm);
    CheckVision(wm);
    for (int part = kFirstRobotPart; part <= kLastRobotPart; ++part)
    {
        Check(IsFinite(wm.GetRobotPartMatrix(part)), "body part", part);
        for (int axis = 0; axis < 3; ++axis)
        {
            Check(std::isfinite(wm.GetRobotPartRotation(part, axis)), "body part rotation", part);
        }
    }
    Check(IsFinite2D(wm.GetMyPos()), "own position", 0);
    for (unsigned i = 0; i <= 5; ++i)
    {
        Check(IsFinite(wm.GetBallPos(i)), "ball history entry", i);
    }
    Check(IsFinite2D(wm.GetBallStopPos()), "ball stop", 0);
    Check(IsFinite(wm.GetBallVel()), "ball velocity", 0);
    CheckPoints(wm.GetBallPath(), "ball path point");
    Check(IsFinite(wm.GetBreakGoalPoint()) && std::isfinite(wm.GetBreakGoalTime()), "break-goal point", 0);
    CheckPoints(wm.GetTeammatePositions(), "teammate");
    CheckPoints(wm.GetOpponentPositions(), "opponent");
    Check(IsFinite(wm.GetLFCenterWorld()) && IsFinite(wm.GetRFCenterWorld()), "foot centre", 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzWorld world;
    world.Get().Update(std::string(reinterpret_cast<const char*>(data), size));
    CheckQueries(world.Get());
    return 0;
}
