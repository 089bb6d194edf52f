// The body-part pose chain: each limb part placed from its parent, the joint
// angle and the anchor offsets recorded at set-up.

#include "agent/WorldModel.h"

#include "utils/MathUtils.h"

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

salt::Matrix HipRotation(float angle)
{
    const salt::Matrix rodrigues = Rodrigues(kHipAxis, angle);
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
    return HipRotation(angle);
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
    Localize(mRobotPartMatrixMap[RPI_BODY]);
    for (const ChainLink& link : kChain)
    {
        const auto angle = static_cast<float>(GetHJoint(link.joint).angle * kDegToRad);
        UpdateLimbPose(link.parent, link.child, JointRotation(link.axis, angle), link.record);
    }
}

void WorldModel::UpdateLimbPose(int parent, int child, const salt::Matrix& rotation, int record)
{
    const salt::Matrix parentPose = mRobotPartMatrixMap[parent];
    const JointAnchor& anchor = mJointAnchorMap[record];
    salt::Matrix childPose = parentPose * rotation;
    childPose.SetPos(parentPose.Pos() + parentPose.Rotate(anchor.parentOffset) +
                     childPose.Rotate(anchor.childOffset));
    mRobotPartMatrixMap[child] = childPose;
}
