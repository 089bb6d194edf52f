// Ball tracking: the history of field positions, the velocity, the predicted
// rolling path and, for the goalkeeper, where that path enters the own goal.

#include "agent/worldmodel/WorldModel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::size_t kBallHistorySize = 5;
/** A step longer than this between two cycles restarts the history. */
constexpr float kBallJump = 2.0f;
/** Steps per cycle between the two newest positions outside [kMinRoll, kMaxRoll) are not predicted;
 *  nor is a ball that has moved less than kMinRoll per cycle since the oldest sighting kept. */
constexpr float kMinRoll = 0.019f;
constexpr float kMaxRoll = 0.3f;
/** Speed kept per cycle of rolling. */
constexpr float kRollDecay = 0.979f;
constexpr double kStopSpeed = 0.01;
constexpr std::size_t kMaxPathPoints = 1000;
/** The own goal area ends this far in front of the own goal line. */
constexpr float kGoalAreaInset = 0.38f;
constexpr int kGoalieUnum = 1;
/** A ball not seen for this many cycles may have stopped or turned anywhere: its
 *  velocity, its predicted path and where it enters the own goal lapse (a lying
 *  keeper that cannot see it would otherwise block a shot long over, again and
 *  again; a standing one would walk to where a roll long over was to stop). */
constexpr int kBallMotionLapse = 50;
const salt::Vector3f kMissingBall(0.0f, 0.0f, -100.0f);
const salt::Vector3f kNoBreakGoalPoint(0.0f, 0.0f, -1.0f);
} // namespace

void WorldModel::UpdateBall()
{
    LapseUnseenBallMotion();
    // vision comes every few cycles: only a sighting tells where the ball is
    const VisionSense& ball = mVisionMap[VO_BALL];
    if (!ball.IsSeen())
    {
        return;
    }
    const salt::Vector3f position = CameraPose().Transform(ball.local);
    if (!IsNearField(position))
    {
        return;
    }
    const bool canPredict = mBallPosHistory.size() >= 2;
    if (canPredict && (mBallPosHistory.front() - position).Length() > kBallJump)
    {
        mBallPosHistory.clear();
        mBallPosCycles.clear();
    }
    // the cycle counter moves on at the end of the update
    mBallPosHistory.insert(mBallPosHistory.begin(), position);
    mBallPosCycles.insert(mBallPosCycles.begin(), mCycleCount + 1);
    if (canPredict)
    {
        PredictBallPath();
        if (mUnum == kGoalieUnum)
        {
            CalcBreakGoalPoint();
        }
    }
    if (mBallPosHistory.size() > kBallHistorySize)
    {
        mBallPosHistory.pop_back();
        mBallPosCycles.pop_back();
    }
}

void WorldModel::LapseUnseenBallMotion()
{
    // the cycle counter moves on at the end of the update; a sighting in this one
    // brings the motion back
    if (mBallPosCycles.empty() || mCycleCount + 1 - mBallPosCycles.front() < kBallMotionLapse)
    {
        return;
    }
    mBallVel = salt::Vector3f();
    mBallPath.clear();
    mBreakGoalPoint = kNoBreakGoalPoint;
    mBreakGoalTime = -1.0f;
}

salt::Vector3f WorldModel::GetBallPos(unsigned i) const
{
    return i < mBallPosHistory.size() ? mBallPosHistory[i] : kMissingBall;
}

salt::Vector2f WorldModel::GetBallStopPos() const
{
    const salt::Vector3f stop = mBallPath.empty() ? GetBallPos(0) : mBallPath.back();
    return salt::Vector2f(stop.x(), stop.y());
}

void WorldModel::PredictBallPath()
{
    mBallPath.clear();
    // right after a restart there is one real position: the velocity stays as it was
    if (mBallPosHistory.size() < 2)
    {
        return;
    }
    const salt::Vector3f p0 = GetBallPos(0);
    const salt::Vector3f p1 = GetBallPos(1);
    // the time between the two sightings, counted in cycles: the server's clock
    // is printed rounded to 0.01 s
    const int cycles = std::max(1, mBallPosCycles[0] - mBallPosCycles[1]);
    const double elapsed = kCycleStep * cycles;
    salt::Vector3f velocity(static_cast<float>((p0.x() - p1.x()) / elapsed),
                            static_cast<float>((p0.y() - p1.y()) / elapsed), 0.0f);
    mBallVel = velocity;
    const float step = (p0 - p1).Length();
    if (step >= kMaxRoll * cycles || step < kMinRoll * cycles || !HasRolledSinceOldestSighting())
    {
        return;
    }
    salt::Vector3f point = p0;
    while (velocity.Length() > kStopSpeed && mBallPath.size() < kMaxPathPoints)
    {
        mBallPath.push_back(point);
        point.x() = static_cast<float>(point.x() + kCycleStep * velocity.x());
        point.y() = static_cast<float>(point.y() + kCycleStep * velocity.y());
        velocity.x() *= kRollDecay;
        velocity.y() *= kRollDecay;
    }
}

bool WorldModel::HasRolledSinceOldestSighting() const
{
    // the history may hold one more than it keeps until the end of the update; the
    // height seen scatters most on a far ball, which rolls on the ground anyway
    const std::size_t oldest = std::min(mBallPosHistory.size(), kBallHistorySize) - 1;
    const int cycles = std::max(1, mBallPosCycles[0] - mBallPosCycles[oldest]);
    const salt::Vector3f moved = mBallPosHistory[0] - mBallPosHistory[oldest];
    return std::hypot(moved.x(), moved.y()) >= kMinRoll * cycles;
}

void WorldModel::CalcBreakGoalPoint()
{
    mBreakGoalPoint = kNoBreakGoalPoint;
    mBreakGoalTime = -1.0f;
    if (mBallPath.empty())
    {
        return;
    }
    float time = 0.0f;
    for (const salt::Vector3f& point : mBallPath)
    {
        if (IsInOwnGoalArea(point))
        {
            mBreakGoalPoint = point;
            mBreakGoalTime = time;
            return;
        }
        time += static_cast<float>(kCycleStep);
    }
    mBreakGoalTime = static_cast<float>(kCycleStep * mBallPath.size());
}

bool WorldModel::IsInOwnGoalArea(const salt::Vector3f& p) const
{
    const float nearEnd = kGoalAreaInset - mFieldLength * 0.5f;
    const float farEnd = nearEnd - mGoalDepth;
    const bool inX = mTeamIndex == TI_RIGHT ? (p.x() >= -nearEnd && p.x() <= -farEnd)
                                            : (p.x() >= farEnd && p.x() <= nearEnd);
    return inX && std::fabs(p.y()) <= mGoalWidth * 0.5f && p.z() > 0.0f && p.z() <= mGoalHeight;
}

void WorldModel::ResetBallPos(const salt::Vector3f& position)
{
    mBallPosHistory.assign(1, position);
    mBallPosCycles.assign(1, mCycleCount);
    mBallPath.clear();
}
