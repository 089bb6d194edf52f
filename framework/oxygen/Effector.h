#ifndef OXYGEN_EFFECTOR_H
#define OXYGEN_EFFECTOR_H

#include "oxygen/Predicate.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <string>

namespace oxygen
{

/** An actuator of an agent: carries out the actions named after it. This base
 *  does nothing. */
class Effector : public zeitgeist::Leaf
{
public:
    /** The action name it answers to: its node name, unless the class fixes one. */
    virtual std::string GetPredicate() const { return GetName(); }

    /** Carries out one action of its name. */
    virtual void Realize(const Predicate& /*action*/) {}
};

/** Abstract: creates nothing. */
class Class_Effector : public zeitgeist::Class
{
public:
    Class_Effector() : Class("Effector") {}
    void DefineClass() override { AddBaseClass("zeitgeist/Leaf"); }
};

} // namespace oxygen

#endif
