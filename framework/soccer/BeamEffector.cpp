/*
 * Handles the beam action. Realize reads X, Y and ROT and checks that a game state, an agent and a
 * torso body exist and that the play mode permits a beam. It then limits the target to the own
 * half, optionally jitters it, mirrors it into the field frame for the right team and hands it to
 * PlaceAgent. OnLink decides once whether jitter is on, and the generator is seeded from
 * std::random_device at construction.
 */
#include "soccer/BeamEffector.h"

#include "oxygen/AgentAspect.h"
#include "oxygen/Body.h"
#include "oxygen/FindAncestor.h"
#include "soccer/AgentPlacement.h"
#include "soccer/GameStateAspect.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/ScriptServer.h"

#include <algorithm>

namespace oxygen
{

namespace
{
constexpr float kHalfFieldLength = 15.0f;
constexpr float kHalfFieldWidth = 10.0f;
constexpr float kHalfTurn = 180.0f;
const std::string kNoiseVariable = "Soccer.BeamNoise";
/** The server's placement error: largest deviation of X and Y (m) and of ROT (degrees). */
constexpr float kPositionError = 0.05f;
constexpr float kHeadingError = 10.0f;

bool AllowsBeam(EPlayMode mode)
{
    return mode == PM_BEFORE_KICK_OFF || mode == PM_GOAL_LEFT || mode == PM_GOAL_RIGHT;
}

bool ReadBeam(const Predicate& action, float& x, float& y, float& rot)
{
    Predicate::Iterator iter(action.GetParameters());
    // The three values must parse in order; any one that is missing or unparsable makes the whole
    // action be ignored.
    return Predicate::AdvanceValue(iter, x) && Predicate::AdvanceValue(iter, y) &&
           Predicate::AdvanceValue(iter, rot);
}
} // namespace

BeamEffector::BeamEffector() : mRandom(std::random_device()())
{
}

void BeamEffector::OnLink()
{
    auto script = GetScript();
    bool noise = false;
    // Without a script or the variable, mNoise keeps its earlier value, including one set through
    // SetNoise.
    if (script && script->GetVariable(kNoiseVariable, noise))
    {
        mNoise = noise;
    }
}

void BeamEffector::AddNoise(float& x, float& y, float& rot)
{
    std::uniform_real_distribution<float> position(-kPositionError, kPositionError);
    std::uniform_real_distribution<float> heading(-kHeadingError, kHeadingError);
    x += position(mRandom);
    y += position(mRandom);
    rot += heading(mRandom);
}

void BeamEffector::Realize(const Predicate& action)
{
    float x = 0.0f;
    float y = 0.0f;
    float rot = 0.0f;
    auto core = GetCore();
    auto gameState = core ? GameStateAspect::Find(*core) : nullptr;
    auto agent = FindAncestor<AgentAspect>(*this);
    auto torsoTransform = FindAncestor<Transform>(*this);
    auto torso = torsoTransform ? torsoTransform->GetBody() : nullptr;
    if (!ReadBeam(action, x, y, rot) || !gameState || !agent || !torso || !AllowsBeam(gameState->GetPlayMode()))
    {
        return;
    }
    const auto info = gameState->GetAgentInfo(*agent);
    if (!info)
    {
        return;
    }
    // Noise is added after this clamping, so a noisy target may lie up to 0.05 m past the limits,
    // for example x up to 0.05.
    x = std::clamp(x, -kHalfFieldLength, 0.0f);
    y = std::clamp(y, -kHalfFieldWidth, kHalfFieldWidth);
    if (mNoise)
    {
        AddNoise(x, y, rot);
    }
    // the right team's frame is the field turned by half a turn
    const float mirror = info->side == TI_RIGHT ? -1.0f : 1.0f;
    // Example: the right team's beam (-5, 2, 30) becomes field position (5, -2) with heading 210.
    const float heading = info->side == TI_RIGHT ? rot + kHalfTurn : rot;
    PlaceAgent(*agent, *torso, salt::Vector3f(mirror * x, mirror * y, kPlacementHeight), heading);
}

} // namespace oxygen
