#include "AgentFixture.h"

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
    for (const char* cls : {"HingePerceptor", "GyroRatePerceptor", "ForceResistancePerceptor"})
    {
        auto perceptor = Install<oxygen::Perceptor>(cls, std::string("/usr/scene/") + cls);
        EXPECT_FALSE(perceptor->Percept(list)) << cls;
    }
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace
