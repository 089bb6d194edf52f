#include "agent/worldmodel/FieldScale.h"

namespace
{
bool IsSize(float size)
{
    return std::isfinite(size) && size > 0.0f;
}

float AxisScale(float size, float written)
{
    return IsSize(size) ? size / written : 1.0f;
}
} // namespace

FieldScale::FieldScale(float length, float width, float goalWidth)
    : mX(AxisScale(length, kWrittenLength)), mY(AxisScale(width, kWrittenWidth)),
      mEndShift(IsSize(length) ? (length - kWrittenLength) * 0.5f : 0.0f),
      mGoal(AxisScale(goalWidth, kWrittenGoalWidth))
{
}
