/*
 * Drives the legs along a gait trajectory and swings the arms with the steps. A caller picks the
 * gait with SetWalkParams or SetTurnParams, which pass ten values to the trajectory and rebuild
 * its splines. Each cycle the caller then calls AdvanceStart or AdvanceStop to move the state
 * machine, and Execute to act on it. Execute turns the cycles since the phase began into a
 * trajectory time and asks the trajectory for torso and foot poses. It solves both legs by inverse
 * kinematics and sets joint velocities that close the gap within mReachTime. The advance functions
 * read the phase cycle count stored by the previous Execute. The parity of the step count decides
 * which leg takes the second foot pose.
 */
#include "skill/Walk.h"

#include "agent/worldmodel/WorldModel.h"
#include "utils/AgentPath.h"
#include "utils/Names.h"
#include "utils/Trajectory.h"
#include "zeitgeist/LogServer.h"

#include <algorithm>
#include <cmath>

namespace
{

// Length of one simulation cycle in seconds; every phase time here is a count of cycles times
// this.
constexpr float kCycleSeconds = 0.02f;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 57.29577951308232;
/** Gait values that differ by less than this count as unchanged. */
constexpr float kParamTolerance = 0.0001f;

// the walking gait
constexpr float kMaxForwardStep = 0.16f;
// Step period, double-support time and swing apex time of the walking gait, in seconds, passed to
// the trajectory by SetWalkParams.
constexpr float kWalkStepPeriod = 0.11f;
constexpr float kWalkDoubleSupport = 0.022f;
constexpr float kWalkSwingApexTime = 0.055f;
// Hip travel ahead of and behind the support foot, as fractions of the forward step: a 0.1 m step
// gives 0.072 and 0.03.
constexpr float kHipAheadPerStep = 0.72f;
constexpr float kHipBehindPerStep = 0.3f;
constexpr float kHipHeight = 0.23f;
constexpr float kForwardSwingHeight = 0.14f;
constexpr float kBackwardSwingHeight = 0.09f;
// Reach time while walking; SetWalkParams stores it in mGaitReachTime and AdvanceStart copies that
// into mReachTime each cycle.
constexpr float kWalkReachTime = 0.08f;

// the gait that turns on the spot: a tiny forward step keeps the step's direction defined
constexpr float kMaxTurn = 10.0f;
// Turns smaller than this per step are raised to it in SetTurnParams, unless they are exactly
// zero.
constexpr float kMinTurn = 7.0f;
constexpr float kTurnForwardStep = 0.00001f;
constexpr float kTurnStepPeriod = 0.06f;
constexpr float kTurnDoubleSupport = 0.024f;
constexpr float kTurnSwingApexTime = 0.054f;
constexpr float kTurnSwingHeight = 0.1f;
constexpr float kTurnReachTime = 0.09f;

// how fast the legs follow the trajectory
constexpr float kInitialReachTime = 0.1f;
constexpr float kInitialGaitReachTime = 0.035f;
// The approach to the start posture before the first step, slower than any gait reach time.
constexpr float kPrepareReachTime = 0.4f;
constexpr float kStopReachTime = 0.2f;
// Reach time of the end trajectory once the stopping double support is over.
constexpr float kEndPhaseReachTime = 0.06f;

/** How close (degrees) each knee must be to the start posture's. */
constexpr float kStartPoseKneeTolerance = 1.5f;
/** The knee's place in a leg's inverse kinematics result. */
constexpr int kKneeIndex = 3;

/** The arms' walking pose: shoulders forward and down, elbows bent. */
struct ArmTarget
{
    int joint;
    float target;
    float maxVel;
};
constexpr float kShoulderPitch = -90.0f;
constexpr float kShoulderMaxVel = 20.0f;
/** The elbows turn four times as fast as they bend: a hanging arm that bent before it had
 *  turned (after a get-up, arms straight down) swept its lower arm into the thigh, which the
 *  league's self-collision rule punishes by freezing arm and leg for a second. */
constexpr float kElbowTurnMaxVel = 20.0f;
// MoveArms drives every entry each cycle; while walking, the two shoulder pitch entries are
// overridden by the swing.
constexpr ArmTarget kArmPose[] = {
    {JID_LAJ1, kShoulderPitch, kShoulderMaxVel}, {JID_RAJ1, kShoulderPitch, kShoulderMaxVel},
    {JID_LAJ2, 5.0f, 5.0f},    {JID_RAJ2, -5.0f, 5.0f},
    {JID_LAJ3, -90.0f, kElbowTurnMaxVel}, {JID_RAJ3, 90.0f, kElbowTurnMaxVel},
    {JID_LAJ4, -60.0f, 5.0f},  {JID_RAJ4, 60.0f, 5.0f}};
/** The shoulders swing over this many degrees during a step, centred on kShoulderPitch. */
constexpr float kArmSwing = 60.0f;

const char* const kTrajectoryNotFound = "(Walk) ERROR: Trajectory not found.\n";

// SetWalkParams and SetTurnParams treat values within kParamTolerance as unchanged and skip the
// spline rebuild.
bool Unchanged(float a, float b)
{
    return std::fabs(a - b) < kParamTolerance;
}

} // namespace

