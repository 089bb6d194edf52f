/*
 * Runs the goalkeeper's block as a small state machine. Start turns the crossing offset into a
 * mode, a dive angle, the watched foot and the mirror. Each Execute advances the state as far as
 * the knee angles, foot height, gyro and ball velocity allow, then sets the arm pose and the
 * reached state's leg pose, and counts cycles in that state. Mode and dive angle are set only by
 * Start. A block ends when the ball no longer comes, or when one state is held past the cycle
 * limit.
 */
#include "skill/Block.h"

#include "agent/worldmodel/WorldModel.h"
#include "utils/Names.h"
#include "zeitgeist/LogServer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kRadToDeg = 57.29577951308232;

/** Below this offset (m) the ball comes at the keeper: no dive. */
constexpr float kNoDiveOffset = 0.055f;
/** Above this offset (m) only a full dive reaches the ball. */
constexpr float kFullDiveOffset = 0.35f;
/** Largest roll of the spread or dive, degrees. */
constexpr float kMaxDiveAngle = 45.0f;
/** The lifted foot is high enough above this (m). */
constexpr float kLiftHeight = 0.12f;
/** The ball comes toward the own goal at least this fast (m/s). */
constexpr float kComingSpeed = 0.5f;
} // namespace

void Block::Start(const std::any& param)
{
    const float* offset = std::any_cast<float>(&param);
    if (offset == nullptr)
    {
        GetLog().Error() << "ERROR:  (Block) bad_any_cast!" << std::endl;
        // no side to block: report finished so that the next decision takes over
        mFinished = true;
        return;
    }
    const float d = *offset;
    const float distance = std::fabs(d);
    float alpha = 0.0f;
    if (distance < kNoDiveOffset)
    {
        mMode = kNoDive;
    }
    else if (distance > kFullDiveOffset)
    {
        mMode = kFullDive;
        alpha = kMaxDiveAngle;
    }
    else
    {
        mMode = kSplit;
        // Between the two offsets the roll grows through an arcsine. For a 0.2 m offset the
        // argument is (0.2 - 0.055 + 0.04) * 2 = 0.37, which gives about 21.7 degrees; at 0.35 m
        // it is 0.67, about 42 degrees, so the 45-degree cap is not reached.
        alpha = std::min(static_cast<float>(std::asin((distance - kNoDiveOffset + 0.04f) * 0.5f * 4.0f) * kRadToDeg),
                         kMaxDiveAngle);
    }
    // A negative offset is a ball to the right: no mirror, the right foot is watched and the roll
    // is positive. Any other offset, zero included, is mirrored with the roll negated.
    if (d < 0.0f)
    {
        mMirror = false;
        mFootPart = RPI_RFOOT;
        mDiveAngle = alpha;
    }
    else
    {
        mDiveAngle = -alpha;
        mMirror = true;
        mFootPart = RPI_LFOOT;
    }
    mFinished = false;
    mState = kStand;
}

void Block::Execute()
{
    if (mFinished)
    {
        // only a failed start gets here: stand still
        return;
    }
    // States advance until one does not move on, so lift can pass into spread or dive within one
    // cycle and that pose is set at once.
    while (AdvanceState())
    {
    }
    SetArmPose();
    SetLegPose();
    CountStateCycles();
}

bool Block::IsBallNotComing() const
{
    // The own goal side comes from the team index: the left team sees the ball coming below -0.5
    // m/s in x and the right team above +0.5. For example, vx = -0.3 on the left team is not
    // coming.
    const float vx = mWM->GetBallVel().x();
    switch (mWM->GetTeamIndex())
    {
    case TI_LEFT: return vx > -kComingSpeed;
    case TI_RIGHT: return vx < kComingSpeed;
    default: return false;
    }
}

