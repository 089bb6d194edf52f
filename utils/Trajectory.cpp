/*
 * Plans a walking gait as hip and foot positions along the step direction over time and turns them
 * into torso and foot matrices. SetParams, reached through the script function setParams, stores
 * the step shape; BuildSplines, reached through general, fits the splines for step index
 * mStepIndex and for the start and end steps, and must run before any query. getTrajectoryMatrix
 * covers two periods of the cyclic walk, getStartTrajectoryMatrix and getEndTrajectoryMatrix one
 * period from time 0. Each fills the pose members, moves them into the leg frame with ToLegFrame
 * and copies the results out.
 */
#include "utils/Trajectory.h"

#include "zeitgeist/LogServer.h"

#include <cmath>

using salt::Matrix;
using salt::Vector3f;
using zeitgeist::Object;
using zeitgeist::ParameterList;
using zeitgeist::ScriptValue;

namespace
{

/** Slack on the time windows, so that times built from cycle counts still fall inside. */
const float kTimeSlack = 0.00001f;
/** A step shorter than this has no direction: positions along it stay at the origin. */
const float kMinStepLength = 1e-6f;
/** Clamped, level ends for every gait spline. */
const float kLevelSlope = 0.0f;
/** The torso's centre above the centre between the hip joints. */
const float kTorsoAboveHip = 0.115f;
/** The torso leans forward by 10 degrees (a rotation of -10 degrees about x). */
const float kTorsoTilt = -0.17453292f;
/** Lateral distance of each foot from the hip-centre line. */
const float kFootOffset = 0.055f;
// getHipTheta returns this at any time, with every derivative 0.
const float kHipTheta = 1.5707964f;
const float kDegToRad = static_cast<float>(0.017453292519943295);

// Both ends count, widened by kTimeSlack: for [0.4, 0.8], 0.800005 passes and 0.80002 fails.
bool InWindow(float t, float first, float last)
{
    return t >= first - kTimeSlack && t <= last + kTimeSlack;
}

/** Sets and solves one spline from its knots. */
template <int N> bool Fit(Spline& spline, const float (&x)[N], const float (&y)[N])
{
    // Level ends make every segment start and stop at rest; knot times must rise strictly, which
    // in BuildSplines needs 0 < Td < Tm < T and 2 Td < T.
    spline.Set(x, y, N, kLevelSlope, kLevelSlope);
    return spline.SolveSecondDerivatives();
}

/** Column a := c a + s b and column b := -s a + c b (both from the old columns). */
void RotateColumns(Matrix& m, int a, int b, float c, float s)
{
    // Equals m times a rotation by atan2(s, c) about the remaining axis: columns 1 and 2 turn
    // about x, columns 0 and 1 about z.
    const Vector3f colA = m.Column(a);
    const Vector3f colB = m.Column(b);
    m.SetColumn(a, colA * c + colB * s);
    m.SetColumn(b, colA * -s + colB * c);
}

} // namespace

void Trajectory::SetParams(const float p[kParamCount])
{
    mSideStep = p[0];
    mForwardStep = p[1];
    mStepPeriod = p[2];
    // Start and end steps share the cyclic period.
    mStartPeriod = p[2];
    mEndPeriod = p[2];
    mDoubleSupportTime = p[3];
    mSwingApexTime = p[4];
    mHipAheadOfRearFoot = p[5];
    mHipBehindFrontFoot = p[6];
    mHipHeight = p[7];
    mSwingApexHeight = p[8];
    mTurnAngle = p[9];
    // Side 0.03 and forward 0.04 give L = 0.05, and the swing apex lies halfway, at 0.025.
    mStepLength = std::sqrt(p[0] * p[0] + p[1] * p[1]);
    mSwingApexX = mStepLength / 2.0f;
}

