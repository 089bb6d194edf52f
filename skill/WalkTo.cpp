/*
 * Walks the agent to a target point and heading on top of Walk, choosing once per step what kind
 * of step comes next. Start and UpdateParam take the target from a WalkToParam, and UpdateParam
 * may then replace it with a detour point beside the ball. Each Execute first decides when a
 * decision is due, then advances Walk's state machine and lets Walk move the limbs. A decision
 * picks a plan (near, far or ball alignment), the plan picks a mode, and ChangeMode filters the
 * switch. ApplyMode then turns the mode into gait values through fine steps, speed ramps, turns or
 * alignment steps. A stop mode hands control to Walk's stopping sequence until the next Start.
 */
#include "skill/WalkTo.h"

#include "agent/worldmodel/WorldModel.h"
#include "skill/WalkToParam.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"
#include "utils/NormalizeAngle.h"
#include "utils/Trajectory.h"
#include "zeitgeist/LogServer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using salt::Vector2f;
using salt::Vector3f;

namespace
{

constexpr double kDegToRad = 0.017453292519943295;

// when to decide: a fraction into a step, by the parity of the step count
constexpr double kOddStepDecision = 1.21;
// Both fractions are multiplied by the step period and compared with mPhaseTime, which runs from T
// to 2T within a walking step.
constexpr double kEvenStepDecision = 1.61;

// arrival (approach mode 0)
constexpr float kArrivalDistance = 0.02f;
// Approach mode 0 arrives within 0.02 m of the target and within 2 degrees of the final heading.
constexpr float kArrivalHeading = 2.0f;

// plans
constexpr float kReplanDistance = 0.5f;
// A target less than 0.2 m sideways of the final heading's line gets the near plan.
constexpr float kNearRight = 0.2f;
constexpr float kNearHeading = 30.0f;
// Up to 0.5 m sideways is still near when the heading is within 30 degrees and the target is
// within 0.1 m ahead or behind.
constexpr float kNearRightWhenAligned = 0.5f;
constexpr float kNearAheadWhenAligned = 0.1f;
constexpr float kFarArrival = 0.04f;
// The near plan is dropped once the target lies more than 0.1 m ahead or behind.
constexpr float kNearLeave = 0.1f;

// turning before walking on
constexpr float kTurnFromRest = 2.0f;
constexpr float kTurnWhileWalking = 30.0f;
// Targets at least 90 degrees off the current heading are walked to backwards.
constexpr float kBackwardBearing = 90.0f;

// the near plan's step choice
constexpr float kApproachOvershoot = 0.05f;
constexpr float kNearStepAhead = 0.04f;
constexpr float kNearSideTolerance = 0.015f;
/** A foot's lateral offset from the torso's centre line. */
constexpr float kFootOffset = 0.055f;

// ball alignment
constexpr float kAlignCloseAhead = 0.1f;
constexpr float kAlignCloseSide = 0.06f;
constexpr float kAlignSide = 0.12f;
constexpr float kAlignMinAhead = 0.05f;

// fine steps
constexpr float kFineSide = 0.02f;
constexpr float kFineWideSide = 0.08f;
constexpr float kFineWideSideLimit = 0.04f;
// After two fine steps, a wanted side step of 0.08 m or more may use 0.04 m instead of 0.02 m.
constexpr int kFineStepsBeforeWide = 2;
constexpr float kFineTurn = 3.0f;
constexpr float kFineForward = 0.02f;
/** A last near-zero step instead of an immediate turn. */
constexpr float kLastStepAhead = 0.0001f;

// step ramps
constexpr int kRampLevelsForward = 14;
constexpr int kRampLevelsBackward = 12;
constexpr int kMinRampToWindDown = 2;
constexpr float kRampStepGrowth = 0.02f;
constexpr float kRampFirstStep = 0.03f;
constexpr float kRampBrakeStep = 0.06f;
constexpr float kRampTurn = 2.0f;

// alignment steps
constexpr float kAlignSideLimit = 0.025f;
// Alignment side steps are capped at 0.025 m and then divided by 1.5, so they never exceed about
// 0.017 m.
constexpr float kAlignSideDamping = 1.5f;
constexpr float kAlignTurn = 4.0f;
constexpr int kAlignRampLevels = 6;
constexpr float kAlignFirstStep = 0.025f;

// detours around the ball
constexpr float kBallRadius = 0.07f;
// With kBallRadius this gives the 0.113 m corridor around the ball's stop position that triggers a
// detour; the detour point lies 0.313 m from the ball.
constexpr float kDetourFootClearance = 0.043f;
constexpr float kDetourMargin = 0.2f;
constexpr float kDetourBearing = 100.0f;

/** The gait's step when the walk starts: a short step back. */
constexpr float kStartStep = -0.02f;

// Every angle difference here is wrapped through NormalizeAngle.
float Wrap(float degrees)
{
    return static_cast<float>(NormalizeAngle(degrees));
}

float Limit(float value, float bound)
{
    return std::clamp(value, -bound, bound);
}

bool IsRampMode(int mode)
{
    return mode == WalkTo::MODE_FORWARD || mode == WalkTo::MODE_BACKWARD || mode == WalkTo::MODE_ALIGN;
}

/** Turning first: a turn that is due from rest (or while turning), or a large one while walking. */
bool NeedsTurn(float turn, int mode)
{
    // For example, 5 degrees off turns from rest but is walked through in forward mode, while 35
    // degrees turns from any mode.
    return (std::fabs(turn) > kTurnFromRest && (mode == WalkTo::MODE_STOP || mode == WalkTo::MODE_TURN)) ||
           (std::fabs(turn) > kTurnWhileWalking && mode != WalkTo::MODE_STOP);
}

Vector2f Flat(const Vector3f& v)
{
    return Vector2f(v.x(), v.y());
}

} // namespace

