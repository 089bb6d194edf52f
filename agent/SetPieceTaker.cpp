#include "agent/SetPieceTaker.h"

#include "agent/worldmodel/WorldModel.h"
#include "utils/MathUtils.h"

#include <algorithm>

namespace
{
/** A ball this near (m) to a player's torso is at its feet. */
constexpr float kFeetReach = 0.3f;
/** A ball that moves this far (m) while another player stands at it has been played. */
constexpr float kPlayedOnDistance = 0.15f;
/** The ball lies still when its last sightings (0.06 s apart) lie this near (m) to the
 *  newest: slower than about 0.1 m/s, it rolls on for about 0.1 m, less than the
 *  played-on distance. */
constexpr unsigned kStillSightings = 5;
constexpr float kStillSpread = 0.025f;
/** The league's referee drops the ball into play when a set piece is not taken
 *  for this long (s); the clock's rounding and the messages' latency are within
 *  the tolerance. */
constexpr float kDropBallTime = 15.0f;
constexpr float kDropBallTolerance = 0.1f;

bool IsAt(const salt::Vector3f& player, const salt::Vector2f& ball)
{
    return IsSeenPlayer(player) && (XYOf(player) - ball).Length() < kFeetReach;
}

bool IsBallStill(const WorldModel& wm)
{
    const salt::Vector3f newest = wm.GetBallPos(0);
    for (unsigned i = 1; i < kStillSightings; ++i)
    {
        // a history too short to tell reads as far below the field
        if ((wm.GetBallPos(i) - newest).Length() > kStillSpread)
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool SetPieceTaker::IsOwnSetPiece(int mode, int side)
{
    switch (mode)
    {
    case PM_KICK_OFF_LEFT:
    case PM_KICK_IN_LEFT:
    case PM_CORNER_KICK_LEFT:
    case PM_GOAL_KICK_LEFT:
    case PM_FREE_KICK_LEFT:
        return side == TI_LEFT;
    case PM_KICK_OFF_RIGHT:
    case PM_KICK_IN_RIGHT:
    case PM_CORNER_KICK_RIGHT:
    case PM_GOAL_KICK_RIGHT:
    case PM_FREE_KICK_RIGHT:
        return side == TI_RIGHT;
    default:
        return false;
    }
}

void SetPieceTaker::Follow(WorldModel& wm)
{
    const int mode = wm.GetPlayMode();
    const int side = wm.GetTeamIndex();
    if (IsOwnSetPiece(mode, side))
    {
        mSetPieceStart = mode == mLastPlayMode ? mSetPieceStart : wm.GetMatchTime();
        mAtBall = (XYOf(wm.GetBallPos(0)) - wm.GetMyPos()).Length() < kFeetReach;
    }
    else if (mode == PM_PLAY_ON && IsOwnSetPiece(mLastPlayMode, side))
    {
        // the first touch turned the set piece into play, and the agent at the ball
        // took it; one that nobody took is dropped into play after a while
        const bool dropped = wm.GetMatchTime() - mSetPieceStart > kDropBallTime - kDropBallTolerance;
        mWaiting = mAtBall && !dropped;
        mAnchor.reset();
    }
    else if (mode != PM_PLAY_ON)
    {
        mWaiting = false;
    }
    mLastPlayMode = mode;
    if (mWaiting)
    {
        WatchBall(wm);
    }
}

void SetPieceTaker::WatchBall(WorldModel& wm)
{
    // only a sighting of the ball brings news, and with it the players seen
    if (!wm.GetVisionSense(VO_BALL).IsSeen())
    {
        return;
    }
    const salt::Vector2f ball = XYOf(wm.GetBallPos(0));
    const auto& teammates = wm.GetTeammatePositions();
    const auto& opponents = wm.GetOpponentPositions();
    bool another = std::any_of(opponents.begin(), opponents.end(), [&ball](const auto& p) { return IsAt(p, ball); });
    for (std::size_t i = 0; i < teammates.size(); ++i)
    {
        another = another || (static_cast<int>(i) + 1 != wm.GetUnum() && IsAt(teammates[i], ball));
    }
    if (!another)
    {
        mAnchor.reset();
    }
    else if (!mAnchor)
    {
        // the kick's ball may still roll past a player that never touches it
        if (IsBallStill(wm))
        {
            mAnchor = ball;
        }
    }
    else if ((ball - *mAnchor).Length() > kPlayedOnDistance)
    {
        mWaiting = false;
    }
}