bool Block::AdvanceState()
{
    const float a17 = mJointAngle[17];
    const float a18 = mJointAngle[18];
    switch (mState)
    {
    case kStand:
        // Nothing is decided until both knees are within 0.1 degree of the stand angle. A no-dive
        // block waits here until the ball stops coming; a split or dive goes on to lift and is
        // tested again at once.
        if (std::fabs(a17 - kStandKnee) < 0.1f && std::fabs(a18 - kStandKnee) < 0.1f)
        {
            if (mMode != kNoDive)
            {
                mState = kLift;
            }
            if (IsBallNotComing())
            {
                mFinished = true;
            }
            return mState == kLift;
        }
        return false;
    case kLift:
        // The foot height comes from the world model's part position, not from the joints.
        if (mWM->GetRobotPartPos(mFootPart).z() > kLiftHeight)
        {
            mState = mMode == kSplit ? kSpread : kDive;
            return true;
        }
        return false;
    case kSpread:
        // After a spread, standing again ends the block at the next knee test if the ball is still
        // not coming; otherwise the leg lifts again.
        if (std::fabs(a17) < 0.05f && std::fabs(a18) < 0.05f && mWM->IsGyroBelow(0.005f) && IsBallNotComing())
        {
            mState = kStand;
        }
        return false;
    case kDive:
        // A dive never returns to standing. It ends through the ball test or the cycle limit.
        if (IsBallNotComing())
        {
            mFinished = true;
        }
        return false;
    default:
        return false;
    }
}

void Block::SetArmPose()
{
    SetPose({{3, -90, 100}, {4, -90, 100}, {5, 5, 100}, {6, -5, 100},
             {7, -90, 100}, {8, 90, 100},  {9, -60, 100}, {10, 60, 100}});
}

void Block::SetLegPose()
{
    const float alpha = mDiveAngle;
    switch (mState)
    {
    case kLift:
        // In the skill's frame the watched leg is the even joints: it bends to the retracted
        // angles while the other leg holds the stand posture.
        SetPose({{11, 0, 100},
                 {12, 0, 100},
                 {13, 0, 100},
                 {14, 0, 100},
                 {15, kStandHipPitch, 100},
                 {16, 56.0302f, 56.0302f},
                 {17, kStandKnee, 100},
                 {18, -103.83f, 103.83f},
                 {19, kStandAnklePitch, 100},
                 {20, 57.8003f, 57.8003f},
                 {21, 0, 100},
                 {22, 0, 100}});
        break;
    case kSpread:
        // straight legs, at half the stand posture's angles per second
        SetPose({{11, 0, 100},
                 {12, 0, 100},
                 {13, alpha, 100},
                 {14, -alpha, 100},
                 {15, 0, 14.798651f},
                 {16, 0, 14.798651f},
                 {17, 0, 32.62225f},
                 {18, 0, 32.62225f},
                 {19, 0, 17.8236f},
                 {20, 0, 17.8236f},
                 {21, -alpha, 100},
                 {22, alpha, 100}});
        break;
    case kDive:
        SetPose({{11, -90, 100},
                 {12, -90, 100},
                 {13, alpha, 100},
                 {14, -alpha, 100},
                 {15, 50, 100},
                 {16, 50, 100},
                 {17, 0, 100},
                 {18, 0, 100},
                 {19, 0, 100},
                 {20, -40, 100},
                 {21, 0, 100},
                 {22, 0, 100}});
        // the arms swing out at full speed; the mirror leaves arm joints alone
        mJointVel[3] = 100.0f;
        mJointVel[4] = 100.0f;
        break;
    // The stand state goes to the stand posture at full speed.
    default: MoveToStandPose(1.0f); break;
    }
}

void Block::CountStateCycles()
{
    // Any state change resets the count to 0, so the limit of 200 applies to each state, not to
    // the whole block.
    mStateCycles = mState == mLastState ? mStateCycles + 1 : 0;
    mLastState = mState;
    if (mStateCycles > kStateCycleLimit)
    {
        mFinished = true;
    }
}

void Class_Block::DefineClass()
{
    AddBaseClass(TeamWord + "/Action");
}
