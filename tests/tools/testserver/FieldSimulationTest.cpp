// The field's own checks: which robot's physics has failed.
#include "FieldSimulation.h"

#include "oxygen/Body.h"
#include "oxygen/Transform.h"
#include "zeitgeist/Core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

const std::string kRobotScene = "rsg/agent/nao/nao.rsg";
/** A body deep in robot 1: its left foot. */
const std::string kFootPath = "/usr/scene/AgentAspect1/spacenao/lfoot";

struct BrokenBody
{
    const char* name;
    std::function<void(oxygen::Body&)> breakIt;
    /** The reason's start; empty: still sound. */
    std::string reason;
};

TEST(FieldSimulationTest, ARobotsPhysicsFailsWithABodyThatIsNotFiniteTooFastOrOutside)
{
    testserver::FieldSimulation field;
    ASSERT_TRUE(field.IsReady());
    ASSERT_TRUE(field.AddRobot(1, kRobotScene));
    ASSERT_TRUE(field.AddRobot(2, kRobotScene));
    field.Step();
    auto foot = std::dynamic_pointer_cast<oxygen::Transform>(field.GetCore()->Get(kFootPath));
    ASSERT_TRUE(foot && foot->GetBody());
    oxygen::Body& body = *foot->GetBody();
    const salt::Vector3f pos = body.GetPosition();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const std::vector<BrokenBody> cases = {
        {"at rest", [](oxygen::Body&) {}, ""},
        {"a position not a number", [&](oxygen::Body& b) { b.SetPosition(salt::Vector3f(nan, 0, 0.4f)); },
         "a body's state is not finite"},
        {"an infinite spin", [](oxygen::Body& b) { b.SetAngularVelocity(salt::Vector3f(0, INFINITY, 0)); },
         "a body's state is not finite"},
        {"as fast as a body may be", [](oxygen::Body& b) { b.SetVelocity(salt::Vector3f(60, 0, -80)); }, ""},
        {"faster", [](oxygen::Body& b) { b.SetVelocity(salt::Vector3f(0, 150, 0)); }, "a body moves at 150 m/s"},
        {"beyond a wall", [](oxygen::Body& b) { b.SetPosition(salt::Vector3f(26.5f, 0, 0.4f)); },
         "a body went through the walls or the ground"},
        {"in the wall", [](oxygen::Body& b) { b.SetPosition(salt::Vector3f(0, 25.0f, 0.4f)); }, ""},
        {"under the ground", [](oxygen::Body& b) { b.SetPosition(salt::Vector3f(0, 0, -1.5f)); },
         "a body went through the walls or the ground"},
    };
    for (const BrokenBody& broken : cases)
    {
        broken.breakIt(body);
        const auto failure = field.FindRobotFailure(1);
        EXPECT_EQ(failure.value_or(""), broken.reason) << broken.name;
        EXPECT_FALSE(field.FindRobotFailure(2)) << broken.name << ": only its robot fails";
        body.SetPosition(pos);
        body.SetVelocity(salt::Vector3f());
        body.SetAngularVelocity(salt::Vector3f());
    }
}

} // namespace
