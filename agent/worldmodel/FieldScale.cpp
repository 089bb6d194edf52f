#include "agent/worldmodel/FieldScale.h"

#include <cmath>

namespace
{
float AxisScale(float size, float written)
{
    return std::isfinite(size) && size > 0.0f ? size / written : 1.0f;
}
} // namespace

FieldScale::FieldScale(float length, float width)
    : mX(AxisScale(length, kWrittenLength)), mY(AxisScale(width, kWrittenWidth))
{
}
