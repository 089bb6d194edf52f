#include "soccer/OrientedBox.h"

#include "support/SaltMatchers.h"

#include <gtest/gtest.h>

namespace
{

using oxygen::OrientedBox;

constexpr float kTolerance = 0.04f;

/** A thigh-sized box at the origin, along the field's axes. */
const OrientedBox kThigh{salt::Matrix(), salt::Vector3f(0.035f, 0.035f, 0.07f)};

/** A lower-arm-sized box turned by rotation, its centre at centre. */
OrientedBox LowerArm(const salt::Matrix& rotation, const salt::Vector3f& centre)
{
    OrientedBox box{rotation, salt::Vector3f(0.025f, 0.055f, 0.025f)};
    box.pose.SetPos(centre);
    return box;
}

/** Turned about all three axes: no axis parallel to the field's. */
const salt::Matrix kSkewed = salt::Matrix::RotationZ(0.4f) * salt::Matrix::RotationX(0.7f) * salt::Matrix::RotationY(0.3f);

/** The arm's extent along x when turned by kSkewed: the sum of its projected half lengths. */
float SkewedHalfWidth()
{
    const OrientedBox arm = LowerArm(kSkewed, salt::Vector3f());
    float radius = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        radius += arm.halfLengths[k] * std::fabs(arm.pose.Column(k).x());
    }
    return radius;
}

TEST(OrientedBoxTest, CollidesOnlyOverlappingByMoreThanTheToleranceWithNoParallelAxes)
{
    // touching along x: the thigh's half width plus the arm's, less the overlap
    const float touching = 0.035f + SkewedHalfWidth();
    struct Case
    {
        const char* name;
        OrientedBox arm;
        bool collides;
    };
    const Case cases[] = {
        {"deep inside, turned about every axis", LowerArm(kSkewed, salt::Vector3f(0.01f, 0.0f, 0.02f)), true},
        {"overlapping by 0.06 m", LowerArm(kSkewed, salt::Vector3f(touching - 0.06f, 0.0f, 0.0f)), true},
        {"overlapping by 0.03 m, under the tolerance", LowerArm(kSkewed, salt::Vector3f(touching - 0.03f, 0.0f, 0.0f)),
         false},
        {"apart", LowerArm(kSkewed, salt::Vector3f(0.3f, 0.0f, 0.0f)), false},
        // one pair of parallel axes makes a null cross product, which always separates
        {"deep inside, turned about z only", LowerArm(salt::Matrix::RotationZ(0.6f), salt::Vector3f(0.01f, 0, 0)),
         false},
        {"deep inside, turned about x only", LowerArm(salt::Matrix::RotationX(1.2f), salt::Vector3f(0.01f, 0, 0)),
         false},
        {"deep inside, not turned", LowerArm(salt::Matrix(), salt::Vector3f()), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(kThigh.Collides(c.arm, kTolerance), c.collides) << c.name;
        EXPECT_EQ(c.arm.Collides(kThigh, kTolerance), c.collides) << c.name << ", the other way round";
    }
}

} // namespace
