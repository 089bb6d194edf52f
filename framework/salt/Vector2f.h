/*
 * Small value type for 2-D float arithmetic: component access by name or index, element-wise sum,
 * difference and negation, scaling by a float from either side, exact equality, dot product and
 * length, and normalisation that maps the zero vector to zero.
 */
#ifndef SALT_VECTOR2F_H
#define SALT_VECTOR2F_H

#include <cmath>

namespace salt
{

/** A 2-D vector of floats (x, y); zero when default-constructed. */
class Vector2f
{
public:
    Vector2f() : mEl{0.0f, 0.0f} {}
    Vector2f(float x, float y) : mEl{x, y} {}

    float& x() { return mEl[0]; }
    float& y() { return mEl[1]; }
    float x() const { return mEl[0]; }
    float y() const { return mEl[1]; }

    float& operator[](int i) { return mEl[i]; }
    float operator[](int i) const { return mEl[i]; }

    Vector2f operator+(const Vector2f& v) const { return Vector2f(mEl[0] + v.mEl[0], mEl[1] + v.mEl[1]); }
    Vector2f operator-(const Vector2f& v) const { return Vector2f(mEl[0] - v.mEl[0], mEl[1] - v.mEl[1]); }
    Vector2f operator-() const { return Vector2f(-mEl[0], -mEl[1]); }
    Vector2f operator*(float s) const { return Vector2f(mEl[0] * s, mEl[1] * s); }
    Vector2f operator/(float s) const { return Vector2f(mEl[0] / s, mEl[1] / s); }

    Vector2f& operator+=(const Vector2f& v) { mEl[0] += v.mEl[0]; mEl[1] += v.mEl[1]; return *this; }
    Vector2f& operator-=(const Vector2f& v) { mEl[0] -= v.mEl[0]; mEl[1] -= v.mEl[1]; return *this; }
    Vector2f& operator*=(float s) { mEl[0] *= s; mEl[1] *= s; return *this; }
    Vector2f& operator/=(float s) { mEl[0] /= s; mEl[1] /= s; return *this; }

    // Components are compared exactly, so values that differ only by rounding count as unequal.
    bool operator==(const Vector2f& v) const { return mEl[0] == v.mEl[0] && mEl[1] == v.mEl[1]; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    float Dot(const Vector2f& v) const { return mEl[0] * v.mEl[0] + mEl[1] * v.mEl[1]; }
    float SquareLength() const { return Dot(*this); }
    float Length() const { return std::sqrt(SquareLength()); }

    /** The unit vector along this one; the zero vector stays zero rather than becoming NaN. */
    Vector2f Normalized() const
    {
        const float length = Length();
        // Example: (3, 4) has length 5 and becomes (0.6, 0.8); the length > 0 test keeps the zero
        // vector from being divided by zero.
        return length > 0.0f ? *this / length : Vector2f();
    }

    void Normalize() { *this = Normalized(); }

private:
    float mEl[2];
};

// Lets the scale factor stand on the left, as in 2.0f * v, by forwarding to the member operator.
inline Vector2f operator*(float s, const Vector2f& v) { return v * s; }

} // namespace salt

#endif // SALT_VECTOR2F_H
