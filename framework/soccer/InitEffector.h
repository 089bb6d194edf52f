#ifndef SOCCER_INITEFFECTOR_H
#define SOCCER_INITEFFECTOR_H

#include "oxygen/Effector.h"

namespace oxygen
{

/** "(init (unum N)(teamname NAME))": enters the agent into the game (see
 *  GameStateAspect::InsertAgent) and, when it is accepted, puts its robot at
 *  the team's starting position, as the league's server does. It sits on the
 *  torso, whose body it places. */
class InitEffector : public Effector
{
public:
    std::string GetPredicate() const override { return "init"; }
    void Realize(const Predicate& action) override;
};

class Class_InitEffector : public zeitgeist::ConcreteClass<InitEffector>
{
public:
    Class_InitEffector() : ConcreteClass("InitEffector", "oxygen/Effector") {}
};

} // namespace oxygen

#endif
