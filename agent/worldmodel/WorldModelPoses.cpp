// The body-part pose chain: each limb part placed from its parent, the joint
// angle and the anchor offsets recorded at set-up.

#include "agent/worldmodel/WorldModel.h"

#include "utils/MathUtils.h"

#include <cmath>

namespace
{
enum class Axis
{
    X,
    Y,
    Z,
    Hip
};

struct ChainLink
{
    int joint;
    int parent;
    int child;
    Axis axis;
    /** the anchor record used; the elbows' own records are not */
    int record;
};

/** The arms, then the legs; every parent comes before its children. */
const ChainLink kChain[] = {
    {JID_LAJ1, RPI_BODY, RPI_LSHOULDER, Axis::X, JID_LAJ1},
    {JID_LAJ2, RPI_LSHOULDER, RPI_LUPPERARM, Axis::Z, JID_LAJ2},
    {JID_LAJ3, RPI_LUPPERARM, RPI_LELBOW, Axis::Y, JID_LAJ4},
    {JID_LAJ4, RPI_LELBOW, RPI_LLOWERARM, Axis::Z, JID_LAJ4},
    {JID_RAJ1, RPI_BODY, RPI_RSHOULDER, Axis::X, JID_RAJ1},
    {JID_RAJ2, RPI_RSHOULDER, RPI_RUPPERARM, Axis::Z, JID_RAJ2},
    {JID_RAJ3, RPI_RUPPERARM, RPI_RELBOW, Axis::Y, JID_RAJ4},
    {JID_RAJ4, RPI_RELBOW, RPI_RLOWERARM, Axis::Z, JID_RAJ4},
    {JID_LLJ1, RPI_BODY, RPI_LHIP1, Axis::Hip, JID_LLJ1},
    {JID_RLJ1, RPI_BODY, RPI_RHIP1, Axis::Hip, JID_RLJ1},
    {JID_LLJ2, RPI_LHIP1, RPI_LHIP2, Axis::X, JID_LLJ2},
    {JID_RLJ2, RPI_RHIP1, RPI_RHIP2, Axis::X, JID_RLJ2},
    {JID_LLJ3, RPI_LHIP2, RPI_LTHIGH, Axis::Y, JID_LLJ3},
    {JID_RLJ3, RPI_RHIP2, RPI_RTHIGH, Axis::Y, JID_RLJ3},
    {JID_LLJ4, RPI_LTHIGH, RPI_LSHANK, Axis::X, JID_LLJ4},
    {JID_RLJ4, RPI_RTHIGH, RPI_RSHANK, Axis::X, JID_RLJ4},
    {JID_LLJ5, RPI_LSHANK, RPI_LANKLE, Axis::X, JID_LLJ5},
    {JID_RLJ5, RPI_RSHANK, RPI_RANKLE, Axis::X, JID_RLJ5},
    {JID_LLJ6, RPI_LANKLE, RPI_LFOOT, Axis::Y, JID_LLJ6},
    {JID_RLJ6, RPI_RANKLE, RPI_RFOOT, Axis::Y, JID_RLJ6}};

/** Both hip joints turn about this axis of the torso frame. */
const salt::Vector3f kHipAxis(-0.7071f, 0.0f, -0.7071f);

/** A leg joint and the axis about which the robot's hinge turns it: the pose chain's
 *  table above turns the hip roll and pitch about each other's axes and both hips
 *  about one, which puts a bent leg's foot centimetres from where it is. */
struct LegJoint
{
    int joint;
    salt::Vector3f axis;
};

const salt::Vector3f kLeftHipAxis(-0.7071f, 0.0f, -0.7071f);
const salt::Vector3f kRightHipAxis(-0.7071f, 0.0f, 0.7071f);
const salt::Vector3f kPitchAxis(1.0f, 0.0f, 0.0f);
const salt::Vector3f kRollAxis(0.0f, 1.0f, 0.0f);
/** From the hip down to the foot. */
const LegJoint kLeftLeg[] = {{JID_LLJ1, kLeftHipAxis},
                             {JID_LLJ2, kRollAxis},
                             {JID_LLJ3, kPitchAxis},
                             {JID_LLJ4, kPitchAxis},
                             {JID_LLJ5, kPitchAxis},
                             {JID_LLJ6, kRollAxis}};
const LegJoint kRightLeg[] = {{JID_RLJ1, kRightHipAxis},
                              {JID_RLJ2, kRollAxis},
                              {JID_RLJ3, kPitchAxis},
                              {JID_RLJ4, kPitchAxis},
                              {JID_RLJ5, kPitchAxis},
                              {JID_RLJ6, kRollAxis}};

/** A foot pressed on the ground by more than this (N, along its sole's normal) stands
 *  on it; a lighter touch may be the ball's or another robot's. Standing still, each
 *  foot carries about 22.6 N. */
constexpr float kStandingFootForce = 10.0f;
/** The sole lies this far below the foot's centre (m): the foot is a box 0.02 m high. */
constexpr float kSoleDepth = 0.01f;
/** The server writes the centre of pressure to 0.01 m: one further than half of that
 *  from the sole's plane is no press of the sole (the ball against the swinging foot,
 *  an edge struck into the ground). */
constexpr float kSolePlaneTolerance = 0.005f;

/** For this many cycles after a foot last stood the robot keeps the height its legs
 *  gave it; longer off its feet it falls or lies, and the landmarks tell its height. */
constexpr int kHopCycles = 5;

/** Whether a foot with this contact force and centre of pressure (foot frame) stands on its sole. */
bool StandsOnSole(const salt::Vector3f& force, const salt::Vector3f& centre)
{
    return force.z() > kStandingFootForce && std::fabs(centre.z() + kSoleDepth) < kSolePlaneTolerance;
}

salt::Matrix AxisRotation(const salt::Vector3f& axis, float angle)
{
    const salt::Matrix rodrigues = Rodrigues(axis, angle);
    salt::Matrix rotation;
    for (int row = 0; row < 3; ++row)
    {
        rotation.SetRow(row, rodrigues.Row(row));
    }
    return rotation;
}

salt::Matrix JointRotation(Axis axis, float angle)
{
    switch (axis)
    {
    case Axis::X: return salt::Matrix::RotationX(angle);
    case Axis::Y: return salt::Matrix::RotationY(angle);
    case Axis::Z: return salt::Matrix::RotationZ(angle);
    case Axis::Hip: break;
    }
    return AxisRotation(kHipAxis, angle);
}

/** The pose of a part from its parent's pose turned by the joint's rotation, with the
 *  offsets of the joint's anchor record. */
salt::Matrix ChildPose(const salt::Matrix& parentPose, const salt::Matrix& rotation, const JointAnchor& record)
{
    salt::Matrix pose = parentPose * rotation;
    pose.SetPos(parentPose.Pos() + parentPose.Rotate(record.parentOffset) + pose.Rotate(record.childOffset));
    return pose;
}

/** The pose of the part that a head joint turns, from its parent's pose. The head
 *  joints' records were taken with the turned part as A and its parent as B, so that
 *  their parent offset is the anchor less the turned part's offset from its parent,
 *  both seen from the turned part: the anchor seen from the parent is
 *  -(parentOffset + 2 childOffset). */
salt::Matrix HeadJointPose(const salt::Matrix& parentPose, const salt::Matrix& rotation, const JointAnchor& record)
{
    const salt::Vector3f anchor = -(record.parentOffset + record.childOffset * 2.0f);
    salt::Matrix pose = parentPose * rotation;
    pose.SetPos(parentPose.Pos() + parentPose.Rotate(anchor) + pose.Rotate(record.childOffset));
    return pose;
}
} // namespace

