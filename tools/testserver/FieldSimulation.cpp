/*
 * Wraps the framework's simulation in one object that the test server drives. The constructor
 * starts the framework, switches on the league's beam and vision noise, and looks up the game
 * control, game state, rule aspect, ball and the walls' enclosure; mReady records whether all of
 * them were found. Robots enter by AddRobot, which builds each new one clear of those already
 * waiting, and leave by RemoveRobot. Each cycle, an agent's text is parsed and realized, Step
 * advances physics and clock, and Perceive returns the message to send back. The ground-truth
 * getters, PlaceBall, MoveRobot and the failure checks all read or clamp against the same
 * enclosure, mInside.
 */
#include "FieldSimulation.h"

#include "oxygen/AgentAspect.h"
#include "oxygen/Ball.h"
#include "oxygen/Body.h"
#include "oxygen/BoxCollider.h"
#include "oxygen/Collider.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/Scene.h"
#include "oxygen/SimulationServer.h"
#include "oxygen/Transform.h"
#include "soccer/VisionPerceptor.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

namespace testserver
{

namespace
{
const std::string kScenePath = "/usr/scene";
/** The robot scene's torso: the Transform "body" in the robot's space "spacenao". */
const std::string kRobotSpace = "spacenao";
const std::string kTorso = "body";
const std::string kBeamNoise = "Soccer.BeamNoise";
const std::string kVisionNoise = "Soccer.VisionNoise";
/** Robots waiting for their init stand at least this far apart (m): robots built
 *  into each other push the physics into thousands of contacts. */
constexpr float kWaitingSpacing = 1.0f;
/** Ball contacts below this height are with the ground. */
constexpr float kGroundContactHeight = 0.01f;
/** The field scene's walls, by the sides of the field they stand at. */
const std::string kWallLeft = "WallLeft";
const std::string kWallRight = "WallRight";
const std::string kWallBottom = "WallBottom";
const std::string kWallTop = "WallTop";
/** Nothing in a game moves this fast (m/s): a body that does has exploded. */
constexpr float kMaxSpeed = 100.0f;
/** A body this far (m) beyond the walls or below the ground has gone through them. */
constexpr float kEscapeDistance = 1.0f;
/** A ball contact counts as a robot's touch when one of its bodies' centres is this close to it (m). */
constexpr float kTouchReach = 0.25f;

/** Calls visit on every descendant of node of class T. */
std::shared_ptr<oxygen::Body> TorsoOf(const oxygen::AgentAspect& aspect)
{
    // Walks from the agent aspect to its space node by name, then to the torso Transform by name;
    // any missing link gives a null body, which GetRobot turns into nullopt.
    auto space = std::dynamic_pointer_cast<zeitgeist::Node>(aspect.GetChild(kRobotSpace));
    auto torso = space ? std::dynamic_pointer_cast<oxygen::Transform>(space->GetChild(kTorso)) : nullptr;
    return torso ? torso->GetBody() : nullptr;
}

} // namespace

FieldSimulation::FieldSimulation() : Spark("../../"), mPlugin(GetZeitgeist())
{
    // Init's result is kept and later ANDed with every lookup below, so a failed start still runs
    // the rest of the constructor and is reported once, at its end.
    mReady = Init(0, nullptr);
    // the league's server measures vision and places beamed robots with errors
    if (auto script = GetScriptServer())
    {
        // Both variables are created as true, so every field starts with beam and vision noise on.
        script->CreateVariable(kBeamNoise, true);
        script->CreateVariable(kVisionNoise, true);
    }
    // the framework's notes would drown the server's own; warnings and errors stay
    GetLog().RemoveStream(&std::cout);
    mSimulation = GetSimulationServer();
    mGameControl = mSimulation ? mSimulation->GetGameControlServer() : nullptr;
    mGameState = oxygen::GameStateAspect::Find(*GetCore());
    mRules = oxygen::SoccerRuleAspect::Find(*GetCore());
    auto scene = std::dynamic_pointer_cast<oxygen::Scene>(GetCore()->Get(kScenePath));
    auto ball = scene ? scene->FindChildOfType<oxygen::Ball>() : nullptr;
    mBall = ball ? ball->GetBody() : nullptr;
    mBallCollider = ball ? ball->FindChildOfType<oxygen::Collider>() : nullptr;
    // The enclosure is looked up only when the scene exists; without it, mInside holds a default
    // Enclosure and mReady is false.
    const auto inside = scene ? FindEnclosure() : std::nullopt;
    mInside = inside.value_or(Enclosure());
    mReady = mReady && mGameControl && mGameState && mRules && mBall && mBallCollider && inside;
    if (!mReady)
    {
        GetLog().Error() << "(FieldSimulation) ERROR: the field did not start\n";
    }
}

bool FieldSimulation::AddRobot(int id, const std::string& robotScene)
{
    if (!mGameControl->AgentConnect(id))
    {
        return false;
    }
    auto aspect = mGameControl->GetAgentAspect(id);
    // The aspect is placed before its scene is imported, so the robot's bodies are built at the
    // free start and never inside another waiting robot.
    aspect->SetLocalPos(FindSceneStart());
    if (!aspect->ImportScene(robotScene, zeitgeist::ParameterList()))
    {
        // Undoes the AgentConnect above, so a failed import leaves no agent registered under id.
        mGameControl->AgentDisappear(id);
        return false;
    }
    return true;
}

salt::Vector3f FieldSimulation::FindSceneStart() const
{
    auto scene = std::static_pointer_cast<zeitgeist::Node>(GetCore()->Get(kScenePath));
    std::vector<salt::Vector3f> torsos;
    // Gathers the torso of every robot already in the scene, waiting or playing; aspects without a
    // torso are skipped.
    scene->ForEachDescendantOfType<oxygen::AgentAspect>([&torsos](const auto& aspect) {
        if (auto torso = TorsoOf(*aspect))
        {
            torsos.push_back(torso->GetPosition());
        }
    });
    // the scene's place, else the nearest free one beside it along the x axis: 0, +1, -1, +2, ...
    for (int step = 0;; ++step)
    {
        // Odd steps go to +x and even ones to -x; (step + 1) / 2 gives the distance in spacings.
        // Trace: step 0 gives 0, 1 gives +1, 2 gives -1, 3 gives +2. With torsos at x = 0 and x =
        // 1 (both at y = -1), steps 0 and 1 are taken, and step 2, at x = -1, is free, because its
        // distance of 1 m to x = 0 is not below the spacing.
        const float side = (step % 2 == 1) ? 1.0f : -1.0f;
        const salt::Vector3f start = kSceneStart + salt::Vector3f(side * ((step + 1) / 2) * kWaitingSpacing, 0, 0);
        // Only the horizontal distance is compared, so a torso at any height blocks a place; the
        // loop ends because finitely many torsos can block only finitely many places.
        const bool free = std::none_of(torsos.begin(), torsos.end(), [&start](const salt::Vector3f& torso) {
            return std::hypot(torso.x() - start.x(), torso.y() - start.y()) < kWaitingSpacing;
        });
        if (free)
        {
            return start;
        }
    }
}

void FieldSimulation::RemoveRobot(int id)
{
    mGameControl->AgentDisappear(id);
}

std::shared_ptr<oxygen::PredicateList> FieldSimulation::Parse(const std::string& text) const
{
    // A message that fails to parse gives an empty list rather than null, so Realize can take the
    // result unchecked.
    auto actions = mGameControl->GetParser()->Parse(text);
    return actions ? actions : std::make_shared<oxygen::PredicateList>();
}

void FieldSimulation::Realize(int id, const oxygen::PredicateList& actions)
{
    // An id with no agent aspect, such as one already removed, is ignored.
    if (auto aspect = mGameControl->GetAgentAspect(id))
    {
        aspect->RealizeActions(actions);
    }
}

void FieldSimulation::Step()
{
    mSimulation->Cycle();
}

std::string FieldSimulation::Perceive(int id)
{
    auto aspect = mGameControl->GetAgentAspect(id);
    // An unknown id yields an empty string.
    return aspect ? mGameControl->GetParser()->Generate(*aspect->QueryPerceptors()) : std::string();
}

void FieldSimulation::SetTeamNameView(int id, const std::map<std::string, std::string>& view)
{
    if (auto aspect = mGameControl->GetAgentAspect(id))
    {
        // Every vision perceptor in the robot gets the same view.
        aspect->ForEachDescendantOfType<oxygen::VisionPerceptor>(
            [&view](const std::shared_ptr<oxygen::VisionPerceptor>& camera) { camera->SetTeamNameView(view); });
    }
}

float FieldSimulation::GetTime() const
{
    return mSimulation->GetTime();
}

salt::Vector3f FieldSimulation::GetBallPos() const
{
    return mBall->GetPosition();
}

salt::Vector3f FieldSimulation::GetBallVel() const
{
    return mBall->GetVelocity();
}

std::optional<FieldSimulation::Enclosure> FieldSimulation::FindEnclosure() const
{
    // each wall's box: centre and half lengths
    std::map<std::string, std::pair<salt::Vector3f, salt::Vector3f>> walls;
    // The four walls are looked up by name under the scene; if any one is missing or has no box
    // collider, the whole enclosure is nullopt.
    for (const std::string& name : {kWallLeft, kWallRight, kWallBottom, kWallTop})
    {
        auto wall = std::dynamic_pointer_cast<oxygen::Transform>(GetCore()->Get(kScenePath + "/" + name));
        auto box = wall ? wall->FindChildOfType<oxygen::BoxCollider>() : nullptr;
        if (!box)
        {
            return std::nullopt;
        }
        // Each wall is kept as its world centre and half box lengths, so its faces lie at the
        // centre plus or minus the half length along an axis.
        walls[name] = {wall->GetWorldTransform().Pos(), box->GetBoxLengths() / 2.0f};
    }
    // towards picks the face that looks into the field: +1 for the left and bottom walls, -1 for
    // the right and top ones. For example, a left wall centred at x = -15 with a half length of
    // 0.5 has its inner face at x = -14.5.
    const auto innerFace = [&walls](const std::string& name, int axis, float towards) {
        return walls[name].first[axis] + towards * walls[name].second[axis];
    };
    // The enclosure's height is that of the lowest wall top, and its floor is the ground at z = 0.
    float top = std::numeric_limits<float>::max();
    for (const auto& [name, wall] : walls)
    {
        top = std::min(top, wall.first.z() + wall.second.z());
    }
    return Enclosure{{innerFace(kWallLeft, 0, 1.0f), innerFace(kWallBottom, 1, 1.0f), 0.0f},
                     {innerFace(kWallRight, 0, -1.0f), innerFace(kWallTop, 1, -1.0f), top}};
}

void FieldSimulation::PlaceBall(const salt::Vector3f& pos, const salt::Vector3f& vel)
{
    salt::Vector3f inside;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Clamping to the enclosure shrunk by the ball's radius keeps the whole ball inside; on z,
        // a ball placed below the ground is lifted to rest at 0.042 m.
        inside[axis] = std::clamp(pos[axis], mInside.low[axis] + kBallRadius, mInside.high[axis] - kBallRadius);
    }
    mBall->SetPosition(inside);
    mBall->SetVelocity(vel);
    // Spin is cleared as well, so the ball keeps no rotation from before; the body is enabled only
    // after its new state is set.
    mBall->SetAngularVelocity(salt::Vector3f());
    mBall->Enable();
}

