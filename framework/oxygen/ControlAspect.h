#ifndef OXYGEN_CONTROLASPECT_H
#define OXYGEN_CONTROLASPECT_H

#include "zeitgeist/Leaf.h"

namespace oxygen
{

/** A rule of the game, kept as a child of the game-control server, which
 *  updates it once per cycle, right after the physics step. */
class ControlAspect : public zeitgeist::Leaf
{
public:
    /** Judges the cycle whose physics step of deltaTime seconds has just run. */
    virtual void Update(float deltaTime) = 0;
};

} // namespace oxygen

#endif
