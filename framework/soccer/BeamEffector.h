#ifndef SOCCER_BEAMEFFECTOR_H
#define SOCCER_BEAMEFFECTOR_H

#include "oxygen/Effector.h"

#include <random>

namespace oxygen
{

/** "(beam X Y ROT)": puts the agent's robot at (X, Y) of its own team's frame
 *  (own goal at x = -15), facing ROT degrees (0 = towards the opponent goal),
 *  torso at kPlacementHeight, as the league's server does: only in BeforeKickOff,
 *  Goal_Left and Goal_Right, only for an agent in the game, X limited to the own
 *  half and Y to the field. Other actions are ignored. It sits on the torso.
 *
 * With noise on (the script variable "Soccer.BeamNoise", read when the effector
 * is linked), the server's placement error is added to the limited target:
 * uniform within +-0.05 m on X and Y and +-10 degrees on ROT. */
class BeamEffector : public Effector
{
public:
    BeamEffector();

    void OnLink() override;
    std::string GetPredicate() const override { return "beam"; }
    void Realize(const Predicate& action) override;

    void SetNoise(bool on) { mNoise = on; }

private:
    void AddNoise(float& x, float& y, float& rot);

    bool mNoise = false;
    std::mt19937 mRandom;
};

class Class_BeamEffector : public zeitgeist::ConcreteClass<BeamEffector>
{
public:
    Class_BeamEffector() : ConcreteClass("BeamEffector", "oxygen/Effector") {}
};

} // namespace oxygen

#endif