std::vector<int> FieldSimulation::FindBallTouchers(const std::vector<int>& ids) const
{
    auto scene = std::dynamic_pointer_cast<oxygen::Scene>(GetCore()->Get(kScenePath));
    std::vector<int> touchers;
    for (const oxygen::ContactPoint& contact : scene->GetContacts(*mBallCollider))
    {
        // Contacts this low are the ball on the ground, not a touch.
        if (contact.position.z() < kGroundContactHeight)
        {
            continue;
        }
        int nearest = -1;
        // A contact counts for the robot whose body centre is strictly nearest to it within
        // kTouchReach. On a tie, the earlier id in ids wins. A contact with no robot body in
        // reach, such as one with a wall, counts for no one.
        float nearestDistance = kTouchReach;
        for (int id : ids)
        {
            for (const auto& body : GetBodies(id))
            {
                const float distance = (body->GetPosition() - contact.position).Length();
                if (distance < nearestDistance)
                {
                    nearest = id;
                    nearestDistance = distance;
                }
            }
        }
        // Each robot is listed once, in the order of its first touching contact.
        if (nearest >= 0 && std::find(touchers.begin(), touchers.end(), nearest) == touchers.end())
        {
            touchers.push_back(nearest);
        }
    }
    return touchers;
}

void FieldSimulation::MoveRobot(int id, const salt::Vector3f& torso)
{
    // The current torso comes from GetRobot, so a robot without a torso is left where it is.
    const auto robot = GetRobot(id);
    if (!robot)
    {
        return;
    }
    const auto bodies = GetBodies(id);
    // the robot's extent around its torso: every body's centre stays inside the
    // walls, as the ball's does, for a robot beyond them breaks its physics
    salt::Vector3f below;
    salt::Vector3f above;
    // below and above collect, per axis, how far any body centre reaches behind and ahead of the
    // torso; the torso's own zero offset keeps both non-negative.
    for (const auto& body : bodies)
    {
        const salt::Vector3f offset = body->GetPosition() - robot->torso;
        for (int axis = 0; axis < 3; ++axis)
        {
            below[axis] = std::max(below[axis], -offset[axis]);
            above[axis] = std::max(above[axis], offset[axis]);
        }
    }
    salt::Vector3f shift;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The target is clamped so that the robot's extents fit between the walls, then turned
        // into one shift applied to every body. With the right wall's face at x = 14.5 and a part
        // 0.3 m ahead of the torso, a target of x = 15 becomes 14.2.
        shift[axis] = std::clamp(torso[axis], mInside.low[axis] + below[axis], mInside.high[axis] - above[axis]) -
                      robot->torso[axis];
    }
    for (const auto& body : bodies)
    {
        body->SetPosition(body->GetPosition() + shift);
        // Velocities are zeroed so the moved robot starts at rest instead of carrying its old
        // motion to the new place.
        body->SetVelocity(salt::Vector3f());
        body->SetAngularVelocity(salt::Vector3f());
    }
}