const WalkToParam* WalkTo::TakeParam(const std::any& param) const
{
    // Returns a pointer into the caller's any, valid only while that object lives; null when it
    // holds another type.
    const WalkToParam* walkTo = std::any_cast<WalkToParam>(&param);
    if (!walkTo)
    {
        GetLog().Error() << "ERROR:  (WalkTo) bad_any_cast!" << std::endl;
    }
    return walkTo;
}

void WalkTo::Start(const std::any& param)
{
    const WalkToParam* walkTo = TakeParam(param);
    if (!walkTo)
    {
        // without a target there is nothing to walk to: let the next decision take over
        mHasTarget = false;
        mFinished = true;
        return;
    }
    mHasTarget = true;
    mFinished = false;
    mState = WS_PREPARE;
    mPhaseTime = 0.0;
    mTarget = Vector2f(walkTo->x, walkTo->y);
    mFinalHeading = walkTo->heading;
    mApproach = walkTo->mode;
    mStepCount = 0;
    mStopping = false;
    mStopRequest = false;
    mRampDown = false;
    // The gait opens with a short step back. MODE_STOP lets the first decision turn for any error
    // over 2 degrees.
    SetWalkParams(kStartStep, 0.0f, 0.0f);
    mMode = MODE_STOP;
    mPlan = PLAN_NONE;
    mRampCount = 0;
    mLastPlanTarget = mTarget;
}

void WalkTo::UpdateParam(const std::any& param)
{
    const WalkToParam* walkTo = TakeParam(param);
    if (!walkTo)
    {
        return;
    }
    // The old target is kept for DecideMode's replan test, which drops the current plan when the
    // target jumped more than 0.5 m.
    mLastPlanTarget = mTarget;
    mTarget = Vector2f(walkTo->x, walkTo->y);
    mFinalHeading = walkTo->heading;
    mApproach = walkTo->mode;
    // This may replace the target with a detour point and force the far plan until the next
    // update.
    PlanDetour(kBallRadius, kDetourFootClearance, mWM->GetBallStopPos());
}

void WalkTo::Execute()
{
    if (!mHasTarget)
    {
        mFinished = true;
        return;
    }
    // Once stopping there are no more decisions; the stop sequence runs to its end.
    if (!mStopping && IsDecisionDue())
    {
        Decide();
    }
    // Order matters here. The decision reads the phase time of the last Execute, and Walk::Execute
    // then moves the legs for the state this advance just set.
    if (mStopping)
    {
        AdvanceStop();
    }
    else
    {
        AdvanceStart();
    }
    Walk::Execute();
}

