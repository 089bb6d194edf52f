// Self-localisation: the torso pose from the corner flags and goal posts seen
// in this cycle.

#include "agent/WorldModel.h"

#include <cmath>

namespace
{
/** Three landmarks at a right angle on the field: a and b on one end line, a and c
 *  on one side line. */
struct FlagTriple
{
    int a;
    int b;
    int c;
    bool goalPosts;
};

/** In this order; the last usable one gives the rotation. */
const FlagTriple kFlagTriples[] = {
    {VO_F1L, VO_F2L, VO_F1R, false}, {VO_F2L, VO_F1L, VO_F2R, false},
    {VO_F1R, VO_F2R, VO_F1L, false}, {VO_F2R, VO_F1R, VO_F2L, false},
    {VO_G1L, VO_G2L, VO_G1R, true},  {VO_G2L, VO_G1L, VO_G2R, true},
    {VO_G1R, VO_G2R, VO_G1L, true},  {VO_G2R, VO_G1R, VO_G2L, true}};

/** Landmarks closer together than this along an axis give no estimate. */
constexpr float kMinSpan = 0.001f;
} // namespace

bool WorldModel::Localize(salt::Matrix& pose)
{
    salt::Vector3f positionSum;
    int estimates = 0;
    salt::Matrix lastEstimate;
    for (const FlagTriple& triple : kFlagTriples)
    {
        if (!IsFlagTripleUsable(triple.a, triple.b, triple.c))
        {
            continue;
        }
        lastEstimate = LocalizeWithFlagTriple(triple.a, triple.b, triple.c);
        salt::Vector3f position = lastEstimate.Pos();
        if (triple.goalPosts)
        {
            // the posts are placed at half the goal height, the server's markers sit at its top
            position.z() += mGoalHeight * 0.5f;
        }
        positionSum += position;
        ++estimates;
    }
    if (estimates > 0)
    {
        pose = lastEstimate;
        pose.SetPos(positionSum / static_cast<float>(estimates));
    }
    return true;
}

bool WorldModel::IsFlagTripleUsable(int a, int b, int c)
{
    return mVisionMap[a].IsSeen() && mVisionMap[b].IsSeen() && mVisionMap[c].IsSeen() && SpansField(a, b, c);
}

bool WorldModel::SpansField(int a, int b, int c)
{
    const salt::Vector3f& pa = mVisionMap[a].global;
    return std::fabs(2.0f * (mVisionMap[b].global.y() - pa.y())) >= kMinSpan &&
           std::fabs(2.0f * (mVisionMap[c].global.x() - pa.x())) >= kMinSpan;
}

salt::Matrix WorldModel::LocalizeWithFlagTriple(int a, int b, int c)
{
    salt::Matrix pose;
    if (!SpansField(a, b, c))
    {
        return pose;
    }
    const VisionSense& sa = mVisionMap[a];
    const VisionSense& sb = mVisionMap[b];
    const VisionSense& sc = mVisionMap[c];
    // rows: the field axes seen in the agent's frame
    const salt::Vector3f xAxis = (sa.local - sc.local) / (sa.global.x() - sc.global.x());
    const salt::Vector3f yAxis = (sa.local - sb.local) / (sa.global.y() - sb.global.y());
    const salt::Vector3f zAxis = xAxis.Cross(yAxis);
    pose.SetRow(0, xAxis);
    pose.SetRow(1, yAxis);
    pose.SetRow(2, zAxis);
    // the landmarks of a pair lie symmetric about the field's centre lines
    const auto dxSquares = static_cast<float>(sa.distance * sa.distance - sc.distance * sc.distance);
    const auto dySquares = static_cast<float>(sa.distance * sa.distance - sb.distance * sb.distance);
    pose.SetPos(salt::Vector3f(dxSquares / (2.0f * (sc.global.x() - sa.global.x())),
                               dySquares / (2.0f * (sb.global.y() - sa.global.y())),
                               sa.global.z() - zAxis.Dot(sa.local)));
    return pose;
}
