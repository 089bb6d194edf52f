/*
 * Tests the math helpers: a rotation check, conversions between axis-angle vectors and rotation
 * matrices, in-place inversion, Euler angle getters, SVD and least squares, and 2-D geometry on
 * Vector2f. Matrices are salt::Matrix with the rotation in the upper-left 3x3 block; least-squares
 * inputs are row-major float arrays with explicit sizes. Each group checks ordinary values and
 * then its edge cases: tolerances at their bounds, half turns, singular or non-finite input and
 * degenerate segments, where a helper must give a defined result or fail and leave its output
 * untouched.
 */
#include "utils/MathUtils.h"

#include "support/SaltMatchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using salt::Matrix;
using salt::Vector2f;
using salt::Vector3f;

// --- rotation helpers ---

TEST(IsIdentityRotationTest, ToleranceIsInclusiveAt0001)
{
    struct Case
    {
        int row;
        int col;
        float value;
        bool expected;
    };
    // above is the next float past 0.001, so the tolerance is inclusive: 0.001 off passes and one
    // step more fails. Diagonal entries are measured from 1 the same way: 0.999 passes, 0.9985 and
    // 1.002 fail.
    const float above = std::nextafter(0.001f, 1.0f);
    const Case cases[] = {
        {0, 1, 0.001f, true},  {0, 1, above, false},   {2, 1, -0.001f, true}, {1, 2, -above, false},
        {1, 1, 0.999f, true},  {1, 1, 0.9985f, false}, {2, 2, 1.002f, false},
    };
    for (const Case& c : cases)
    {
        // Matrix() is the identity, so each case changes one entry.
        Matrix m;
        m(c.row, c.col) = c.value;
        EXPECT_EQ(IsIdentityRotation(m), c.expected) << c.row << "," << c.col << " = " << c.value;
    }

    Matrix translated = Matrix::Translation(Vector3f(5, 6, 7));
    translated(3, 3) = 0;
    EXPECT_TRUE(IsIdentityRotation(translated)) << "only the rotation part counts";
}

TEST(RodriguesTest, QuarterTurnAboutZAndZeroFourthRow)
{
    const Matrix m = Rodrigues(Vector3f(0, 0, 1), kPi / 2);
    EXPECT_THAT(m, RotationNear(Matrix(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 1e-6f));
    // Rodrigues leaves the fourth row and column all zero, (3, 3) included, so code using its
    // result as a transform must set that corner first.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m(3, i), 0.0f) << "fourth row";
        EXPECT_EQ(m(i, 3), 0.0f) << "fourth column";
    }
}

TEST(RodriguesTest, MatchesAxisRotations)
{
    for (const float angle : {-2.5f, -0.3f, 0.7f, 3.0f})
    {
        EXPECT_THAT(Rodrigues(Vector3f(1, 0, 0), angle), RotationNear(Matrix::RotationX(angle), 1e-6f));
        EXPECT_THAT(Rodrigues(Vector3f(0, 1, 0), angle), RotationNear(Matrix::RotationY(angle), 1e-6f));
        EXPECT_THAT(Rodrigues(Vector3f(0, 0, 1), angle), RotationNear(Matrix::RotationZ(angle), 1e-6f));
    }
}

TEST(Rot2OmegaTest, IdentityAndNonRotationsGiveZero)
{
    // Both the identity and 2 I, which is no rotation, give the zero vector rather than NaN.
    EXPECT_EQ(Rot2Omega(Matrix()), Vector3f());
    Matrix scaled;
    for (int i = 0; i < 3; ++i)
    {
        scaled(i, i) = 2;
    }
    EXPECT_EQ(Rot2Omega(scaled), Vector3f());
}

TEST(Rot2OmegaTest, HalfRadianAboutX)
{
    // The result is the axis times the angle: 0.5 about x gives (0.5, 0, 0).
    EXPECT_THAT(Rot2Omega(Rodrigues(Vector3f(1, 0, 0), 0.5f)), VectorNear(Vector3f(0.5f, 0, 0), 1e-6f));
}

