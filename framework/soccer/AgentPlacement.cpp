/*
 * Moves a robot rigidly so that its torso reaches a target position and heading. Every Body
 * reported for the agent is rotated and shifted about the torso, and its velocities are zeroed.
 */
#include "soccer/AgentPlacement.h"

#include "oxygen/Body.h"
#include "oxygen/SensorFormat.h"
#include "salt/Matrix.h"
#include "zeitgeist/Node.h"

#include <vector>

namespace oxygen
{

namespace
{
/** The robot faces along its own +y axis, which a heading of 0 turns onto +x. */
constexpr float kForwardOffsetDeg = -90.0f;
} // namespace

void PlaceAgent(const zeitgeist::Node& agent, Body& torso, const salt::Vector3f& pos, float heading)
{
    std::vector<std::shared_ptr<Body>> bodies;
    agent.ForEachDescendantOfType<Body>([&bodies](const auto& body) { bodies.push_back(body); });
    // The torso's pose is read once, before any body moves. Bodies handled after the torso itself,
    // if it is among them, therefore still use its old pose.
    const salt::Vector3f torsoPos = torso.GetPosition();
    // turn times the torso's current rotation equals RotationZ of the target, so the torso ends
    // upright. The angle is divided by kRadToDeg because RotationZ takes radians. With heading 0
    // the angle is -90 degrees, which turns the robot's +y onto +x.
    const salt::Matrix turn = salt::Matrix::RotationZ((heading + kForwardOffsetDeg) / kRadToDeg) *
                              torso.GetRotation().RotationInverse();
    for (const auto& body : bodies)
    {
        const salt::Vector3f p = body->GetPosition();
        const salt::Matrix rotation = body->GetRotation();
        body->SetPosition(turn.Rotate(p - torsoPos) + pos);
        body->SetRotation(turn * rotation);
        body->SetVelocity(salt::Vector3f());
        body->SetAngularVelocity(salt::Vector3f());
    }
}

} // namespace oxygen
