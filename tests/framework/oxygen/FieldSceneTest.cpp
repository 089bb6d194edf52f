/*
 * Loads the soccer field scene through the scene's importScene script function and checks it:
 * corner flags and goal posts sit at fixed world positions, the ball is a Ball transform holding a
 * Body of the expected mass and a sphere collider, and stepping the physics lets a dropped ball
 * bounce and settle while goals and walls stop shots. SetUp keeps the ball's body, which each test
 * places and sets moving before stepping the scene by kStep.
 */
#include "SceneFixture.h"

#include "oxygen/Ball.h"
#include "oxygen/Body.h"
#include "oxygen/SphereCollider.h"
#include "support/SaltMatchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using oxygen::Body;
using oxygen::Transform;
using salt::Vector3f;

class FieldSceneTest : public SceneFixture
{
protected:
    /** Imports the field the way the start-up script does, through the scene's script function. */
    void SetUp() override
    {
        zeitgeist::ParameterList file;
        file.AddValue("rsg/soccer/field.rsg");
        zeitgeist::ScriptValue result;
        // Invoke only reports whether the call was made; the function's own success comes back in
        // result, so both are checked, with the captured log shown on failure.
        ASSERT_TRUE(scene->Invoke("importScene", file, result));
        ASSERT_EQ(zeitgeist::ScriptValue(true), result) << errors.str();
        ball = Get<Body>("/usr/scene/Ball/physics");
        ASSERT_TRUE(ball);
    }

    std::shared_ptr<Body> ball;
};

TEST_F(FieldSceneTest, LandmarksAreWhereTheFieldPutsThem)
{
    const struct
    {
        const char* name;
        Vector3f position;
    } kLandmarks[] = {
        {"F1L", {-15, 10, 0}},     {"F2L", {-15, -10, 0}},    {"F1R", {15, 10, 0}},     {"F2R", {15, -10, 0}},
        {"G1L", {-15, 1.05f, 0.8f}}, {"G2L", {-15, -1.05f, 0.8f}}, {"G1R", {15, 1.05f, 0.8f}}, {"G2R", {15, -1.05f, 0.8f}},
    };
    for (const auto& landmark : kLandmarks)
    {
        auto transform = Get<Transform>(std::string("/usr/scene/") + landmark.name);
        ASSERT_TRUE(transform) << landmark.name;
        // Compares the world position, so any parent transforms the field nests a landmark under
        // are included.
        EXPECT_EQ(landmark.position, transform->GetWorldTransform().Pos()) << landmark.name;
    }
}

TEST_F(FieldSceneTest, BallIsABallTransformWithItsPhysics)
{
    auto transform = Get<oxygen::Ball>("/usr/scene/Ball");
    ASSERT_TRUE(transform);
    EXPECT_EQ("Ball", transform->GetClass()->GetName());
    EXPECT_EQ(ball, transform->GetBody());
    EXPECT_EQ("Body", ball->GetClass()->GetName());
    EXPECT_FLOAT_EQ(0.026f, ball->GetMass());
    EXPECT_FLOAT_EQ(0.042f, transform->FindChildOfType<oxygen::SphereCollider>()->GetRadius());
    // Before any step the centre sits one radius, 0.042 m, above ground level at z = 0.
    EXPECT_EQ(Vector3f(0, 0, 0.042f), ball->GetPosition());
}

TEST_F(FieldSceneTest, DroppedBallBouncesAndComesToRestOnTheGround)
{
    ball->SetPosition(Vector3f(1, 2, 1));
    float lowest = 1.0f;
    float bounceHeight = 0.0f;
    // 400 steps of 0.02 s give 8 s of simulated time, enough for the bounces to die out.
    for (int i = 0; i < 400; ++i)
    {
        scene->Step(kStep);
        const float z = ball->GetPosition().z();
        lowest = std::min(lowest, z);
        // Heights only count once the ball has come within 0.05 m of the ground, so the drop from
        // 1 m is not taken for a bounce.
        if (lowest < 0.05f)
        {
            bounceHeight = std::max(bounceHeight, z);
        }
    }

    EXPECT_GT(bounceHeight, 0.3f) << "the ball bounces";
    // The resting height equals the radius, and x and y stay where the ball was dropped since it
    // fell straight down without spin.
    EXPECT_NEAR(0.042f, ball->GetPosition().z(), 0.002f);
    EXPECT_NEAR(1.0f, ball->GetPosition().x(), 0.01f);
    EXPECT_NEAR(2.0f, ball->GetPosition().y(), 0.01f);
    EXPECT_LT(ball->GetVelocity().Length(), 0.01f);
}

TEST_F(FieldSceneTest, GoalsStopTheBall)
{
    const struct
    {
        const char* what;
        Vector3f position;
        Vector3f velocity;
        float limit;
    } kShots[] = {
        {"into the net", {14, 0.5f, 0.042f}, {3, 0, 0}, 15.6f},
        {"at the post", {14, 1.07f, 0.042f}, {3, 0, 0}, 15.0f},
    };
    // Both shots start at x = 14 moving at 3 m/s towards the goal; limit is the farthest x the
    // ball's front may reach, into the net or against the post at y = 1.07.
    for (const auto& shot : kShots)
    {
        ball->SetPosition(shot.position);
        ball->SetVelocity(shot.velocity);
        // Clears spin left from the previous shot in the loop, which would otherwise curve or roll
        // the ball on.
        ball->SetAngularVelocity(Vector3f());
        float farthest = 0.0f;
        for (int i = 0; i < 50; ++i)
        {
            scene->Step(kStep);
            // Adding the radius tracks the ball's leading edge rather than its centre.
            farthest = std::max(farthest, ball->GetPosition().x() + 0.042f);
        }
        // contacts are found once the ball has moved into an obstacle: allow one step of travel
        EXPECT_LT(farthest, shot.limit + shot.velocity.x() * kStep) << shot.what;
    }
}

TEST_F(FieldSceneTest, WallsAroundTheFieldStopTheBall)
{
    const struct
    {
        Vector3f position;
        Vector3f velocity;
    } kShots[] = {{{20, 5, 0.3f}, {10, 0, 0}},
                  {{-20, -5, 0.3f}, {-10, 0, 0}},
                  {{5, 20, 0.3f}, {0, 10, 0}},
                  {{-5, -20, 0.3f}, {0, -10, 0}}};
    // One shot outward along each of +x, -x, +y and -y, starting 20 m out at 10 m/s, so 100 steps
    // (2 s) cover up to 20 m: enough to reach a wall and come back.
    for (const auto& shot : kShots)
    {
        ball->SetPosition(shot.position);
        ball->SetVelocity(shot.velocity);
        ball->SetAngularVelocity(Vector3f());
        float farthest = 0.0f;
        for (int i = 0; i < 100; ++i)
        {
            scene->Step(kStep);
            farthest = std::max({farthest, std::fabs(ball->GetPosition().x()), std::fabs(ball->GetPosition().y())});
        }
        // The farthest coordinate on either axis must pass 24 m but stay under 25 m, which bounds
        // where the wall stops the ball on that side.
        EXPECT_GT(farthest, 24.0f) << "the ball got to the wall";
        EXPECT_LT(farthest, 25.0f);
        // and came back off it
        EXPECT_LT(std::max(std::fabs(ball->GetPosition().x()), std::fabs(ball->GetPosition().y())), 24.0f);
    }
}

} // namespace