// Inverts Rodrigues over the whole range of angles, half turns included, where the sine
// of the angle vanishes and the axis has to come from the symmetric part.
TEST(Rot2OmegaTest, InvertsRodriguesUpToAHalfTurn)
{
    const Vector3f axes[] = {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1),
                             Vector3f(1, 2, -2).Normalized(), Vector3f(-0.7071f, 0, 0.7071f).Normalized()};
    const float angles[] = {0.01f, 0.3f, -1.2f, 2.0f, 2.9f, -3.0f, 3.1f, 3.14f, 3.1415f, kPi};
    for (const Vector3f& axis : axes)
    {
        for (const float angle : angles)
        {
            const Vector3f omega = Rot2Omega(Rodrigues(axis, angle));
            const Vector3f expected = axis * angle;
            SCOPED_TRACE(testing::Message() << "axis " << axis.x() << " " << axis.y() << " " << axis.z()
                                            << " angle " << angle);
            ASSERT_TRUE(std::isfinite(omega.Length()));
            // Past 3.14 the axis's sign is not fixed and accuracy drops, so either sign is
            // accepted with the wider 2e-3 tolerance.
            if (std::fabs(angle) > 3.14f)
            {
                // a half turn about a is the half turn about -a
                const bool sameSign = omega.Dot(expected) > 0;
                EXPECT_THAT(omega, VectorNear(sameSign ? expected : -expected, 2e-3f));
            }
            else
            {
                EXPECT_THAT(omega, VectorNear(expected, 2e-4f));
            }
        }
    }
}

TEST(InvertRotationTest, RotationBecomesItsTransposeWithoutTranslation)
{
    Matrix m = Matrix::RotationZ(0.4f) * Matrix::RotationX(-1.0f);
    m.SetPos(Vector3f(1, 2, 3));
    const Matrix original = m;
    // For a rotation the inverse is the transpose; the translation is cleared and the fourth row
    // becomes (0, 0, 0, 1).
    ASSERT_TRUE(InvertRotation(m));
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(m(r, c), original(c, r), 1e-6f);
        }
    }
    EXPECT_EQ(m.Pos(), Vector3f());
    EXPECT_EQ(m(3, 0), 0);
    EXPECT_EQ(m(3, 3), 1);
}

TEST(InvertRotationTest, GeneralMatrixIsInverted)
{
    // The 3x3 block is no rotation, with determinant 2·12 + 1 = 25, so a transpose would not do:
    // it must really be inverted.
    Matrix m(2, 1, 0, 9,
             0, 3, 1, 9,
             1, 0, 4, 9,
             5, 5, 5, 5);
    const Matrix original = m;
    ASSERT_TRUE(InvertRotation(m));
    EXPECT_THAT(original * m, RotationNear(Matrix(), 1e-6f));
}

TEST(InvertRotationTest, SingularMatrixIsLeftAlone)
{
    // The first three entries of the second row are twice those of the first, so the block is
    // singular; the call returns false and all 16 entries stay as they were.
    Matrix m(1, 2, 3, 4,
             2, 4, 6, 5,
             0, 1, 1, 6,
             0, 0, 0, 1);
    const Matrix original = m;
    EXPECT_FALSE(InvertRotation(m));
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(m[i], original[i]);
    }
}

TEST(AngleGettersTest, RecoverZYXComposition)
{
    const float yaw = 0.8f;
    const float pitch = -0.4f;
    const float roll = 1.3f;
    // In the Z·Y·X product order, yaw is the outermost turn and roll the innermost.
    const Matrix m = Matrix::RotationZ(yaw) * Matrix::RotationY(pitch) * Matrix::RotationX(roll);
    EXPECT_NEAR(GetYawFromMatrix(m), yaw, 1e-6f);
    EXPECT_NEAR(GetPitchFromMatrix(m), pitch, 1e-6f);
    EXPECT_NEAR(GetRollFromMatrix(m), roll, 1e-6f);
}

