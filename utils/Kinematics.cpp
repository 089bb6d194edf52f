/*
 * Poses a two-legged tree of thirteen links (the torso, then six per leg) and solves leg joint
 * angles on it. SetupLinks fills the table from fixed body dimensions, making the left hip the
 * torso's child and the right hip its sister. ForwardKinematics walks that tree to give every
 * joint a world position and rotation. LegIK seeds one leg with the closed form of LegIKAnalytic,
 * writes the seed into the table and refines it with InverseKinematics, a damped least-squares
 * iteration over the Jacobian of the route from the torso to the foot. The table is shared working
 * state: each call re-poses it and leaves it posed.
 */
#include "utils/Kinematics.h"

#include "utils/MathUtils.h"
#include "zeitgeist/LogServer.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>

using salt::Matrix;
using salt::Vector3f;

namespace
{

// Joint axes in the body-model frame: pitch turns about x (sideways), roll about y (forward).
const Vector3f kPitchAxis(1.0f, 0.0f, 0.0f);
const Vector3f kRollAxis(0.0f, 1.0f, 0.0f);
// Where the knee joint sits relative to the shank body's centre; it enters the shank's relPos
// directly and, as the mother's anchor, the ankle's.
const Vector3f kShankAnchor(0.0f, -0.01f, 0.045f);

// Iteration limit of InverseKinematics; reaching it returns true with the last pose, whatever
// error remains.
const int kMaxIkIterations = 30;
// Bound on the Euclidean norm of the 6-vector error, which mixes metres and radians.
const float kIkTolerance = 0.001f;
// Each iteration applies only half of the least-squares step.
const float kIkStepGain = 0.5f;
const float kTwoPi = 6.2831853f;

const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
// Size of the hip1 axis components (±0.7071, 0, ±0.7071), which divide in the closed form for the
// hip yaw-pitch.
const float kHip1AxisComponent = 0.7071f;
// How far the sine of the closed form may stray past 1 through rounding alone.
const double kSineRoundingSlack = 1e-6;
// Below this the closed form's divisors (cos of the hip pitch, s) vanish up to rounding: the hip
// axes are aligned (for example a hip roll of 45 degrees with no yaw-pitch), the hip angles are
// not determined, and the closed form would hand out an arbitrary or NaN seed.
const float kSingularDivisor = 1e-6f;

// v brought once toward [-pi/2, pi/2] by a half turn.
float WrapHalfTurn(double v)
{
    // Inputs in [-3pi/2, 3pi/2] end in [-pi/2, pi/2]: an atan2 result of 2.0 leaves as 2.0 - pi =
    // -1.1416.
    if (v > kHalfPi)
    {
        return static_cast<float>(v - kPi);
    }
    if (v < -kHalfPi)
    {
        return static_cast<float>(v + kPi);
    }
    return static_cast<float>(v);
}

// angle brought into [-pi, pi]; one step, so even a huge update cannot stall it.
float WrapAngle(float angle)
{
    // std::remainder subtracts the nearest multiple of 2pi: 7.0 becomes 0.7168 and 4.0 becomes
    // -2.2832.
    return std::remainder(angle, kTwoPi);
}

float Sign(float v)
{
    // Zero maps to zero, so in LegIKAnalytic a hip level with the ankle (r.z() of 0) gives the
    // atan2 a zero second argument.
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

bool AllFinite(const float* values, int n)
{
    return std::all_of(values, values + n, [](float v) { return std::isfinite(v); });
}

} // namespace

Kinematics::Kinematics()
    : mFootRelAnkle(0.0f, 0.03f, -0.035f),
      mAnkleRelShank(0.0f, -0.01f, -0.055f),
      mShankRelThigh(0.0f, 0.005f, -0.125f),
      mThighRelHip2(0.0f, 0.01f, -0.04f),
      mHip1Axis(-0.7071f, 0.0f, 0.7071f),
      mHip1RelTorso(0.055f, -0.01f, -0.115f),
      mHip2RelHip1(0.0f, 0.0f, 0.0f),
      mTorsoInitPos(0.0f, 0.0f, 0.385f)
{
    SetupLinks();
}

Kinematics::~Kinematics() = default;

void Kinematics::SetupLink(int index, const char* name, int mother, int child, int sister,
                           const Vector3f& jointAxis, const Vector3f& bodyRelMother, const Vector3f& anchor)
{
    Link& link = mLinks[index];
    link.name = name;
    link.mother = mother;
    link.child = child;
    link.sister = sister;
    link.jointAxis = jointAxis;
    link.anchor = anchor;
    // relPos runs from the mother's joint to this joint: body offset plus this anchor minus the
    // mother's anchor. For LSHANK: (0, 0.005, -0.125) + (0, -0.01, 0.045) - (0, -0.01, 0.04) = (0,
    // 0.005, -0.12).
    link.relPos = bodyRelMother + anchor - mLinks[mother].anchor;
    link.jointAngle = 0.0f;
}

void Kinematics::SetupLeg(bool left)
{
    const int first = left ? LHIP_1 : RHIP_1;
    // Only the left hip has a sister, so ForwardKinematics reaches RHIP_1 through it after
    // finishing the left leg, with both legs hanging below the torso's single child.
    const int sister = left ? RHIP_1 : 0;
    // The left hip sits at the mirrored x; its hip1 axis flips z instead, giving (-0.7071, 0,
    // -0.7071).
    const Vector3f hip1RelTorso(left ? -mHip1RelTorso.x() : mHip1RelTorso.x(), mHip1RelTorso.y(), mHip1RelTorso.z());
    const Vector3f hip1Axis(mHip1Axis.x(), mHip1Axis.y(), left ? -mHip1Axis.z() : mHip1Axis.z());
    const Vector3f noAnchor;

    SetupLink(first, left ? "LHIP_1" : "RHIP_1", TORSO, first + 1, sister, hip1Axis, hip1RelTorso, noAnchor);
    SetupLink(first + 1, left ? "LHIP_2" : "RHIP_2", first, first + 2, 0, kRollAxis, mHip2RelHip1, noAnchor);
    // The thigh's anchor cancels its body offset, so the thigh joint coincides with the hip2 joint
    // (relPos zero); the foot joint likewise coincides with the ankle joint.
    SetupLink(first + 2, left ? "LTHIGH" : "RTHIGH", first + 1, first + 3, 0, kPitchAxis, mThighRelHip2,
              -mThighRelHip2);
    SetupLink(first + 3, left ? "LSHANK" : "RSHANK", first + 2, first + 4, 0, kPitchAxis, mShankRelThigh,
              kShankAnchor);
    SetupLink(first + 4, left ? "LANKLE" : "RANKLE", first + 3, first + 5, 0, kPitchAxis, mAnkleRelShank,
              noAnchor);
    SetupLink(first + 5, left ? "LFOOT" : "RFOOT", first + 4, 0, 0, kRollAxis, mFootRelAnkle, -mFootRelAnkle);
}

void Kinematics::SetupLinks()
{
    SetupLink(TORSO, "TORSO", 0, LHIP_1, 0, Vector3f(), Vector3f(), Vector3f());
    SetupLeg(true);
    SetupLeg(false);

    // ForwardKinematics never poses the torso itself, so its pose must be set before the walk.
    mLinks[TORSO].worldPos = mTorsoInitPos;
    mLinks[TORSO].worldRot = Matrix();
    ForwardKinematics(TORSO);

    // Measured between joints at zero angles: thigh |(0, 0.005, -0.12)| = 0.1201 m, shank |(0, 0,
    // -0.1)| = 0.1 m.
    mThighLength = (mLinks[LSHANK].worldPos - mLinks[LTHIGH].worldPos).Length();
    mShankLength = (mLinks[LANKLE].worldPos - mLinks[LSHANK].worldPos).Length();
    // Taken while the torso is unrotated, so they read in the torso frame; for the left leg
    // (-0.055, -0.01, -0.115), since both hip joints and the thigh joint share one point.
    mLeftHipOffset = mLinks[LTHIGH].worldPos - mLinks[TORSO].worldPos;
    mRightHipOffset = mLinks[RTHIGH].worldPos - mLinks[TORSO].worldPos;
    // The foot joint relative to the foot body's centre, (0, -0.03, 0.035), the same for both
    // feet; LegIK uses it to turn a foot body pose into an ankle joint pose.
    mFootAnchor = mLinks[LFOOT].anchor;
}

void Kinematics::ForwardKinematics(int j)
{
    // Depth first: each link is posed from its mother before its children, then the loop moves to
    // the next sister; index 0 ends both chains.
    while (j != 0)
    {
        Link& link = mLinks.at(j);
        if (j != TORSO)
        {
            const Link& mother = mLinks[link.mother];
            link.worldPos = mother.worldRot.Rotate(link.relPos) + mother.worldPos;
            // A joint's rotation is its mother's times the turn about its own axis, so the axis is
            // read in the mother's frame.
            link.worldRot = mother.worldRot * Rodrigues(link.jointAxis, link.jointAngle);
        }
        ForwardKinematics(link.child);
        j = link.sister;
    }
}

std::vector<int> Kinematics::FindRoute(int t) const
{
    if (mLinks.at(t).mother == 0)
    {
        throw std::invalid_argument("Kinematics::FindRoute: link " + std::to_string(t) + " has no mother");
    }
    std::vector<int> route;
    for (int j = t; j != TORSO; j = mLinks[j].mother)
    {
        route.push_back(j);
    }
    // Reversed so the route runs from the hip down, for LFOOT LHIP_1 through LFOOT; the Jacobian's
    // columns follow this order.
    std::reverse(route.begin(), route.end());
    return route;
}

void Kinematics::CalcJacobian(std::vector<float>& jacobian, const std::vector<int>& route) const
{
    // the checked access rejects an empty route
    const Vector3f& target = mLinks[route.at(route.size() - 1)].worldPos;
    const int n = static_cast<int>(route.size());
    jacobian.assign(6 * n, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const Link& link = mLinks[route[i]];
        const Vector3f axis = link.worldRot.Transform(link.jointAxis);
        // Column i: a unit turn of joint i moves the route's end by axis × (end − joint) and turns
        // it about axis.
        const Vector3f linear = axis.Cross(target - link.worldPos);
        for (int row = 0; row < 3; ++row)
        {
            // Row-major with n columns: entry (row, i) lives at row * n + i, the layout
            // SolveLeastSquares reads.
            jacobian[row * n + i] = linear[row];
            jacobian[(row + 3) * n + i] = axis[row];
        }
    }
}

void Kinematics::CalcVWerr(float err[6], const Matrix& target, const Matrix& current)
{
    const Vector3f positionError = target.Pos() - current.Pos();
    // The remaining turn current^-1 * target is found as axis times angle in current's frame, then
    // rotated into the world frame to match the Jacobian's angular rows.
    const Vector3f omega = Rot2Omega(current.RigidInverse() * target);
    const Vector3f rotationError = current.Rotate(omega);
    for (int i = 0; i < 3; ++i)
    {
        err[i] = positionError[i];
        err[i + 3] = rotationError[i];
    }
}

void Kinematics::FootJacobianStep(const Vector3f& torsoVel, const Vector3f& torsoAngVel, const Vector3f& footVel,
                                  const Vector3f& footAngVel, float dq[6], bool left)
{
    const int foot = left ? LFOOT : RFOOT;
    const std::vector<int> route = FindRoute(foot);
    const Vector3f d = mLinks[foot].worldPos - mLinks[TORSO].worldPos;
    // The foot's velocity relative to the torso: a torso point d away already moves with torsoVel
    // + torsoAngVel × d, which the joints need not supply.
    const Vector3f linear = footVel - torsoVel - torsoAngVel.Cross(d);
    const Vector3f angular = footAngVel - torsoAngVel;
    const float e[6] = {linear.x(), linear.y(), linear.z(), angular.x(), angular.y(), angular.z()};

    std::vector<float> jacobian;
    CalcJacobian(jacobian, route);
    SolveLeastSquares(dq, jacobian.data(), e, 6, static_cast<int>(route.size()));
}

bool Kinematics::LegIK(const Matrix& torso, const Matrix& foot, float angles[6], bool left)
{
    // Posing the shared table from the torso pose; the other leg keeps its current angles.
    mLinks[TORSO].worldRot = torso;
    mLinks[TORSO].worldPos = torso.Pos();

    const Vector3f& hipOffset = left ? mLeftHipOffset : mRightHipOffset;
    const int first = left ? LHIP_1 : RHIP_1;

    Matrix hip = torso;
    // The hip joint takes the torso's rotation and sits at the hip offset carried into the world;
    // the ankle joint likewise sits where the foot pose carries the foot anchor.
    hip.SetPos(torso.Transform(hipOffset));
    Matrix ankle = foot;
    ankle.SetPos(foot.Transform(mFootAnchor));

    if (!LegIKAnalytic(hip, mThighLength, mShankLength, ankle, angles, left))
    {
        return false;
    }
    // The seed goes into the table and is posed, since InverseKinematics starts from the table's
    // angles.
    for (int i = 0; i < kLegJoints; ++i)
    {
        mLinks[first + i].jointAngle = angles[i];
    }
    ForwardKinematics(TORSO);

    // Refined on the foot link, whose joint coincides with the ankle joint, so the iteration
    // reaches the same ankle pose on the full link geometry rather than on straight segments.
    if (!InverseKinematics(first + kLegJoints - 1, ankle))
    {
        return false;
    }
    for (int i = 0; i < kLegJoints; ++i)
    {
        angles[i] = mLinks[first + i].jointAngle;
    }
    return true;
}

bool Kinematics::LegIKAnalytic(const Matrix& hip, float thighLength, float shankLength, const Matrix& ankle,
                               float angles[6], bool left)
{
    const float a = thighLength;
    const float b = shankLength;

    // the hip joint seen from the ankle, in the foot's frame
    const Vector3f r = ankle.InverseRotate(hip.Pos() - ankle.Pos());
    const float c = r.Length();

    // Law of cosines on the hip-knee-ankle triangle, giving the turn away from a straight leg:
    // with a = 0.1201, b = 0.1 and c = 0.15, cosKnee = (0.0225 - 0.014424 - 0.01) / 0.02402 =
    // -0.080, a bend of about 1.651 rad.
    const float cosKnee = (c * c - a * a - b * b) / (2.0f * a * b);
    // A fully stretched leg (c = a + b) or a fully folded one lands on 1 or -1 and is rejected
    // with the unreachable distances, before acos could return NaN.
    if (cosKnee >= 1.0f)
    {
        GetLog().Error() << "cosKneePitch >= 1.0" << std::endl;
        return false;
    }
    if (cosKnee <= -1.0f)
    {
        GetLog().Error() << "cosKneePitch <= -1.0" << std::endl;
        return false;
    }
    const float kneeBend = std::acos(cosKnee);
    // The knee angle is the negated bend.
    const float q4 = -kneeBend;

    // Law of sines for the angle at the ankle between the shank and the ankle-to-hip line; sin(pi
    // - q4) equals -sin(bend), so alpha is negative for a bent knee.
    const double sinAlpha = static_cast<double>(a / c) * std::sin(kPi - static_cast<double>(q4));
    if (std::fabs(sinAlpha) > 1.0 + kSineRoundingSlack)
    {
        return false;
    }
    // Clamped after the slack test, so rounding just past 1 gives ±pi/2 instead of NaN.
    const float alpha = static_cast<float>(std::asin(std::clamp(sinAlpha, -1.0, 1.0)));

    // rho tilts the ankle-to-hip vector within the x-z plane and the ankle roll undoes it; q5 is
    // that vector's angle toward y less alpha, with Sign(r.z()) keeping it measured for a hip
    // above the ankle.
    const float rho = std::atan2(r.x(), r.z());
    const float q6 = -rho;
    const float q5 = std::atan2(r.y(), Sign(r.z()) * std::sqrt(r.x() * r.x() + r.z() * r.z())) - alpha;

    // strip the ankle roll, the ankle pitch and the knee from the hip-to-ankle rotation:
    // what remains is the rotation of the three hip joints
    const Matrix m = hip.RigidInverse() * ankle * Matrix::RotationY(rho) * Matrix::RotationX(-q5) *
                     Matrix::RotationX(kneeBend);

    float q1 = 0.0f;
    float q2 = 0.0f;
    float q3 = 0.0f;
    if (left)
    {
        q3 = WrapHalfTurn(std::atan2(m(2, 1) + m(0, 1), m(0, 2) + m(2, 2)));
        const float cosQ3 = std::cos(q3);
        if (std::fabs(cosQ3) < kSingularDivisor)
        {
            return false;
        }
        const float s = (m(0, 2) + m(2, 2)) / cosQ3;
        if (std::fabs(s) < kSingularDivisor)
        {
            return false;
        }
        // q1 needs s and the hip1 axis component; q2 follows from z, built from m(0, 0) and q1;
        // WrapHalfTurn folds each into [-pi/2, pi/2].
        q1 = WrapHalfTurn(-std::atan2(m(1, 0) / (-kHip1AxisComponent * s), (m(2, 0) - m(0, 0)) / s));
        const float z = 2.0f * m(0, 0) - std::cos(q1) * s;
        q2 = WrapHalfTurn(std::atan2(s - z, s + z));
    }
    else
    {
        q3 = WrapHalfTurn(std::atan2(m(2, 1) - m(0, 1), m(2, 2) - m(0, 2)));
        const float cosQ3 = std::cos(q3);
        if (std::fabs(cosQ3) < kSingularDivisor)
        {
            return false;
        }
        const float s = (m(2, 2) - m(0, 2)) / cosQ3;
        if (std::fabs(s) < kSingularDivisor)
        {
            return false;
        }
        q1 = WrapHalfTurn(std::atan2(m(1, 0) / (kHip1AxisComponent * s), (m(0, 0) + m(2, 0)) / s));
        const float z = 2.0f * m(0, 0) - std::cos(q1) * s;
        q2 = WrapHalfTurn(std::atan2(z - s, s + z));
    }

    const float result[kLegJoints] = {q1, q2, q3, q4, q5, q6};
    // Angles are copied out only when all six are finite, so any failure leaves the caller's array
    // untouched.
    if (!AllFinite(result, kLegJoints))
    {
        return false;
    }
    std::copy(result, result + kLegJoints, angles);
    return true;
}

bool Kinematics::InverseKinematics(int t, const Matrix& target)
{
    const std::vector<int> route = FindRoute(t);
    const int n = static_cast<int>(route.size());
    std::vector<float> jacobian;
    std::vector<float> dq(n);

    for (int iteration = 0; iteration < kMaxIkIterations; ++iteration)
    {
        CalcJacobian(jacobian, route);
        // The end link's pose as one matrix: its rotation with its joint position set in.
        Matrix current = mLinks[t].worldRot;
        current.SetPos(mLinks[t].worldPos);
        float err[6];
        CalcVWerr(err, target, current);
        // a pose that is no pose (NaN, infinity) has no solution; fail before it spreads
        if (!AllFinite(err, 6))
        {
            return false;
        }

        float squaredNorm = 0.0f;
        for (const float e : err)
        {
            squaredNorm += e * e;
        }
        // For example, 0.5 mm of position error and nothing else gives a norm of 0.0005 and stops
        // the loop.
        if (std::sqrt(squaredNorm) < kIkTolerance)
        {
            return true;
        }

        // Solves J dq = err in the least-squares sense; a failed SVD or a non-finite step ends the
        // search with the previous iteration's angles in the table.
        if (!SolveLeastSquares(dq.data(), jacobian.data(), err, 6, n) || !AllFinite(dq.data(), n))
        {
            return false;
        }
        for (int i = 0; i < n; ++i)
        {
            Link& link = mLinks[route[i]];
            // WrapAngle keeps each updated angle within [-pi, pi].
            link.jointAngle = WrapAngle(link.jointAngle + kIkStepGain * dq[i]);
        }
        // The whole tree is re-posed so that the next Jacobian and error see the new angles.
        ForwardKinematics(TORSO);
    }
    // Running out of iterations also reports true, with whatever error remains.
    return true;
}

void Class_Kinematics::DefineClass()
{
    // Registers the base class so that Kinematics instances count as zeitgeist Leaf nodes.
    AddBaseClass("zeitgeist/Leaf");
}
