#ifndef SKILL_WALK_H
#define SKILL_WALK_H

#include "salt/Matrix.h"
#include "skill/Action.h"
#include "zeitgeist/CachedPath.h"
#include "zeitgeist/Class.h"

#include <memory>

class Trajectory;

/** The trajectory-driven walking gait: each cycle it asks the agent's gait trajectory
 *  for the torso and foot poses of the current phase and moves the legs toward them
 *  through leg inverse kinematics; the arms hold a walking pose that swings with the
 *  steps. Its owner sets the gait (SetWalkParams, SetTurnParams) and advances the state
 *  machine (AdvanceStart, AdvanceStop) before each Execute.
 */
class Walk : public Action
{
public:
    /** Gait states; 3 is never used. */
    enum State
    {
        WS_PREPARE = 0,
        WS_START = 1,
        WS_WALKING = 2,
        WS_STOPPING = 4,
        WS_DONE = 5
    };

    Walk();
    ~Walk() override;

    /** Links as an action, then finds the agent's trajectory (missing: logged, the walk links anyway). */
    void OnLink() override;
    /** One gait cycle: the legs by state, then the arms. */
    void Execute() override;
    /** Back to prepare; the parameter is ignored. */
    void Start(const std::any& param) override;

    /** Rebuilds the trajectory's splines; false (logged) when that fails. */
    bool InitTrajectory();
    /** A walking gait: forward and side step (metres), turn (degrees, counter-clockwise positive). */
    void SetWalkParams(float forward, float side, float turn);
    /** A gait that turns on the spot (degrees, counter-clockwise positive). */
    void SetTurnParams(float turn);
    /** One cycle's transitions while walking on. */
    void AdvanceStart();
    /** One cycle's transitions while stopping; sets the finished flag once done. */
    void AdvanceStop();
    /** Both legs toward the last trajectory poses; flag puts the second foot on the left leg. */
    void SolveLegsIK(bool flag);

protected:
    /** Cycles of 0.02 s in a duration, rounded half away from zero. */
    static int Cycles(float seconds);

    bool IsAtStartPose();
    bool IsStartDone() const;
    bool IsStepDone() const;
    bool IsStopDone() const;
    /** The leg flag of the walking and stopping steps: true for an odd step count. */
    bool StepFlag() const { return mStepCount % 2 != 0; }
    void BeginStep();
    /** Enters a state whose phase counts from this cycle. */
    void EnterPhase(int state);
    void MoveLegs(Trajectory& trajectory);
    void MoveArms();
    /** Velocities that bring one leg to its inverse kinematics result within the reach time. */
    void SetLegVelocities(bool left);
    int CurrentCycle() const;

    zeitgeist::CachedPath<Trajectory> mTrajectory;
    int mState = WS_PREPARE;
    /** Seconds into the current phase, as used by the last gait cycle. */
    double mPhaseTime = 0.0;
    int mPhaseCycles = 0;
    int mPhaseStartCycle = 0;
    /** Steps begun since the walk was started. */
    int mStepCount = 0;
    salt::Matrix mTorsoPose;
    salt::Matrix mSecondFootPose;
    salt::Matrix mFirstFootPose;
    /** Seconds in which the legs are to reach the inverse kinematics result. */
    float mReachTime;
    /** What AdvanceStart gives mReachTime. */
    float mGaitReachTime;
    float mForwardStep = 0.0f;
    float mSideStep = 0.0f;
    float mTurnAngle = 0.0f;
};

/** Class object: base "zarvon/Action", no script functions. */
class Class_Walk : public zeitgeist::Class
{
public:
    Class_Walk() : Class("Walk") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Walk>(); }
};

#endif // SKILL_WALK_H
