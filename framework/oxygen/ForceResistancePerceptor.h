#ifndef OXYGEN_FORCERESISTANCEPERCEPTOR_H
#define OXYGEN_FORCERESISTANCEPERCEPTOR_H

#include "oxygen/Perceptor.h"

namespace oxygen
{

/** The contact force on the collider of the Transform it sits in (a foot), while
 *  it touches something: "(FRP (n NAME) (c X Y Z) (f X Y Z))" with the centre of
 *  pressure (m) and the total force (N), both in the part's own frame. Nothing
 *  while there is no contact. */
class ForceResistancePerceptor : public Perceptor
{
public:
    bool Percept(PredicateList& predicates) override;
};

class Class_ForceResistancePerceptor : public zeitgeist::ConcreteClass<ForceResistancePerceptor>
{
public:
    Class_ForceResistancePerceptor() : ConcreteClass("ForceResistancePerceptor", "oxygen/Perceptor") {}
};

} // namespace oxygen

#endif