Walk::Walk() : mReachTime(kInitialReachTime), mGaitReachTime(kInitialGaitReachTime)
{
}

Walk::~Walk() = default;

void Walk::OnLink()
{
    Action::OnLink();
    mState = WS_PREPARE;
    mStepCount = 0;
    // The trajectory node is looked up under this agent's path joined with TrajectoryNodeName.
    mTrajectory.SetKey(GetCore(), AgentPathOf(*this) + TrajectoryNodeName);
    if (!mTrajectory)
    {
        GetLog().Error() << kTrajectoryNotFound;
    }
}

void Walk::Start(const std::any&)
{
    mState = WS_PREPARE;
    mPhaseCycles = 0;
    // Phase cycles count from this cycle; MoveLegs subtracts it from the current cycle.
    mPhaseStartCycle = CurrentCycle();
    mStepCount = 0;
    InitTrajectory();
}

bool Walk::InitTrajectory()
{
    auto trajectory = mTrajectory.get();
    if (!trajectory)
    {
        GetLog().Error() << kTrajectoryNotFound;
        return false;
    }
    if (!trajectory->BuildSplines())
    {
        GetLog().Error() << "(Walk) ERROR: Trajectory general failed.\n";
        return false;
    }
    return true;
}

void Walk::SetWalkParams(float forward, float side, float turn)
{
    // A caller that repeats the same gait every cycle does not rebuild the splines every cycle.
    if (Unchanged(forward, mForwardStep) && Unchanged(side, mSideStep) && Unchanged(turn, mTurnAngle))
    {
        return;
    }
    // Only the forward step is clamped, to ±0.16 m; the side step and the turn pass through
    // unchanged.
    const float f = std::clamp(forward, -kMaxForwardStep, kMaxForwardStep);
    mForwardStep = f;
    mSideStep = side;
    mTurnAngle = turn;
    mGaitReachTime = kWalkReachTime;

    // The trajectory's ten values are, in order: side, forward, step period, double support, swing
    // apex time, hip ahead, hip behind, hip height, swing height and turn. A backward step swings
    // the foot 0.09 m high instead of 0.14 m.
    const float params[Trajectory::kParamCount] = {side,
                                                   f,
                                                   kWalkStepPeriod,
                                                   kWalkDoubleSupport,
                                                   kWalkSwingApexTime,
                                                   kHipAheadPerStep * std::fabs(f),
                                                   kHipBehindPerStep * std::fabs(f),
                                                   kHipHeight,
                                                   f < 0.0f ? kBackwardSwingHeight : kForwardSwingHeight,
                                                   turn};
    if (auto trajectory = mTrajectory.get())
    {
        trajectory->SetParams(params);
    }
    // The rebuild runs even when the trajectory is missing; InitTrajectory then only logs.
    InitTrajectory();
}

