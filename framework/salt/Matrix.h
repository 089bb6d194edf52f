#ifndef SALT_MATRIX_H
#define SALT_MATRIX_H

#include "salt/Vector3f.h"

namespace salt
{

/** A 4x4 float matrix stored column by column: element (row r, column c) is
 *  float number 4c + r. As a pose, the upper-left 3x3 block is the rotation
 *  and rows 0..2 of column 3 the translation.
 */
class Matrix
{
public:
    /** The identity. */
    Matrix();

    /** The sixteen elements as the matrix is written, row by row. */
    Matrix(float m00, float m01, float m02, float m03,
           float m10, float m11, float m12, float m13,
           float m20, float m21, float m22, float m23,
           float m30, float m31, float m32, float m33);

    static Matrix Identity() { return Matrix(); }
    static Matrix Zero();

    /** Right-handed rotations about the axes by an angle in radians. */
    static Matrix RotationX(float angle);
    static Matrix RotationY(float angle);
    static Matrix RotationZ(float angle);
    static Matrix Translation(const Vector3f& t);

    float& operator()(int row, int col) { return mEl[4 * col + row]; }
    float operator()(int row, int col) const { return mEl[4 * col + row]; }

    /** Storage access: element i is (row i % 4, column i / 4). */
    float& operator[](int i) { return mEl[i]; }
    float operator[](int i) const { return mEl[i]; }
    const float* Data() const { return mEl; }

    /** The translation. */
    Vector3f Pos() const { return Vector3f(mEl[12], mEl[13], mEl[14]); }
    void SetPos(const Vector3f& t)
    {
        mEl[12] = t.x(); mEl[13] = t.y(); mEl[14] = t.z();
    }

    /** Rows 0..2 of column c. */
    Vector3f Column(int c) const { return Vector3f(mEl[4 * c], mEl[4 * c + 1], mEl[4 * c + 2]); }
    void SetColumn(int c, const Vector3f& v)
    {
        mEl[4 * c] = v.x(); mEl[4 * c + 1] = v.y(); mEl[4 * c + 2] = v.z();
    }

    /** Columns 0..2 of row r. */
    Vector3f Row(int r) const { return Vector3f(mEl[r], mEl[4 + r], mEl[8 + r]); }
    void SetRow(int r, const Vector3f& v)
    {
        mEl[r] = v.x(); mEl[4 + r] = v.y(); mEl[8 + r] = v.z();
    }

    /** The full 4x4 product. */
    Matrix operator*(const Matrix& m) const;
    Matrix& operator*=(const Matrix& m) { return *this = *this * m; }

    /** The rotation part applied to v. */
    Vector3f Rotate(const Vector3f& v) const
    {
        return Vector3f(mEl[0] * v.x() + mEl[4] * v.y() + mEl[8] * v.z(),
                        mEl[1] * v.x() + mEl[5] * v.y() + mEl[9] * v.z(),
                        mEl[2] * v.x() + mEl[6] * v.y() + mEl[10] * v.z());
    }

    /** The transposed rotation part applied to v: the inverse rotation of an orthonormal one. */
    Vector3f InverseRotate(const Vector3f& v) const
    {
        return Vector3f(mEl[0] * v.x() + mEl[1] * v.y() + mEl[2] * v.z(),
                        mEl[4] * v.x() + mEl[5] * v.y() + mEl[6] * v.z(),
                        mEl[8] * v.x() + mEl[9] * v.y() + mEl[10] * v.z());
    }

    /** The pose applied to the point p: rotation times p plus translation. */
    Vector3f Transform(const Vector3f& p) const { return Rotate(p) + Pos(); }
    Vector3f operator*(const Vector3f& p) const { return Transform(p); }

    /** The inverse of a rigid pose: transposed rotation, translation -R^T t;
     *  the fourth row is kept as it is.
     */
    Matrix RigidInverse() const;

    /** The transposed rotation part, with the identity's fourth row and column. */
    Matrix RotationInverse() const;

private:
    float mEl[16];
};

} // namespace salt

#endif // SALT_MATRIX_H