bool WalkTo::IsDecisionDue() const
{
    if (mState == WS_PREPARE)
    {
        return true;
    }
    // While walking, a decision happens once per step; mDecidedStep records the step already
    // decided.
    if (mState != WS_WALKING || mStepCount == mDecidedStep || !mTrajectory)
    {
        return false;
    }
    // about a fifth into a step with an odd count, three fifths into one with an even count
    const double T = mTrajectory->GetStepPeriod();
    const bool odd = mStepCount % 2 != 0;
    return odd ? mPhaseTime > kOddStepDecision * T : mPhaseTime > kEvenStepDecision * T;
}

void WalkTo::Decide()
{
    mDecidedStep = mStepCount;
    DecideMode();
    ApplyMode();
    if (mStopRequest)
    {
        // the ramp winds down first; the walk stops at a decision with the ramp at rest
        if (mRampCount != 0)
        {
            mRampDown = true;
        }
        else
        {
            mStopping = true;
        }
    }
}

void WalkTo::ApplyMode()
{
    switch (mMode)
    {
    case MODE_STOP:
        // Stop mode is final: Execute stops deciding and runs AdvanceStop from then on.
        mStopping = true;
        break;
    case MODE_FINE_STEP:
        FineStep();
        break;
    case MODE_FORWARD:
        RampForward();
        break;
    case MODE_BACKWARD:
        RampBackward();
        break;
    case MODE_TURN:
        // The error is the heading minus the wanted one, so its negative turns toward the target.
        // For example, 30 degrees too far counter-clockwise gives -30, which SetTurnParams clamps
        // to -10 per step.
        SetTurnParams(-mTurn);
        break;
    case MODE_ALIGN:
        AlignStep();
        break;
    default:
        break;
    }
}

void WalkTo::DecideMode()
{
    mTurn = 0.0f;
    mSide = 0.0f;
    const Vector2f me = mWM->GetMyPos();
    const float heading = AgentHeading(*mWM);
    const Vector2f ball = Flat(mWM->GetBallPos(0));

    const float headingErr = Wrap(heading - mFinalHeading);
    const Vector2f toTarget = mTarget - me;
    const float dirErr = Wrap(heading - Atan2Deg(toTarget));
    // backErr is the bearing error for walking backwards: dirErr turned by half a circle.
    const float backErr = Wrap(dirErr + 180.0f);
    const float dist = toTarget.Length();
    // The target in the frame of the final heading: how far it lies along that heading and how far
    // to the side of it.
    const Vector2f offset = ToHeadingFrame2D(toTarget, mFinalHeading);
    mTargetAhead = offset.x();
    mTargetRight = offset.y();
    // A ramp at rest has nothing left to wind down.
    if (mRampCount == 0)
    {
        mRampDown = false;
    }

    if (mApproach == 0 && dist < kArrivalDistance && std::fabs(headingErr) < kArrivalHeading)
    {
        mMode = MODE_STOP;
        return;
    }

    // A plan survives while the target has moved no more than 0.5 m since it was made. The
    // alignment plan also survives until DecideAlign drops it.
    const bool keepPlan = mPlan != PLAN_NONE && (mLastPlanTarget - mTarget).Length() <= kReplanDistance;
    if (!keepPlan && mPlan != PLAN_ALIGN)
    {
        // For example, a target 1 m ahead and 0.1 m aside gets the near plan. DecideNear drops it
        // again while more than 0.1 m lies ahead, so it is chosen anew at each decision.
        const bool near = std::fabs(mTargetRight) < kNearRight ||
                          (std::fabs(headingErr) < kNearHeading && std::fabs(mTargetRight) < kNearRightWhenAligned &&
                           std::fabs(mTargetAhead) < kNearAheadWhenAligned);
        mPlan = near ? PLAN_NEAR : PLAN_FAR;
        mLastPlanTarget = mTarget;
    }

    int next = MODE_NONE;
    switch (mPlan)
    {
    case PLAN_NEAR:
        next = DecideNear(headingErr, me, ball);
        break;
    case PLAN_FAR:
        next = DecideFar(dirErr, backErr, dist);
        break;
    default:
        next = DecideAlign(headingErr, me, ball);
        break;
    }
    ChangeMode(next);
}

float WalkTo::AlignSide(float ballRight)
{
    const float toRightFoot = ballRight - kFootOffset;
    const float toLeftFoot = ballRight + kFootOffset;
    // The nearer foot wins, and a tie goes to the right foot. For example, a ball 0.03 m to the
    // side gives -0.025 (right foot) against 0.085 (left foot), so -0.025 is returned.
    return std::fabs(toRightFoot) <= std::fabs(toLeftFoot) ? toRightFoot : toLeftFoot;
}

