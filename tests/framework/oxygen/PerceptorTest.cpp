#include "AgentFixture.h"

#include "oxygen/AccelerometerPerceptor.h"
#include "oxygen/Body.h"
#include "oxygen/Perceptor.h"
#include "oxygen/Transform.h"

#include <gtest/gtest.h>

namespace
{

using salt::Vector3f;

using PerceptorTest = AgentFixture;

TEST_F(PerceptorTest, GyroReportsDegreesPerSecondInTheBodysOwnFrame)
{
    auto part = Install<oxygen::Transform>("oxygen/Transform", "/usr/scene/part");
    auto body = Install<oxygen::Body>("oxygen/Body", "/usr/scene/part/body");
    Install<oxygen::Perceptor>("GyroRatePerceptor", "/usr/scene/part/torso");
    body->SetSphereTotal(1.0f, 0.1f);
    // turned a quarter turn about z: the body's x axis is the world's y axis
    body->SetRotation(salt::Matrix::RotationZ(1.5707963f));
    body->SetAngularVelocity(Vector3f(1.0f, 0.0f, 0.5f));

    oxygen::PredicateList list;
    ASSERT_TRUE(Get<oxygen::Perceptor>("/usr/scene/part/torso")->Percept(list));
    EXPECT_EQ(parser->Generate(list), "(GYR (n torso) (rt 0.00 -57.30 28.65))");
}

TEST_F(PerceptorTest, AccelerometerReportsTheChangeOfVelocityLessGravityInTheBodysOwnFrame)
{
    Install<oxygen::Transform>("oxygen/Transform", "/usr/scene/part");
    auto body = Install<oxygen::Body>("oxygen/Body", "/usr/scene/part/body");
    auto acc = Install<oxygen::AccelerometerPerceptor>("oxygen/AccelerometerPerceptor", "/usr/scene/part/acc");
    acc->SetSensorName("torso");
    body->SetSphereTotal(1.0f, 0.1f);
    // turned a quarter turn about z, so the world's x axis is the body's -y axis;
    // pushed from rest to 0.02 m/s along x: 1 m/s^2 over the step, besides falling
    body->SetRotation(salt::Matrix::RotationZ(1.5707963f));
    body->SetVelocity(Vector3f(0.02f, 0.0f, 0.0f));
    simulation->Cycle();

    oxygen::PredicateList list;
    ASSERT_TRUE(acc->Percept(list));
    EXPECT_EQ(parser->Generate(list), "(ACC (n torso) (a 0.00 -1.00 0.00))");
    ASSERT_TRUE(acc->Percept(list));
    EXPECT_EQ(parser->Generate(list), "(ACC (n torso) (a 0.00 -1.00 0.00))(ACC (n torso) (a 0.00 -1.00 0.00))")
        << "a second query in the same step repeats the reading";

    // kept at the velocity of the last reading, two steps ago: gravity alone, along the body's up axis
    const Vector3f held = body->GetVelocity();
    for (int step = 0; step < 2; ++step)
    {
        simulation->Cycle();
        body->SetVelocity(held);
    }
    oxygen::PredicateList still;
    ASSERT_TRUE(acc->Percept(still));
    const auto reading = Values(still[0], "a", 3);
    ASSERT_EQ(reading.size(), 3u);
    EXPECT_NEAR(reading[0], 0.0f, 1e-4f);
    EXPECT_NEAR(reading[1], 0.0f, 1e-4f);
    EXPECT_NEAR(reading[2], 9.81f, 1e-3f);
}

TEST_F(PerceptorTest, TimeIsTheSimulationClock)
{
    auto time = Install<oxygen::Perceptor>("TimePerceptor", "/usr/scene/time");
    for (int i = 0; i < 3; ++i)
    {
        simulation->Cycle();
    }
    oxygen::PredicateList list;
    ASSERT_TRUE(time->Percept(list));
    EXPECT_EQ(parser->Generate(list), "(time (now 0.06))");
}

TEST_F(PerceptorTest, SensorsOutsideTheirPartsTellNothing)
{
    oxygen::PredicateList list;
    for (const char* cls : {"HingePerceptor", "GyroRatePerceptor", "oxygen/AccelerometerPerceptor", "ForceResistancePerceptor"})
    {
        auto perceptor = Install<oxygen::Perceptor>(cls, std::string("/usr/scene/") + cls);
        EXPECT_FALSE(perceptor->Percept(list)) << cls;
    }
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace
