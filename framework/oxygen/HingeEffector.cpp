/*
 * Turns a hinge action into a motor velocity for the parent hinge joint, clamped to the joint's
 * maximum speed.
 */
#include "oxygen/HingeEffector.h"

#include "oxygen/HingeJoint.h"

#include <algorithm>

namespace oxygen
{

void HingeEffector::Realize(const Predicate& action)
{
    auto joint = std::dynamic_pointer_cast<HingeJoint>(GetParent());
    float velocity = 0.0f;
    if (!joint || !Predicate::GetValue(Predicate::Iterator(action.GetParameters()), velocity) ||
        !joint->IsInsideLimits())
    {
        return;
    }
    const float maxSpeed = joint->GetMaxSpeed();
    // With a maximum speed of 0 the clamp range is [0, 0], so the joint is held still.
    joint->SetMotorVelocity(mFrozen ? 0.0f : std::clamp(velocity, -maxSpeed, maxSpeed));
}

} // namespace oxygen