void Walk::SetTurnParams(float turn)
{
    if (Unchanged(turn, mTurnAngle))
    {
        return;
    }
    // The turn is clamped to ±10 degrees per step. For example, 12 gives 10 and 3 is raised to 7
    // below, while 0 stays 0 because neither branch matches.
    const float t = std::clamp(turn, -kMaxTurn, kMaxTurn);
    mTurnAngle = t;
    mSideStep = 0.0f;
    mForwardStep = kTurnForwardStep;
    // a smaller turn per step would hardly turn at all
    if (t > 0.0f && t < kMinTurn)
    {
        mTurnAngle = kMinTurn;
    }
    else if (t < 0.0f && t > -kMinTurn)
    {
        mTurnAngle = -kMinTurn;
    }
    mGaitReachTime = kTurnReachTime;

    // Same ten-value layout as SetWalkParams, with no side step and no hip travel.
    const float params[Trajectory::kParamCount] = {
        0.0f, kTurnForwardStep, kTurnStepPeriod, kTurnDoubleSupport, kTurnSwingApexTime, 0.0f, 0.0f, kHipHeight,
        kTurnSwingHeight, mTurnAngle};
    if (auto trajectory = mTrajectory.get())
    {
        trajectory->SetParams(params);
    }
    InitTrajectory();
}

int Walk::Cycles(float seconds)
{
    // For example, 0.1 s is 5 cycles, and 0.035 s gives 1.75, which rounds to 2.
    const float cycles = seconds / kCycleSeconds;
    return cycles > 0.0f ? static_cast<int>(cycles + 0.5f) : static_cast<int>(cycles - 0.5f);
}

int Walk::CurrentCycle() const
{
    return mWM->GetCycleCount();
}

bool Walk::IsStartDone() const
{
    // The start phase ends once the cycles since it began cover the start period.
    return mPhaseCycles >= Cycles(mTrajectory->GetStartPeriod());
}

bool Walk::IsStepDone() const
{
    // The minus one makes up for AdvanceStart reading the count of the previous Execute. With the
    // turn period 0.06 s, Cycles gives 3 and BeginStep starts the count at 3. The count reaches 5
    // after two more Executes, so a step runs 3 cycles, at t = 0.06, 0.08 and 0.10.
    return mPhaseCycles >= 2 * Cycles(mTrajectory->GetStepPeriod()) - 1;
}

bool Walk::IsStopDone() const
{
    // Stopping covers the double support that MoveLegs plays first, plus the end trajectory.
    return mPhaseCycles >= Cycles(mTrajectory->GetEndPeriod() + mTrajectory->GetDoubleSupportTime());
}

bool Walk::IsAtStartPose()
{
    auto trajectory = mTrajectory.get();
    if (!trajectory || !trajectory->getStartTrajectoryMatrix(0.0f, mTorsoPose, mSecondFootPose, mFirstFootPose, true))
    {
        return false;
    }
    // Both legs are solved for the time-0 start pose, and only the knees are compared. The radian
    // results are converted to the degrees of mJointAngle, and a leg without a solution counts as
    // not there.
    return CalIKJAngle(mTorsoPose, mSecondFootPose, true) && CalIKJAngle(mTorsoPose, mFirstFootPose, false) &&
           std::fabs(mJointAngle[JID_LLJ4] - mLeftLegIK[kKneeIndex] * kRadToDeg) < kStartPoseKneeTolerance &&
           std::fabs(mJointAngle[JID_RLJ4] - mRightLegIK[kKneeIndex] * kRadToDeg) < kStartPoseKneeTolerance;
}

void Walk::EnterPhase(int state)
{
    mState = state;
    mPhaseCycles = 0;
    mPhaseStartCycle = CurrentCycle();
}

