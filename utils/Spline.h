#ifndef UTILS_SPLINE_H
#define UTILS_SPLINE_H

#include <vector>

/** An interpolating cubic spline over a handful of knots, with each end either
 *  clamped to a slope or natural. Use: Set, then SolveSecondDerivatives, then any
 *  number of GetYGivenX. Messages go to standard output, without a line end.
 */
class Spline
{
public:
    /** A slope above this marks a natural end (second derivative 0). */
    static constexpr float kNaturalSlope = 9.9e29f;

    Spline() = default;
    Spline(const Spline&) = delete;
    Spline& operator=(const Spline&) = delete;

    /** Stores n knots (abscissae strictly increasing) and the end slopes; does not solve. */
    void Set(const float* x, const float* y, int n, float startSlope, float endSlope);

    /** Computes the second derivatives at the knots; false when one came out NaN or
     *  when there are fewer than two knots. */
    bool SolveSecondDerivatives();

    /** The value (der 0), first (1) or second (2) derivative at x; a larger der gives 0.
     *  A spline of fewer than two knots or not yet solved gives 0. */
    float GetYGivenX(float x, int der) const;

private:
    std::vector<float> mX;
    std::vector<float> mY;
    std::vector<float> mY2;
    float mStartSlope = 0.0f;
    float mEndSlope = 0.0f;
    int mCount = 0;
    /** SolveSecondDerivatives has filled mY2 for the knots of the last Set. */
    bool mSolved = false;
};

#endif // UTILS_SPLINE_H
