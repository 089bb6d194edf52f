#ifndef UTILS_TRAJECTORY_H
#define UTILS_TRAJECTORY_H

#include "salt/Matrix.h"
#include "utils/Spline.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <memory>

/** The walking gait: poses of the torso and both feet as functions of time, for the
 *  start step, two walking steps and the end step, from ten gait parameters.
 *
 * Gait frame: x to the robot's right, y forward, z up; metres, seconds, radians. A
 * position along the ground is a distance s along the step direction (p0, p1).
 * Every pose query overwrites the pose members, so queries must not overlap.
 */
class Trajectory : public zeitgeist::Leaf
{
public:
    static constexpr int kParamCount = 10;

    Trajectory() = default;

    /** p0 side step, p1 forward step, p2 step period (also start and end period),
     *  p3 double-support time, p4 swing apex time, p5 hip ahead of the rear foot,
     *  p6 hip behind the front foot, p7 hip height, p8 swing apex height, p9 turn angle
     *  (degrees). The splines are not rebuilt. */
    void SetParams(const float p[kParamCount]);

    /** Sets and solves the thirteen splines in order; false at the first that fails,
     *  leaving those not yet reached as they were. */
    bool BuildSplines();

    // single curves of the walking phase; der 0 value, 1 and 2 derivatives
    float getHipX(float t) const;
    float getHipZ(float t, int der) const;
    float getHipTheta(float t, int der) const;
    float getFootX(float t, int der) const;
    float getFootZ(float t, int der) const;
    float getFootTheta(float t, int der) const;

    // gait-frame poses of the three phases
    void calTrajectoryMatrix(float t);
    void calStartTrajectoryMatrix(float t);
    void calEndTrajectoryMatrix(float t);
    /** Leg-frame poses from the gait-frame ones; flag puts the second foot on the left. */
    void ToLegFrame(bool flag);

    /** Torso, second-foot and first-foot poses, ready for the leg inverse kinematics, at
     *  time t of the phase; false, with the outputs untouched, outside the phase. */
    bool getTrajectoryMatrix(float t, salt::Matrix& torso, salt::Matrix& second, salt::Matrix& first, bool flag);
    bool getStartTrajectoryMatrix(float t, salt::Matrix& torso, salt::Matrix& second, salt::Matrix& first,
                                  bool flag);
    bool getEndTrajectoryMatrix(float t, salt::Matrix& torso, salt::Matrix& second, salt::Matrix& first,
                                bool flag);

    float GetStepPeriod() const { return mStepPeriod; }
    float GetDoubleSupportTime() const { return mDoubleSupportTime; }
    float GetStartPeriod() const { return mStartPeriod; }
    float GetEndPeriod() const { return mEndPeriod; }

private:
    /** The gait-frame point at distance s along the step and height h. */
    salt::Vector3f StepPoint(float s, float h) const;
    void SetPoses(float hipX, float hipZ, const salt::Vector3f& second, float firstX, float firstZ);
    void CopyOut(salt::Matrix& torso, salt::Matrix& second, salt::Matrix& first) const;

    float mSideStep = 0.0f;
    float mForwardStep = 0.1f;
    int mStepIndex = 1;
    float mStepLength = 0.1f;
    float mStepPeriod = 0.14f;
    float mDoubleSupportTime = 0.028f;
    float mSwingApexTime = 0.07f;
    float mFootAngleStart = 0.0f;
    float mToeOffAngle = 0.2f;
    float mHeelStrikeAngle = 0.2f;
    float mFootAngleEnd = 0.0f;
    float mHipAheadOfRearFoot = 0.05f;
    float mHipBehindFrontFoot = 0.05f;
    float mHipHeight = 0.23f;
    float mAnkleHeight = 0.035f;
    float mFootFrontLength = 0.08f;
    float mFootBackLength = 0.08f;
    float mSwingApexX = 0.05f;
    float mGroundHeightStart = 0.015f;
    float mGroundHeightEnd = 0.015f;
    float mSwingApexHeight = 0.1f;
    float mStartPeriod = 0.14f;
    float mEndPeriod = 0.14f;
    float mTurnAngle = 0.0f;

    // walking phase
    Spline mFootXSpline;
    Spline mFootZSpline;
    Spline mFootThetaSpline;
    Spline mHipZSpline;
    // start phase
    Spline mStartFootXSpline;
    Spline mStartFootZSpline;
    Spline mStartFootThetaSpline;
    Spline mStartHipXSpline;
    Spline mStartHipZSpline;
    // end phase
    Spline mEndFootXSpline;
    Spline mEndFootZSpline;
    Spline mEndHipXSpline;
    Spline mEndHipZSpline;

    // gait frame; only the translations are written
    salt::Matrix mSecondFootMatrix;
    salt::Matrix mFirstFootMatrix;
    salt::Matrix mHipMatrix;
    // leg frame, written by ToLegFrame
    salt::Matrix mSecondFootOut;
    salt::Matrix mFirstFootOut;
    salt::Matrix mTorsoOut;
};

/** Class object: base "zeitgeist/Leaf", script functions "setParams" (ten numbers)
 *  and "general" (rebuilds the splines). */
class Class_Trajectory : public zeitgeist::Class
{
public:
    Class_Trajectory() : Class("Trajectory") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Trajectory>(); }
};

#endif // UTILS_TRAJECTORY_H