std::optional<std::string> FieldSimulation::FindRobotFailure(int id) const
{
    // The first failing body gives the reason; a robot with no bodies never fails.
    for (const auto& body : GetBodies(id))
    {
        if (auto failure = FindFailure(*body))
        {
            return failure;
        }
    }
    return std::nullopt;
}

std::optional<std::string> FieldSimulation::FindBallFailure() const
{
    return FindFailure(*mBall);
}

std::optional<std::string> FieldSimulation::FindFailure(const oxygen::Body& body) const
{
    const salt::Vector3f pos = body.GetPosition();
    const salt::Vector3f vel = body.GetVelocity();
    const salt::Vector3f spin = body.GetAngularVelocity();
    const salt::Matrix rotation = body.GetRotation();
    bool finite = true;
    // All 16 entries of the rotation matrix and every axis of position, velocity and spin must be
    // finite; one NaN or infinity anywhere fails the body.
    for (int i = 0; i < 16; ++i)
    {
        finite = finite && std::isfinite(rotation[i]);
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        finite = finite && std::isfinite(pos[axis]) && std::isfinite(vel[axis]) && std::isfinite(spin[axis]);
    }
    if (!finite)
    {
        return "a body's state is not finite";
    }
    // The speed is computed in double from the three components; a speed of 123.456 m/s is
    // reported as "a body moves at 123 m/s", with three significant digits.
    const double speed = std::hypot(double{vel.x()}, double{vel.y()}, double{vel.z()});
    if (speed > kMaxSpeed)
    {
        std::ostringstream reason;
        reason << "a body moves at " << std::setprecision(3) << speed << " m/s";
        return reason.str();
    }
    // The margin is checked only against the four walls and the ground; nothing limits how high a
    // body may go.
    const bool escaped = pos.x() < mInside.low.x() - kEscapeDistance || pos.x() > mInside.high.x() + kEscapeDistance ||
                         pos.y() < mInside.low.y() - kEscapeDistance || pos.y() > mInside.high.y() + kEscapeDistance ||
                         pos.z() < mInside.low.z() - kEscapeDistance;
    if (escaped)
    {
        return "a body went through the walls or the ground";
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<oxygen::Body>> FieldSimulation::GetBodies(int id) const
{
    std::vector<std::shared_ptr<oxygen::Body>> bodies;
    if (auto aspect = mGameControl->GetAgentAspect(id))
    {
        // Every Body under the aspect is collected, the torso included; an unknown id gives an
        // empty list.
        aspect->ForEachDescendantOfType<oxygen::Body>([&bodies](const auto& body) { bodies.push_back(body); });
    }
    return bodies;
}

std::optional<FieldSimulation::Robot> FieldSimulation::GetRobot(int id) const
{
    auto aspect = mGameControl->GetAgentAspect(id);
    auto body = aspect ? TorsoOf(*aspect) : nullptr;
    if (!body)
    {
        return std::nullopt;
    }
    // The torso's body supplies place and rotation; team, side and unum come from the game state,
    // which has them only once the init was accepted.
    return Robot{body->GetPosition(), body->GetRotation(), mGameState->GetAgentInfo(*aspect),
                 mRules->GetSelfCollisions(*aspect)};
}

} // namespace testserver
