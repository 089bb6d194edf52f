#ifndef TESTSERVER_REFEREE_H
#define TESTSERVER_REFEREE_H

#include "soccer/GameStateAspect.h"

#include <optional>
#include <vector>

namespace testserver
{

class FieldSimulation;

/** The game flow of the league's server with its default settings, as far as
 *  the test server needs it: kick-off, PlayOn at the first touch or by a drop
 *  ball, goals with their pause, kick-in, goal kick and corner kick, two halves.
 *  No fouls, no offside, no repositioning of robots. */
class Referee
{
public:
    static constexpr float kHalfTime = 300.0f;
    static constexpr float kGoalPause = 3.0f;
    /** A kick-off or set piece that nobody takes turns into PlayOn after this long. */
    static constexpr float kDropBallTime = 15.0f;

    /** kickOffDelay: simulated seconds from the first accepted init (or the start
     *  of the second half) to the automatic kick-off; negative: only on command. */
    Referee(FieldSimulation& field, float kickOffDelay);

    /** Judges the cycle just stepped; touches: the sides whose robots touched the ball. */
    void Update(const std::vector<oxygen::ETeamIndex>& touches);

    void SetPlayMode(oxygen::EPlayMode mode);
    /** Ball to the centre and that side's kick-off. */
    void KickOff(oxygen::ETeamIndex side);

private:
    void HoldBeforeKickOff();
    bool CheckHalfTime();
    bool CheckGoal();
    bool CheckOut();
    float GetModeTime() const;

    FieldSimulation& mField;
    float mKickOffDelay;
    float mModeStart = 0.0f;
    std::optional<float> mFirstEntry;
    oxygen::ETeamIndex mLastTouch = oxygen::TI_NONE;
    oxygen::ETeamIndex mNextKickOff = oxygen::TI_LEFT;
    bool mSecondHalf = false;
};

} // namespace testserver

#endif
