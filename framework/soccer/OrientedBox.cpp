/*
 * Tests two turned boxes for overlap by projecting the offset between their centres and both boxes
 * onto fifteen candidate axes. ProjectedRadius gives each box's extent along one such axis.
 */
#include "soccer/OrientedBox.h"

#include <array>
#include <cmath>

namespace oxygen
{

namespace
{
/** The sum of a box's half lengths projected onto axis. */
float ProjectedRadius(const OrientedBox& box, const salt::Vector3f& axis)
{
    float radius = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        // |column · axis| scales this half length onto the axis. For an unnormalised axis the
        // radius grows with the axis's length, just as the projected distance does.
        radius += box.halfLengths[k] * std::fabs(box.pose.Column(k).Dot(axis));
    }
    return radius;
}
} // namespace

bool OrientedBox::Collides(const OrientedBox& other, float tolerance) const
{
    std::array<salt::Vector3f, 15> axes;
    for (int i = 0; i < 3; ++i)
    {
        axes[i] = pose.Column(i);
        axes[3 + i] = other.pose.Column(i);
        for (int j = 0; j < 3; ++j)
        {
            // Slots 6 to 14 hold own axis i crossed with other axis j. For example, i = 1 and j =
            // 2 land in slot 6 + 3 + 2 = 11.
            axes[6 + 3 * i + j] = pose.Column(i).Cross(other.pose.Column(j));
        }
    }
    const salt::Vector3f distance = other.pose.Pos() - pose.Pos();
    for (const salt::Vector3f& axis : axes)
    {
        if (std::fabs(distance.Dot(axis)) + tolerance > ProjectedRadius(*this, axis) + ProjectedRadius(other, axis))
        {
            return false;
        }
    }
    return true;
}

} // namespace oxygen
