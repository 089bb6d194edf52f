#ifndef OXYGEN_HINGEEFFECTOR_H
#define OXYGEN_HINGEEFFECTOR_H

#include "oxygen/Effector.h"

namespace oxygen
{

/** Drives the hinge joint it sits in: "(NAME V)" sets the motor's target velocity
 *  to V rad/s, limited to the joint's maximum speed (HingeJoint::SetMaxSpeed; a
 *  joint without one does not move). The velocity holds until the next command,
 *  as on the league's server. As there, a command that finds the joint at or
 *  beyond one of its stops is dropped: the joint keeps its previous velocity.
 *  Unreadable values are ignored. A frozen effector (the league's self-collision
 *  rule) takes every command as velocity 0. */
class HingeEffector : public Effector
{
public:
    void Realize(const Predicate& action) override;

    void SetFrozen(bool frozen) { mFrozen = frozen; }
    bool IsFrozen() const { return mFrozen; }

private:
    bool mFrozen = false;
};

class Class_HingeEffector : public zeitgeist::ConcreteClass<HingeEffector>
{
public:
    Class_HingeEffector() : ConcreteClass("HingeEffector", "oxygen/Effector") {}
};

} // namespace oxygen

#endif
