/*
 * Drives the get-up sequence through states 0 to 5. State 0 waits for a fall, 1 lies flat, 2 to 4
 * are fixed intermediate poses, and 5 rises into the stand posture. Each Execute first lets a
 * stuck state restart, then reads the torso rotation and gyro, classifies the fall and advances
 * the state by the hip yaw-pitch angles and a rest test. It then sets the reached state's pose and
 * counts cycles in it. The skill finishes only when the body is at rest, upright and above 0.34 m,
 * a test kept outside the state machine.
 */
#include "skill/GetUp.h"

#include "agent/worldmodel/WorldModel.h"
#include "agent/worldmodel/WorldModelTypes.h"
#include "utils/Names.h"
#include "zeitgeist/LogServer.h"

#include <cmath>

namespace
{
/** The body counts as at rest below this gyro rate (deg/s). */
constexpr float kStillRate = 1.0f;
/** The torso is up once it is higher than this (m). */
constexpr float kStandingHeight = 0.34f;
} // namespace

void GetUp::Start(const std::any& /*param*/)
{
    mFinished = false;
    mState = 0;
}

void GetUp::Execute()
{
    // This runs before the state tests, so a restarted state is judged on this cycle's readings.
    RestartIfStuck();
    const float rotX = mWM->GetRobotPartRotation(RPI_BODY, 0);
    const float rotY = mWM->GetRobotPartRotation(RPI_BODY, 1);
    mFallType = GetFallType(rotX, rotY);
    // The rest test uses the length of the angular velocity vector, so rotation about any axis
    // counts.
    const float gyro = mWM->GetGyroAngularVel().Length();
    const bool still = gyro < kStillRate;

    while (AdvanceState(rotX, still, gyro))
    {
    }
    // The finished test comes after the state tests, so a robot that is already up ends in this
    // cycle; the pose is still set below.
    if (still && mWM->GetRobotPartPos(RPI_BODY).z() > kStandingHeight && mFallType == FT_UPRIGHT)
    {
        mFinished = true;
    }
    SetStatePose();
    CountStateCycles();
}

void GetUp::RestartIfStuck()
{
    if (mStateCycles <= kStuckCycles)
    {
        return;
    }
    mStateCycles = 0;
    // After more than 150 cycles in one state, a robot stuck in state 1 tries state 2, and one
    // stuck in any other state goes back to lying flat in state 1.
    mState = mState == 1 ? 2 : 1;
    GetLog().Error() << "(GetUp) Get Up Action meets some problem" << std::endl;
}

bool GetUp::AdvanceState(float rotX, bool still, float gyro)
{
    const float a11 = mJointAngle[11];
    const float a12 = mJointAngle[12];
    // Each pose is judged reached only by the two hip yaw-pitch joints, 11 and 12.
    const auto hipsAt = [a11, a12](float target, float tolerance) {
        return std::fabs(a11 - target) < tolerance && std::fabs(a12 - target) < tolerance;
    };
    switch (mState)
    {
    case 0:
        if (mFallType != FT_UPRIGHT)
        {
            mState = 1;
            return true;
        }
        return false;
    case 1:
        // up already (the stuck rule starts over from any state): the sequence would
        // lay it down again; the finished test ends the run
        if (mFallType == FT_UPRIGHT)
        {
            return false;
        }
        if (still && hipsAt(0.0f, 0.5f))
        {
            // A negative roll skips state 2. For example, rotX -60 with rotY 0 goes straight to
            // state 3.
            mState = mFallType == FT_ROLL_NEGATIVE ? 3 : 2;
            return true;
        }
        return false;
    case 2:
        if (still && hipsAt(-90.0f, 0.5f))
        {
            // A positive roll goes back to state 1 without a retest, so the lying pose is set
            // first; other fall types go on at once to state 3.
            mState = mFallType == FT_ROLL_POSITIVE ? 1 : 3;
            return mState == 3;
        }
        return false;
    case 3:
        if (still && hipsAt(-57.0f, 0.5f))
        {
            // The sequence goes on only when the x rotation is within 1 degree of -78; otherwise
            // it starts over lying flat.
            mState = std::fabs(rotX + 78.0f) < 1.0f ? 4 : 1;
            return mState == 4;
        }
        return false;
    case 4:
        // This test is looser: the gyro may reach 10 deg/s, the hips may be 1 degree off, and rotX
        // may lie between -83.7 and -43.7.
        if (gyro < 10.0f && hipsAt(-37.23f, 1.0f))
        {
            mState = std::fabs(rotX + 63.7f) < 20.0f ? 5 : 1;
            return mState == 5;
        }
        return false;
    case 5:
        // A rise that does not end upright starts over from state 1. An upright robot stays in
        // state 5 until Execute's finished test ends the skill.
        if (still && mFallType != FT_UPRIGHT && hipsAt(0.0f, 0.1f))
        {
            mState = 1;
        }
        return false;
    default:
        return false;
    }
}