salt::Matrix WorldModel::CameraInTorso()
{
    const auto pan = static_cast<float>(GetHJoint(JID_HJ1).angle * kDegToRad);
    const auto tilt = static_cast<float>(GetHJoint(JID_HJ2).angle * kDegToRad);
    const salt::Matrix neck = HeadJointPose(salt::Matrix(), salt::Matrix::RotationZ(pan), mJointAnchorMap[JID_HJ1]);
    return HeadJointPose(neck, salt::Matrix::RotationX(tilt), mJointAnchorMap[JID_HJ2]);
}

salt::Matrix WorldModel::CameraPose()
{
    return mRobotPartMatrixMap[RPI_BODY] * CameraInTorso();
}

void WorldModel::UpdateRobotPartMatrices()
{
    const float lastHeight = mRobotPartMatrixMap[RPI_BODY].Pos().z();
    Localize(mRobotPartMatrixMap[RPI_BODY]);
    for (const ChainLink& link : kChain)
    {
        const auto angle = static_cast<float>(GetHJoint(link.joint).angle * kDegToRad);
        UpdateLimbPose(link.parent, link.child, JointRotation(link.axis, angle), link.record);
    }
    PlaceOnTheLegs(lastHeight);
    RememberFeet();
}

// Landmarks metres away give the torso's height only to a tenth of a metre, too
// coarse for a foot placed by inverse kinematics; the legs give it to millimetres.
// Position in the plane and rotation stay as the landmarks and the gyro gave them.
void WorldModel::PlaceOnTheLegs(float lastHeight)
{
    float height = 0.0f;
    if (HeightOnStandingFoot(height))
    {
        mCyclesOffFeet = 0;
    }
    else if (mCyclesOffFeet < kHopCycles)
    {
        // off its feet for a moment, as in the hop of a kick's strike, the robot is
        // where its legs last put it
        ++mCyclesOffFeet;
        height = lastHeight;
    }
    else
    {
        return;
    }
    const float rise = height - mRobotPartMatrixMap[RPI_BODY].Pos().z();
    for (int part = RPI_BODY; part <= kLastRobotPart; ++part)
    {
        salt::Matrix& pose = mRobotPartMatrixMap[part];
        pose.SetPos(pose.Pos() + salt::Vector3f(0.0f, 0.0f, rise));
    }
}

