#ifndef SKILL_KICK_H
#define SKILL_KICK_H

#include "agent/worldmodel/WorldModelTypes.h"
#include "skill/Action.h"

#include "salt/Matrix.h"
#include "zeitgeist/Class.h"

#include <any>

/** The skill behind "kick": from the stand posture it shifts the weight onto
 *  the support leg, lifts the kicking leg, swings it through the ball and
 *  brings it back. Written for the right leg; the left leg kicks through the
 *  mirror. The normal kick places the foot at the ball by inverse kinematics,
 *  the alternative kick swings through a fixed wind-up. */
class Kick : public Action
{
public:
    /** The phases, named by the pose each holds. */
    enum Phase
    {
        kShift = 0,
        kLift = 1,
        kWindUp = 2,
        kSwing = 3,
        kAlternativeSwing = 4,
        kRetract = 5,
        kWait = 6,
        kRecover = 7
    };

    /** More consecutive cycles than this in one phase and the kick moves on
     *  (to recovering before the strike, to retracting after it): a condition
     *  that is never met must not hold the agent for good. */
    static constexpr int kPhaseCycleLimit = 150;

    Kick() = default;

    /** param: an int; its sign chooses the leg (negative: the left, mirrored),
     *  a magnitude of 2 the alternative kick. Anything else is logged and the
     *  kick reports itself finished without moving. */
    void Start(const std::any& param) override;
    void Execute() override;

    int GetPhase() const { return mPhase; }

private:
    /** Lateral offset of the ball from the line ahead of the nearer foot, metres. */
    float BallLateralOffset();
    /** Tests the current phase's exit condition; true when the kick moved on. */
    bool AdvancePhase(float lateral);
    /** Moves a kick that has held its phase too long on to the phase after it. */
    void LeaveStuckPhase();
    void SetCommonPose();
    void SetPhasePose();
    void SetShiftPose();
    void SetLiftPose();
    /** Both legs rolled towards the support foot and the support leg at its
     *  standing pitch, as every phase from the shift to the retraction holds them. */
    void HoldWeightShift(float maxVel);
    void SetWindUpPose();
    void SetAlternativeSwingPose();
    void SetRetractPose();
    /** The swing of the normal kick: the foot placed at the ball by inverse
     *  kinematics, then the strike. False, with no strike, when the inverse
     *  kinematics found no angles. */
    bool PlaceFoot();
    void CountPhaseCycles();

    int mPhase = kWait;
    int mKickFoot = RPI_RFOOT;
    float mSideAngle = 13.0f;
    int mShiftLimit = 9;
    bool mAlternative = false;
    int mSign = 1;
    /** Consecutive cycles that ended in mLastPhase. */
    int mPhaseCycles = 0;
    int mLastPhase = kWait;
};

/** Class object: base "zarvon/Action", no script functions. */
class Class_Kick : public zeitgeist::Class
{
public:
    Class_Kick() : Class("Kick") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Kick>(); }
};

#endif