TEST(AngleGettersTest, PitchAtAndJustPastVertical)
{
    Matrix m;
    // In that order entry (2, 0) is -sin(pitch), so -1 means a pitch of pi / 2.
    m(2, 0) = -1;
    EXPECT_FLOAT_EQ(GetPitchFromMatrix(m), kPi / 2);
    // a pose that is not quite orthonormal still gives a pitch, not NaN
    m(2, 0) = -1.0000002f;
    // Values just past ±1 are taken as vertical.
    EXPECT_FLOAT_EQ(GetPitchFromMatrix(m), kPi / 2);
    m(2, 0) = 1.0000002f;
    EXPECT_FLOAT_EQ(GetPitchFromMatrix(m), -kPi / 2);
}

// --- least squares ---

namespace
{

// Multiplies the row-major m x n matrix a by x.
std::vector<float> Multiply(const std::vector<float>& a, const std::vector<float>& x, int m, int n)
{
    std::vector<float> result(m, 0.0f);
    for (int i = 0; i < m; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            result[i] += a[i * n + j] * x[j];
        }
    }
    return result;
}

// A fixed, well-conditioned pseudo-random matrix.
std::vector<float> TestMatrix(int m, int n)
{
    std::vector<float> a(m * n);
    for (int i = 0; i < m * n; ++i)
    {
        // Adds 2 where i % (n + 1) == 0: for a square matrix these are the diagonal entries; for 7
        // x 4 they are the diagonal (0, 5, 10, 15) and two later entries (20 and 25).
        a[i] = std::sin(1.7f * i + 0.3f) + (i % (n + 1) == 0 ? 2.0f : 0.0f);
    }
    return a;
}

} // namespace

TEST(SvdDecomposeTest, ReconstructsTheMatrixWithOrthonormalFactors)
{
    const int shapes[][2] = {{6, 6}, {7, 4}, {3, 3}};
    for (const auto& shape : shapes)
    {
        const int m = shape[0];
        const int n = shape[1];
        SCOPED_TRACE(testing::Message() << m << " x " << n);
        const std::vector<float> a = TestMatrix(m, n);
        std::vector<float> u = a;
        std::vector<float> w(n);
        std::vector<float> v(n * n);
        // SvdDecompose overwrites u, m x n and started as a copy of a, with U, and writes the n
        // singular values into w and the n x n V into v.
        ASSERT_TRUE(SvdDecompose(u.data(), m, n, w.data(), v.data()));
        for (int i = 0; i < m; ++i)
        {
            for (int j = 0; j < n; ++j)
            {
                float sum = 0.0f;
                for (int k = 0; k < n; ++k)
                {
                    // A(i, j) is rebuilt as the sum over k of U(i, k) w(k) V(j, k), that is A = U
                    // diag(w) Vᵀ.
                    sum += u[i * n + k] * w[k] * v[j * n + k];
                }
                EXPECT_NEAR(sum, a[i * n + j], 1e-5f) << "A(" << i << ", " << j << ")";
            }
        }
        for (int p = 0; p < n; ++p)
        {
            // Singular values are non-negative and the columns of U and of V are orthonormal.
            EXPECT_GE(w[p], 0.0f);
            for (int q = 0; q < n; ++q)
            {
                float uDot = 0.0f;
                float vDot = 0.0f;
                for (int i = 0; i < m; ++i)
                {
                    uDot += u[i * n + p] * u[i * n + q];
                }
                for (int i = 0; i < n; ++i)
                {
                    vDot += v[i * n + p] * v[i * n + q];
                }
                EXPECT_NEAR(uDot, p == q ? 1.0f : 0.0f, 1e-5f);
                EXPECT_NEAR(vDot, p == q ? 1.0f : 0.0f, 1e-5f);
            }
        }
    }
}

TEST(SolveLeastSquaresTest, SquareSystemIsSolvedAndInputsKept)
{
    const int n = 6;
    const std::vector<float> a = TestMatrix(n, n);
    const std::vector<float> expected = {1, -2, 0.5f, 3, 0, -1};
    const std::vector<float> b = Multiply(a, expected, n, n);
    const std::vector<float> aCopy = a;
    const std::vector<float> bCopy = b;
    std::vector<float> x(n);
    // SolveLeastSquares(x, a, b, m, n) takes a as m x n row-major and b of length m, and must
    // leave both unchanged.
    ASSERT_TRUE(SolveLeastSquares(x.data(), a.data(), b.data(), n, n));
    for (int i = 0; i < n; ++i)
    {
        EXPECT_NEAR(x[i], expected[i], 1e-4f);
    }
    EXPECT_EQ(a, aCopy);
    EXPECT_EQ(b, bCopy);
}

