/*
 * Wraps a degree angle into [-180, 180] with one fmod per side instead of repeated 360 steps.
 */
#include "utils/NormalizeAngle.h"

#include <cmath>

namespace
{
constexpr double kHalfTurn = 180.0;
constexpr double kFullTurn = 360.0;
} // namespace

double NormalizeAngle(double degrees)
{
    if (degrees > kHalfTurn)
    {
        // how far the stepwise subtraction would end above -180
        const double rest = std::fmod(degrees - kHalfTurn, kFullTurn);
        // A zero rest means an exact multiple, as 540, which stepping leaves at 180.
        return rest == 0.0 ? kHalfTurn : rest - kHalfTurn;
    }
    if (degrees < -kHalfTurn)
    {
        const double rest = std::fmod(-kHalfTurn - degrees, kFullTurn);
        return rest == 0.0 ? -kHalfTurn : kHalfTurn - rest;
    }
    return degrees;
}
