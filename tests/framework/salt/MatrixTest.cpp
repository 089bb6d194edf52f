#include "salt/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

using salt::Matrix;
using salt::Vector3f;

namespace
{

const float kHalfPi = 1.5707963f;

void ExpectNear(const Matrix& actual, const Matrix& expected, float tolerance = 1e-6f)
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "element (" << r << ", " << c << ")";
        }
    }
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

// A pose with a rotation about a skew axis and a translation, for inversion tests.
Matrix SkewPose()
{
    Matrix m = Matrix::RotationZ(0.3f) * Matrix::RotationY(-0.7f) * Matrix::RotationX(1.1f);
    m.SetPos(Vector3f(1, 2, 3));
    return m;
}

} // namespace

TEST(MatrixTest, StorageIsColumnByColumn)
{
    const Matrix m(0, 1, 2, 3,
                   4, 5, 6, 7,
                   8, 9, 10, 11,
                   12, 13, 14, 15);
    // element (r, c) is float number 4c + r
    EXPECT_EQ(m[4 * 3 + 1], m(1, 3));
    EXPECT_EQ(m(1, 3), 7);
    EXPECT_EQ(m.Data()[2], 8);
    EXPECT_EQ(m.Pos(), Vector3f(3, 7, 11));
    EXPECT_EQ(m.Column(1), Vector3f(1, 5, 9));
    EXPECT_EQ(m.Row(2), Vector3f(8, 9, 10));
}

TEST(MatrixTest, DefaultIsIdentityAndSettersWriteTheirElements)
{
    Matrix m;
    ExpectNear(m, Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 0);
    m.SetPos(Vector3f(7, 8, 9));
    m.SetRow(0, Vector3f(1, 2, 3));
    m.SetColumn(2, Vector3f(4, 5, 6));
    ExpectNear(m, Matrix(1, 2, 4, 7,
                         0, 1, 5, 8,
                         0, 0, 6, 9,
                         0, 0, 0, 1), 0);
}

TEST(MatrixTest, ProductIsFull4x4)
{
    const Matrix a(1, 2, 3, 4,
                   5, 6, 7, 8,
                   9, 10, 11, 12,
                   13, 14, 15, 16);
    const Matrix b(1, 0, 2, 0,
                   0, 1, 0, 3,
                   4, 0, 1, 0,
                   0, 5, 0, 1);
    ExpectNear(a * b, Matrix(13, 22, 5, 10,
                             33, 46, 17, 26,
                             53, 70, 29, 42,
                             73, 94, 41, 58), 0);
    Matrix c = a;
    c *= b;
    ExpectNear(c, a * b, 0);
}

TEST(MatrixTest, AxisRotationsAreRightHanded)
{
    ExpectNear(Matrix::RotationX(kHalfPi).Rotate(Vector3f(0, 1, 0)), Vector3f(0, 0, 1));
    ExpectNear(Matrix::RotationY(kHalfPi).Rotate(Vector3f(0, 0, 1)), Vector3f(1, 0, 0));
    ExpectNear(Matrix::RotationZ(kHalfPi).Rotate(Vector3f(1, 0, 0)), Vector3f(0, 1, 0));
}

TEST(MatrixTest, TransformRotatesThenTranslates)
{
    const Matrix m = Matrix::Translation(Vector3f(1, 2, 3)) * Matrix::RotationZ(kHalfPi);
    ExpectNear(m.Transform(Vector3f(1, 0, 0)), Vector3f(1, 3, 3));
    ExpectNear(m * Vector3f(1, 0, 0), Vector3f(1, 3, 3));
    ExpectNear(m.Rotate(Vector3f(1, 0, 0)), Vector3f(0, 1, 0));
    ExpectNear(m.InverseRotate(Vector3f(0, 1, 0)), Vector3f(1, 0, 0));
}

TEST(MatrixTest, RigidInverseUndoesThePose)
{
    const Matrix m = SkewPose();
    ExpectNear(m.RigidInverse() * m, Matrix());
    ExpectNear(m * m.RigidInverse(), Matrix());
    ExpectNear(m.RigidInverse().Transform(m.Transform(Vector3f(-4, 5, 0.5f))), Vector3f(-4, 5, 0.5f), 1e-5f);
}

TEST(MatrixTest, RigidInverseKeepsTheFourthRow)
{
    Matrix m = SkewPose();
    m(3, 3) = 0;
    EXPECT_EQ(m.RigidInverse()(3, 3), 0);
}

TEST(MatrixTest, RotationInverseIsTheTransposedRotationOnly)
{
    const Matrix m = SkewPose();
    const Matrix inverse = m.RotationInverse();
    EXPECT_EQ(inverse.Pos(), Vector3f());
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(inverse(r, c), m(c, r));
        }
    }
    Matrix rotation = m;
    rotation.SetPos(Vector3f());
    ExpectNear(inverse * rotation, Matrix());
}