bool Trajectory::BuildSplines()
{
    const float k = static_cast<float>(mStepIndex);
    const float L = mStepLength;
    const float T = mStepPeriod;
    const float Td = mDoubleSupportTime;
    const float Tm = mSwingApexTime;
    const float Ts = mStartPeriod;
    const float Te = mEndPeriod;
    const float H = mHipHeight;
    const float lan = mAnkleHeight;
    const float laf = mFootFrontLength;
    const float lab = mFootBackLength;
    const float qb = mToeOffAngle;
    const float qf = mHeelStrikeAngle;
    const float hgs = mGroundHeightStart;
    const float hge = mGroundHeightEnd;

    // how far the ankle is from its foot-flat point at toe-off and at heel strike
    const float toeOffX = lan * std::sin(qb) + laf * (1.0f - std::cos(qb));
    const float heelStrikeX = lan * std::sin(qf) + lab * (1.0f - std::cos(qf));
    // Ankle heights in those poses; at qb = 0 the toe-off pair reduces to 0 along the step and lan
    // in height, the foot-flat ankle.
    const float toeOffZ = laf * std::sin(qb) + lan * std::cos(qb);
    const float heelStrikeZ = lab * std::sin(qf) + lan * std::cos(qf);

    // The cyclic splines run from kT to (k+1)T + Td, while the swing foot advances two step
    // lengths, from kL to (k+2)L.
    const float kT = k * T;
    const float k1T = (k + 1.0f) * T;
    const float kL = k * L;

    // && stops at the first failed fit, leaving the later splines as the previous build set them.
    // Equal hip values with level ends make mHipZSpline the constant H.
    return Fit(mFootThetaSpline, {kT, kT + Td, k1T, k1T + Td}, {mFootAngleStart, -qb, qf, -mFootAngleEnd}) &&
           Fit(mFootXSpline, {kT, kT + Td, kT + Tm, k1T, k1T + Td},
               {kL, kL + toeOffX, kL + mSwingApexX, (k + 2.0f) * L - heelStrikeX, (k + 2.0f) * L}) &&
           Fit(mFootZSpline, {kT, kT + Td, kT + Tm, k1T, k1T + Td},
               {hgs + lan, hgs + toeOffZ, mSwingApexHeight, hge + heelStrikeZ, hge + lan}) &&
           Fit(mHipZSpline, {kT + Td / 2.0f, kT + (T - Td) / 2.0f, k1T + Td / 2.0f}, {H, H, H}) &&
           Fit(mStartFootThetaSpline, {0.0f, Ts}, {0.0f, qf}) &&
           Fit(mStartFootXSpline, {0.0f, Ts}, {0.0f, L - heelStrikeX}) &&
           Fit(mStartFootZSpline, {0.0f, Td, Ts}, {hgs + lan, hgs + toeOffZ, hge + heelStrikeZ}) &&
           Fit(mStartHipXSpline, {0.0f, Ts}, {0.0f, mHipAheadOfRearFoot}) &&
           Fit(mStartHipZSpline, {0.0f, Td / 2.0f, Ts}, {H, H, H}) &&
           Fit(mEndFootXSpline, {0.0f, Te}, {toeOffX, L}) &&
           Fit(mEndFootZSpline, {0.0f, Te}, {hgs + toeOffZ, lan + hge}) &&
           Fit(mEndHipXSpline, {0.0f, Te}, {L - mHipBehindFrontFoot, L}) &&
           Fit(mEndHipZSpline, {0.0f, Td / 2.0f, Te}, {H, H, H});
}

