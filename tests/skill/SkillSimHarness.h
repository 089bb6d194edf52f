#ifndef TESTS_SKILL_SKILLSIMHARNESS_H
#define TESTS_SKILL_SKILLSIMHARNESS_H

#include "support/TrainServerFixture.h"

#include "agent/worldmodel/WorldModel.h"
#include "salt/Vector3f.h"
#include "skill/Action.h"
#include "soccer/SoccerRuleAspect.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/** The robot of the in-process simulation on the field, thought about as the
 *  agent does: each cycle the perception text goes into agent 1's world model,
 *  the skill executes, and its command text moves the robot in the next step.
 *  The camera sees all around, so that localisation never lacks landmarks. The
 *  game is on, so the league's self-collision rule applies. */
class SkillSimTest : public RobotSceneFixture
{
protected:
    /** Where the robot stands: its own half, facing the opponent goal (+x). */
    static constexpr float kStartX = -5.0f;

    SkillSimTest();
    void SetUp() override;

    template <class Skill> std::shared_ptr<Skill> InstallSkill(const std::string& name)
    {
        auto skill = std::make_shared<Skill>();
        InstallLeaf(skill, name);
        return skill;
    }

    /** Joins the left team, whose own goal is at -x; until then the robot plays on no side. */
    void JoinLeftTeam();
    /** Puts the robot upright at (x, y) facing +x, turned by turnDeg more, and lets the
     *  world model see it there. */
    void PlaceStanding(float x, float y, float turnDeg = 0.0f);
    /** Lays the robot down at (x, y), head toward +x: on its front or on its back. */
    void PlaceLying(float x, float y, bool onFront);
    /** Lays the robot down at (x, y) on its left or its right side, facing +x. */
    void PlaceOnSide(float x, float y, bool onLeft);

    /** Runs the skill for at most maxCycles or until done() holds after a cycle;
     *  returns the number of cycles run. */
    int Run(Action& skill, int maxCycles, const std::function<bool()>& done);

    /** When set, every cycle of Run also drives the head as the think cycle does:
     *  straight, and tilted to this angle (degrees). */
    std::optional<float> headTilt;
    /** One cycle without a skill: every joint held. */
    void Idle();

    salt::Vector3f TorsoPos() { return server->GetRobotPartPos(3); }
    /** GetFallType of the simulated torso. */
    int FallType();
    /** The robot's self-collisions since the last call, one "cycle N: part1-part2" line each. */
    std::string TakeSelfCollisions();

    std::shared_ptr<WorldModel> wm;
    std::shared_ptr<oxygen::SoccerRuleAspect> rules;

private:
    void InstallLeaf(const std::shared_ptr<zeitgeist::Leaf>& leaf, const std::string& name);
    /** Rests every body of the robot and feeds the perception of a still cycle. */
    void Settle();
    /** Turns the standing robot by tip about the field's axes and lays it on the ground. */
    void PlaceTipped(float x, float y, const salt::Matrix& tip);
    void Think(const std::string& command);

    int mCycles = 0;
    std::string mSelfCollisions;
};

#endif
