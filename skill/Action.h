#ifndef SKILL_ACTION_H
#define SKILL_ACTION_H

#include "agent/worldmodel/WorldModelTypes.h"
#include "skill/JointTarget.h"
#include "salt/Matrix.h"
#include "salt/Vector2f.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <any>
#include <initializer_list>
#include <memory>
#include <string>

class Kinematics;
class WorldModel;

/** The fall classification of GetFallType. */
enum FallType
{
    FT_UPRIGHT = 0,
    /** rotated below -40 degrees about x */
    FT_ROLL_NEGATIVE = 1,
    /** rotated above 30 degrees about x */
    FT_ROLL_POSITIVE = 2,
    /** rotated below -40 degrees about y */
    FT_PITCH_NEGATIVE = 3,
    /** rotated above 40 degrees about y */
    FT_PITCH_POSITIVE = 4
};

/** The joint velocity rule every skill and the head share: a proportional command
 *  (gain 10 per second, rad/s) toward target, the error (degrees) wrapped into
 *  [-180, 180] and limited to maxVel degrees. A negative maxVel is reported on
 *  standard error and gives 0; so does an error that is not a finite number, so
 *  that no joint is driven by a broken reading. */
float CalculateVel(float current, float target, float maxVel);

/** The FallType of a torso rotated rotX about x and rotY about y (degrees). */
int GetFallType(float rotX, float rotY);

/** A field vector as its component along the heading (degrees) and its component
 *  to the right of it: not a plain rotation, the second component is mirrored. */
salt::Vector2f ToHeadingFrame2D(const salt::Vector2f& v, float heading);

/** The agent's heading in the field frame: the torso's rotation about z plus 90
 *  degrees (the torso's forward axis is its y), brought into [-180, 180]. */
float AgentHeading(WorldModel& worldModel);

/** The text of one joint velocity command value: the velocity cut toward zero to
 *  thousandths, written as a double in the default stream format. A value that is
 *  not finite is written as 0 and a huge one is held to six integer digits, so the
 *  text stays a plain decimal number the server can read. */
void AppendJointVelocity(std::string& text, float velocity);

/** Base of the motion skills. Each cycle the behaviour calls UpdateJointAngles,
 *  Execute and GetCommand, in that order; Start once when the skill becomes the
 *  current action. A skill reads the world model and never writes it. */
class Action : public zeitgeist::Leaf
{
public:
    /** The 22 hinge joints are numbered 1..22; entry 0 of the joint arrays is unused. */
    static constexpr int kJointCount = 22;
    /** What GetCurrentJointAngle answers for an index outside 1..22. */
    static constexpr float kBadValue = -1000.0f;
    /** Joints of one leg, in chain order. */
    static constexpr int kLegJoints = 6;
    /** The stand posture's hip pitch, knee and ankle pitch, degrees; the other leg
     *  joints stand at 0. The skills' poses start from and return to it. */
    static constexpr float kStandHipPitch = 39.5973f;
    static constexpr float kStandKnee = -65.2445f;
    static constexpr float kStandAnklePitch = 35.6472f;

    Action();
    ~Action() override;

    /** Finds the world model and the leg kinematics (both required). */
    void OnLink() override;
    void OnUnlink() override;

    /** Start of a cycle: joint angles in (swapped left/right when mirrored), velocities cleared. */
    virtual void UpdateJointAngles();
    /** One cycle of the skill: sets the velocity commands. */
    virtual void Execute() = 0;
    /** The leg then the arm joint commands of the cycle; swaps the leg velocities first when mirrored. */
    virtual std::string GetCommand();
    /** Starts the skill; the parameter's type is the skill's own. */
    virtual void Start(const std::any& param) = 0;
    /** Joint angle in degrees for index 1..22, else -1000. */
    virtual float GetCurrentJointAngle(unsigned index);
    virtual bool IsFinished();
    /** A new parameter while the skill runs; ignored unless a skill takes it. */
    virtual void UpdateParam(const std::any& param);

    /** Asks the skill to end; set when another action has been chosen. */
    void RequestStop() { mStopRequest = true; }
    bool IsStopRequested() const { return mStopRequest; }

protected:
    /** The velocity toward target for one joint; replaces an earlier one of the cycle. */
    void SetJointVelocity(int joint, float target, float maxVel);
    /** SetJointVelocity for every entry of pose, in order. */
    void SetPose(std::initializer_list<JointTarget> pose);
    /** The legs' stand posture; the pitch joints move at factor times their target's magnitude. */
    void MoveToStandPose(float factor);
    /** Inverse kinematics of one leg into mLeftLegIK or mRightLegIK (radians), seeded
     *  with the leg's current angles; false (and a message) when it fails. */
    bool CalIKJAngle(const salt::Matrix& torso, const salt::Matrix& foot, bool left);
    /** A field vector as (forward, rightward) components in the agent's frame. */
    salt::Vector2f ToAgentFrame(const salt::Vector2f& v);

    std::string GetLegCommand() const;
    std::string GetArmCommand() const;

    std::shared_ptr<WorldModel> mWM;
    std::shared_ptr<Kinematics> mIK;
    /** Current joint angles in degrees, by JointId. */
    float mJointAngle[kJointCount + 1] = {};
    /** Velocity commands in rad/s, by JointId. */
    float mJointVel[kJointCount + 1] = {};
    /** The skill's leg motion is mirrored left/right. */
    bool mMirror = false;
    bool mFinished = false;
    bool mStopRequest = false;
    /** Last inverse kinematics result per leg: hip yaw-pitch, hip roll, hip pitch,
     *  knee, ankle pitch, ankle roll, in radians. */
    float mLeftLegIK[kLegJoints] = {};
    float mRightLegIK[kLegJoints] = {};
};

/** Class object of the abstract skill base: base "zeitgeist/Leaf", the script
 *  function getCurrentJointAngle, and no factory. */
class Class_Action : public zeitgeist::Class
{
public:
    Class_Action() : Class("Action") {}
    void DefineClass() override;
};

#endif // SKILL_ACTION_H
