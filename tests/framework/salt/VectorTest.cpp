/*
 * Checks Vector3f and Vector2f: element access, arithmetic, dot and cross products, length and
 * normalisation. Exact equality is used where the values are representable in float.
 */
#include "salt/Vector2f.h"
#include "salt/Vector3f.h"
#include "support/SaltMatchers.h"

#include <gtest/gtest.h>

using salt::Vector2f;
using salt::Vector3f;

TEST(Vector3fTest, DefaultIsZeroAndAccessorsAgree)
{
    Vector3f v;
    EXPECT_EQ(v, Vector3f(0, 0, 0));
    // x(), operator[] and z() all return writable references to the same three elements.
    v.x() = 1;
    v[1] = 2;
    v.z() = 3;
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v.y(), 2);
    EXPECT_EQ(v[2], 3);
}

TEST(Vector3fTest, Arithmetic)
{
    const Vector3f a(1, 2, 3);
    const Vector3f b(4, -5, 6);
    EXPECT_EQ(a + b, Vector3f(5, -3, 9));
    EXPECT_EQ(a - b, Vector3f(-3, 7, -3));
    EXPECT_EQ(-a, Vector3f(-1, -2, -3));
    EXPECT_EQ(a * 2, Vector3f(2, 4, 6));
    EXPECT_EQ(2 * a, Vector3f(2, 4, 6));
    // −2.5 is exact in binary, so exact equality holds.
    EXPECT_EQ(b / 2, Vector3f(2, -2.5f, 3));
    Vector3f c = a;
    c += b;
    c -= a;
    c *= 3;
    c /= 3;
    // a + b − a and ×3 ÷3 are exact for these small integers, so c ends up equal to b.
    EXPECT_EQ(c, b);
}

TEST(Vector3fTest, DotCrossAndLength)
{
    const Vector3f a(1, 2, 3);
    const Vector3f b(4, -5, 6);
    // 1·4 + 2·(−5) + 3·6 = 12.
    EXPECT_FLOAT_EQ(a.Dot(b), 12);
    EXPECT_EQ(Vector3f(1, 0, 0).Cross(Vector3f(0, 1, 0)), Vector3f(0, 0, 1));
    // The cross product is perpendicular to both operands, so both dot products are zero.
    const Vector3f c = a.Cross(b);
    EXPECT_FLOAT_EQ(c.Dot(a), 0);
    EXPECT_FLOAT_EQ(c.Dot(b), 0);
    // 4 + 9 + 36 = 49, whose root is 7.
    EXPECT_FLOAT_EQ(Vector3f(2, 3, 6).Length(), 7);
    EXPECT_FLOAT_EQ(Vector3f(2, 3, 6).SquareLength(), 49);
}

TEST(Vector3fTest, NormalizedHasUnitLengthAndZeroStaysZero)
{
    const Vector3f n = Vector3f(0, 3, 4).Normalized();
    EXPECT_FLOAT_EQ(n.y(), 0.6f);
    EXPECT_FLOAT_EQ(n.z(), 0.8f);
    // The zero vector normalises to zero instead of dividing by a zero length.
    EXPECT_EQ(Vector3f().Normalized(), Vector3f());
    Vector3f v(0, 0, -2);
    v.Normalize();
    EXPECT_EQ(v, Vector3f(0, 0, -1));
}

TEST(Vector2fTest, ArithmeticAndGeometry)
{
    const Vector2f a(3, 4);
    const Vector2f b(1, -2);
    EXPECT_EQ(Vector2f(), Vector2f(0, 0));
    EXPECT_EQ(a + b, Vector2f(4, 2));
    EXPECT_EQ(a - b, Vector2f(2, 6));
    EXPECT_EQ(-b, Vector2f(-1, 2));
    EXPECT_EQ(0.5f * a, Vector2f(1.5f, 2));
    EXPECT_EQ(a / 2, Vector2f(1.5f, 2));
    EXPECT_FLOAT_EQ(a.Dot(b), -5);
    EXPECT_FLOAT_EQ(a.Length(), 5);
    EXPECT_FLOAT_EQ(a.SquareLength(), 25);
    // The 3-4-5 triangle gives 0.6 and 0.8, and exact equality relies on the division rounding to
    // the same floats as the literals.
    EXPECT_EQ(a.Normalized(), Vector2f(0.6f, 0.8f));
    EXPECT_EQ(Vector2f().Normalized(), Vector2f());
    Vector2f c = a;
    c += b;
    c -= b;
    c *= 2;
    c /= 2;
    // [] is writable; (3,4) becomes (3,5).
    c[1] += 1;
    EXPECT_EQ(c, Vector2f(3, 5));
}
