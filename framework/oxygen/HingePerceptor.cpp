/*
 * Reports the parent hinge joint's angle in degrees as an HJ predicate named after the perceptor.
 * A perceptor that is not under a hinge reports nothing.
 */
#include "oxygen/HingePerceptor.h"

#include "oxygen/HingeJoint.h"
#include "oxygen/SensorFormat.h"

namespace oxygen
{

bool HingePerceptor::Percept(PredicateList& predicates)
{
    auto joint = std::dynamic_pointer_cast<HingeJoint>(GetParent());
    if (!joint)
    {
        return false;
    }
    Predicate& hinge = predicates.AddPredicate("HJ");
    AddNamed(hinge.GetParameters(), "n", GetName());
    AddNamed(hinge.GetParameters(), "ax", ToDegrees(joint->GetAngle()));
    return true;
}

} // namespace oxygen