void Walk::BeginStep()
{
    mState = WS_WALKING;
    mPhaseStartCycle = CurrentCycle();
    // a walking step runs in the second step period of the trajectory's walking phase
    mPhaseCycles = Cycles(mTrajectory->GetStepPeriod());
    // Each new step flips StepFlag, which swaps the legs that the two foot poses go to.
    ++mStepCount;
}

void Walk::AdvanceStart()
{
    // Reset every cycle because MoveLegs overwrites mReachTime in prepare and in the end phase of
    // stopping.
    mReachTime = mGaitReachTime;
    if (!mTrajectory)
    {
        GetLog().Error() << kTrajectoryNotFound;
        return;
    }
    switch (mState)
    {
    case WS_PREPARE:
        if (!IsAtStartPose())
        {
            break;
        }
        EnterPhase(WS_START);
        // Falls through so the start phase is tested on the same cycle the start pose is reached.
        // With zero phase cycles it ends at once only if the start period rounds to zero cycles.
        [[fallthrough]];
    case WS_START:
        if (IsStartDone())
        {
            BeginStep();
        }
        break;
    case WS_WALKING:
        if (IsStepDone())
        {
            BeginStep();
        }
        break;
    default:
        break;
    }
}

void Walk::AdvanceStop()
{
    // A walk still preparing at the start pose stops without stepping. With a trajectory present,
    // the finished flag is set on the next call through the WS_DONE case below.
    if (mState == WS_PREPARE && IsAtStartPose())
    {
        mState = WS_DONE;
        return;
    }
    mReachTime = kStopReachTime;
    if (!mTrajectory)
    {
        // without a trajectory no phase can end; the legs are not moved either
        return;
    }
    // A stop waits for the running start or step to end, so no step is cut short.
    if ((mState == WS_START && IsStartDone()) || (mState == WS_WALKING && IsStepDone()))
    {
        EnterPhase(WS_STOPPING);
        // The increment flips StepFlag, so the stopping phase uses the leg order of the step that
        // would have followed.
        ++mStepCount;
    }
    if (mState == WS_STOPPING && IsStopDone())
    {
        EnterPhase(WS_DONE);
        mFinished = true;
        return;
    }
    if (mState == WS_DONE)
    {
        mFinished = true;
    }
}

void Walk::Execute()
{
    if (auto trajectory = mTrajectory.get())
    {
        MoveLegs(*trajectory);
    }
    MoveArms();
}

void Walk::MoveLegs(Trajectory& trajectory)
{
    switch (mState)
    {
    case WS_PREPARE:
        mReachTime = kPrepareReachTime;
        if (trajectory.getStartTrajectoryMatrix(0.0f, mTorsoPose, mSecondFootPose, mFirstFootPose, true))
        {
            SolveLegsIK(true);
        }
        break;
    case WS_START:
    {
        // The phase time comes from the world model's cycle count, so a skipped cycle advances the
        // trajectory instead of stalling it.
        mPhaseCycles = CurrentCycle() - mPhaseStartCycle;
        const float t = mPhaseCycles * kCycleSeconds;
        mPhaseTime = t;
        if (t >= 0.0f && t <= trajectory.GetStartPeriod() &&
            trajectory.getStartTrajectoryMatrix(t, mTorsoPose, mSecondFootPose, mFirstFootPose, false))
        {
            SolveLegsIK(false);
        }
        break;
    }
    case WS_WALKING:
    {
        const float T = trajectory.GetStepPeriod();
        // Offset by one step period so that t runs from T to 2T, the second period of the
        // trajectory's walking phase, which IsStepDone and MoveArms also assume.
        mPhaseCycles = CurrentCycle() - mPhaseStartCycle + Cycles(T);
        const float t = mPhaseCycles * kCycleSeconds;
        mPhaseTime = t;
        // Outside that window the legs keep the velocities they last received.
        if (t >= T && t <= 2.0f * T &&
            trajectory.getTrajectoryMatrix(t, mTorsoPose, mSecondFootPose, mFirstFootPose, StepFlag()))
        {
            SolveLegsIK(StepFlag());
        }
        break;
    }
    case WS_STOPPING:
    {
        mPhaseCycles = CurrentCycle() - mPhaseStartCycle;
        const float t = mPhaseCycles * kCycleSeconds;
        mPhaseTime = t;
        const float Td = trajectory.GetDoubleSupportTime();
        if (t <= Td)
        {
            // the double support that would open the next step
            if (trajectory.getTrajectoryMatrix(t + trajectory.GetStepPeriod(), mTorsoPose, mSecondFootPose,
                                               mFirstFootPose, StepFlag()))
            {
                SolveLegsIK(StepFlag());
            }
            break;
        }
        // The end trajectory's time starts after the double support. With Td = 0.024 s, phase
        // cycle 3 (t = 0.06 s) is 0.036 s into it.
        mReachTime = kEndPhaseReachTime;
        const float endTime = t - Td;
        if (endTime >= 0.0f && endTime <= trajectory.GetEndPeriod() &&
            trajectory.getEndTrajectoryMatrix(endTime, mTorsoPose, mSecondFootPose, mFirstFootPose, StepFlag()))
        {
            SolveLegsIK(StepFlag());
        }
        break;
    }
    default:
        break;
    }
}

