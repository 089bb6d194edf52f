/*
 * Turns joint targets into the velocity command text of a biped agent. Each cycle starts with
 * UpdateJointAngles, which reads the angles from the WorldModel sibling, zeroes all velocities and
 * swaps the leg pairs in mirror mode. Setters such as SetPose, MoveToStandPose and
 * SetJointVelocity then fill mJointVel through CalculateVel. Finally GetCommand swaps the
 * velocities back and writes the leg effectors, then the arm effectors. In mirror mode an action
 * written for one leg drives the other. Free helpers classify falls, rotate 2D vectors into the
 * heading frame and format velocities.
 */
#include "skill/Action.h"

#include "agent/worldmodel/WorldModel.h"
#include "utils/AgentPath.h"
#include "utils/CommandText.h"
#include "utils/Kinematics.h"
#include "utils/Names.h"
#include "utils/NormalizeAngle.h"
#include "utils/RequiredLink.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

using zeitgeist::Object;
using zeitgeist::ParameterList;
using zeitgeist::ScriptValue;

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = 0.017453292519943295;
/** Gain of the joint velocity rule, per second. */
constexpr float kVelocityGain = 10.0f;
/** The largest velocity magnitude the command text carries: six integer digits
 *  keep the default stream format out of exponent notation. */
constexpr float kMaxCommandVelocity = 999999.0f;
constexpr int kAxisZ = 2;

/** Effector names and their joints, in the order of the command text. */
struct JointCommand
{
    const char* opening;
    int joint;
};
// Twelve leg and eight arm effectors, each left before right for the same number; GetCommand
// writes the legs first.
constexpr JointCommand kLegCommands[] = {
    {"(lle1 ", JID_LLJ1}, {"(rle1 ", JID_RLJ1}, {"(lle2 ", JID_LLJ2}, {"(rle2 ", JID_RLJ2},
    {"(lle3 ", JID_LLJ3}, {"(rle3 ", JID_RLJ3}, {"(lle4 ", JID_LLJ4}, {"(rle4 ", JID_RLJ4},
    {"(lle5 ", JID_LLJ5}, {"(rle5 ", JID_RLJ5}, {"(lle6 ", JID_LLJ6}, {"(rle6 ", JID_RLJ6}};
constexpr JointCommand kArmCommands[] = {
    {"(lae1 ", JID_LAJ1}, {"(rae1 ", JID_RAJ1}, {"(lae2 ", JID_LAJ2}, {"(rae2 ", JID_RAJ2},
    {"(lae3 ", JID_LAJ3}, {"(rae3 ", JID_RAJ3}, {"(lae4 ", JID_LAJ4}, {"(rae4 ", JID_RAJ4}};

/** Swaps the values of every left/right leg joint pair (left odd, right even). */
void SwapLegPairs(float values[])
{
    // Each left joint id must be odd with its right twin directly after it; the loop covers six
    // pairs, and swapping twice restores the order.
    for (int left = JID_LLJ1; left <= JID_LLJ6; left += 2)
    {
        std::swap(values[left], values[left + 1]);
    }
}

template <std::size_t N> std::string CommandsOf(const JointCommand (&commands)[N], const float velocities[])
{
    std::string text;
    text.reserve(N * 12);
    for (const JointCommand& command : commands)
    {
        text += command.opening;
        AppendJointVelocity(text, velocities[command.joint]);
        text += ')';
    }
    return text;
}