void GetUp::SetStatePose()
{
    // All arm joints go to 0 first; a state's pose then replaces joints 3 and 4, because a later
    // velocity replaces an earlier one.
    for (int arm = 3; arm <= 10; ++arm)
    {
        SetJointVelocity(arm, 0, 100);
    }
    switch (mState)
    {
    case 2:
        SetPose({{3, 90, 14},   {4, 90, 14},  {11, -90, 15}, {12, -90, 15}, {13, 45, 15}, {14, -45, 15},
                 {15, 60, 100}, {16, 60, 100}, {17, 0, 15},  {18, 0, 15},   {19, 0, 15},  {20, 0, 15},
                 {21, 0, 15},   {22, 0, 15}});
        break;
    case 3:
        SetPose({{3, 0, 100},     {4, 0, 100},     {11, -57, 100},  {12, -57, 100},   {13, 26.4f, 100},
                 {14, -26.4f, 100}, {15, 73.5f, 100}, {16, 73.5f, 100}, {17, -63, 100},   {18, -63, 100},
                 {19, 36.6f, 100},  {20, 36.6f, 100}, {21, -45, 100},   {22, 45, 100}});
        break;
    case 4:
        SetPose({{3, 0, 100},         {4, 0, 100},          {11, -37.23f, 100}, {12, -37.23f, 100},
                 {13, 28.18f, 100},   {14, -28.18f, 100},   {15, 86.56f, 100},  {16, 86.56f, 100},
                 {17, -91.94f, 100},  {18, -91.94f, 100},   {19, 45.15f, 100},  {20, 45.15f, 100},
                 {21, -41.97f, 100},  {22, 41.97f, 100}});
        break;
    case 5:
    {
        // one fifth of each joint's way from the state-4 pose into the stand posture
        const JointTarget arm = mFallType == FT_ROLL_NEGATIVE ? JointTarget{3, -30, 100} : JointTarget{3, -90, 20};
        // Joint 4 copies joint 3's target and speed, so both arms move alike.
        SetPose({arm,
                 {4, arm.target, arm.maxVel},
                 {11, 0, 7.446f},
                 {12, 0, 7.446f},
                 {13, 0, 5.636f},
                 {14, 0, 5.636f},
                 {15, kStandHipPitch, 9.392539f},
                 {16, kStandHipPitch, 9.392539f},
                 {17, kStandKnee, 5.339101f},
                 {18, kStandKnee, 5.339101f},
                 {19, kStandAnklePitch, 1.90056f},
                 {20, kStandAnklePitch, 1.90056f},
                 {21, 0, 8.394f},
                 {22, 0, 8.394f}});
        break;
    }
    default: SetLyingPose(); break;
    }
}

void GetUp::SetLyingPose()
{
    for (int leg = 11; leg <= 22; ++leg)
    {
        SetJointVelocity(leg, 0, 100);
    }
    // The default case covers FT_PITCH_POSITIVE and FT_UPRIGHT; its joint 5 and 6 targets override
    // the arm zeroing done before.
    switch (mFallType)
    {
    case FT_ROLL_NEGATIVE: SetPose({{3, 65, 100}, {4, 65, 100}}); break;
    case FT_ROLL_POSITIVE: SetPose({{3, -70, 100}, {4, -70, 100}}); break;
    case FT_PITCH_NEGATIVE: SetPose({{5, 50, 100}, {6, 0, 100}, {3, 0, 100}, {4, -90, 100}}); break;
    default: SetPose({{5, 0, 100}, {6, -50, 100}, {3, -90, 100}, {4, 0, 100}}); break;
    }
}

void GetUp::CountStateCycles()
{
    // No limit is applied here; RestartIfStuck reads the count at the start of the next cycle.
    mStateCycles = mState == mLastState ? mStateCycles + 1 : 0;
    mLastState = mState;
}

void Class_GetUp::DefineClass()
{
    AddBaseClass(TeamWord + "/Action");
}
