#ifndef SKILL_WALKTO_H
#define SKILL_WALKTO_H

#include "salt/Vector2f.h"
#include "skill/Walk.h"
#include "zeitgeist/Class.h"

#include <any>
#include <memory>

struct WalkToParam;

/** The "walkto" skill: walks to a target point of the field and turns to a final
 *  heading on the gait of Walk. Once per walking step (every cycle before the first)
 *  it decides a motion mode from where the target lies, sets the gait and ramps the
 *  step length up and down; with each parameter update it steps around the ball when
 *  the ball lies on its path.
 */
class WalkTo : public Walk
{
public:
    /** Motion modes, each applied right after a decision. */
    enum Mode
    {
        MODE_STOP = 0,
        MODE_FINE_STEP = 1,
        MODE_FORWARD = 2,
        MODE_BACKWARD = 3,
        MODE_TURN = 4,
        MODE_NONE = 5,
        MODE_ALIGN = 6
    };
    enum Plan
    {
        PLAN_NONE = 0,
        PLAN_FAR = 1,
        PLAN_NEAR = 2,
        PLAN_ALIGN = 3
    };

    WalkTo() = default;

    void Execute() override;
    /** Takes a WalkToParam; anything else is logged and leaves the skill finished, so
     *  that it never walks toward a target it was not given. */
    void Start(const std::any& param) override;
    /** A new target while walking; anything but a WalkToParam is logged and ignored. */
    void UpdateParam(const std::any& param) override;

    /** One decision: the plan and the motion mode. */
    void DecideMode();
    /** Replaces the target by a detour point when the obstacle lies within r1 + r2 of the way. */
    void PlanDetour(float r1, float r2, const salt::Vector2f& obstacle);

protected:
    void FineStep();
    void RampForward();
    void RampBackward();
    void AlignStep();
    void RampStep(float distance, bool backward);
    /** The ramp of forward or backward steps toward the target. */
    void Ramp(bool backward);

    /** The parameter, or nullptr (logged) when it holds none. */
    const WalkToParam* TakeParam(const std::any& param) const;
    bool IsDecisionDue() const;
    /** A decision, its mode applied, and the stop request honoured. */
    void Decide();
    void ApplyMode();
    int DecideNear(float headingErr, const salt::Vector2f& me, const salt::Vector2f& ball);
    int DecideFar(float dirErr, float backErr, float dist);
    int DecideAlign(float headingErr, const salt::Vector2f& me, const salt::Vector2f& ball);
    void ChangeMode(int next);
    /** The side step that puts the nearer foot behind the ball, from the ball's offset to the right. */
    static float AlignSide(float ballRight);

    salt::Vector2f mTarget;
    salt::Vector2f mLastPlanTarget;
    float mFinalHeading = 0.0f;
    bool mRampDown = false;
    int mFineSteps = 0;
    /** Degrees; positive when the heading lies counter-clockwise of where it should be. */
    float mTurn = 0.0f;
    /** Metres, positive to the right. */
    float mSide = 0.0f;
    float mTargetAhead = 0.0f;
    float mTargetRight = 0.0f;
    int mMode = MODE_STOP;
    int mPlan = PLAN_NONE;
    int mApproach = 0;
    int mRampCount = 0;
    int mDecidedStep = 0;
    bool mStopping = false;
    /** A start has given the skill a target; without one it only reports itself finished. */
    bool mHasTarget = false;
};

/** Class object: base "zarvon/Walk", no script functions. */
class Class_WalkTo : public zeitgeist::Class
{
public:
    Class_WalkTo() : Class("WalkTo") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<WalkTo>(); }
};

#endif // SKILL_WALKTO_H