/** One joint of the stand posture: its target and speed limit, degrees. */
struct StandTarget
{
    int joint;
    float target;
    float maxVel;
    /** the limit is the target's magnitude times the caller's factor */
    bool scaled;
};
constexpr float kStandOtherMaxVel = 10.0f;
constexpr StandTarget kStandPose[] = {
    {JID_LLJ1, 0.0f, kStandOtherMaxVel, false},
    {JID_RLJ1, 0.0f, kStandOtherMaxVel, false},
    {JID_LLJ2, 0.0f, kStandOtherMaxVel, false},
    {JID_RLJ2, 0.0f, kStandOtherMaxVel, false},
    {JID_LLJ3, Action::kStandHipPitch, Action::kStandHipPitch, true},
    {JID_RLJ3, Action::kStandHipPitch, Action::kStandHipPitch, true},
    {JID_LLJ4, Action::kStandKnee, -Action::kStandKnee, true},
    {JID_RLJ4, Action::kStandKnee, -Action::kStandKnee, true},
    {JID_LLJ5, Action::kStandAnklePitch, Action::kStandAnklePitch, true},
    {JID_RLJ5, Action::kStandAnklePitch, Action::kStandAnklePitch, true},
    {JID_LLJ6, 0.0f, kStandOtherMaxVel, false},
    {JID_RLJ6, 0.0f, kStandOtherMaxVel, false}};
} // namespace

// Returns 0 for a negative limit or a non-finite error; otherwise the error in degrees is
// normalised and capped at maxVel. Example: current 10, target 60, maxVel 20 gives an error of 50,
// capped to 20, then 20·π/180·10 ≈ 3.49.
float CalculateVel(float current, float target, float maxVel)
{
    if (maxVel < 0.0f)
    {
        std::cerr << "(CalculateVel) maxVel < 0 " << std::endl;
        return 0.0f;
    }
    float err = target - current;
    if (!std::isfinite(err))
    {
        return 0.0f;
    }
    err = static_cast<float>(NormalizeAngle(err));
    if (std::fabs(err) > maxVel)
    {
        err = std::copysign(maxVel, err);
    }
    return static_cast<float>(err * kPi / 180.0) * kVelocityGain;
}

// Pitch is checked before roll, and the roll limits differ (+30 and -40). Example: rotX 35 with
// rotY 45 gives FT_PITCH_POSITIVE, and rotX 35 alone gives FT_ROLL_POSITIVE.
int GetFallType(float rotX, float rotY)
{
    if (rotY < -40.0f)
    {
        return FT_PITCH_NEGATIVE;
    }
    if (rotY > 40.0f)
    {
        return FT_PITCH_POSITIVE;
    }
    if (rotX > 30.0f)
    {
        return FT_ROLL_POSITIVE;
    }
    if (rotX < -40.0f)
    {
        return FT_ROLL_NEGATIVE;
    }
    return FT_UPRIGHT;
}

// Computes x' = x·cos h + y·sin h and y' = x·sin h − y·cos h; with heading 90, (1, 0) becomes
// about (0, 1).
salt::Vector2f ToHeadingFrame2D(const salt::Vector2f& v, float heading)
{
    const double h = heading * kDegToRad;
    const double c = std::cos(h);
    const double s = std::sin(h);
    return salt::Vector2f(static_cast<float>(v.x() * c + v.y() * s), static_cast<float>(v.x() * s - v.y() * c));
}

float AgentHeading(WorldModel& worldModel)
{
    // the torso's forward axis is its y axis, 90 degrees from its x axis
    return static_cast<float>(NormalizeAngle(worldModel.GetRobotPartRotation(RPI_BODY, kAxisZ) + 90.0));
}

void AppendJointVelocity(std::string& text, float velocity)
{
    const float v = std::isfinite(velocity) ? std::clamp(velocity, -kMaxCommandVelocity, kMaxCommandVelocity) : 0.0f;
    const int thousandths = static_cast<int>(v * 1000.0f);
    AppendNumber(text, static_cast<float>(thousandths) / 1000.0f);
}

Action::Action() = default;

Action::~Action() = default;

void Action::OnLink()
{
    mWM = FindSibling<WorldModel>(*this, WorldModelNodeName);
    REQUIRE_LINK(mWM);
    mIK = FindSibling<Kinematics>(*this, KinematicsNodeName);
    REQUIRE_LINK(mIK);
}

