#ifndef SOCCER_BEAMEFFECTOR_H
#define SOCCER_BEAMEFFECTOR_H

#include "oxygen/Effector.h"

namespace oxygen
{

/** "(beam X Y ROT)": puts the agent's robot at (X, Y) of its own team's frame
 *  (own goal at x = -15), facing ROT degrees (0 = towards the opponent goal),
 *  torso at kPlacementHeight, as the league's server does: only in BeforeKickOff,
 *  Goal_Left and Goal_Right, only for an agent in the game, X limited to the own
 *  half and Y to the field. Other actions are ignored. It sits on the torso. */
class BeamEffector : public Effector
{
public:
    std::string GetPredicate() const override { return "beam"; }
    void Realize(const Predicate& action) override;
};

class Class_BeamEffector : public zeitgeist::ConcreteClass<BeamEffector>
{
public:
    Class_BeamEffector() : ConcreteClass("BeamEffector", "oxygen/Effector") {}
};

} // namespace oxygen

#endif
