#ifndef TESTS_SKILL_SKILLHARNESS_H
#define TESTS_SKILL_SKILLHARNESS_H

#include "agent/worldmodel/WorldModel.h"
#include "salt/Matrix.h"
#include "salt/Vector3f.h"
#include "skill/Action.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

/** What the robot perceives in one cycle, written into a perception message. */
struct BodyState
{
    /** The torso's pose in the field frame. */
    salt::Matrix torso;
    /** Joint angles by JointId, degrees; joints not given are at 0. */
    std::map<int, float> joints;
    /** Gyro rates in the torso frame, deg/s. */
    salt::Vector3f gyro;
    /** The ball in the field frame. */
    salt::Vector3f ball;
    /** "left", "right" or empty for no side. */
    std::string team = "left";

    /** Standing in the stand posture at (x, y), facing +x, calm, the ball far ahead. */
    static BodyState Standing(float x = 0.0f, float y = 0.0f);
    /** Lying at (0, 0): rotation about x (degrees; negative face down), facing +x. */
    static BodyState Lying(float rotX);

    /** The ball placed ahead and to the right of the torso (metres, agent frame). */
    BodyState& BallAt(float ahead, float right);
    BodyState& Joint(int id, float angle);
};

/** A skill of agent 1 linked beside a world model (on the league's field) and
 *  the leg kinematics, fed with synthetic perception messages; the log's errors
 *  are captured. */
class SkillTest : public ::testing::Test
{
protected:
    SkillTest();

    template <class Skill> std::shared_ptr<Skill> InstallSkill(const std::string& name)
    {
        auto skill = std::make_shared<Skill>();
        InstallLeaf(skill, name);
        return skill;
    }

    /** One thinking cycle as the behaviour runs it: perceive, angles in, execute;
     *  returns the command text. */
    std::string Cycle(Action& skill, const BodyState& body);

    void Perceive(const BodyState& body);
    std::string TakeErrors();

    std::ostringstream mErrors;
    zeitgeist::Zeitgeist mZeitgeist;
    std::shared_ptr<zeitgeist::Core> mCore;
    std::shared_ptr<WorldModel> mWM;
    double mTime = 0.0;

private:
    void InstallLeaf(const std::shared_ptr<zeitgeist::Leaf>& leaf, const std::string& name);
};

/** The velocity (rad/s) that the command text gives the effector, NaN when it is missing. */
float CommandedVelocity(const std::string& command, const std::string& effector);

/** Whether every joint of the command text gets velocity 0. */
bool CommandsNoMotion(const std::string& command);

#endif
