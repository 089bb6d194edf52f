#ifndef AGENT_SETPIECETAKER_H
#define AGENT_SETPIECETAKER_H

#include "agent/worldmodel/WorldModelTypes.h"
#include "salt/Vector2f.h"

#include <optional>

class WorldModel;

/** Whether this agent took the own kick-off or set piece that has just turned
 *  into play, and must keep off the ball: the league's referee gives the other
 *  team a free kick when the taker touches the ball again before another robot
 *  has. Touches cannot be seen; the ball counts as played on once another player
 *  has been at it and it has left the place where the kick left it. The wait has
 *  a time limit, so that a ball nobody plays does not hold the taker for good. */
class SetPieceTaker
{
public:
    /** Follows one cycle of the normal game. */
    void Follow(WorldModel& wm);
    bool IsWaiting() const { return mWaiting; }
    /** Whether mode is a kick-off, kick-in, corner kick, goal kick or free kick of the team on side. */
    static bool IsOwnSetPiece(int mode, int side);

private:
    /** Ends the wait once the ball has been played on, or it has lasted too long. */
    void WatchBall(WorldModel& wm);

    int mLastPlayMode = PM_UNKNOWN;
    /** When the own set piece began (match time, s). */
    float mSetPieceStart = 0.0f;
    /** At the latest cycle of an own set piece, the ball lay at the agent's feet. */
    bool mAtBall = false;
    bool mWaiting = false;
    /** When the kick turned the set piece into play (match time, s). */
    float mKickTime = 0.0f;
    /** Another player has been seen at the ball since the kick. */
    bool mPlayerAtBall = false;
    /** Where the kick left the ball: its first sighting once the kicked ball has come to rest. */
    std::optional<salt::Vector2f> mRest;
};

#endif // AGENT_SETPIECETAKER_H
