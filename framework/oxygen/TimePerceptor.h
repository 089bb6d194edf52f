#ifndef OXYGEN_TIMEPERCEPTOR_H
#define OXYGEN_TIMEPERCEPTOR_H

#include "oxygen/Perceptor.h"

namespace oxygen
{

/** The simulation clock: "(time (now T))", T in seconds. */
class TimePerceptor : public Perceptor
{
public:
    bool Percept(PredicateList& predicates) override;
};

class Class_TimePerceptor : public zeitgeist::ConcreteClass<TimePerceptor>
{
public:
    Class_TimePerceptor() : ConcreteClass("TimePerceptor", "oxygen/Perceptor") {}
};

} // namespace oxygen

#endif
