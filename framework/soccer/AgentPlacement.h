#ifndef SOCCER_AGENTPLACEMENT_H
#define SOCCER_AGENTPLACEMENT_H

#include "salt/Vector3f.h"

namespace zeitgeist
{
class Node;
}

namespace oxygen
{

class Body;

/** Height of the torso centre of a robot placed on the field (m). */
constexpr float kPlacementHeight = 0.4f;

/** Moves an agent's robot rigidly, as the server's beam and init do: the torso
 *  body lands at pos, upright, facing heading (degrees in the field frame, 0 =
 *  along +x, counter-clockwise positive); every body below agent keeps its pose
 *  relative to the torso and comes to rest. */
void PlaceAgent(const zeitgeist::Node& agent, Body& torso, const salt::Vector3f& pos, float heading);

} // namespace oxygen

#endif