int WalkTo::DecideNear(float headingErr, const Vector2f& me, const Vector2f& ball)
{
    mTurn = headingErr;
    if (NeedsTurn(headingErr, mMode))
    {
        return MODE_TURN;
    }
    if (mApproach != 0)
    {
        // Approach modes other than 0 aim 0.05 m past the target.
        mTargetAhead += kApproachOvershoot;
    }

    int next = MODE_FINE_STEP;
    // Beyond 0.04 m ahead or behind, the ramp walks there. Otherwise a fine step corrects a
    // sideways miss over 0.015 m, or approach 2 moves on to alignment. Anything else takes a fine
    // step with no side step and the heading error as the turn.
    if (mTargetAhead > kNearStepAhead)
    {
        mSide = mTargetRight;
        next = MODE_FORWARD;
    }
    else if (mTargetAhead < -kNearStepAhead)
    {
        mSide = mTargetRight;
        next = MODE_BACKWARD;
    }
    else if (mTargetAhead < kNearStepAhead && std::fabs(mTargetRight) > kNearSideTolerance)
    {
        mSide = mTargetRight;
    }
    else if (mApproach == 2)
    {
        // at the target: line the ball up in front of the nearer foot
        mSide = AlignSide(ToAgentFrame(ball - me).y());
        mPlan = PLAN_ALIGN;
        next = MODE_ALIGN;
    }

    if (std::fabs(mTargetAhead) > kNearLeave)
    {
        mPlan = PLAN_NONE;
    }
    return next;
}

int WalkTo::DecideFar(float dirErr, float backErr, float dist)
{
    // Within 0.04 m the plan is dropped so that the next decision plans again.
    if (dist < kFarArrival)
    {
        mPlan = PLAN_NONE;
    }
    int next = MODE_FORWARD;
    mTurn = dirErr;
    // For example, a bearing 120 degrees off gives a back error of -60 to walk backwards. That
    // error exceeds the 30-degree walking limit, so a turn comes first.
    if (std::fabs(dirErr) >= kBackwardBearing)
    {
        mTurn = backErr;
        next = MODE_BACKWARD;
    }
    if (NeedsTurn(mTurn, mMode))
    {
        mPlan = PLAN_NONE;
        next = MODE_TURN;
    }
    return next;
}

int WalkTo::DecideAlign(float headingErr, const Vector2f& me, const Vector2f& ball)
{
    const Vector2f toBall = ToAgentFrame(ball - me);
    const float ahead = toBall.x();
    const float side = AlignSide(toBall.y());
    const float miss = std::fabs(side);
    mSide = side;
    mTurn = headingErr;
    // The plan ends when any of these holds: the ball is close ahead but more than 0.06 m off the
    // chosen foot, more than 0.12 m off it, less than 0.05 m ahead, or the approach is not 2. The
    // mode still stays align for this step.
    if ((ahead < kAlignCloseAhead && miss > kAlignCloseSide) || miss > kAlignSide || ahead < kAlignMinAhead ||
        mApproach != 2)
    {
        mPlan = PLAN_NONE;
    }
    return MODE_ALIGN;
}

void WalkTo::ChangeMode(int next)
{
    const int old = mMode;
    if (next == old)
    {
        return;
    }
    if (old == MODE_ALIGN && next == MODE_FORWARD)
    {
        // the ramp and the fine-step count carry on
        mRampDown = false;
        mMode = MODE_FORWARD;
        return;
    }
    if (IsRampMode(old))
    {
        // A ramp at level 2 or more winds down first. The old mode is kept and the change is tried
        // again at later decisions, until the level falls below 2.
        if (mRampCount >= kMinRampToWindDown)
        {
            mRampDown = true;
            return;
        }
        if (next == MODE_TURN)
        {
            next = MODE_FINE_STEP;
            mSide = 0.0f;
            mTargetAhead = kLastStepAhead;
        }
    }
    // never straight from forward to backward or back
    if ((old == MODE_FORWARD && next == MODE_BACKWARD) || (old == MODE_BACKWARD && next == MODE_FORWARD))
    {
        next = MODE_FINE_STEP;
    }
    mRampDown = false;
    mMode = next;
    // Any real mode change restarts the fine-step count and the ramp.
    mFineSteps = 0;
    mRampCount = 0;
}

