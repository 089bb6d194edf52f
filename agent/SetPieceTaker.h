#ifndef AGENT_SETPIECETAKER_H
#define AGENT_SETPIECETAKER_H

#include "agent/worldmodel/WorldModelTypes.h"
#include "salt/Vector2f.h"

#include <optional>

class WorldModel;

/** Whether this agent took the own kick-off or set piece that has just turned
 *  into play, and must keep off the ball: the league's referee gives the other
 *  team a free kick when the taker touches the ball again before another robot
 *  has. Touches cannot be seen; the ball counts as played on once it has moved
 *  while another player stood at it, from where it lay still. */
class SetPieceTaker
{
public:
    /** Follows one cycle of the normal game. */
    void Follow(WorldModel& wm);
    bool IsWaiting() const { return mWaiting; }
    /** Whether mode is a kick-off, kick-in, corner kick, goal kick or free kick of the team on side. */
    static bool IsOwnSetPiece(int mode, int side);

private:
    /** Ends the wait once the ball has been played on. */
    void WatchBall(WorldModel& wm);

    int mLastPlayMode = PM_UNKNOWN;
    /** When the own set piece began (match time, s). */
    float mSetPieceStart = 0.0f;
    /** At the latest cycle of an own set piece, the ball lay at the agent's feet. */
    bool mAtBall = false;
    bool mWaiting = false;
    /** Where the ball lay when another player came to it; none while nobody is there. */
    std::optional<salt::Vector2f> mAnchor;
};

#endif // AGENT_SETPIECETAKER_H
