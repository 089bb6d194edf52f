/*
 * Runs a kick as a phase machine. Start picks the foot, the mirror, the roll sign and a plain or
 * alternative swing from an int. Each Execute forces on a phase held too long, measures the ball's
 * offset from the nearer kicking line, and advances phases by joint angles, gyro and line-up. It
 * then sets the fixed arm and hip pose and the phase's leg pose, and counts cycles in the phase.
 * The phases run wait, shift, lift, then either wind-up and alternative swing or a plain swing,
 * then retract and recover; a ball not lined up sends wait or shift straight to recover. Poses are
 * written for a right kick, with joints 16, 18 and 20 as the kicking leg; a left kick runs through
 * the mirror.
 */
#include "skill/Kick.h"

#include "agent/worldmodel/WorldModel.h"
#include "salt/Matrix.h"
#include "salt/Vector2f.h"
#include "utils/Names.h"
#include "zeitgeist/LogServer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

/** Half the distance between the feet: the kicking lines lie this far to either side. */
constexpr float kFootOffset = 0.055f;
/** The ball counts as lined up within this much of a kicking line. */
constexpr float kLineUpTolerance = 0.06f;
/** Roll of the weight shift in degrees. */
constexpr float kSideAngle = 13.0f;
constexpr int kShiftLimit = 9;
/** Velocity of the strike's pitch joints, rad/s. */
constexpr float kStrikeVel = 100.0f;
/** Where the swing puts the foot: ahead of the torso by the ball's distance
 *  less this, limited to the range below; at this height. */
constexpr float kFootBehindBall = 0.13f;
constexpr float kMinFootAhead = -0.03f;
constexpr float kMaxFootAhead = 0.04f;
constexpr float kFootHeight = 0.043f;
constexpr float kFootPitchDeg = -20.0f;
/** The strike starts when the hip pitch is within this much of its target. */
constexpr float kStrikeMargin = 5.0f;

/** The retracted leg's hip pitch, knee and ankle pitch. */
constexpr float kRetractHipPitch = 56.0302f;
constexpr float kRetractKnee = -103.83f;
constexpr float kRetractAnklePitch = 57.8003f;
} // namespace

void Kick::Start(const std::any& param)
{
    const int* kind = std::any_cast<int>(&param);
    if (kind == nullptr)
    {
        GetLog().Error() << "ERROR:  (Kick) bad_any_cast!" << std::endl;
        // nothing to kick with: report finished so that the next decision takes over
        mFinished = true;
        return;
    }
    // Kinds 0 and above kick right and negative kinds kick left. Only 2 and -2 choose the
    // alternative swing.
    const bool right = *kind >= 0;
    mKickFoot = right ? RPI_RFOOT : RPI_LFOOT;
    mSideAngle = right ? kSideAngle : -kSideAngle;
    // A left kick is mirrored and also negates the weight-shift roll and the hip roll tests
    // through mSideAngle and mSign.
    mMirror = !right;
    mSign = right ? 1 : -1;
    mShiftLimit = kShiftLimit;
    mFinished = false;
    mPhase = kWait;
    mAlternative = std::abs(*kind) == 2;
    mPhaseCycles = 0;
    mLastPhase = kWait;
}

void Kick::Execute()
{
    if (mFinished)
    {
        // only a failed start gets here: stand still
        return;
    }
    LeaveStuckPhase();
    const float lateral = BallLateralOffset();
    // The offset is computed once per cycle and shared by every test in this loop, so several
    // phases can pass in one cycle.
    while (!mFinished && AdvancePhase(lateral))
    {
    }
    SetCommonPose();
    SetPhasePose();
    CountPhaseCycles();
}

float Kick::BallLateralOffset()
{
    const salt::Vector3f ball = mWM->GetBallPos(0);
    const salt::Vector2f me = mWM->GetMyPos();
    const float r = ToAgentFrame(salt::Vector2f(ball.x() - me.x(), ball.y() - me.y())).y();
    const float toRight = r - kFootOffset;
    const float toLeft = r + kFootOffset;
    // Returns the offset from the nearer kicking line. For example, r = 0.08 gives 0.025 from the
    // right line and 0.135 from the left, so 0.025, which is lined up. On a tie the right line
    // wins; the nearer line need not be the kicking foot's.
    return std::fabs(toRight) <= std::fabs(toLeft) ? toRight : toLeft;
}

