/*
 * Reports the contact force on the enclosing Transform's collider. It sums the forces of that
 * collider's scene contacts, finds a force-weighted centre of pressure, and writes both in the
 * Transform's frame.
 */
#include "oxygen/ForceResistancePerceptor.h"

#include "oxygen/Collider.h"
#include "oxygen/FindAncestor.h"
#include "oxygen/Scene.h"
#include "oxygen/SensorFormat.h"
#include "oxygen/Transform.h"

namespace oxygen
{

bool ForceResistancePerceptor::Percept(PredicateList& predicates)
{
    auto transform = FindAncestor<Transform>(*this);
    auto collider = transform ? transform->FindChildOfType<Collider>() : nullptr;
    auto scene = FindAncestor<Scene>(*this);
    if (!collider || !scene)
    {
        return false;
    }
    const std::vector<ContactPoint> contacts = scene->GetContacts(*collider);
    if (contacts.empty())
    {
        return false;
    }
    // the centre of pressure weighs each contact point by the force it carries
    salt::Vector3f force;
    salt::Vector3f weighted;
    salt::Vector3f points;
    float weight = 0.0f;
    for (const ContactPoint& contact : contacts)
    {
        const float magnitude = contact.force.Length();
        force += contact.force;
        weighted += contact.position * magnitude;
        points += contact.position;
        weight += magnitude;
    }
    // When every force is zero the weight is 0, so the plain mean of the points is used instead.
    // For example, 30 N at x 0 and 10 N at x 0.04 give a centre at x 0.01.
    const salt::Vector3f centre = weight > 0.0f ? weighted / weight : points / static_cast<float>(contacts.size());
    const salt::Matrix pose = transform->GetWorldTransform();
    Predicate& frp = predicates.AddPredicate("FRP");
    AddNamed(frp.GetParameters(), "n", GetName());
    AddNamed(frp.GetParameters(), "c", pose.RigidInverse().Transform(centre));
    // The force is a direction, not a point, so only the rotation is undone.
    AddNamed(frp.GetParameters(), "f", pose.InverseRotate(force));
    return true;
}

} // namespace oxygen
