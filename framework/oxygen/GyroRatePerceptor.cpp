/*
 * Reports the angular velocity of the enclosing Transform's body as a GYR predicate.
 */
#include "oxygen/GyroRatePerceptor.h"

#include "oxygen/Body.h"
#include "oxygen/FindAncestor.h"
#include "oxygen/SensorFormat.h"
#include "oxygen/Transform.h"

namespace oxygen
{

bool GyroRatePerceptor::Percept(PredicateList& predicates)
{
    auto transform = FindAncestor<Transform>(*this);
    auto body = transform ? transform->GetBody() : nullptr;
    if (!body)
    {
        return false;
    }
    // The world-frame rate is rotated into the body's own frame and scaled to degrees, so 1 rad/s
    // about z reads about 57.3.
    const salt::Vector3f rate = body->GetRotation().InverseRotate(body->GetAngularVelocity()) * kRadToDeg;
    Predicate& gyro = predicates.AddPredicate("GYR");
    AddNamed(gyro.GetParameters(), "n", GetName());
    AddNamed(gyro.GetParameters(), "rt", rate);
    return true;
}

} // namespace oxygen