TEST(SolveLeastSquaresTest, RankDeficientGivesMinimumNorm)
{
    // a zero column: its unknown comes out 0
    const std::vector<float> zeroColumn = {2, 0, 1,
                                           1, 0, 3,
                                           0, 0, 1};
    const std::vector<float> b = {3, 4, 1};
    std::vector<float> x(3, 99.0f);
    // The rows give x2 = 1, then x0 = 1 from 2 x0 + x2 = 3; x1 has no effect, and the minimum-norm
    // answer sets it to 0, replacing the 99 placeholder.
    ASSERT_TRUE(SolveLeastSquares(x.data(), zeroColumn.data(), b.data(), 3, 3));
    EXPECT_NEAR(x[0], 1, 1e-5f);
    EXPECT_NEAR(x[1], 0, 1e-6f);
    EXPECT_NEAR(x[2], 1, 1e-5f);

    // two equal columns share the value equally
    const std::vector<float> twins = {1, 1, 2, 2};
    const std::vector<float> twinsB = {2, 4};
    std::vector<float> y(2);
    // Both columns are (1, 2) and b is twice that, so any x0 + x1 = 2 fits; the least norm lies at
    // 1 and 1.
    ASSERT_TRUE(SolveLeastSquares(y.data(), twins.data(), twinsB.data(), 2, 2));
    EXPECT_NEAR(y[0], 1, 1e-5f);
    EXPECT_NEAR(y[1], 1, 1e-5f);
}

TEST(SolveLeastSquaresTest, OverdeterminedSystemFitsALine)
{
    // y = 2 t + 1 with residuals that cancel in the normal equations
    const std::vector<float> a = {0, 1, 1, 1, 2, 1, 3, 1};
    const std::vector<float> b = {1.1f, 2.9f, 5.1f, 6.9f};
    std::vector<float> x(2);
    ASSERT_TRUE(SolveLeastSquares(x.data(), a.data(), b.data(), 4, 2));
    // With t = 0 to 3 the normal equations are 14 a + 6 b = 33.8 and 6 a + 4 b = 16, so a = 1.96
    // and b = 1.06.
    EXPECT_NEAR(x[0], 1.96f, 1e-5f);
    EXPECT_NEAR(x[1], 1.06f, 1e-5f);
}

TEST(SolveLeastSquaresTest, FailedDecompositionLeavesTheResultUntouched)
{
    std::vector<float> a = TestMatrix(6, 6);
    // A NaN at row 1, column 1 makes the decomposition fail.
    a[7] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> b(6, 1.0f);
    std::vector<float> x(6, 42.0f);
    EXPECT_FALSE(SolveLeastSquares(x.data(), a.data(), b.data(), 6, 6));
    EXPECT_EQ(x, std::vector<float>(6, 42.0f));
}

// --- 2-D geometry ---

TEST(Geometry2DTest, CrossAndDotAreRelativeToTheOrigin)
{
    const Vector2f o(1, 1);
    // The cross product of (1, 0) and (0, 1), both taken from o, is 1; swapping them gives -1. The
    // dot product of (2, 1) and (1, 3) is 5.
    EXPECT_FLOAT_EQ(Cross2D(o, Vector2f(2, 1), Vector2f(1, 2)), 1);
    EXPECT_FLOAT_EQ(Cross2D(o, Vector2f(1, 2), Vector2f(2, 1)), -1);
    EXPECT_FLOAT_EQ(Dot2D(o, Vector2f(3, 2), Vector2f(2, 4)), 5);
}

