// Feeds arbitrary text to the world model as perception messages, so that the
// sanitizers see every reader of the server's input: predicates of any shape,
// numbers at the edges of their types, vision of any geometry. After every
// message every value the rest of the agent reads must be finite: a value that
// goes bad stops the run as a crash would.
#include "agent/WorldModel.h"
#include "support/WorldModelSetup.h"
#include "utils/RigidFit.h"
#include "zeitgeist/Zeitgeist.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

void CheckQueries(WorldModel& wm)
{
    for (int part = kFirstRobotPart; part <= kLastRobotPart; ++part)
    {
        Check(IsFinite(wm.GetRobotPartMatrix(part)), "body part", part);
    }
    const salt::Vector2f own = wm.GetMyPos();
    Check(IsFinite(salt::Vector3f(own.x(), own.y(), 0.0f)), "own position", 0);
    for (unsigned i = 0; i <= 5; ++i)
    {
        Check(IsFinite(wm.GetBallPos(i)), "ball history entry", i);
    }
    const salt::Vector2f stop = wm.GetBallStopPos();
    Check(IsFinite(salt::Vector3f(stop.x(), stop.y(), 0.0f)), "ball stop", 0);
    Check(IsFinite(wm.GetBallVel()), "ball velocity", 0);
    CheckPoints(wm.GetBallPath(), "ball path point");
    Check(IsFinite(wm.GetBreakGoalPoint()), "break-goal point", 0);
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
