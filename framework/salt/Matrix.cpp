/*
 * Builds and combines 4x4 column-major matrices used as rigid poses. Factory functions produce the
 * identity, zero, axis rotations and translations, operator* forms the full product, and the two
 * inverses undo a pose by transposing its rotation. Every function works on the flat mEl array,
 * where element (row r, column c) is at index 4c + r.
 */
#include "salt/Matrix.h"

#include <cmath>

namespace salt
{

Matrix::Matrix()
    : mEl{1.0f, 0.0f, 0.0f, 0.0f,
          0.0f, 1.0f, 0.0f, 0.0f,
          0.0f, 0.0f, 1.0f, 0.0f,
          0.0f, 0.0f, 0.0f, 1.0f}
{
}

// Arguments arrive row by row but are stored column by column, so m03 lands in mEl[12]:
// Matrix(1,0,0,5, 0,1,0,0, 0,0,1,0, 0,0,0,1).Pos() is (5, 0, 0).
Matrix::Matrix(float m00, float m01, float m02, float m03,
               float m10, float m11, float m12, float m13,
               float m20, float m21, float m22, float m23,
               float m30, float m31, float m32, float m33)
    : mEl{m00, m10, m20, m30,
          m01, m11, m21, m31,
          m02, m12, m22, m32,
          m03, m13, m23, m33}
{
}

Matrix Matrix::Zero()
{
    return Matrix(0.0f, 0.0f, 0.0f, 0.0f,
                  0.0f, 0.0f, 0.0f, 0.0f,
                  0.0f, 0.0f, 0.0f, 0.0f,
                  0.0f, 0.0f, 0.0f, 0.0f);
}

Matrix Matrix::RotationX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix(1.0f, 0.0f, 0.0f, 0.0f,
                  0.0f, c, -s, 0.0f,
                  0.0f, s, c, 0.0f,
                  0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix Matrix::RotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix(c, 0.0f, s, 0.0f,
                  0.0f, 1.0f, 0.0f, 0.0f,
                  -s, 0.0f, c, 0.0f,
                  0.0f, 0.0f, 0.0f, 1.0f);
}

// Example: at angle pi/2, c is 0 and s is 1, so Rotate((1, 0, 0)) gives (0, 1, 0), turning +x onto
// +y.
Matrix Matrix::RotationZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix(c, -s, 0.0f, 0.0f,
                  s, c, 0.0f, 0.0f,
                  0.0f, 0.0f, 1.0f, 0.0f,
                  0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix Matrix::Translation(const Vector3f& t)
{
    Matrix m;
    m.SetPos(t);
    return m;
}

Matrix Matrix::operator*(const Matrix& m) const
{
    // The result starts at zero because it is accumulated: column c of the product is the sum over
    // k of this matrix's column k scaled by element (k, c) of m.
    Matrix result = Zero();
    for (int c = 0; c < 4; ++c)
    {
        for (int k = 0; k < 4; ++k)
        {
            const float b = m.mEl[4 * c + k];
            for (int r = 0; r < 4; ++r)
            {
                result.mEl[4 * c + r] += mEl[4 * k + r] * b;
            }
        }
    }
    return result;
}

Matrix Matrix::RigidInverse() const
{
    Matrix inverse = RotationInverse();
    // The translation is -R^T t, so the inverse maps the pose's own position t back to the origin.
    inverse.SetPos(-inverse.Rotate(Pos()));
    for (int c = 0; c < 4; ++c)
    {
        inverse(3, c) = (*this)(3, c);
    }
    return inverse;
}

Matrix Matrix::RotationInverse() const
{
    Matrix inverse;
    for (int r = 0; r < 3; ++r)
    {
        inverse.SetRow(r, Column(r));
    }
    return inverse;
}

} // namespace salt