bool Kick::AdvancePhase(float lateral)
{
    const float* a = mJointAngle;
    const bool linedUp = std::fabs(lateral) < kLineUpTolerance;
    switch (mPhase)
    {
    case kWait:
        // Waiting ends only when both knees stand, both hip rolls are near 0 and the gyro is
        // nearly quiet.
        if (std::fabs(a[17] - kStandKnee) < 0.1f && std::fabs(a[18] - kStandKnee) < 0.1f &&
            std::fabs(a[13]) < 0.1f && std::fabs(a[14]) < 0.1f && mWM->IsGyroBelow(0.8f))
        {
            mPhase = linedUp ? kShift : kRecover;
            return true;
        }
        return false;
    case kShift:
        // The shift is done once hip roll 13 passes 9 of the 13 degrees it is driven to; the
        // line-up is checked again before the foot lifts.
        if (std::fabs(a[13]) > (mSideAngle != 0.0f ? mShiftLimit : 0))
        {
            mPhase = linedUp ? kLift : kRecover;
            return true;
        }
        return false;
    case kLift:
        if (a[18] < -100.0f)
        {
            mPhase = mAlternative ? kWindUp : kSwing;
            return true;
        }
        return false;
    case kWindUp:
        if (a[20] < -30.0f)
        {
            mPhase = kAlternativeSwing;
            return true;
        }
        return false;
    case kSwing:
        if (a[16] > 89.0f)
        {
            mPhase = kRetract;
            return true;
        }
        return false;
    case kAlternativeSwing:
        // mSign lets one test serve both feet: the swing ends once the kicking hip roll passes 24
        // of its 25 degrees.
        if (mSign * a[14] > 24.0f)
        {
            mPhase = kRetract;
            return true;
        }
        return false;
    case kRetract:
        // Retract ends when the kicking hip roll is back across 0 and the hip pitch is within 0.5
        // of 56, near the retract target.
        if (mSign * a[14] < 0.0f && std::fabs(a[16] - 56.0f) < 0.5f)
        {
            mPhase = kRecover;
            return true;
        }
        return false;
    case kRecover:
        // Recover never moves to another phase; it only finishes the kick.
        if (std::fabs(a[14]) < 0.5f && std::fabs(a[13]) < 0.5f && mWM->IsGyroBelow(0.5f))
        {
            mFinished = true;
        }
        return false;
    default:
        return false;
    }
}

void Kick::LeaveStuckPhase()
{
    // A stuck swing needs three forcings to finish, through retract and recover; any other stuck
    // phase needs two.
    if (mPhaseCycles <= kPhaseCycleLimit)
    {
        return;
    }
    GetLog().Error() << "(Kick) phase " << mPhase << " held too long" << std::endl;
    mPhaseCycles = 0;
    switch (mPhase)
    {
    case kSwing:
    case kAlternativeSwing:
        mPhase = kRetract;
        break;
    case kRecover:
        mFinished = true;
        break;
    default:
        mPhase = kRecover;
        break;
    }
}

void Kick::SetCommonPose()
{
    // This runs before the phase pose, which may replace joints 11 and 12 afterwards.
    SetPose({{11, 0, 100}, {12, 0, 100}, {3, -90, 100}, {4, -90, 100}, {5, 5, 100},
                                       {6, -5, 100}, {7, -90, 100}, {8, 90, 100},  {9, -60, 100}, {10, 60, 100}});
}

void Kick::SetPhasePose()
{
    switch (mPhase)
    {
    case kShift: SetShiftPose(); break;
    case kLift: SetLiftPose(); break;
    case kWindUp: SetWindUpPose(); break;
    case kSwing:
        // PlaceFoot returns false only when inverse kinematics finds no leg angles.
        if (!PlaceFoot())
        {
            // no angles to swing to: take the leg back instead of striking blind
            mPhase = kRetract;
            SetRetractPose();
        }
        break;
    case kAlternativeSwing: SetAlternativeSwingPose(); break;
    case kRetract: SetRetractPose(); break;
    // Waiting goes to the stand posture at factor 0.2; recover uses full pace.
    case kWait: MoveToStandPose(0.2f); break;
    default: MoveToStandPose(1.0f); break;
    }
}

void Kick::SetShiftPose()
{
    HoldWeightShift(7);
    SetPose({{16, kStandHipPitch, 7}, {18, kStandKnee, 7}, {20, kStandAnklePitch, 7}});
}

void Kick::SetLiftPose()
{
    HoldWeightShift(100);
    SetPose({{16, kStandHipPitch, 100}, {18, -110, 100}, {20, 70, 100}});
}

void Kick::HoldWeightShift(float maxVel)
{
    // For a right kick s = 13: both hip rolls go to -13 and both ankle rolls to +13, while the
    // support leg's hip pitch, knee and ankle pitch hold the stand posture.
    const float s = mSideAngle;
    SetPose({{13, -s, maxVel},
             {14, -s, maxVel},
             {15, kStandHipPitch, maxVel},
             {17, kStandKnee, maxVel},
             {19, kStandAnklePitch, maxVel},
             {22, s, maxVel},
             {21, s, maxVel}});
}

