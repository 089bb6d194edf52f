/*
 * Turns the field's length, width and goal width into factors against the written 12 x 8 field,
 * each falling back to 1, or to no end shift, when its size is not a finite positive number; Place
 * then moves a written point by what it is tied to.
 */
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

// The end shift is half the extra length: a 15 m field gives (15 - 12) * 0.5 = 1.5 m beyond each
// written goal line, and x scales by 15 / 12 = 1.25.
FieldScale::FieldScale(float length, float width, float goalWidth)
    : mX(AxisScale(length, kWrittenLength)), mY(AxisScale(width, kWrittenWidth)),
      mEndShift(IsSize(length) ? (length - kWrittenLength) * 0.5f : 0.0f),
      mGoal(AxisScale(goalWidth, kWrittenGoalWidth))
{
}

salt::Vector2f FieldScale::Place(const salt::Vector2f& p, Tie tie) const
{
    switch (tie)
    {
    case Tie::CentreSpot: return p;
    case Tie::GoalLine: return salt::Vector2f(ByGoalLine(p.x()), Y(p.y()));
    case Tie::Field: break;
    }
    return Place(p);
}

salt::Vector3f FieldScale::Place(const salt::Vector3f& p, Tie tie) const
{
    const salt::Vector2f placed = Place(salt::Vector2f(p.x(), p.y()), tie);
    return salt::Vector3f(placed.x(), placed.y(), p.z());
}
