#include "utils/Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

const float kNatural = 1e30f;
/** The largest slope that still clamps an end. */
const float kLargestClampedSlope = 9.9e29f;

/** A spline through (0, 0) and (1, 1) with the given end slopes, solved. */
void SetUnitStep(Spline& spline, float startSlope, float endSlope)
{
    const float x[] = {0.0f, 1.0f};
    const float y[] = {0.0f, 1.0f};
    spline.Set(x, y, 2, startSlope, endSlope);
    ASSERT_TRUE(spline.SolveSecondDerivatives());
}

/** What GetYGivenX prints to standard output, and its result in value. */
std::string Printed(const Spline& spline, float x, int der, float& value)
{
    testing::internal::CaptureStdout();
    value = spline.GetYGivenX(x, der);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(SplineTest, ClampedLevelEndsFollowTheSmoothStep)
{
    Spline spline;
    SetUnitStep(spline, 0.0f, 0.0f);
    struct Case
    {
        float x;
        int der;
        float expected;
    };
    // 3t^2 - 2t^3 and its derivatives
    const Case cases[] = {
        {0.0f, 0, 0.0f},  {0.25f, 0, 0.15625f}, {0.5f, 0, 0.5f},  {1.0f, 0, 1.0f},  {0.0f, 1, 0.0f},
        {0.5f, 1, 1.5f},  {1.0f, 1, 0.0f},      {0.0f, 2, 6.0f},  {1.0f, 2, -6.0f}, {0.5f, 2, 0.0f},
        {0.5f, 3, 0.0f},  {0.5f, 7, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " der " << c.der);
        EXPECT_NEAR(spline.GetYGivenX(c.x, c.der), c.expected, 1e-5f);
    }
}

TEST(SplineTest, NaturalEndsGiveTheStraightLine)
{
    Spline spline;
    SetUnitStep(spline, kNatural, kNatural);
    for (float x : {0.0f, 0.25f, 0.6f, 1.0f})
    {
        EXPECT_NEAR(spline.GetYGivenX(x, 0), x, 1e-6f);
        EXPECT_NEAR(spline.GetYGivenX(x, 1), 1.0f, 1e-6f);
        EXPECT_NEAR(spline.GetYGivenX(x, 2), 0.0f, 1e-6f);
    }
}

TEST(SplineTest, SlopeAtTheNaturalBoundIsStillClamped)
{
    Spline natural;
    SetUnitStep(natural, kNatural, 0.0f);
    Spline clamped;
    SetUnitStep(clamped, kLargestClampedSlope, 0.0f);
    EXPECT_EQ(natural.GetYGivenX(0.0f, 2), 0.0f);
    // a slope of 9.9e29 at the start bends the curve without bound
    EXPECT_GT(std::fabs(clamped.GetYGivenX(0.0f, 2)), 1e20f);
}

TEST(SplineTest, KnotsAndTheirIntervals)
{
    const float x[] = {0.0f, 1.0f, 3.0f};
    const float y[] = {2.0f, -1.0f, 4.0f};
    Spline spline;
    spline.Set(x, y, 3, 0.5f, -0.5f);
    ASSERT_TRUE(spline.SolveSecondDerivatives());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(spline.GetYGivenX(x[i], 0), y[i], 1e-5f);
    }
    EXPECT_NEAR(spline.GetYGivenX(0.0f, 1), 0.5f, 1e-5f);
    EXPECT_NEAR(spline.GetYGivenX(3.0f, 1), -0.5f, 1e-5f);
    // the middle knot belongs to the interval that starts there; both sides agree on the slope
    EXPECT_NEAR(spline.GetYGivenX(1.0f, 1), spline.GetYGivenX(1.0f - 1e-4f, 1), 1e-2f);
}

TEST(SplineTest, ExtrapolatesBeyondTheKnotsSilently)
{
    Spline spline;
    SetUnitStep(spline, 0.0f, 0.0f);
    float value = 0.0f;
    EXPECT_EQ(Printed(spline, 2.0f, 0, value), "");
    EXPECT_NEAR(value, -4.0f, 1e-5f);
    EXPECT_EQ(Printed(spline, -1.0f, 0, value), "");
    EXPECT_NEAR(value, 5.0f, 1e-5f);
}

TEST(SplineTest, NegativeDerivativeOrderIsAnError)
{
    Spline spline;
    SetUnitStep(spline, 0.0f, 0.0f);
    float value = 1.0f;
    EXPECT_EQ(Printed(spline, 0.5f, -1, value), "(Spline) GetYGivenX der error");
    EXPECT_EQ(value, 0.0f);
}

TEST(SplineTest, RepeatedAbscissae)
{
    const float x[] = {0.0f, 1.0f, 1.0f, 2.0f};
    const float y[] = {0.0f, 1.0f, 2.0f, 3.0f};
    Spline clamped;
    clamped.Set(x, y, 4, 0.0f, 0.0f);
    EXPECT_FALSE(clamped.SolveSecondDerivatives());

    // two knots with natural ends solve without dividing: the evaluation then finds no interval
    Spline natural;
    natural.Set(x + 1, y + 1, 2, kNatural, kNatural);
    ASSERT_TRUE(natural.SolveSecondDerivatives());
    float value = 0.0f;
    EXPECT_EQ(Printed(natural, 1.0f, 0, value), "Bad x input to routine splint");
    EXPECT_FALSE(std::isfinite(value));
}

TEST(SplineTest, WithoutTwoSolvedKnotsItGivesZero)
{
    float value = 1.0f;
    Spline empty;
    EXPECT_EQ(Printed(empty, 0.5f, 0, value), "");
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(empty.SolveSecondDerivatives());

    const float x[] = {0.0f, 1.0f, 2.0f};
    const float y[] = {5.0f, 6.0f, 7.0f};
    Spline single;
    single.Set(x, y, 1, 0.0f, 0.0f);
    EXPECT_FALSE(single.SolveSecondDerivatives());
    EXPECT_EQ(single.GetYGivenX(0.0f, 0), 0.0f);

    Spline unsolved;
    unsolved.Set(x, y, 3, 0.0f, 0.0f);
    EXPECT_EQ(unsolved.GetYGivenX(1.0f, 0), 0.0f);

    // a new, shorter set of knots drops the old solution
    ASSERT_TRUE(unsolved.SolveSecondDerivatives());
    EXPECT_NEAR(unsolved.GetYGivenX(1.0f, 0), 6.0f, 1e-5f);
    unsolved.Set(x, y, 1, 0.0f, 0.0f);
    EXPECT_EQ(unsolved.GetYGivenX(1.0f, 0), 0.0f);
}