// Closed-form hip progress, continuous where the phases meet because the cubic terms vanish at
// each phase end: double support goes from kL + xed to kL + L - xsd, single support on to (k+1)L +
// xed, the next period's start. With L = 0.05, xed = 0.01, xsd = 0.015 and k = 0 the hip passes
// 0.01, 0.035, 0.06.
float Trajectory::getHipX(float t) const
{
    const float k = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    const float Td = mDoubleSupportTime;
    if (!InWindow(t, k * T, (k + 1.0f) * T))
    {
        GetLog().Error() << "(Trajectory getHipX error)\n";
        return 0.0f;
    }

    const float L = mStepLength;
    const float xed = mHipAheadOfRearFoot;
    const float xsd = mHipBehindFrontFoot;
    const float B = L - xed - xsd;
    const float kL = k * L;
    const float s = t - k * T;
    if (t < k * T + Td)
    {
        // double support
        const float r = Td - s;
        return kL + xed * r / Td + (L - xsd) * s / Td +
               B / ((T - Td) * Td * Td) * (r * r * r - s * s * s - Td * Td * r + Td * Td * s);
    }
    // single support
    const float S = T - Td;
    const float u = s - Td;
    const float v = (k + 1.0f) * T - t;
    return kL + (L - xsd) * v / S + (L + xed) * u / S + B / (S * S * Td) * (u * u * u - v * v * v + S * S * v - S * S * u);
}

float Trajectory::getHipZ(float t, int der) const
{
    // The window is shifted by half the double-support time to match mHipZSpline's end knots.
    const float kT = mStepIndex * mStepPeriod;
    const float halfTd = mDoubleSupportTime / 2.0f;
    if (!InWindow(t, kT + halfTd, kT + mStepPeriod + halfTd))
    {
        GetLog().Error() << "(Trajectory getHipZ error)\n";
        return 0.0f;
    }
    return mHipZSpline.GetYGivenX(t, der);
}

float Trajectory::getHipTheta(float, int der) const
{
    if (der < 0)
    {
        GetLog().Error() << "(Trajectory getHipTheta der error)\n";
        return 0.0f;
    }
    return der == 0 ? kHipTheta : 0.0f;
}

float Trajectory::getFootX(float t, int der) const
{
    const float k = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    if (!InWindow(t, k * T, (k + 2.0f) * T))
    {
        GetLog().Error() << "(Trajectory) getFootX error\n";
        return 0.0f;
    }
    // Past (k+1)T + Td the spline ends and the foot is planted at (k+2)L with zero derivatives.
    if (t < (k + 1.0f) * T + mDoubleSupportTime)
    {
        return mFootXSpline.GetYGivenX(t, der);
    }
    if (der < 0)
    {
        GetLog().Error() << "(Trajectory getFootX der error)\n";
        return 0.0f;
    }
    return der == 0 ? (k + 2.0f) * mStepLength : 0.0f;
}

float Trajectory::getFootZ(float t, int der) const
{
    const float k = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    if (!InWindow(t, k * T, (k + 2.0f) * T))
    {
        GetLog().Error() << "(Trajectory) getFootZ error\n";
        return 0.0f;
    }
    if (t < (k + 1.0f) * T + mDoubleSupportTime)
    {
        return mFootZSpline.GetYGivenX(t, der);
    }
    if (der < 0)
    {
        GetLog().Error() << "(Trajectory getFootZ der error)\n";
        return 0.0f;
    }
    return der == 0 ? mGroundHeightEnd + mAnkleHeight : 0.0f;
}

float Trajectory::getFootTheta(float t, int der) const
{
    const float k = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    if (!InWindow(t, k * T, (k + 2.0f) * T))
    {
        return 0.0f;
    }
    if (t < (k + 1.0f) * T + mDoubleSupportTime)
    {
        return mFootThetaSpline.GetYGivenX(t, der);
    }
    if (der < 0)
    {
        GetLog().Error() << "(Trajectory getFootTheta der error)\n";
        return 0.0f;
    }
    return der == 0 ? -mFootAngleEnd : 0.0f;
}

// Scales the unit step vector (side, forward) / L by s: side 0.03, forward 0.04 and s = 0.1 give
// (0.06, 0.08); h becomes z.
Vector3f Trajectory::StepPoint(float s, float h) const
{
    if (mStepLength < kMinStepLength)
    {
        return Vector3f(0.0f, 0.0f, h);
    }
    return Vector3f(s * mSideStep / mStepLength, s * mForwardStep / mStepLength, h);
}

