/*
 * Builds the See predicate. Percept finds the enclosing Transform (the eye) and the Scene, inverts
 * the eye's world pose, and passes that matrix to four methods that append landmarks, the ball,
 * players and lines. Each point goes through ToEye, which adds the fixed calibration offset when
 * noise is on, and then ToPolar, and is filtered by InView and kMinDistance. AddPol adds fresh
 * Gaussian noise to each reported value. Lines are first clipped to the view cones by ClipToView.
 * The cones, the noise switch and the team-name map are set by script or setters and read on every
 * report.
 */
#include "soccer/VisionPerceptor.h"

#include "oxygen/AgentAspect.h"
#include "oxygen/Ball.h"
#include "oxygen/FieldLine.h"
#include "oxygen/FindAncestor.h"
#include "oxygen/Scene.h"
#include "oxygen/SensorFormat.h"
#include "soccer/GameStateAspect.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/ScriptServer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace oxygen
{

namespace
{
/** Landmarks are the scene's Transforms of these names. */
const std::array<std::string, 8> kLandmarks = {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"};
/** The parts of a robot that others see, named as its Transforms. */
const std::array<std::string, 5> kPlayerParts = {"head", "rlowerarm", "llowerarm", "rfoot", "lfoot"};
const std::string kBallName = "B";
const std::string kPlayerName = "P";
const std::string kLineName = "L";

/** The server's noise: sigma of the distance in percent of it, of theta and phi in
 *  degrees, and the range of the fixed calibration error on each axis (m). */
constexpr float kDistanceSigmaPercent = 0.0965f;
constexpr float kThetaSigma = 0.1480f;
constexpr float kPhiSigma = 0.1225f;
constexpr float kCalibrationError = 0.005f;
constexpr float kFullTurn = 360.0f;
const std::string kNoiseVariable = "Soccer.VisionNoise";

// Depth-first in child order: each child is tested before its own subtree and before later
// siblings. The first match is returned, or nullptr when there is none.
std::shared_ptr<Transform> FindTransformBelow(const zeitgeist::Node& node, const std::string& name)
{
    for (const auto& child : node.GetChildren())
    {
        auto transform = std::dynamic_pointer_cast<Transform>(child);
        if (transform && transform->GetName() == name)
        {
            return transform;
        }
        auto childNode = std::dynamic_pointer_cast<zeitgeist::Node>(child);
        if (auto found = childNode ? FindTransformBelow(*childNode, name) : nullptr)
        {
            return found;
        }
    }
    return nullptr;
}

zeitgeist::ScriptValue setViewCones(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float horizontal;
    float vertical;
    // When the arguments fail to read, SetViewCones is not called; the script gets its false in
    // either case.
    return in.ReadExactly(horizontal, vertical) &&
           static_cast<VisionPerceptor*>(obj)->SetViewCones(horizontal, vertical);
}

zeitgeist::ScriptValue addNoise(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    bool on;
    if (!in.ReadExactly(on))
    {
        return false;
    }
    static_cast<VisionPerceptor*>(obj)->SetNoise(on);
    return true;
}
} // namespace

void Class_VisionPerceptor::DefineClass()
{
    AddBaseClass("oxygen/Perceptor");
    AddFunction("setViewCones", &setViewCones);
    AddFunction("addNoise", &addNoise);
}

// Seeded from std::random_device rather than a fixed seed, so each camera gets its own random
// sequence.
VisionPerceptor::VisionPerceptor() : mRandom(std::random_device()())
{
    // a fixed error of this robot's camera, drawn once as on the server
    std::uniform_real_distribution<float> calibration(-kCalibrationError, kCalibrationError);
    // Drawn at construction whether or not noise is on; ToEye adds it only while mNoise is set.
    mCalibration = salt::Vector3f(calibration(mRandom), calibration(mRandom), calibration(mRandom));
}

void VisionPerceptor::OnLink()
{
    auto script = GetScript();
    bool noise = false;
    // When the variable is missing or unreadable, mNoise keeps its current value.
    if (script && script->GetVariable(kNoiseVariable, noise))
    {
        mNoise = noise;
    }
}

bool VisionPerceptor::SetViewCones(float horizontal, float vertical)
{
    // For example, (360, 180) is accepted, while (120, 0) is rejected and leaves both cones
    // unchanged.
    const auto valid = [](float cone) { return cone > 0.0f && cone <= kFullTurn; };
    if (!valid(horizontal) || !valid(vertical))
    {
        return false;
    }
    mHorizontalCone = horizontal;
    mVerticalCone = vertical;
    return true;
}

bool VisionPerceptor::Percept(PredicateList& predicates)
{
    // The counter is tested before it is incremented, so queries 0, 3, 6 and so on report. It also
    // counts queries that find no eye or scene.
    const bool due = mQueries % kInterval == 0;
    ++mQueries;
    auto eye = FindAncestor<Transform>(*this);
    auto scene = FindAncestor<Scene>(*this);
    if (!due || !eye || !scene)
    {
        return false;
    }
    // toEye maps world points into the eye's frame, and all four See methods share it.
    const salt::Matrix toEye = eye->GetWorldTransform().RigidInverse();
    // A due query always adds a See predicate, even when nothing is in view.
    zeitgeist::ParameterList& see = predicates.AddPredicate("See").GetParameters();
    SeeLandmarks(see, *scene, toEye);
    SeeBall(see, *scene, toEye);
    SeePlayers(see, *scene, toEye);
    SeeLines(see, *scene, toEye);
    return true;
}

void VisionPerceptor::SeeLandmarks(zeitgeist::ParameterList& see, const zeitgeist::Node& scene,
                                   const salt::Matrix& toEye)
{
    for (const std::string& name : kLandmarks)
    {
        // Landmarks are looked up only among the scene's direct children; a missing one is
        // skipped.
        if (auto landmark = std::dynamic_pointer_cast<Transform>(scene.GetChild(name)))
        {
            AddIfVisible(see, name, toEye, landmark->GetWorldTransform().Pos());
        }
    }
}

void VisionPerceptor::SeeBall(zeitgeist::ParameterList& see, const zeitgeist::Node& scene, const salt::Matrix& toEye)
{
    if (auto ball = scene.FindChildOfType<Ball>())
    {
        AddIfVisible(see, kBallName, toEye, ball->GetWorldTransform().Pos());
    }
}

void VisionPerceptor::SeePlayers(zeitgeist::ParameterList& see, const zeitgeist::Node& scene,
                                 const salt::Matrix& toEye)
{
    auto core = GetCore();
    auto gameState = core ? GameStateAspect::Find(*core) : nullptr;
    if (!gameState)
    {
        return;
    }
    for (const auto& child : scene.GetChildren())
    {
        auto agent = std::dynamic_pointer_cast<AgentAspect>(child);
        // Agents for which the game state has no info are skipped.
        const auto info = agent ? gameState->GetAgentInfo(*agent) : std::nullopt;
        if (!info)
        {
            continue;
        }
        zeitgeist::ParameterList player;
        player.AddValue(kPlayerName);
        // team and id go in before any part, but the whole entry is appended only when at least
        // one part is seen.
        AddNamed(player, "team", ShownTeamName(info->teamName));
        AddNamed(player, "id", info->unum);
        bool seen = false;
        for (const std::string& part : kPlayerParts)
        {
            if (auto transform = FindTransformBelow(*agent, part))
            {
                // seen is or-ed in after the call, so every part is still tried once one has been
                // seen.
                seen = AddIfVisible(player, part, toEye, transform->GetWorldTransform().Pos()) || seen;
            }
        }
        if (seen)
        {
            // The entry is built apart and copied in, so a player with no visible part leaves
            // nothing in see.
            see.AddList() = player;
        }
    }
}

void VisionPerceptor::SeeLines(zeitgeist::ParameterList& see, const zeitgeist::Node& scene,
                               const salt::Matrix& toEye)
{
    for (const auto& child : scene.GetChildren())
    {
        const auto line = std::dynamic_pointer_cast<FieldLine>(child);
        // Both ends are moved into the eye's frame, with the calibration error when noise is on,
        // before clipping. Line ends are not held to kMinDistance.
        const auto seen = line ? ClipToView(ToEye(toEye, line->GetBegin()), ToEye(toEye, line->GetEnd()))
                               : std::nullopt;
        if (!seen)
        {
            continue;
        }
        zeitgeist::ParameterList& entry = see.AddList();
        entry.AddValue(kLineName);
        // Each end gets its own noise draw in AddPol.
        AddPol(entry, ToPolar(seen->first));
        AddPol(entry, ToPolar(seen->second));
    }
}

bool VisionPerceptor::AddIfVisible(zeitgeist::ParameterList& list, const std::string& name,
                                   const salt::Matrix& toEye, const salt::Vector3f& point)
{
    const Polar polar = ToPolar(ToEye(toEye, point));
    // The distance and cone tests use the value before AddNoise, so a reported distance can come
    // out slightly under kMinDistance.
    if (polar.distance < kMinDistance || !InView(polar))
    {
        return false;
    }
    zeitgeist::ParameterList& entry = list.AddList();
    entry.AddValue(name);
    AddPol(entry, polar);
    return true;
}

const std::string& VisionPerceptor::ShownTeamName(const std::string& teamName) const
{
    const auto shown = mTeamNameView.find(teamName);
    // A name missing from the map falls back to the game state's own name.
    return shown != mTeamNameView.end() ? shown->second : teamName;
}

salt::Vector3f VisionPerceptor::ToEye(const salt::Matrix& toEye, const salt::Vector3f& point) const
{
    const salt::Vector3f local = toEye.Transform(point);
    return mNoise ? local + mCalibration : local;
}

void VisionPerceptor::AddPol(zeitgeist::ParameterList& entry, Polar polar)
{
    if (mNoise)
    {
        // polar is a copy, so noise never reaches the caller's value.
        AddNoise(polar);
    }
    zeitgeist::ParameterList& pol = entry.AddList();
    pol.AddValue("pol");
    pol.AddValue(polar.distance);
    pol.AddValue(polar.theta);
    pol.AddValue(polar.phi);
}

std::optional<std::pair<salt::Vector3f, salt::Vector3f>> VisionPerceptor::ClipToView(const salt::Vector3f& a,
                                                                                     const salt::Vector3f& b) const
{
    // Where along a + t (b - a) the segment may cross the view's edge: the planes
    // through the vertical axis at theta = +-half the horizontal cone, and the
    // cones phi = +-half the vertical cone (z^2 = tan^2 (x^2 + y^2)). Between two
    // such places the segment is either wholly in view or wholly out of it.
    const salt::Vector3f d = b - a;
    // 0 and 1 always bound the pieces; addCut keeps only crossings strictly inside the segment.
    std::vector<float> cuts = {0.0f, 1.0f};
    const auto addCut = [&cuts](float t) {
        if (t > 0.0f && t < 1.0f)
        {
            cuts.push_back(t);
        }
    };
    // Half the horizontal cone, turned into radians by kRadToDeg for cos and sin.
    const float halfWidth = mHorizontalCone / 2.0f / kRadToDeg;
    // A full turn has no horizontal edge, so no plane cuts are added.
    if (mHorizontalCone < kFullTurn)
    {
        for (const float side : {1.0f, -1.0f})
        {
            // This is the normal of the edge plane at theta = ±halfWidth. a + t d lies on that
            // plane where normal·a + t normal·d = 0, so t = -normal·a / normal·d.
            const salt::Vector3f normal(std::cos(halfWidth), side * std::sin(halfWidth), 0.0f);
            const float along = normal.Dot(d);
            // A segment parallel to the plane never crosses it.
            if (along != 0.0f)
            {
                addCut(-normal.Dot(a) / along);
            }
        }
    }
    const float halfHeight = mVerticalCone / 2.0f / kRadToDeg;
    // At 180 degrees or more, |phi| <= 90 always holds, so the vertical cone has no edge to cut.
    if (mVerticalCone < kFullTurn / 2.0f)
    {
        // With the default 120 degrees, halfHeight is 60 degrees and slope2 is tan² 60° = 3.
        const float slope2 = std::pow(std::tan(halfHeight), 2.0f);
        // Substituting a + t d into z² − slope2 (x² + y²) = 0 gives qa t² + qb t + qc = 0.
        const float qa = d.z() * d.z() - slope2 * (d.x() * d.x() + d.y() * d.y());
        const float qb = 2.0f * (a.z() * d.z() - slope2 * (a.x() * d.x() + a.y() * d.y()));
        const float qc = a.z() * a.z() - slope2 * (a.x() * a.x() + a.y() * a.y());
        // When qa is 0 the equation is linear, with one crossing unless qb is 0 too.
        if (qa == 0.0f)
        {
            if (qb != 0.0f)
            {
                addCut(-qc / qb);
            }
        }
        else if (const float discriminant = qb * qb - 4.0f * qa * qc; discriminant >= 0.0f)
        {
            const float root = std::sqrt(discriminant);
            addCut((-qb - root) / (2.0f * qa));
            addCut((-qb + root) / (2.0f * qa));
        }
    }
    // After sorting, neighbouring cuts bound the pieces, and a piece's midpoint decides for the
    // whole piece.
    std::sort(cuts.begin(), cuts.end());
    // the longest run of pieces in view
    float bestBegin = 0.0f;
    float bestEnd = 0.0f;
    std::optional<float> runBegin;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
    {
        const bool inView = InView(ToPolar(a + d * ((cuts[i] + cuts[i + 1]) / 2.0f)));
        if (inView && !runBegin)
        {
            runBegin = cuts[i];
        }
        // A run closes at its first piece out of view, ending where that piece starts, or at the
        // last piece, ending at 1. Example: cuts {0, 0.3, 0.7, 1} with pieces in, out, in give
        // runs [0, 0.3] and [0.7, 1]. These are equal in length, and the strict > keeps the
        // earlier one.
        if (runBegin && (!inView || i + 2 == cuts.size()))
        {
            const float runEnd = inView ? cuts[i + 1] : cuts[i];
            if (runEnd - *runBegin > bestEnd - bestBegin)
            {
                bestBegin = *runBegin;
                bestEnd = runEnd;
            }
            runBegin.reset();
        }
    }
    // When no piece is in view, or every run has zero length, the line is not reported.
    if (!(bestEnd > bestBegin))
    {
        return std::nullopt;
    }
    return std::make_pair(a + d * bestBegin, a + d * bestEnd);
}

VisionPerceptor::Polar VisionPerceptor::ToPolar(const salt::Vector3f& local) const
{
    const float ground = std::hypot(local.x(), local.y());
    // theta is 0 straight ahead along y, and a point at x = -1, y = 0 gives +90. For example, (0,
    // 1, 1) gives d ≈ 1.414, theta 0 and phi 45.
    return {local.Length(), ToDegrees(std::atan2(-local.x(), local.y())),
            ToDegrees(std::atan2(local.z(), ground))};
}

bool VisionPerceptor::InView(const Polar& polar) const
{
    // The bounds are inclusive: with a 120-degree cone, a point at exactly theta 60 is in view.
    return std::fabs(polar.theta) <= mHorizontalCone / 2.0f && std::fabs(polar.phi) <= mVerticalCone / 2.0f;
}

void VisionPerceptor::AddNoise(Polar& polar)
{
    // The distributions are built on each call; only mRandom carries state from one draw to the
    // next.
    std::normal_distribution<float> distance(0.0f, kDistanceSigmaPercent);
    std::normal_distribution<float> theta(0.0f, kThetaSigma);
    std::normal_distribution<float> phi(0.0f, kPhiSigma);
    // Distance noise is relative: one sigma at 10 m is 10 · 0.0965 / 100 = 0.00965 m.
    polar.distance += polar.distance * distance(mRandom) / 100.0f;
    polar.theta += theta(mRandom);
    polar.phi += phi(mRandom);
}

} // namespace oxygen
