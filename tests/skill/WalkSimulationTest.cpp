// The walk to a target on the in-process robot, run the way the agent runs it.

#include "support/SkillField.h"

#include "skill/WalkTo.h"
#include "skill/WalkToParam.h"
#include "utils/Names.h"
#include "utils/NormalizeAngle.h"

#include <gtest/gtest.h>

#include <cmath>

using salt::Vector2f;

namespace
{

constexpr int kCyclesPerSecond = 50;
/** How far (degrees) the robot may end from the heading asked for: the walk stops once it believes
 *  itself within 2 degrees of it, and its stopping steps still carry a turn on by up to about 3.5. */
constexpr float kStopHeadingTolerance = 6.0f;

class WalkSimulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(field.IsReady()) << field.TakeErrors();
        field.Install(walk, WalkToActionName);
    }

    /** Starts the walk and runs it, with the parameter given again every cycle as the behaviour
     *  does, for at most the given cycles or until it finishes or the robot falls. */
    void Walk(const Vector2f& target, float heading, int mode, int maxCycles)
    {
        WalkToParam param;
        param.x = target.x();
        param.y = target.y();
        param.heading = heading;
        param.mode = mode;
        walk->Start(std::any(param));
        for (cycles = 0; cycles < maxCycles && !walk->IsFinished() && !field.HasFallen(); ++cycles)
        {
            walk->UpdateParam(std::any(param));
            field.Step(walk.get());
        }
    }

    float HeadingError(float heading) const
    {
        return static_cast<float>(std::fabs(NormalizeAngle(field.TrueHeading() - heading)));
    }

    SkillField field;
    std::shared_ptr<WalkTo> walk = std::make_shared<WalkTo>();
    int cycles = 0;
};

} // namespace

TEST_F(WalkSimulationTest, WalksStraightForTenSecondsWithoutFalling)
{
    field.PlaceRobot(-10.0f, 0.0f, 0.0f);
    Walk(Vector2f(14.0f, 0.0f), 0.0f, 1, 10 * kCyclesPerSecond);
    EXPECT_FALSE(field.HasFallen());
    EXPECT_FALSE(walk->IsFinished());
    const Vector2f moved = field.TruePosition() - Vector2f(-10.0f, 0.0f);
    EXPECT_GT(moved.x(), 2.0f) << "hardly walked";
    EXPECT_LT(std::fabs(moved.y()), 0.5f) << "drifted sideways";
    EXPECT_LT(HeadingError(0.0f), 15.0f);
}

TEST_F(WalkSimulationTest, TurnsHalfATurnInPlace)
{
    field.PlaceRobot(-5.0f, 2.0f, 0.0f);
    Walk(Vector2f(-5.0f, 2.0f), 180.0f, 0, 20 * kCyclesPerSecond);
    EXPECT_FALSE(field.HasFallen());
    EXPECT_TRUE(walk->IsFinished());
    EXPECT_LT(HeadingError(180.0f), kStopHeadingTolerance);
    EXPECT_LT((field.TruePosition() - Vector2f(-5.0f, 2.0f)).Length(), 0.15f) << "wandered off";
}

TEST_F(WalkSimulationTest, WalksToATargetAndStops)
{
    struct Case
    {
        const char* name;
        Vector2f target;
        float heading;
    };
    // the robot stands at (3, -1) facing +x
    const Case cases[] = {
        {"2 m ahead", Vector2f(5.0f, -1.0f), 0.0f},
        {"behind, turned", Vector2f(2.0f, -2.0f), 90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field.PlaceRobot(3.0f, -1.0f, 0.0f);
        Walk(c.target, c.heading, 0, 30 * kCyclesPerSecond);
        EXPECT_FALSE(field.HasFallen());
        EXPECT_TRUE(walk->IsFinished()) << "still walking after " << cycles << " cycles";
        EXPECT_LT((field.TruePosition() - c.target).Length(), 0.1f);
        EXPECT_LT(HeadingError(c.heading), kStopHeadingTolerance);
    }
}