// Only translations are written; the rotation parts keep their earlier contents.
void Trajectory::SetPoses(float hipX, float hipZ, const Vector3f& second, float firstX, float firstZ)
{
    mHipMatrix.SetPos(StepPoint(hipX, hipZ));
    mSecondFootMatrix.SetPos(second);
    mFirstFootMatrix.SetPos(StepPoint(firstX, firstZ));
}

void Trajectory::calTrajectoryMatrix(float t)
{
    const float k = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    const float Td = mDoubleSupportTime;
    const float L = mStepLength;
    const float kT = k * T;
    const float k1T = (k + 1.0f) * T;
    if (!InWindow(t, kT, (k + 2.0f) * T))
    {
        // Outside the window this logs but still evaluates.
        GetLog().Error() << "Trajectory calTrajectoryMatrix error\n";
    }

    // the second step repeats the first one a step further on
    const float hipX = t < k1T ? getHipX(t) : getHipX(t - T) + L;

    // Maps t into mHipZSpline's window [kT + Td/2, k1T + Td/2] by a period shift: with T = 0.4, Td
    // = 0.1 and k = 0, t = 0.02 reads 0.42, 0.3 stays and 0.5 reads 0.1.
    float hipTime = t - T;
    if (t < kT + Td / 2.0f)
    {
        hipTime = t + T;
    }
    else if (t < k1T + Td / 2.0f)
    {
        hipTime = t;
    }
    const float hipZ = getHipZ(hipTime, 0);

    // After landing at (k+1)T + Td the first foot stays two step lengths on.
    float firstX = (k + 2.0f) * L;
    float firstZ = mGroundHeightEnd + mAnkleHeight;
    if (t < k1T + Td)
    {
        firstX = getFootX(t, 0);
        firstZ = getFootZ(t, 0);
    }

    // the second foot runs the first foot's curve a step out of phase
    float secondX = 0.0f;
    float secondZ = 0.0f;
    // Before k1T the curve is read a period later and moved back by L, so this foot finishes
    // landing at (k+1)L; afterwards it is read a period earlier and moved on by L, swinging from
    // (k+1)L to (k+3)L.
    if (t < kT + Td || t < k1T)
    {
        secondX = getFootX(t + T, 0) - L;
        secondZ = getFootZ(t + T, 0);
    }
    else
    {
        secondX = getFootX(t - T, 0) + L;
        secondZ = getFootZ(t - T, 0);
    }

    SetPoses(hipX, hipZ, StepPoint(secondX, secondZ), firstX, firstZ);
}

void Trajectory::calStartTrajectoryMatrix(float t)
{
    if (!InWindow(t, 0.0f, mStartPeriod))
    {
        GetLog().Error() << "Trajectory calStartTrajectoryMatrix error\n";
        return;
    }
    // The second foot stays at the origin while the hip and first foot follow the start splines.
    SetPoses(mStartHipXSpline.GetYGivenX(t, 0), mStartHipZSpline.GetYGivenX(t, 0),
             Vector3f(0.0f, 0.0f, mGroundHeightEnd + mAnkleHeight), mStartFootXSpline.GetYGivenX(t, 0),
             mStartFootZSpline.GetYGivenX(t, 0));
}

void Trajectory::calEndTrajectoryMatrix(float t)
{
    if (!InWindow(t, 0.0f, mEndPeriod))
    {
        GetLog().Error() << "Trajectory calEndTrajectoryMatrix error\n";
        return;
    }
    // The second foot holds the full step point and the first foot closes up to L beside it.
    SetPoses(mEndHipXSpline.GetYGivenX(t, 0), mEndHipZSpline.GetYGivenX(t, 0),
             Vector3f(mSideStep, mForwardStep, mGroundHeightEnd + mAnkleHeight), mEndFootXSpline.GetYGivenX(t, 0),
             mEndFootZSpline.GetYGivenX(t, 0));
}

