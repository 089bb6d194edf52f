/*
 * Applies the self-collision rule once per Update. Each Update clears the last cycle's hits,
 * releases expired freezes, and runs CheckRobot on every AgentAspect directly under the scene.
 * CheckRobot gathers the robot's box colliders, tests each unordered pair once, and calls
 * FreezeLimb for both parts of a hit. mFreezes is the shared state: FreezeLimb appends to it,
 * MayFreeze refuses any joint still listed, and ReleaseExpired unfreezes joints after kFreezeTime
 * and drops their entries after kRefreezeTime.
 */
#include "soccer/SoccerRuleAspect.h"

#include "oxygen/AgentAspect.h"
#include "oxygen/BoxCollider.h"
#include "oxygen/HingeEffector.h"
#include "soccer/GameStateAspect.h"
#include "soccer/OrientedBox.h"
#include "zeitgeist/Core.h"

#include <algorithm>
#include <array>
#include <utility>

namespace oxygen
{

namespace
{
const std::string kRulesPath = "/sys/server/gamecontrol/SoccerRuleAspect";
const std::string kScenePath = "/usr/scene";

/** The game time is summed in floats; this absorbs their rounding when a freeze's time is up. */
constexpr float kTimeSlack = 0.001f;

/** A limb's boxes (named by their parts) and the joints a hit of any of them freezes. */
struct Limb
{
    std::vector<std::string> boxes;
    std::vector<std::string> joints;
};

// Box names are matched against the part names from FindBoxes, and joint names against
// HingeEffector names. A part listed in no limb freezes nothing.
const std::array<Limb, 4> kLimbs = {{
    {{"rupperarm", "rlowerarm"}, {"rae1", "rae2", "rae3", "rae4"}},
    {{"lupperarm", "llowerarm"}, {"lae1", "lae2", "lae3", "lae4"}},
    {{"rthigh", "rshank", "rfoot"}, {"rle1", "rle2", "rle3", "rle4", "rle5", "rle6"}},
    {{"lthigh", "lshank", "lfoot"}, {"lle1", "lle2", "lle3", "lle4", "lle5", "lle6"}},
}};

/** Boxes joined so closely that they always touch: never tested against each other. */
const std::array<std::pair<std::string, std::string>, 6> kJoinedBoxes = {{
    {"body", "rthigh"},
    {"rthigh", "rshank"},
    {"rshank", "rfoot"},
    {"body", "lthigh"},
    {"lthigh", "lshank"},
    {"lshank", "lfoot"},
}};

// A box collider's part name, with its world pose and half lengths as taken when FindBoxes ran.
struct Box
{
    std::string part;
    OrientedBox shape;
};

/** The robot's box colliders in scene-tree order, each named by its part (the Transform above it). */
std::vector<Box> FindBoxes(const AgentAspect& robot)
{
    std::vector<Box> boxes;
    robot.ForEachDescendantOfType<BoxCollider>([&boxes](const std::shared_ptr<BoxCollider>& collider) {
        auto part = collider->GetParent();
        if (part && collider->GetODEGeom() != nullptr)
        {
            // GetBoxLengths gives full side lengths, and OrientedBox wants half lengths: a 0.1 m
            // side becomes 0.05.
            boxes.push_back({part->GetName(), {collider->GetWorldTransform(), collider->GetBoxLengths() * 0.5f}});
        }
    });
    return boxes;
}

bool AreJoined(const std::string& part1, const std::string& part2)
{
    return std::any_of(kJoinedBoxes.begin(), kJoinedBoxes.end(), [&](const auto& joined) {
        // The test ignores order, so (rshank, rthigh) matches the (rthigh, rshank) entry.
        return (joined.first == part1 && joined.second == part2) || (joined.first == part2 && joined.second == part1);
    });
}

/** The joints a hit of part freezes: those of its limb; none for the torso. */
const std::vector<std::string>* FindFreezeList(const std::string& part)
{
    // Each part appears in at most one limb, so the order of the search cannot change the result.
    for (const Limb& limb : kLimbs)
    {
        if (std::find(limb.boxes.begin(), limb.boxes.end(), part) != limb.boxes.end())
        {
            return &limb.joints;
        }
    }
    return nullptr;
}
} // namespace

std::shared_ptr<SoccerRuleAspect> SoccerRuleAspect::Find(const zeitgeist::Core& core)
{
    // The dynamic cast gives nullptr when the object at the path is not a SoccerRuleAspect.
    return std::dynamic_pointer_cast<SoccerRuleAspect>(core.Get(kRulesPath));
}

void SoccerRuleAspect::SetSelfCollisionRule(bool on)
{
    mSelfCollisionRule = on;
    if (!on)
    {
        // Dropping every freeze record and hit list means a rule switched back on later starts
        // with no joint barred.
        ReleaseAll();
        mSelfCollisions.clear();
    }
}

std::vector<SoccerRuleAspect::SelfCollision> SoccerRuleAspect::GetSelfCollisions(const AgentAspect& robot) const
{
    auto found = mSelfCollisions.find(&robot);
    // A robot with no hits in the last update gets an empty list.
    return found != mSelfCollisions.end() ? found->second : std::vector<SelfCollision>();
}

void SoccerRuleAspect::Update(float /*deltaTime*/)
{
    // Cleared first, so a cycle that returns early reports no hits rather than the previous
    // cycle's.
    mSelfCollisions.clear();
    auto core = GetCore();
    auto gameState = core ? GameStateAspect::Find(*core) : nullptr;
    auto scene = core ? std::dynamic_pointer_cast<zeitgeist::Node>(core->Get(kScenePath)) : nullptr;
    if (!mSelfCollisionRule || !gameState || !scene)
    {
        return;
    }
    if (gameState->GetPlayMode() == PM_BEFORE_KICK_OFF)
    {
        // Every cycle spent in BeforeKickOff releases all joints and tests no pairs.
        ReleaseAll();
        return;
    }
    const float now = gameState->GetTime();
    // Release runs before the tests, so a joint whose bar has just lapsed can freeze again in this
    // same cycle. Example: frozen at 10.0, it is released from 11.0 and can be frozen again from
    // 13.0.
    ReleaseExpired(now);
    // Only direct children of the scene are taken as robots.
    for (const auto& child : scene->GetChildren())
    {
        if (auto robot = std::dynamic_pointer_cast<AgentAspect>(child))
        {
            CheckRobot(*robot, now);
        }
    }
}

void SoccerRuleAspect::CheckRobot(const AgentAspect& robot, float now)
{
    const std::vector<Box> boxes = FindBoxes(robot);
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        // j starts past i, so each pair is tested once and in scene-tree order; 4 boxes give 6
        // pairs.
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
        {
            const Box& first = boxes[i];
            const Box& second = boxes[j];
            if (AreJoined(first.part, second.part) ||
                !first.shape.Collides(second.shape, kSelfCollisionTolerance))
            {
                continue;
            }
            // both limbs freeze, so no short-circuit
            const bool firstFroze = FreezeLimb(robot, first.part, now);
            // A joint frozen earlier in this cycle is refused by MayFreeze. A second hit on the
            // same limb therefore counts as a foul only if the other limb froze.
            const bool secondFroze = FreezeLimb(robot, second.part, now);
            mSelfCollisions[&robot].push_back({first.part, second.part, firstFroze || secondFroze});
        }
    }
}