void Action::OnUnlink()
{
    mWM.reset();
}

// Joints are read from index 1 up to kJointCount. Zeroing the velocities makes every joint that no
// setter touches this cycle hold still. The swap lets a mirrored action read the other leg's angle
// in its own slot.
void Action::UpdateJointAngles()
{
    for (int joint = 1; joint <= kJointCount; ++joint)
    {
        mJointAngle[joint] = mWM->GetHJoint(joint).angle;
    }
    std::fill(std::begin(mJointVel), std::end(mJointVel), 0.0f);
    if (mMirror)
    {
        SwapLegPairs(mJointAngle);
    }
}

// In mirror mode each call swaps mJointVel in place, so it must be called once per
// UpdateJointAngles, since a second call would swap the legs back.
std::string Action::GetCommand()
{
    if (mMirror)
    {
        SwapLegPairs(mJointVel);
    }
    return GetLegCommand() + GetArmCommand();
}

// Index 0 or an index above kJointCount gives kBadValue; in mirror mode the angle returned is the
// swapped one.
float Action::GetCurrentJointAngle(unsigned index)
{
    return index >= 1 && index <= kJointCount ? mJointAngle[index] : kBadValue;
}

bool Action::IsFinished()
{
    return mFinished;
}

void Action::UpdateParam(const std::any&)
{
}

void Action::SetJointVelocity(int joint, float target, float maxVel)
{
    mJointVel[joint] = CalculateVel(mJointAngle[joint], target, maxVel);
}

void Action::SetPose(std::initializer_list<JointTarget> pose)
{
    for (const JointTarget& t : pose)
    {
        SetJointVelocity(t.joint, t.target, t.maxVel);
    }
}

// A scaled joint gets its listed limit times factor: a factor of 0.5 halves the limit on hip
// pitch, knee and ankle pitch, while the other joints keep 10 degrees.
void Action::MoveToStandPose(float factor)
{
    for (const StandTarget& stand : kStandPose)
    {
        SetJointVelocity(stand.joint, stand.target, stand.scaled ? stand.maxVel * factor : stand.maxVel);
    }
}

// Seeds the leg's buffer with its current angles in radians, stepping two ids from its first joint
// so only that leg is read; the result comes from LegIK, and a failure prints one line.
bool Action::CalIKJAngle(const salt::Matrix& torso, const salt::Matrix& foot, bool left)
{
    float* angles = left ? mLeftLegIK : mRightLegIK;
    const int firstJoint = left ? JID_LLJ1 : JID_RLJ1;
    for (int i = 0; i < kLegJoints; ++i)
    {
        angles[i] = static_cast<float>(mJointAngle[firstJoint + 2 * i] * kDegToRad);
    }
    if (mIK->LegIK(torso, foot, angles, left))
    {
        return true;
    }
    std::cout << "(Action) CalIKJAngle failed!" << std::endl;
    return false;
}

salt::Vector2f Action::ToAgentFrame(const salt::Vector2f& v)
{
    return ToHeadingFrame2D(v, AgentHeading(*mWM));
}

std::string Action::GetLegCommand() const
{
    return CommandsOf(kLegCommands, mJointVel);
}

std::string Action::GetArmCommand() const
{
    return CommandsOf(kArmCommands, mJointVel);
}

namespace
{
// A negative index or parameters that do not read as one int give kBadValue, as do 0 and indices
// above kJointCount through GetCurrentJointAngle.
ScriptValue getCurrentJointAngle(Object* obj, const ParameterList& in)
{
    int index = 0;
    if (!in.ReadExactly(index) || index < 0)
    {
        return Action::kBadValue;
    }
    return static_cast<Action*>(obj)->GetCurrentJointAngle(static_cast<unsigned>(index));
}
} // namespace

void Class_Action::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("getCurrentJointAngle", &getCurrentJointAngle);
}
