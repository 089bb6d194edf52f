/*
 * Cubic spline interpolation: Set copies the knots and clears mSolved, SolveSecondDerivatives
 * solves the tridiagonal system for the knot second derivatives by forward elimination and back
 * substitution, and GetYGivenX bisects for the enclosing interval and evaluates the cubic there.
 */
#include "utils/Spline.h"

#include <cmath>
#include <iostream>

namespace
{

bool IsNatural(float slope)
{
    // Strictly above: a slope equal to kNaturalSlope still clamps.
    return slope > Spline::kNaturalSlope;
}

} // namespace

void Spline::Set(const float* x, const float* y, int n, float startSlope, float endSlope)
{
    // A negative count becomes 0, leaving empty vectors that make solving fail.
    mCount = n > 0 ? n : 0;
    mX.assign(x, x + mCount);
    mY.assign(y, y + mCount);
    mY2.assign(mCount, 0.0f);
    mStartSlope = startSlope;
    mEndSlope = endSlope;
    mSolved = false;
}

bool Spline::SolveSecondDerivatives()
{
    // with fewer than two knots there is no interval to fit
    if (mCount < 2)
    {
        return false;
    }

    const int n = mCount;
    std::vector<float> u(n);
    if (IsNatural(mStartSlope))
    {
        mY2[0] = 0.0f;
        u[0] = 0.0f;
    }
    else
    {
        const float h = mX[1] - mX[0];
        mY2[0] = -0.5f;
        u[0] = (3.0f / h) * ((mY[1] - mY[0]) / h - mStartSlope);
    }

    for (int i = 1; i < n - 1; ++i)
    {
        const float sig = (mX[i] - mX[i - 1]) / (mX[i + 1] - mX[i - 1]);
        const float p = sig * mY2[i - 1] + 2.0f;
        // Until back substitution, mY2 holds elimination factors and u the right-hand sides.
        mY2[i] = (sig - 1.0f) / p;
        u[i] = (mY[i + 1] - mY[i]) / (mX[i + 1] - mX[i]) - (mY[i] - mY[i - 1]) / (mX[i] - mX[i - 1]);
        u[i] = (6.0f * u[i] / (mX[i + 1] - mX[i - 1]) - sig * u[i - 1]) / p;
    }

    float q = 0.0f;
    float v = 0.0f;
    if (!IsNatural(mEndSlope))
    {
        const float h = mX[n - 1] - mX[n - 2];
        q = 0.5f;
        v = (3.0f / h) * (mEndSlope - (mY[n - 1] - mY[n - 2]) / h);
    }
    // A natural end keeps q = v = 0, which forces y2[n-1] = 0.
    mY2[n - 1] = (v - q * u[n - 2]) / (q * mY2[n - 2] + 1.0f);

    for (int k = n - 2; k >= 0; --k)
    {
        mY2[k] = mY2[k] * mY2[k + 1] + u[k];
    }

    // mSolved is set before the NaN check, so a false result still leaves the spline evaluable.
    mSolved = true;
    for (float y2 : mY2)
    {
        if (std::isnan(y2))
        {
            return false;
        }
    }
    return true;
}

float Spline::GetYGivenX(float x, int der) const
{
    if (der < 0)
    {
        std::cout << "(Spline) GetYGivenX der error" << std::flush;
        return 0.0f;
    }
    if (!mSolved)
    {
        return 0.0f;
    }

    int lo = 0;
    int hi = mCount - 1;
    // Bisection ends with mX[lo] <= x <= mX[hi] inside the knots; an x outside them extrapolates
    // the first or last interval.
    while (hi - lo > 1)
    {
        const int mid = (lo + hi) / 2;
        if (x < mX[mid])
        {
            hi = mid;
        }
        else
        {
            lo = mid;
        }
    }

    const float h = mX[hi] - mX[lo];
    if (h == 0.0f)
    {
        std::cout << "Bad x input to routine splint" << std::flush;
    }
    // a and b weight the interval ends: at its midpoint both are 0.5.
    const float a = (mX[hi] - x) / h;
    const float b = (x - mX[lo]) / h;

    switch (der)
    {
    case 0:
        return a * mY[lo] + b * mY[hi] + ((a * a * a - a) * mY2[lo] + (b * b * b - b) * mY2[hi]) * (h * h) / 6.0f;
    case 1:
        return (mY[hi] - mY[lo]) / h - (3.0f * a * a - 1.0f) / 6.0f * h * mY2[lo] +
               (3.0f * b * b - 1.0f) / 6.0f * h * mY2[hi];
    case 2:
        return a * mY2[lo] + b * mY2[hi];
    default:
        return 0.0f;
    }
}