bool SoccerRuleAspect::FreezeLimb(const AgentAspect& robot, const std::string& part, float now)
{
    const std::vector<std::string>* joints = FindFreezeList(part);
    if (joints == nullptr)
    {
        return false;
    }
    bool froze = false;
    robot.ForEachDescendantOfType<HingeEffector>([&](const std::shared_ptr<HingeEffector>& joint) {
        // The search spans all the robot's descendant hinges, and only names in the limb's list
        // are frozen.
        if (std::find(joints->begin(), joints->end(), joint->GetName()) != joints->end() && MayFreeze(*joint))
        {
            joint->SetFrozen(true);
            // The record holds the joint weakly; once the effector is gone, ReleaseExpired drops
            // the entry.
            mFreezes.push_back({joint, now});
            froze = true;
        }
    });
    return froze;
}

bool SoccerRuleAspect::MayFreeze(const HingeEffector& joint) const
{
    // the freezes of the last three seconds are all that ReleaseExpired keeps
    return std::none_of(mFreezes.begin(), mFreezes.end(),
                        [&joint](const Freeze& freeze) { return freeze.joint.lock().get() == &joint; });
}

void SoccerRuleAspect::ReleaseExpired(float now)
{
    for (const Freeze& freeze : mFreezes)
    {
        auto joint = freeze.joint.lock();
        // The slack lets a freeze made at 10.0 be released at 11.0 even if the float sums give
        // 10.9995. Released joints stay listed until kRefreezeTime, so MayFreeze keeps refusing
        // them.
        if (joint && now - freeze.time + kTimeSlack >= kFreezeTime)
        {
            joint->SetFrozen(false);
        }
    }
    mFreezes.erase(std::remove_if(mFreezes.begin(), mFreezes.end(),
                                  [now](const Freeze& freeze) {
                                      // Because kRefreezeTime exceeds kFreezeTime, any entry
                                      // dropped here for its time has already been unfrozen by the
                                      // loop above.
                                      return freeze.joint.expired() || now - freeze.time + kTimeSlack >= kRefreezeTime;
                                  }),
                   mFreezes.end());
}

void SoccerRuleAspect::ReleaseAll()
{
    for (const Freeze& freeze : mFreezes)
    {
        if (auto joint = freeze.joint.lock())
        {
            joint->SetFrozen(false);
        }
    }
    // With the times forgotten, every joint may be frozen again at once.
    mFreezes.clear();
}

} // namespace oxygen
