#ifndef SOCCER_SOCCERRULEASPECT_H
#define SOCCER_SOCCERRULEASPECT_H

#include "oxygen/ControlAspect.h"
#include "zeitgeist/Class.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zeitgeist
{
class Core;
}

namespace oxygen
{

class AgentAspect;
class HingeEffector;

/** The league server's rules that the game applies to the robots
 *  ("/sys/server/gamecontrol/SoccerRuleAspect"): the self-collision rule, on
 *  unless switched off, as on the league's server.
 *
 * Each cycle in every play mode but BeforeKickOff, every pair of a robot's box
 * colliders, in the order of its scene tree, is tested for overlap
 * (OrientedBox::Collides), except the pairs that are joined so closely that
 * they always touch: thigh and torso, shank and its thigh, foot and its shank.
 * A hit freezes the joints of both boxes' limbs (an arm box its arm's four, a
 * leg box its leg's six, the torso none) for one second of game time: their
 * effectors take every command as velocity 0. A joint frozen less than three
 * seconds before is left alone. A hit that froze a joint is a foul. Entering
 * BeforeKickOff releases every joint and forgets the freeze times.
 */
class SoccerRuleAspect : public ControlAspect
{
public:
    /** How far (m, scaled by the axis) two boxes must overlap to collide. */
    static constexpr float kSelfCollisionTolerance = 0.04f;
    /** Game time (s) a hit freezes a joint for. */
    static constexpr float kFreezeTime = 1.0f;
    /** Game time (s) from a joint's freeze until it can be frozen again. */
    static constexpr float kRefreezeTime = 3.0f;

    /** One pair of a robot's boxes that collided in a cycle. */
    struct SelfCollision
    {
        /** The parts' names, in scene-tree order ("rlowerarm", "rthigh"). */
        std::string part1;
        std::string part2;
        /** The hit froze at least one joint. */
        bool foul = false;
    };

    /** The rules of the tree, at "/sys/server/gamecontrol/SoccerRuleAspect", or nullptr. */
    static std::shared_ptr<SoccerRuleAspect> Find(const zeitgeist::Core& core);

    void Update(float deltaTime) override;

    /** Switching the rule off releases every frozen joint. */
    void SetSelfCollisionRule(bool on);
    bool IsSelfCollisionRuleOn() const { return mSelfCollisionRule; }

    /** The robot's self-collisions found by the last update, in pair order. */
    std::vector<SelfCollision> GetSelfCollisions(const AgentAspect& robot) const;

private:
    struct Freeze
    {
        std::weak_ptr<HingeEffector> joint;
        float time;
    };

    void CheckRobot(const AgentAspect& robot, float now);
    /** Freezes the joints of part's limb that may be frozen; false when it froze none. */
    bool FreezeLimb(const AgentAspect& robot, const std::string& part, float now);
    bool MayFreeze(const HingeEffector& joint) const;
    /** Releases joints frozen for their time and forgets the freezes that no longer bar a new one. */
    void ReleaseExpired(float now);
    void ReleaseAll();

    bool mSelfCollisionRule = true;
    std::vector<Freeze> mFreezes;
    /** The last update's hits; the keys are only compared, never followed. */
    std::map<const AgentAspect*, std::vector<SelfCollision>> mSelfCollisions;
};

class Class_SoccerRuleAspect : public zeitgeist::ConcreteClass<SoccerRuleAspect>
{
public:
    Class_SoccerRuleAspect() : ConcreteClass("SoccerRuleAspect", "SoccerControlAspect") {}
};

} // namespace oxygen

#endif