void WalkTo::FineStep()
{
    // For example, a wanted 0.1 m sideways is cut to 0.02 m on the first two fine steps and to
    // 0.04 m from the third on.
    const bool wide = mFineSteps >= kFineStepsBeforeWide && std::fabs(mSide) >= kFineWideSide;
    mSide = Limit(mSide, wide ? kFineWideSideLimit : kFineSide);
    mTurn = Limit(mTurn, kFineTurn);
    // Forward is capped at ±0.02 m and the turn at ±3 degrees.
    SetWalkParams(Limit(mTargetAhead, kFineForward), mSide, -mTurn);
    ++mFineSteps;
}

void WalkTo::RampForward()
{
    Ramp(false);
}

void WalkTo::RampBackward()
{
    Ramp(true);
}

void WalkTo::Ramp(bool backward)
{
    // The remaining distance is measured along the final heading for the near plan and in a
    // straight line for the far one.
    const float distance = mPlan == PLAN_NEAR ? std::fabs(mTargetAhead) : (mTarget - mWM->GetMyPos()).Length();
    // No gait change happens before the walk leaves prepare, so the ramp level does not move until
    // then.
    if (mState == WS_PREPARE)
    {
        return;
    }
    mSide = 0.0f;
    mTurn = Limit(mTurn, kRampTurn);
    RampStep(distance, backward);
}

void WalkTo::RampStep(float distance, bool backward)
{
    // the distance that the steps of a ramp wound down from this level cover
    int half = mRampCount / 2;
    // For example, at level 6: half is 3 and the brake distance is (0.06 + 0.06) * 4 = 0.48 m.
    // When farther than that, the level rises; otherwise it falls.
    const float brake = (kRampStepGrowth * half + kRampBrakeStep) * (half + 1);
    if (distance > brake && !mRampDown)
    {
        ++mRampCount;
    }
    else
    {
        --mRampCount;
    }
    // Forward ramps top out at level 14 and backward ramps at 12.
    mRampCount = std::clamp(mRampCount, 0, backward ? kRampLevelsBackward : kRampLevelsForward);
    half = mRampCount / 2;
    // The step grows 0.02 m every two levels, starting from 0.03 m: level 6 gives 0.09 m.
    const float step = kRampStepGrowth * half + kRampFirstStep;
    SetWalkParams(backward ? -step : step, mSide, -mTurn);
}

void WalkTo::AlignStep()
{
    if (mState == WS_PREPARE)
    {
        return;
    }
    mSide = Limit(mSide, kAlignSideLimit) / kAlignSideDamping;
    mTurn = Limit(mTurn, kAlignTurn);
    // The align ramp climbs one level per step, or falls while winding down, staying between 0 and
    // 6. Level 6 steps 0.085 m.
    mRampCount += mRampDown ? -1 : 1;
    mRampCount = std::clamp(mRampCount, 0, kAlignRampLevels);
    SetWalkParams((mRampCount / 2) * kRampStepGrowth + kAlignFirstStep, mSide, -mTurn);
}

void WalkTo::PlanDetour(float r1, float r2, const Vector2f& obstacle)
{
    const Vector2f me = mWM->GetMyPos();
    const float clearance = r1 + r2;
    // There is no detour unless the obstacle lies within the clearance of the straight path from
    // the agent to the target.
    if (!IsNearSegment(obstacle, me, mTarget, clearance))
    {
        return;
    }
    // pass the obstacle on the side away from the target's line, 100 degrees off the bearing to me
    const float d = Wrap(Atan2Deg(me - mTarget) - Atan2Deg(mTarget - obstacle));
    const float bearing = Atan2Deg(me - obstacle);
    const float t = d < 0.0f ? Wrap(bearing + kDetourBearing) : Wrap(bearing - kDetourBearing);
    mPlan = PLAN_FAR;
    const double rad = t * kDegToRad;
    mTarget = obstacle + Vector2f(static_cast<float>(std::cos(rad)), static_cast<float>(std::sin(rad))) *
                             (clearance + kDetourMargin);
}

void Class_WalkTo::DefineClass()
{
    // Registers the base class named by TeamWord followed by "/Walk".
    AddBaseClass(TeamWord + "/Walk");
}