TEST(Geometry2DTest, PointLineDistanceIsSignedWithFoot)
{
    const Vector2f a(0, 0);
    const Vector2f b(1, 0);
    Vector2f foot(9, 9);
    // The distance is positive on the left of a → b, and the nearest point of the line is written
    // to foot.
    EXPECT_FLOAT_EQ(PointLineDistance(Vector2f(0, 1), a, b, foot), 1);
    EXPECT_EQ(foot, Vector2f(0, 0));
    EXPECT_FLOAT_EQ(PointLineDistance(Vector2f(0, -1), a, b, foot), -1);
    // (3, 2) lies right of the line from (1, 1) to (2, 2), at 1/√2, with foot (2.5, 2.5).
    EXPECT_FLOAT_EQ(PointLineDistance(Vector2f(3, 2), Vector2f(1, 1), Vector2f(2, 2), foot), -1 / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(foot.x(), 2.5f);
    EXPECT_FLOAT_EQ(foot.y(), 2.5f);
}

TEST(Geometry2DTest, ProjectionLengthIsSignedAlongTheSegment)
{
    // (3, 5) - (1, 0) = (2, 5) projected on the direction (1, 0) gives 2; a point before a
    // projects negatively, with no clamping to the segment.
    EXPECT_FLOAT_EQ(ProjectionLength2D(Vector2f(3, 5), Vector2f(1, 0), Vector2f(3, 0)), 2);
    EXPECT_FLOAT_EQ(ProjectionLength2D(Vector2f(-1, 5), Vector2f(1, 0), Vector2f(3, 0)), -2);
}

TEST(Geometry2DTest, DegenerateLineHasNoNaN)
{
    const Vector2f a(1, 1);
    Vector2f foot;
    // When a equals b the distance is just the distance to a, 5 from the offset (3, 4), the foot
    // is a and the projection is 0.
    EXPECT_FLOAT_EQ(PointLineDistance(Vector2f(4, 5), a, a, foot), 5);
    EXPECT_EQ(foot, a);
    EXPECT_EQ(ProjectionLength2D(Vector2f(4, 5), a, a), 0);
}

TEST(Geometry2DTest, IsNearSegmentIsStrictEverywhere)
{
    struct Case
    {
        Vector2f p;
        Vector2f a;
        Vector2f b;
        float tolerance;
        bool expected;
        const char* what;
    };
    const Case cases[] = {
        {Vector2f(1, 0.1f), Vector2f(0, 0), Vector2f(2, 0), 0.2f, true, "inside, close"},
        {Vector2f(1, -0.1f), Vector2f(0, 0), Vector2f(2, 0), 0.2f, true, "inside, other side"},
        {Vector2f(1, 0.3f), Vector2f(0, 0), Vector2f(2, 0), 0.2f, false, "inside, too far"},
        {Vector2f(1, 0.25f), Vector2f(0, 0), Vector2f(2, 0), 0.25f, false, "distance equals tolerance"},
        {Vector2f(0, 0), Vector2f(0, 0), Vector2f(2, 0), 0.2f, false, "at a"},
        {Vector2f(2, 0), Vector2f(0, 0), Vector2f(2, 0), 0.2f, false, "at b"},
        {Vector2f(2.1f, 0), Vector2f(0, 0), Vector2f(2, 0), 0.2f, false, "beyond b"},
        {Vector2f(-0.1f, 0), Vector2f(0, 0), Vector2f(2, 0), 0.2f, false, "before a"},
        {Vector2f(1, 1), Vector2f(1, 1), Vector2f(1, 1), 10.0f, false, "degenerate segment"},
    };
    for (const Case& c : cases)
    {
        // A point counts only if its distance is strictly below the tolerance and it lies strictly
        // between the ends, so endpoints, equal distance and a degenerate segment all fail.
        EXPECT_EQ(IsNearSegment(c.p, c.a, c.b, c.tolerance), c.expected) << c.what;
    }
}

TEST(Atan2DegTest, QuadrantsInDegrees)
{
    struct Case
    {
        Vector2f v;
        float degrees;
    };
    const Case cases[] = {
        {Vector2f(1, 0), 0},   {Vector2f(0, 1), 90},    {Vector2f(-1, 0), 180},
        {Vector2f(0, -1), -90}, {Vector2f(1, 1), 45},   {Vector2f(-1, -1), -135},
    };
    for (const Case& c : cases)
    {
        // The angle of v from +x in degrees: (-1, 0) gives 180, not -180, and the lower half-plane
        // gives negative angles.
        EXPECT_FLOAT_EQ(Atan2Deg(c.v), c.degrees) << c.v.x() << ", " << c.v.y();
    }
}
