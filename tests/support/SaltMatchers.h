#ifndef TESTS_SUPPORT_SALTMATCHERS_H
#define TESTS_SUPPORT_SALTMATCHERS_H

#include "salt/Matrix.h"
#include "salt/Vector2f.h"
#include "salt/Vector3f.h"

#include <gmock/gmock.h>

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

// Matchers that compare salt's vectors and matrices within a tolerance, and
// printers that show their components. Include this header in every test
// source of an executable that prints salt values, so that all of them print
// alike.

/** Pi as a float, for angles in tests. */
constexpr float kPi = 3.14159265358979f;

namespace salt_matchers
{

/** The fewest digits that read back as the same float, so that values a bit
 *  apart never print alike. */
inline std::string FloatText(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

/** The same test as EXPECT_NEAR's: the difference, taken in double, is at most the tolerance. */
inline bool Near(float actual, float expected, double tolerance)
{
    return std::fabs(static_cast<double>(actual) - static_cast<double>(expected)) <= tolerance;
}

inline void PrintVector(const salt::Vector3f& v, std::ostream* os)
{
    *os << "(" << FloatText(v.x()) << ", " << FloatText(v.y()) << ", " << FloatText(v.z()) << ")";
}

inline void PrintVector(const salt::Vector2f& v, std::ostream* os)
{
    *os << "(" << FloatText(v.x()) << ", " << FloatText(v.y()) << ")";
}

/** The upper-left size x size block, row by row: "[a, b; c, d]". */
inline void PrintBlock(const salt::Matrix& m, int size, std::ostream* os)
{
    *os << "[";
    for (int r = 0; r < size; ++r)
    {
        for (int c = 0; c < size; ++c)
        {
            *os << (c == 0 ? (r == 0 ? "" : "; ") : ", ") << FloatText(m(r, c));
        }
    }
    *os << "]";
}

/** For salt::Vector3f (size 3) and salt::Vector2f (size 2). */
template <class Vector, int Size> class VectorNearMatcher : public testing::MatcherInterface<const Vector&>
{
public:
    VectorNearMatcher(const Vector& expected, double tolerance) : mExpected(expected), mTolerance(tolerance) {}

    bool MatchAndExplain(const Vector& actual, testing::MatchResultListener* listener) const override
    {
        static const char* const kNames[] = {"x", "y", "z"};
        bool near = true;
        for (int i = 0; i < Size; ++i)
        {
            if (!Near(actual[i], mExpected[i], mTolerance))
            {
                *listener << (near ? "whose " : ", ") << kNames[i] << " = " << FloatText(actual[i]) << " is off by "
                          << std::fabs(static_cast<double>(actual[i]) - mExpected[i]);
                near = false;
            }
        }
        return near;
    }

    void DescribeTo(std::ostream* os) const override
    {
        *os << "is within " << mTolerance << " of ";
        PrintVector(mExpected, os);
        *os << " in every component";
    }

    void DescribeNegationTo(std::ostream* os) const override
    {
        *os << "is not within " << mTolerance << " of ";
        PrintVector(mExpected, os);
        *os << " in every component";
    }

private:
    Vector mExpected;
    double mTolerance;
};

/** Compares the upper-left size x size block element by element. */
class BlockNearMatcher : public testing::MatcherInterface<const salt::Matrix&>
{
public:
    BlockNearMatcher(const salt::Matrix& expected, int size, double tolerance)
        : mExpected(expected), mSize(size), mTolerance(tolerance)
    {
    }

    bool MatchAndExplain(const salt::Matrix& actual, testing::MatchResultListener* listener) const override
    {
        bool near = true;
        for (int r = 0; r < mSize; ++r)
        {
            for (int c = 0; c < mSize; ++c)
            {
                if (!Near(actual(r, c), mExpected(r, c), mTolerance))
                {
                    *listener << (near ? "whose " : ", ") << "(" << r << ", " << c << ") = " << FloatText(actual(r, c))
                              << " is off by " << std::fabs(static_cast<double>(actual(r, c)) - mExpected(r, c));
                    near = false;
                }
            }
        }
        return near;
    }

    void DescribeTo(std::ostream* os) const override { Describe("is", os); }

    void DescribeNegationTo(std::ostream* os) const override { Describe("is not", os); }

private:
    void Describe(const char* verb, std::ostream* os) const
    {
        *os << (mSize == 3 ? "has a rotation that " : "") << verb << " within " << mTolerance << " of ";
        PrintBlock(mExpected, mSize, os);
        *os << " in every element";
    }

    salt::Matrix mExpected;
    int mSize;
    double mTolerance;
};

} // namespace salt_matchers

namespace salt
{

// Found by GoogleTest through the argument's namespace, so that failures show the
// components instead of the object's bytes.
inline void PrintTo(const Vector3f& v, std::ostream* os)
{
    salt_matchers::PrintVector(v, os);
}

inline void PrintTo(const Vector2f& v, std::ostream* os)
{
    salt_matchers::PrintVector(v, os);
}

inline void PrintTo(const Matrix& m, std::ostream* os)
{
    salt_matchers::PrintBlock(m, 4, os);
}

} // namespace salt

/** Matches a vector whose every component is within tolerance of expected's. */
inline testing::Matcher<const salt::Vector3f&> VectorNear(const salt::Vector3f& expected, double tolerance)
{
    return testing::MakeMatcher(new salt_matchers::VectorNearMatcher<salt::Vector3f, 3>(expected, tolerance));
}

inline testing::Matcher<const salt::Vector2f&> VectorNear(const salt::Vector2f& expected, double tolerance)
{
    return testing::MakeMatcher(new salt_matchers::VectorNearMatcher<salt::Vector2f, 2>(expected, tolerance));
}

/** Matches a matrix whose every element is within tolerance of expected's. */
inline testing::Matcher<const salt::Matrix&> MatrixNear(const salt::Matrix& expected, double tolerance)
{
    return testing::MakeMatcher(new salt_matchers::BlockNearMatcher(expected, 4, tolerance));
}

/** Matches a matrix whose rotation, the upper-left 3x3 block, is within tolerance
 *  of expected's element by element; the rest is not compared. */
inline testing::Matcher<const salt::Matrix&> RotationNear(const salt::Matrix& expected, double tolerance)
{
    return testing::MakeMatcher(new salt_matchers::BlockNearMatcher(expected, 3, tolerance));
}

#endif
