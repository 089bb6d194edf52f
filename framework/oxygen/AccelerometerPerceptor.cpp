/*
 * Estimates a body's acceleration by differencing its velocity over physics time, removes gravity,
 * and reports the result in the body's frame as an ACC predicate. OnLink seeds the time, so the
 * first reading spans only the time since link.
 */
#include "oxygen/AccelerometerPerceptor.h"

#include "oxygen/Body.h"
#include "oxygen/FindAncestor.h"
#include "oxygen/Scene.h"
#include "oxygen/SensorFormat.h"
#include "oxygen/Transform.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setSensorName(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    std::string name;
    // A missing, extra or empty argument is refused and leaves the current name in place.
    if (!in.ReadExactly(name) || name.empty())
    {
        return false;
    }
    static_cast<AccelerometerPerceptor*>(obj)->SetSensorName(name);
    return true;
}
} // namespace

void Class_AccelerometerPerceptor::DefineClass()
{
    AddBaseClass("oxygen/Perceptor");
    AddFunction("setSensorName", &setSensorName);
}

void AccelerometerPerceptor::OnLink()
{
    if (auto scene = FindAncestor<Scene>(*this))
    {
        // Without this seed, the first reading would divide by the whole physics time since the
        // scene started.
        mLastTime = scene->GetPhysicsTime();
    }
}

bool AccelerometerPerceptor::Percept(PredicateList& predicates)
{
    auto scene = FindAncestor<Scene>(*this);
    auto transform = FindAncestor<Transform>(*this);
    auto body = transform ? transform->GetBody() : nullptr;
    if (!scene || !body)
    {
        return false;
    }
    const double now = scene->GetPhysicsTime();
    // Within one physics step the time difference is zero, so the old reading is kept rather than
    // dividing by zero.
    if (now > mLastTime)
    {
        const salt::Vector3f velocity = body->GetVelocity();
        const salt::Vector3f acceleration =
            (velocity - mLastVelocity) / static_cast<float>(now - mLastTime) - salt::Vector3f(0.0f, 0.0f, Scene::kGravity);
        // InverseRotate takes the world-frame vector into the body's own frame.
        mReading = body->GetRotation().InverseRotate(acceleration);
        mLastVelocity = velocity;
        mLastTime = now;
    }
    // A predicate is added on every successful query, even when no new reading was taken.
    Predicate& acc = predicates.AddPredicate("ACC");
    AddNamed(acc.GetParameters(), "n", mSensorName);
    AddNamed(acc.GetParameters(), "a", mReading);
    return true;
}

} // namespace oxygen
