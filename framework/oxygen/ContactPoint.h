#ifndef OXYGEN_CONTACTPOINT_H
#define OXYGEN_CONTACTPOINT_H

#include "salt/Vector3f.h"

namespace oxygen
{

/** A contact of a collider in the last physics step: where it touched and the
 *  force the contact put on the collider's body, both in world coordinates. */
struct ContactPoint
{
    salt::Vector3f position;
    salt::Vector3f force;
};

} // namespace oxygen

#endif
