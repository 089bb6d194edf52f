/*
 * Checks salt::Matrix against hand-worked values: column-by-column storage, the identity default
 * and element setters. It also covers the full 4×4 product, right-handed axis rotations, the order
 * of rotation and translation, and two inverses for rigid poses. Integer arithmetic is compared
 * with tolerance 0, while anything involving sines and cosines uses MatrixNear or VectorNear with
 * kTolerance.
 */
#include "salt/Matrix.h"
#include "support/SaltMatchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using salt::Matrix;
using salt::Vector3f;

namespace
{

// π/2 to float precision; its cosine is not exactly 0, which is why rotation results are compared
// with kTolerance.
const float kHalfPi = 1.5707963f;
const float kTolerance = 1e-6f;

// A pose with a rotation about a skew axis and a translation, for inversion tests.
Matrix SkewPose()
{
    // Rotations about three axes fill every row and column of the 3×3 part, so a swapped index in
    // an inverse would show.
    Matrix m = Matrix::RotationZ(0.3f) * Matrix::RotationY(-0.7f) * Matrix::RotationX(1.1f);
    m.SetPos(Vector3f(1, 2, 3));
    return m;
}

} // namespace

TEST(MatrixTest, StorageIsColumnByColumn)
{
    // The arguments are given in reading order, row by row, even though storage runs column by
    // column. For example, 7 is row 1, column 3, stored at index 4·3+1 = 13.
    const Matrix m(0, 1, 2, 3,
                   4, 5, 6, 7,
                   8, 9, 10, 11,
                   12, 13, 14, 15);
    // element (r, c) is float number 4c + r
    EXPECT_EQ(m[4 * 3 + 1], m(1, 3));
    EXPECT_EQ(m(1, 3), 7);
    // The third float stored is element (2,0), the bottom of the first column's top three: 8.
    EXPECT_EQ(m.Data()[2], 8);
    // The position is the top three entries of the last column: 3, 7, 11.
    EXPECT_EQ(m.Pos(), Vector3f(3, 7, 11));
    EXPECT_EQ(m.Column(1), Vector3f(1, 5, 9));
    EXPECT_EQ(m.Row(2), Vector3f(8, 9, 10));
}

TEST(MatrixTest, DefaultIsIdentityAndSettersWriteTheirElements)
{
    Matrix m;
    EXPECT_THAT(m, MatrixNear(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 0));
    m.SetPos(Vector3f(7, 8, 9));
    m.SetRow(0, Vector3f(1, 2, 3));
    m.SetColumn(2, Vector3f(4, 5, 6));
    EXPECT_THAT(m, MatrixNear(Matrix(1, 2, 4, 7,
                                     0, 1, 5, 8,
                                     0, 0, 6, 9,
                                     0, 0, 0, 1), 0));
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
    // Worked entry: row 0 of a (1,2,3,4) times column 0 of b (1,0,4,0) gives 1+12 = 13. The corner
    // is (13,14,15,16)·(0,3,0,1) = 42+16 = 58, so the fourth row takes part.
    EXPECT_THAT(a * b, MatrixNear(Matrix(13, 22, 5, 10,
                                         33, 46, 17, 26,
                                         53, 70, 29, 42,
                                         73, 94, 41, 58), 0));
    Matrix c = a;
    c *= b;
    EXPECT_THAT(c, MatrixNear(a * b, 0));
}

TEST(MatrixTest, AxisRotationsAreRightHanded)
{
    // Each quarter turn carries the next axis onto the one after it (y→z, z→x, x→y), as in a
    // right-handed frame.
    EXPECT_THAT(Matrix::RotationX(kHalfPi).Rotate(Vector3f(0, 1, 0)), VectorNear(Vector3f(0, 0, 1), kTolerance));
    EXPECT_THAT(Matrix::RotationY(kHalfPi).Rotate(Vector3f(0, 0, 1)), VectorNear(Vector3f(1, 0, 0), kTolerance));
    EXPECT_THAT(Matrix::RotationZ(kHalfPi).Rotate(Vector3f(1, 0, 0)), VectorNear(Vector3f(0, 1, 0), kTolerance));
}

TEST(MatrixTest, TransformRotatesThenTranslates)
{
    // Translation on the left means the rotation acts first: (1,0,0) turns to (0,1,0), then moves
    // by (1,2,3) to (1,3,3). Rotate ignores the translation, and InverseRotate undoes only the
    // turn.
    const Matrix m = Matrix::Translation(Vector3f(1, 2, 3)) * Matrix::RotationZ(kHalfPi);
    EXPECT_THAT(m.Transform(Vector3f(1, 0, 0)), VectorNear(Vector3f(1, 3, 3), kTolerance));
    EXPECT_THAT(m * Vector3f(1, 0, 0), VectorNear(Vector3f(1, 3, 3), kTolerance));
    EXPECT_THAT(m.Rotate(Vector3f(1, 0, 0)), VectorNear(Vector3f(0, 1, 0), kTolerance));
    EXPECT_THAT(m.InverseRotate(Vector3f(0, 1, 0)), VectorNear(Vector3f(1, 0, 0), kTolerance));
}

TEST(MatrixTest, RigidInverseUndoesThePose)
{
    const Matrix m = SkewPose();
    // The product is the identity in both orders, within tolerance.
    EXPECT_THAT(m.RigidInverse() * m, MatrixNear(Matrix(), kTolerance));
    EXPECT_THAT(m * m.RigidInverse(), MatrixNear(Matrix(), kTolerance));
    EXPECT_THAT(m.RigidInverse().Transform(m.Transform(Vector3f(-4, 5, 0.5f))),
                VectorNear(Vector3f(-4, 5, 0.5f), 1e-5f));
}

TEST(MatrixTest, RigidInverseKeepsTheFourthRow)
{
    Matrix m = SkewPose();
    // With (3,3) set to 0, the inverse carries the 0 over rather than writing 1 there.
    m(3, 3) = 0;
    EXPECT_EQ(m.RigidInverse()(3, 3), 0);
}

TEST(MatrixTest, RotationInverseIsTheTransposedRotationOnly)
{
    const Matrix m = SkewPose();
    // The transpose of the 3×3 part with a zero translation, so it inverts only the pose with its
    // position cleared.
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
    EXPECT_THAT(inverse * rotation, MatrixNear(Matrix(), kTolerance));
}
