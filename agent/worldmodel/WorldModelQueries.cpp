// The read side of the world model: joints, body-part poses, own position and
// the conversions between the field frame and the own side's frame.

#include "agent/worldmodel/WorldModel.h"

#include "utils/MathUtils.h"
#include "utils/NormalizeAngle.h"
#include "zeitgeist/LogServer.h"

#include <cmath>
#include <iostream>

namespace
{
// Converts the roll, pitch and yaw read from a pose matrix into degrees for GetRobotPartRotation.
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kHalfTurn = 180.0f;
// Rows and columns run from 0 to kMatrixSize - 1 in GetRobotPartMatrixElement's check.
constexpr int kMatrixSize = 4;
} // namespace

JointSense WorldModel::GetHJoint(int j)
{
    return mHingeJointMap[j];
}

UniversalJointSense WorldModel::GetUJoint(int j)
{
    return mUniversalJointMap[j];
}

const VisionSense& WorldModel::GetVisionSense(int object)
{
    return mVisionMap[object];
}

salt::Matrix WorldModel::GetRobotPartMatrix(int part)
{
    return mRobotPartMatrixMap[part];
}

salt::Vector3f WorldModel::GetRobotPartPos(int part)
{
    return mRobotPartMatrixMap[part].Pos();
}

float WorldModel::GetRobotPartRotation(int part, int axis)
{
    const salt::Matrix& pose = mRobotPartMatrixMap[part];
    // Axes 0, 1 and 2 give roll, pitch and yaw in degrees; any other axis prints to standard error
    // and answers 0.
    switch (axis)
    {
    case 0: return GetRollFromMatrix(pose) * kRadToDeg;
    case 1: return GetPitchFromMatrix(pose) * kRadToDeg;
    case 2: return GetYawFromMatrix(pose) * kRadToDeg;
    default: std::cerr << "(GetRobotPartRotation axis error)\n"; return 0.0f;
    }
}

float WorldModel::GetRobotPartMatrixElement(int part, int row, int column)
{
    if (row < 0 || row >= kMatrixSize || column < 0 || column >= kMatrixSize || !IsRobotPart(part))
    {
        GetLog().Error() << "(WorldModel) getRobotPartMatrix error!\n";
        return kBadValue;
    }
    // A part id that passes IsRobotPart can still have no entry here; find, unlike operator[],
    // adds none.
    const auto pose = mRobotPartMatrixMap.find(part);
    if (pose == mRobotPartMatrixMap.end())
    {
        GetLog().Error() << "(WorldModel) unknown robot part!" << std::endl;
        return kBadValue;
    }
    return pose->second(row, column);
}

salt::Vector2f WorldModel::GetMyPos()
{
    // The torso pose stands for the agent's position, with its height dropped.
    const salt::Vector3f torso = GetRobotPartPos(RPI_BODY);
    return salt::Vector2f(torso.x(), torso.y());
}

salt::Vector3f WorldModel::GetLFCenterWorld()
{
    // Applies the left foot's pose to mLFCenter, which puts the point in the frame the part poses
    // are in.
    return mRobotPartMatrixMap[RPI_LFOOT].Transform(mLFCenter);
}

salt::Vector3f WorldModel::GetRFCenterWorld()
{
    return mRobotPartMatrixMap[RPI_RFOOT].Transform(mRFCenter);
}

float WorldModel::AdjustAngleBySide(float angle) const
{
    // TI_NONE counts as the left side; for the right side 30 degrees becomes 210 before
    // NormalizeAngle, and an unknown index answers 0.
    switch (mTeamIndex)
    {
    case TI_NONE:
    case TI_LEFT: return angle;
    case TI_RIGHT: return static_cast<float>(NormalizeAngle(angle + kHalfTurn));
    default: return 0.0f;
    }
}

salt::Vector3f WorldModel::AdjustPosBySide(const salt::Vector3f& v) const
{
    switch (mTeamIndex)
    {
    case TI_NONE:
    case TI_LEFT: return v;
    // A half turn about the vertical axis: (3, -1, 0.4) becomes (-3, 1, 0.4).
    case TI_RIGHT: return salt::Vector3f(-v.x(), -v.y(), v.z());
    default: return salt::Vector3f();
    }
}

salt::Vector2f WorldModel::AdjustPos2DBySide(const salt::Vector2f& v) const
{
    switch (mTeamIndex)
    {
    case TI_NONE:
    case TI_LEFT: return v;
    case TI_RIGHT: return -v;
    default: return salt::Vector2f();
    }
}

salt::Vector2f WorldModel::GetOppGoalCenter() const
{
    // With a field length of 30: (15, 0) for the left side or no side, (-15, 0) for the right
    // side.
    const float x = mTeamIndex == TI_RIGHT ? mFieldLength * -0.5f : mFieldLength * 0.5f;
    return salt::Vector2f(x, 0.0f);
}

bool WorldModel::IsGyroBelow(float bound) const
{
    const float gx = mGyroAngularVel.x();
    const float gy = mGyroAngularVel.y();
    // Only x and y count and the test is strict: rates (3, 4) give 5, so a bound of 5 answers
    // false.
    return bound > std::sqrt(gx * gx + gy * gy);
}