void WorldModel::FeetStanding(bool& left, bool& right) const
{
    // without the robot's anchors the legs' geometry is unknown
    left = mJointAnchorsRead && StandsOnSole(mLFForce, mLFCenter);
    right = mJointAnchorsRead && StandsOnSole(mRFForce, mRFCenter);
}

// The centre of pressure of a foot that stands lies on the ground.
bool WorldModel::HeightOnStandingFoot(float& height)
{
    bool leftStands = false;
    bool rightStands = false;
    FeetStanding(leftStands, rightStands);
    if (!leftStands && !rightStands)
    {
        return false;
    }
    const bool left = leftStands && (!rightStands || mLFForce.z() >= mRFForce.z());
    const salt::Matrix& torso = mRobotPartMatrixMap[RPI_BODY];
    const salt::Matrix foot = torso * FootInTorso(left);
    height = torso.Pos().z() - foot.Transform(left ? mLFCenter : mRFCenter).z();
    return std::isfinite(height);
}

void WorldModel::UpdateLimbPose(int parent, int child, const salt::Matrix& rotation, int record)
{
    mRobotPartMatrixMap[child] = ChildPose(mRobotPartMatrixMap[parent], rotation, mJointAnchorMap[record]);
}

salt::Matrix WorldModel::FootInTorso(bool left)
{
    salt::Matrix pose;
    for (const LegJoint& leg : left ? kLeftLeg : kRightLeg)
    {
        const auto angle = static_cast<float>(GetHJoint(leg.joint).angle * kDegToRad);
        pose = ChildPose(pose, AxisRotation(leg.axis, angle), mJointAnchorMap[leg.joint]);
    }
    return pose;
}

// Without landmarks the robot walks on its feet: the torso moves against the foot
// planted on the ground. A foot that has just landed or is about to lift may still
// slide, so the one pressed harder carries the pose when both stand. The walk
// leaves the ground between its steps for a few cycles: there the torso keeps the
// pace its last planted foot gave it, but only that long after it, so that a robot
// that fell does not take up the pace of its last walk when a foot touches down.
// A robot longer off its feet (falling, lying) keeps its position.
bool WorldModel::FollowStandingFoot(salt::Matrix& pose)
{
    bool leftStands = false;
    bool rightStands = false;
    FeetStanding(leftStands, rightStands);
    const bool leftCarries = leftStands && mFootStood[0];
    const bool rightCarries = rightStands && mFootStood[1];
    salt::Vector3f shift;
    if (leftCarries || rightCarries)
    {
        const bool left = leftCarries && (!rightCarries || mLFForce.z() >= mRFForce.z());
        shift = mFootPositions[left ? 0 : 1] - pose.Transform(FootInTorso(left).Pos());
        shift.z() = 0.0f;
        mStepShift = shift;
        mCyclesSinceStep = 0;
    }
    else if (mCyclesSinceStep <= kHopCycles)
    {
        shift = mStepShift;
    }
    else
    {
        return false;
    }
    const salt::Vector3f moved = pose.Pos() + shift;
    if (!IsNearField(moved))
    {
        return false;
    }
    pose.SetPos(moved);
    return true;
}

void WorldModel::RememberFeet()
{
    if (mCyclesSinceStep <= kHopCycles)
    {
        ++mCyclesSinceStep;
    }
    FeetStanding(mFootStood[0], mFootStood[1]);
    const salt::Matrix& torso = mRobotPartMatrixMap[RPI_BODY];
    for (const bool left : {true, false})
    {
        const int foot = left ? 0 : 1;
        if (mFootStood[foot])
        {
            mFootPositions[foot] = torso.Transform(FootInTorso(left).Pos());
        }
    }
}