void Kick::SetWindUpPose()
{
    HoldWeightShift(8);
    const float sigma = static_cast<float>(mSign);
    SetPose({{12, -5.16f, 100},
             {14, -39.7f * sigma, 100},
             {16, 55.3f, 100},
             {18, -8.8f, 100},
             {20, -37.2f, 100},
             {22, 15.0f * sigma, 100}});
}

void Kick::SetAlternativeSwingPose()
{
    HoldWeightShift(8);
    const float sigma = static_cast<float>(mSign);
    SetPose({{12, 0, 100},
             {14, 25.0f * sigma, 100},
             {16, 75.3f, 100},
             {18, -30.8f, 100},
             {20, -27.2f, 100},
             {22, -10.0f * sigma, 100}});
}

void Kick::SetRetractPose()
{
    // the alternative swing's leg is held still until its hip roll has come back
    const bool hold = mAlternative && mSign * mJointAngle[14] > 0.0f;
    HoldWeightShift(100);
    SetPose({{11, 0, 100},
             {12, 0, 100},
             {16, kRetractHipPitch, hold ? 0.0f : kRetractHipPitch},
             {18, kRetractKnee, hold ? 0.0f : -kRetractKnee},
             {20, kRetractAnklePitch, hold ? 0.0f : kRetractAnklePitch}});
}

bool Kick::PlaceFoot()
{
    HoldWeightShift(100);

    const salt::Matrix torso = mWM->GetRobotPartMatrix(RPI_BODY);
    const salt::Vector3f p = torso.Pos();
    const salt::Vector3f ball = mWM->GetBallPos(0);
    const float ahead = ToAgentFrame(salt::Vector2f(ball.x() - p.x(), ball.y() - p.y())).x();
    const double yaw = mWM->GetRobotPartRotation(RPI_BODY, 2) * kDegToRad;

    salt::Matrix foot = salt::Matrix::RotationZ(static_cast<float>(yaw)) *
                        salt::Matrix::RotationX(static_cast<float>(kFootPitchDeg * kDegToRad));
    // For example, a ball 0.15 m ahead places the foot 0.02 m ahead; at 0.30 m the 0.17 is clamped
    // to 0.04; at 0.05 m the -0.08 is clamped to -0.03.
    const float d = std::clamp(ahead - kFootBehindBall, kMinFootAhead, kMaxFootAhead);
    const bool left = mKickFoot == RPI_LFOOT;
    const float l = left ? kFootOffset : -kFootOffset;
    const double forward = yaw + 90.0 * kDegToRad;
    // Forward is yaw + 90 degrees, so the torso's x axis points right. Subtracting l along it puts
    // a left foot 0.055 m left or a right foot 0.055 m right, then d forward, at 0.043 m height.
    foot.SetPos(salt::Vector3f(static_cast<float>(p.x() - l * std::cos(yaw) + d * std::cos(forward)),
                               static_cast<float>(p.y() - l * std::sin(yaw) + d * std::sin(forward)), kFootHeight));

    if (!CalIKJAngle(torso, foot, left))
    {
        return false;
    }
    // Only the solution's hip pitch, knee and ankle pitch are used. They go to skill-frame joints
    // 16, 18 and 20, which the mirror maps to the left leg for a left kick.
    const float* q = left ? mLeftLegIK : mRightLegIK;
    const float hipPitch = static_cast<float>(q[2] * kRadToDeg);
    SetPose({{16, hipPitch, 100},
             {18, static_cast<float>(q[3] * kRadToDeg), 100},
             {20, static_cast<float>(q[4] * kRadToDeg), 100}});
    // Once the hip pitch is above 5 degrees below its target (for example above 75 for a target of
    // 80), the three joints get 100 rad/s directly instead of the proportional rule.
    if (mJointAngle[16] > hipPitch - kStrikeMargin)
    {
        mJointVel[16] = kStrikeVel;
        mJointVel[18] = kStrikeVel;
        mJointVel[20] = kStrikeVel;
    }
    return true;
}

void Kick::CountPhaseCycles()
{
    // LeaveStuckPhase reads this count at the start of the next cycle.
    mPhaseCycles = mPhase == mLastPhase ? mPhaseCycles + 1 : 0;
    mLastPhase = mPhase;
}

void Class_Kick::DefineClass()
{
    AddBaseClass(TeamWord + "/Action");
}
