/*
 * Checks that NormalizeAngle brings an angle in degrees into [-180, 180], keeping both ends, and
 * that huge or non-finite input returns at once.
 */
#include "utils/NormalizeAngle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(NormalizeAngle, MatchesStepwiseWrapping)
{
    // Both ends stay as they are: 540 less 360 is 180. For 1e6, taking away 2777 turns of 360
    // leaves 280, and 280 less 360 gives -80.
    const std::pair<double, double> cases[] = {
        {0, 0},      {180, 180},   {-180, -180}, {181, -179}, {-181, 179},  {260, -100},
        {540, 180},  {-540, -180}, {720, 0},     {-190, 170}, {1e6, -80},   {359.5, -0.5}};
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(c.second, NormalizeAngle(c.first)) << c.first;
    }
}

TEST(NormalizeAngle, HugeAndNonFiniteAnglesReturnAtOnce)
{
    for (double huge : {1e300, -1e300, 3.0e38})
    {
        const double angle = NormalizeAngle(huge);
        EXPECT_GE(angle, -180.0) << huge;
        EXPECT_LE(angle, 180.0) << huge;
    }
    EXPECT_TRUE(std::isnan(NormalizeAngle(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(NormalizeAngle(-std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(NormalizeAngle(std::numeric_limits<double>::quiet_NaN())));
}
