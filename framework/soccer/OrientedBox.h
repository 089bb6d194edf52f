#ifndef SOCCER_ORIENTEDBOX_H
#define SOCCER_ORIENTEDBOX_H

#include "salt/Matrix.h"
#include "salt/Vector3f.h"

namespace oxygen
{

/** A box turned in space, as the league's self-collision rule sees a robot's part. */
struct OrientedBox
{
    /** Centre and rotation: the columns of the rotation are the box's own x, y and z axes. */
    salt::Matrix pose;
    /** Half the side lengths along those axes. */
    salt::Vector3f halfLengths;

    /** The league server's separating-axis test: the boxes collide unless one of the
     *  15 axes (the six box axes and the nine cross products of an axis of each,
     *  taken unnormalised) separates them, i.e. the distance of the centres along it
     *  plus tolerance exceeds the sum of both boxes' projected half lengths. A cross
     *  product of parallel axes is null and always separates, so boxes with a pair
     *  of parallel axes never collide. */
    bool Collides(const OrientedBox& other, float tolerance) const;
};

} // namespace oxygen

#endif
