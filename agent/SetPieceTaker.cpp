#include "agent/SetPieceTaker.h"

#include "agent/worldmodel/WorldModel.h"
#include "utils/MathUtils.h"

#include <algorithm>

namespace
{
/** A ball this near (m) to a player's torso is at its feet. */
constexpr float kFeetReach = 0.3f;
/** A ball seen this far (m) from where the kick left it has been played on: well
 *  beyond the league's vision noise at several metres and the drift of the agent's
 *  own place while it walks back, well within a dribble's first second. */
constexpr float kPlayedOnDistance = 0.3f;
/** A ball seen this far (m) from where it rested has been played on, though no player
 *  was seen at it: the taker keeps off it, and no error of the agent's own place moves
 *  a sighting that far in play (the landmarks' noise stays within 0.5 m). */
constexpr float kCarriedAway = 1.0f;
/** A kicked ball has come to rest this long (s) after the kick: it loses about 2 %
 *  of its speed per cycle, so a kick of 5 m leaves it rolling about 0.2 m further. */
constexpr float kRollTime = 3.0f;
/** The wait ends after this long (s) all the same: the taker then plays its role
 *  again, all but the ball. */
constexpr float kLongestWait = 10.0f;
/** The league's referee drops the ball into play when a set piece is not taken
 *  for this long (s); the clock's rounding and the messages' latency are within
 *  the tolerance. */
constexpr float kDropBallTime = 15.0f;
constexpr float kDropBallTolerance = 0.1f;

bool IsAt(const salt::Vector3f& player, const salt::Vector2f& ball)
{
    return IsSeenPlayer(player) && (XYOf(player) - ball).Length() < kFeetReach;
}

/** Whether a player other than the agent is seen at the ball. */
bool IsAnotherPlayerAt(const WorldModel& wm, const salt::Vector2f& ball)
{
    const auto& teammates = wm.GetTeammatePositions();
    const auto& opponents = wm.GetOpponentPositions();
    bool another = std::any_of(opponents.begin(), opponents.end(), [&ball](const auto& p) { return IsAt(p, ball); });
    for (std::size_t i = 0; i < teammates.size(); ++i)
    {
        another = another || (static_cast<int>(i) + 1 != wm.GetUnum() && IsAt(teammates[i], ball));
    }
    return another;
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
        mBarred = mAtBall && !dropped;
        mWaitOver = false;
        mKickTime = wm.GetMatchTime();
        mPlayerAtBall = false;
        mRest.reset();
    }
    else if (mode != PM_PLAY_ON)
    {
        // play stopped: whoever takes the next set piece is its taker
        mBarred = false;
    }
    mLastPlayMode = mode;
    if (mBarred)
    {
        WatchBall(wm);
    }
}

void SetPieceTaker::WatchBall(WorldModel& wm)
{
    const float waited = wm.GetMatchTime() - mKickTime;
    mWaitOver = mWaitOver || waited > kLongestWait;
    // only a sighting of the ball brings news, and with it the players seen
    if (!wm.GetVisionSense(VO_BALL).IsSeen())
    {
        return;
    }
    const salt::Vector2f ball = XYOf(wm.GetBallPos(0));
    mPlayerAtBall = mPlayerAtBall || IsAnotherPlayerAt(wm, ball);
    // the kicked ball may still roll on, past players that never touch it
    if (waited < kRollTime)
    {
        return;
    }
    if (!mRest)
    {
        mRest = ball;
    }
    const float moved = (ball - *mRest).Length();
    mBarred = !(moved > kCarriedAway || (mPlayerAtBall && moved > kPlayedOnDistance));
}
