#ifndef AGENT_SETPIECETAKER_H
#define AGENT_SETPIECETAKER_H

#include "agent/worldmodel/WorldModelTypes.h"
#include "salt/Vector2f.h"

#include <optional>

class WorldModel;

/** Whether this agent took the own kick-off or set piece that has just turned
 *  into play, and must keep off the ball: the league's referee gives the other
 *  team a free kick when the taker touches the ball again before another robot
 *  has, however late. Touches cannot be seen; the ball counts as played on once
 *  another player has been at it and it has left the place where the kick left
 *  it, or once it has gone far from there. The taker first waits, standing off
 *  the ball; the wait has a time limit, so that a ball nobody plays does not hold
 *  the taker still for good, but until the ball has been played on the taker
 *  does not play it. */
class SetPieceTaker
{
public:
    /** Follows one cycle of the normal game. */
    void Follow(WorldModel& wm);
    /** Whether the agent took the set piece and the ball has not been played on since. */
    bool IsBarred() const { return mBarred; }
    /** Whether it is still within the wait's first seconds of that, standing off the ball. */
    bool IsWaiting() const { return mBarred && !mWaitOver; }
    /** Whether mode is a kick-off, kick-in, corner kick, goal kick or free kick of the team on side. */
    static bool IsOwnSetPiece(int mode, int side);

private:
    /** Lifts the bar once the ball has been played on, and ends the wait once it has lasted too long. */
    void WatchBall(WorldModel& wm);

    int mLastPlayMode = PM_UNKNOWN;
    /** When the own set piece began (match time, s). */
    float mSetPieceStart = 0.0f;
    /** At the latest cycle of an own set piece, the ball lay at the agent's feet. */
    bool mAtBall = false;
    bool mBarred = false;
    bool mWaitOver = false;
    /** When the kick turned the set piece into play (match time, s). */
    float mKickTime = 0.0f;
    /** Another player has been seen at the ball since the kick. */
    bool mPlayerAtBall = false;
    /** Where the kick left the ball: its first sighting once the kicked ball has come to rest. */
    std::optional<salt::Vector2f> mRest;
};

#endif // AGENT_SETPIECETAKER_H
