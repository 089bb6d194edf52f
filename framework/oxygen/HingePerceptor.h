#ifndef OXYGEN_HINGEPERCEPTOR_H
#define OXYGEN_HINGEPERCEPTOR_H

#include "oxygen/Perceptor.h"

namespace oxygen
{

/** The angle of the hinge joint it sits in: "(HJ (n NAME) (ax DEG))", NAME being
 *  the perceptor's node name. */
class HingePerceptor : public Perceptor
{
public:
    bool Percept(PredicateList& predicates) override;
};

class Class_HingePerceptor : public zeitgeist::ConcreteClass<HingePerceptor>
{
public:
    Class_HingePerceptor() : ConcreteClass("HingePerceptor", "oxygen/Perceptor") {}
};

} // namespace oxygen

#endif