void Trajectory::ToLegFrame(bool flag)
{
    mTorsoOut = mHipMatrix;
    // The torso centre sits kTorsoAboveHip above the hip point, then pitches about x by
    // kTorsoTilt.
    mTorsoOut(2, 3) += kTorsoAboveHip;
    RotateColumns(mTorsoOut, 1, 2, std::cos(kTorsoTilt), std::sin(kTorsoTilt));

    // flag picks the sides: true puts the first foot at +kFootOffset in x and the second at
    // -kFootOffset; this is x of the frame, not the step direction.
    const float j = flag ? kFootOffset : -kFootOffset;
    mSecondFootOut = mSecondFootMatrix;
    mSecondFootOut(0, 3) -= j;
    // Removes the mAnkleHeight that the foot height curves include.
    mSecondFootOut(2, 3) -= mAnkleHeight;
    mFirstFootOut = mFirstFootMatrix;
    mFirstFootOut(0, 3) += j;
    mFirstFootOut(2, 3) -= mAnkleHeight;
}

void Trajectory::CopyOut(Matrix& torso, Matrix& second, Matrix& first) const
{
    torso = mTorsoOut;
    second = mSecondFootOut;
    first = mFirstFootOut;
}

bool Trajectory::getTrajectoryMatrix(float t, Matrix& torso, Matrix& second, Matrix& first, bool flag)
{
    const float kT = mStepIndex * mStepPeriod;
    if (!InWindow(t, kT, kT + 2.0f * mStepPeriod))
    {
        GetLog().Error() << "Trajectory getTrajectoryMatrix error\n";
        return false;
    }
    calTrajectoryMatrix(t);
    // ToLegFrame reads the poses calTrajectoryMatrix just wrote, so the order is fixed.
    ToLegFrame(flag);
    CopyOut(torso, second, first);

    // the standing foot takes the turn of the walk
    const float theta = mTurnAngle * kDegToRad;
    // Only the returned second-foot copy turns, about z by mTurnAngle; the start and end steps
    // apply no turn.
    RotateColumns(second, 0, 1, std::cos(theta), std::sin(theta));
    return true;
}

bool Trajectory::getStartTrajectoryMatrix(float t, Matrix& torso, Matrix& second, Matrix& first, bool flag)
{
    if (!InWindow(t, 0.0f, mStartPeriod))
    {
        GetLog().Error() << "Trajectory getStartTrajectoryMatrix error\n";
        return false;
    }
    calStartTrajectoryMatrix(t);
    ToLegFrame(flag);
    CopyOut(torso, second, first);
    return true;
}

bool Trajectory::getEndTrajectoryMatrix(float t, Matrix& torso, Matrix& second, Matrix& first, bool flag)
{
    if (!InWindow(t, 0.0f, mEndPeriod))
    {
        GetLog().Error() << "Trajectory getEndTrajectoryMatrix error\n";
        return false;
    }
    calEndTrajectoryMatrix(t);
    ToLegFrame(flag);
    CopyOut(torso, second, first);
    return true;
}

namespace
{

Trajectory& Self(Object* obj)
{
    // obj must be a Trajectory; static_cast does no check.
    return *static_cast<Trajectory*>(obj);
}

ScriptValue setParams(Object* obj, const ParameterList& in)
{
    float p[Trajectory::kParamCount];
    // Ten numbers in SetParams's order; on a read failure the stored parameters stay unchanged.
    if (!in.ReadExactly(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]))
    {
        return false;
    }
    Self(obj).SetParams(p);
    return true;
}

ScriptValue general(Object* obj, const ParameterList&)
{
    // Script name for BuildSplines; run it after setParams and before any query.
    return Self(obj).BuildSplines();
}

} // namespace

void Class_Trajectory::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("setParams", setParams);
    AddFunction("general", general);
}
