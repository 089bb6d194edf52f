/*
 * Small value type for 3-D float arithmetic used for positions, directions and velocities. It
 * provides component access by name or index, element-wise sum, difference and negation, scaling
 * from either side, exact equality, dot and cross products, length, and normalisation that maps
 * the zero vector to zero.
 */
#ifndef SALT_VECTOR3F_H
#define SALT_VECTOR3F_H

#include <cmath>

namespace salt
{

/** A 3-D vector of floats (x, y, z); zero when default-constructed. */
class Vector3f
{
public:
    Vector3f() : mEl{0.0f, 0.0f, 0.0f} {}
    Vector3f(float x, float y, float z) : mEl{x, y, z} {}

    float& x() { return mEl[0]; }
    float& y() { return mEl[1]; }
    float& z() { return mEl[2]; }
    float x() const { return mEl[0]; }
    float y() const { return mEl[1]; }
    float z() const { return mEl[2]; }

    float& operator[](int i) { return mEl[i]; }
    float operator[](int i) const { return mEl[i]; }

    Vector3f operator+(const Vector3f& v) const
    {
        return Vector3f(mEl[0] + v.mEl[0], mEl[1] + v.mEl[1], mEl[2] + v.mEl[2]);
    }
    Vector3f operator-(const Vector3f& v) const
    {
        return Vector3f(mEl[0] - v.mEl[0], mEl[1] - v.mEl[1], mEl[2] - v.mEl[2]);
    }
    Vector3f operator-() const { return Vector3f(-mEl[0], -mEl[1], -mEl[2]); }
    Vector3f operator*(float s) const { return Vector3f(mEl[0] * s, mEl[1] * s, mEl[2] * s); }
    Vector3f operator/(float s) const { return Vector3f(mEl[0] / s, mEl[1] / s, mEl[2] / s); }

    Vector3f& operator+=(const Vector3f& v)
    {
        mEl[0] += v.mEl[0]; mEl[1] += v.mEl[1]; mEl[2] += v.mEl[2];
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        mEl[0] -= v.mEl[0]; mEl[1] -= v.mEl[1]; mEl[2] -= v.mEl[2];
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        mEl[0] *= s; mEl[1] *= s; mEl[2] *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        mEl[0] /= s; mEl[1] /= s; mEl[2] /= s;
        return *this;
    }

    bool operator==(const Vector3f& v) const
    {
        // Exact float comparison: no tolerance is applied.
        return mEl[0] == v.mEl[0] && mEl[1] == v.mEl[1] && mEl[2] == v.mEl[2];
    }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    float Dot(const Vector3f& v) const { return mEl[0] * v.mEl[0] + mEl[1] * v.mEl[1] + mEl[2] * v.mEl[2]; }

    // Right-handed cross product: (1, 0, 0) cross (0, 1, 0) works out to (0*0 - 0*1, 0*0 - 1*0,
    // 1*1 - 0*0) = (0, 0, 1).
    Vector3f Cross(const Vector3f& v) const
    {
        return Vector3f(mEl[1] * v.mEl[2] - mEl[2] * v.mEl[1],
                        mEl[2] * v.mEl[0] - mEl[0] * v.mEl[2],
                        mEl[0] * v.mEl[1] - mEl[1] * v.mEl[0]);
    }

    // The dot product with itself, x² + y² + z², avoids the square root when only comparing
    // lengths.
    float SquareLength() const { return Dot(*this); }
    float Length() const { return std::sqrt(SquareLength()); }

    /** The unit vector along this one; the zero vector stays zero rather than becoming NaN. */
    Vector3f Normalized() const
    {
        const float length = Length();
        // Example: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8); a zero length returns the
        // default zero vector.
        return length > 0.0f ? *this / length : Vector3f();
    }

    void Normalize() { *this = Normalized(); }

private:
    float mEl[3];
};

// Lets the scale factor stand on the left, as in 0.5f * v.
inline Vector3f operator*(float s, const Vector3f& v) { return v * s; }

} // namespace salt

#endif // SALT_VECTOR3F_H