void Walk::MoveArms()
{
    for (const ArmTarget& arm : kArmPose)
    {
        SetJointVelocity(arm.joint, arm.target, arm.maxVel);
    }
    if (mState != WS_WALKING || !mTrajectory)
    {
        return;
    }
    const float T = mTrajectory->GetStepPeriod();
    // s runs from -30 at t = T to +30 at t = 2T. One shoulder thus moves from -120 to -60 degrees
    // while the other moves back from -60 to -120.
    const float s = (mPhaseCycles * kCycleSeconds - T) / T * kArmSwing - kArmSwing / 2.0f;
    const float forward = s + kShoulderPitch;
    const float back = kShoulderPitch - s;
    // StepFlag picks which arm swings forward, so the arms alternate from step to step.
    SetJointVelocity(JID_LAJ1, StepFlag() ? forward : back, kShoulderMaxVel);
    SetJointVelocity(JID_RAJ1, StepFlag() ? back : forward, kShoulderMaxVel);
}

void Walk::SolveLegsIK(bool flag)
{
    // The second foot's leg is solved first; if it has no solution, neither leg gets new
    // velocities this cycle.
    if (!CalIKJAngle(mTorsoPose, mSecondFootPose, flag))
    {
        return;
    }
    SetLegVelocities(flag);
    if (!CalIKJAngle(mTorsoPose, mFirstFootPose, !flag))
    {
        return;
    }
    SetLegVelocities(!flag);
}

void Walk::SetLegVelocities(bool left)
{
    // The flag picks both the inverse kinematics result and the leg's joint IDs, matching the flag
    // that was passed to CalIKJAngle.
    const float* angles = left ? mLeftLegIK : mRightLegIK;
    const int firstJoint = left ? JID_LLJ1 : JID_RLJ1;
    for (int i = 0; i < kLegJoints; ++i)
    {
        // Joint IDs advance by two per leg joint, so one leg's joints are every other ID, starting
        // at its first.
        const int joint = firstJoint + 2 * i;
        const float current = static_cast<float>(mJointAngle[joint] * kPi / 180.0);
        // The current angle is converted to radians to match the inverse kinematics result. For
        // example, 0.1 rad still to go with a 0.08 s reach time gives 1.25 per second.
        mJointVel[joint] = (angles[i] - current) / mReachTime;
    }
}

void Class_Walk::DefineClass()
{
    // Registers the base class named by TeamWord followed by "/Action".
    AddBaseClass(TeamWord + "/Action");
}
