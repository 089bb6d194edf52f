// The world model's set-up from what the perception messages never carry: the
// field sizes and the robot's geometry.

#include "agent/worldmodel/WorldModel.h"

#include "utils/NormalizeAngle.h"
#include "zeitgeist/ScriptServer.h"

#include <cmath>

void WorldModel::SetupFieldInfo()
{
    // Without a script server every size keeps the value it had, and the scale and landmarks are
    // still recomputed from those.
    if (const auto script = GetScript())
    {
        // a variable that is missing or no number leaves its size as it was
        script->GetVariable("Soccer.FieldLength", mFieldLength);
        script->GetVariable("Soccer.FieldWidth", mFieldWidth);
        script->GetVariable("Soccer.GoalWidth", mGoalWidth);
        script->GetVariable("Soccer.GoalDepth", mGoalDepth);
        script->GetVariable("Soccer.GoalHeight", mGoalHeight);
        script->GetVariable("Soccer.PenaltyLength", mPenaltyLength);
        script->GetVariable("Soccer.PenaltyWidth", mPenaltyWidth);
    }
    // The scale and the landmark positions are derived from the sizes just read, so both must come
    // after the reads.
    mFieldScale = FieldScale(mFieldLength, mFieldWidth, mGoalWidth);
    SetupLandmarkPositions();
}

void WorldModel::SetupLandmarkPositions()
{
    // Clearing drops every earlier vision entry, with whatever was last seen, before the landmarks
    // are rebuilt.
    mVisionMap.clear();
    const float halfLength = mFieldLength * 0.5f;
    const float halfWidth = mFieldWidth * 0.5f;
    const float halfGoalWidth = mGoalWidth * 0.5f;
    const float postHeight = mGoalHeight * 0.5f;
    // Flags sit on the corners at ground level, posts at half the goal height: with a 30 by 20
    // field and a goal 2.1 wide, F1L is (-15, 10, 0) and G1R is (15, 1.05, half the goal height).
    mVisionMap[VO_F1L].global = salt::Vector3f(-halfLength, halfWidth, 0.0f);
    mVisionMap[VO_F1R].global = salt::Vector3f(halfLength, halfWidth, 0.0f);
    mVisionMap[VO_F2L].global = salt::Vector3f(-halfLength, -halfWidth, 0.0f);
    mVisionMap[VO_F2R].global = salt::Vector3f(halfLength, -halfWidth, 0.0f);
    mVisionMap[VO_G1L].global = salt::Vector3f(-halfLength, halfGoalWidth, postHeight);
    mVisionMap[VO_G1R].global = salt::Vector3f(halfLength, halfGoalWidth, postHeight);
    mVisionMap[VO_G2L].global = salt::Vector3f(-halfLength, -halfGoalWidth, postHeight);
    mVisionMap[VO_G2R].global = salt::Vector3f(halfLength, -halfGoalWidth, postHeight);

    const auto first = mObjectNameMap.find("TEAMMATE1");
    const auto end = mObjectNameMap.find("OPPONENT3");
    // Without both names there are no player entries; the flags and posts set above are kept.
    if (first == mObjectNameMap.end() || end == mObjectNameMap.end())
    {
        return;
    }
    for (int id = first->second; id < end->second; ++id)
    {
        // Indexing creates a default entry, unseen by its distance, for each id from TEAMMATE1's
        // up to but not including OPPONENT3's.
        mVisionMap[id];
    }
}

void WorldModel::SetupRobotPartMatrices(float angle)
{
    // an angle that is no number of degrees turns nothing
    const double degrees = std::isfinite(angle) ? NormalizeAngle(angle) : 0.0;
    const auto radians = static_cast<float>(degrees * kDegToRad);
    const salt::Matrix pose = salt::Matrix::RotationZ(radians);
    // Every part from 1 to 23 gets the same turn about the vertical axis, replacing any earlier
    // poses.
    mRobotPartMatrixMap.clear();
    for (int part = kFirstRobotPart; part <= kLastRobotPart; ++part)
    {
        mRobotPartMatrixMap[part] = pose;
    }
}

void WorldModel::SetupAnchorOffsets(int j, const salt::Vector3f& anchor, const salt::Vector3f& posA,
                                    const salt::Vector3f& posB)
{
    JointAnchor& record = mJointAnchorMap[j];
    // With anchor (0, 0, 0.1), posA (0, 0, 0.5) and posB (0, 0, 0.3), parentOffset is (0, 0,
    // -0.1); a second call for the same joint overwrites the record.
    record.parentOffset = anchor - (posA - posB);
    record.childOffset = -anchor;
}
