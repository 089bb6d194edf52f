// The world model on the in-process robot, seen through the league's default camera
// (a 120-degree cone, every third cycle).

#include "support/SkillField.h"

#include "skill/WalkTo.h"
#include "skill/WalkToParam.h"

#include <gtest/gtest.h>

#include <any>
#include <vector>

namespace
{
constexpr float kCycleStep = 0.02f;
constexpr float kBallRadius = 0.042f;
/** How long the world model's velocity is followed, once two sightings of the rolling
 *  ball are in (it needs them for a velocity): eight sightings. */
constexpr int kWindowCycles = 24;
/** Each sighting's velocity spans three cycles only: the distance, printed to 1 cm,
 *  may be off by up to 0.17 m/s there. */
constexpr float kSightingTolerance = 0.25f;
constexpr float kWindowTolerance = 0.1f;
constexpr int kCyclesPerSecond = 50;

bool FromLandmarks(WorldModel::PoseSource source)
{
    return source != WorldModel::PoseSource::Legs && source != WorldModel::PoseSource::Gyro;
}

TEST(WorldModelSimulationTest, RollingBallIsTrackedWithinTenPercent)
{
    struct Case
    {
        const char* name;
        salt::Vector3f start;
        salt::Vector3f velocity;
    };
    // the robot stands at (-3, 0) facing +x; the ball slides at first and rolls at
    // about two thirds of the speed it was given
    const Case cases[] = {{"away", {-2.0f, 0.0f, kBallRadius}, {3.0f, 0.0f, 0.0f}},
                          {"across", {-1.0f, -1.2f, kBallRadius}, {0.0f, 3.0f, 0.0f}},
                          {"slanting", {-1.5f, 1.5f, kBallRadius}, {2.5f, -1.5f, 0.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SkillField field(SkillField::View::Default);
        ASSERT_TRUE(field.IsReady()) << field.TakeErrors();
        TrainServer& server = field.GetTrainServer();
        WorldModel& wm = field.GetWorldModel();
        // seen lying first, then rolling
        server.DropBall(c.start);
        field.PlaceRobot(-3.0f, 0.0f, 0.0f, 30);
        ASSERT_NEAR(c.start.x(), wm.GetBallPos(0).x(), 0.05f);
        server.SetBallVel(c.velocity);

        struct Sighting
        {
            int cycle;
            salt::Vector3f truth;
            salt::Vector3f velocity;
        };
        std::vector<Sighting> sightings;
        salt::Vector3f lastSeen = wm.GetBallPos(0);
        for (int cycle = 1; sightings.size() < 2 || cycle <= sightings[1].cycle + kWindowCycles; ++cycle)
        {
            field.Step(nullptr);
            if (!(wm.GetBallPos(0) == lastSeen))
            {
                lastSeen = wm.GetBallPos(0);
                sightings.push_back({cycle, field.GetTrainServer().GetBallPos(), wm.GetBallVel()});
            }
            ASSERT_LT(cycle, 100) << "the ball is not seen";
        }

        // from the second sighting on, each velocity spans two sightings of the rolling ball
        salt::Vector3f modelSum;
        for (std::size_t i = 1; i < sightings.size(); ++i)
        {
            const Sighting& s = sightings[i];
            const salt::Vector3f truth = (s.truth - sightings[i - 1].truth) /
                                         (kCycleStep * static_cast<float>(s.cycle - sightings[i - 1].cycle));
            EXPECT_LT((s.velocity - truth).Length(), kSightingTolerance * truth.Length()) << "cycle " << s.cycle;
            modelSum += s.velocity;
        }
        const salt::Vector3f modelMean = modelSum / static_cast<float>(sightings.size() - 1);
        const salt::Vector3f trueMean = (sightings.back().truth - sightings.front().truth) /
                                        (kCycleStep * static_cast<float>(sightings.back().cycle - sightings.front().cycle));
        EXPECT_GT(trueMean.Length(), 1.0f) << "the ball hardly rolls";
        EXPECT_LT((modelMean - trueMean).Length(), kWindowTolerance * trueMean.Length())
            << "model " << modelMean.x() << ", " << modelMean.y() << " true " << trueMean.x() << ", " << trueMean.y();
    }
}

// A robot that walks with no landmark in view must still know where it goes: it
// starts facing a corner flag, turns away from it towards the side line and walks
// on beyond it.
TEST(WorldModelSimulationTest, WalkingWithoutLandmarksThePoseFollowsTheRobot)
{
    constexpr int kWalkSeconds = 6;
    constexpr int kKeepApproaching = 1;
    /** The walk covers this much (m) at least after the last landmark left the view. */
    constexpr float kBlindWalk = 1.0f;
    /** Feet slip a little on the ground and the gyro's heading drifts: the belief may
     *  stray by this share of the distance walked. */
    constexpr float kStray = 0.25f;
    SkillField field(SkillField::View::Default);
    ASSERT_TRUE(field.IsReady()) << field.TakeErrors();
    auto walk = std::make_shared<WalkTo>();
    field.Install(walk, WalkToActionName);
    field.PlaceRobot(0.0f, 6.0f, 40.0f, 30);
    WorldModel& wm = field.GetWorldModel();
    WalkToParam param;
    param.x = 0.0f;
    param.y = 20.0f;
    param.heading = 90.0f;
    param.mode = kKeepApproaching;
    walk->Start(std::any(param));
    bool fixed = false;
    salt::Vector2f fixBelieved;
    salt::Vector2f fixTruth;
    int blindCycles = 0;
    for (int cycle = 0; cycle < kWalkSeconds * kCyclesPerSecond; ++cycle)
    {
        walk->UpdateParam(std::any(param));
        field.Step(walk.get());
        ASSERT_FALSE(field.HasFallen()) << "cycle " << cycle;
        ++blindCycles;
        if (FromLandmarks(wm.GetPoseSource()))
        {
            fixed = true;
            fixBelieved = wm.GetMyPos();
            fixTruth = field.TruePosition();
            blindCycles = 0;
        }
    }
    ASSERT_TRUE(fixed) << "no landmark was ever in view";
    const salt::Vector2f moved = field.TruePosition() - fixTruth;
    const salt::Vector2f believed = wm.GetMyPos() - fixBelieved;
    ASSERT_GT(moved.Length(), kBlindWalk) << "blind for " << blindCycles << " cycles only";
    EXPECT_LT((believed - moved).Length(), kStray * moved.Length())
        << "moved " << moved.x() << ", " << moved.y() << " believed " << believed.x() << ", " << believed.y();
}
} // namespace
