#ifndef OXYGEN_GYRORATEPERCEPTOR_H
#define OXYGEN_GYRORATEPERCEPTOR_H

#include "oxygen/Perceptor.h"

namespace oxygen
{

/** The angular velocity of the body of the Transform it sits in, in that body's
 *  own frame and degrees per second: "(GYR (n NAME) (rt X Y Z))". */
class GyroRatePerceptor : public Perceptor
{
public:
    bool Percept(PredicateList& predicates) override;
};

class Class_GyroRatePerceptor : public zeitgeist::ConcreteClass<GyroRatePerceptor>
{
public:
    Class_GyroRatePerceptor() : ConcreteClass("GyroRatePerceptor", "oxygen/Perceptor") {}
};

} // namespace oxygen

#endif
