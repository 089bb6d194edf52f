#ifndef TESTSERVER_REFEREE_H
#define TESTSERVER_REFEREE_H

#include "CycleRecord.h"
#include "salt/Vector3f.h"
#include "soccer/GameStateAspect.h"

#include <optional>
#include <string>
#include <vector>

namespace testserver
{

class FieldSimulation;

/** The game flow of the league's server with its default settings, as far as
 *  the test server needs it: kick-off, PlayOn at the first touch or by a drop
 *  ball, goals with their pause, kick-in, goal kick and corner kick, two halves;
 *  and the rules that shape play: the taker may not touch the ball twice, the
 *  kick-off team cannot score straight from the kick-off, and robots are moved
 *  out of the way of kick-offs and set pieces. No fouls but the double touch,
 *  no offside. */
class Referee
{
public:
    static constexpr float kHalfTime = 300.0f;
    static constexpr float kGoalPause = 3.0f;
    /** A kick-off or set piece that nobody takes turns into PlayOn after this long. */
    static constexpr float kDropBallTime = 15.0f;
    /** A taker's contacts this soon (s) after its first touch are the same kick. */
    static constexpr float kSameKickTime = 0.1f;
    /** The other team keeps this far (m) from the ball of a set piece and from the
     *  centre at a kick-off; the centre circle has this radius. */
    static constexpr float kFreeKickDistance = 2.0f;
    /** A robot too near is moved to this distance (m). */
    static constexpr float kFreeKickMoveDist = 2.5f;
    /** The rules take a robot as a disc of this radius (m) around its torso: one at
     *  2.1 m from the centre is inside the 2 m circle, as on the league's server. */
    static constexpr float kAgentRadius = 0.4f;

    /** kickOffDelay: simulated seconds from the last accepted init (or the start
     *  of the second half) to the automatic kick-off; negative: only on command. */
    Referee(FieldSimulation& field, float kickOffDelay);

    /** Judges the cycle just stepped: robots, the ids of every robot on the field;
     *  touchers, those of the robots that touched the ball, in the order found. */
    void Update(const std::vector<int>& robots, const std::vector<int>& touchers);
    /** What the last Update did besides changing the play mode. */
    const std::vector<RefereeCall>& GetCalls() const { return mCalls; }

    void SetPlayMode(oxygen::EPlayMode mode);
    /** Before a kick-off that comes by itself after the delay. */
    bool AwaitsKickOff() const;
    /** Ball to the centre and that side's kick-off. */
    void KickOff(oxygen::ETeamIndex side);

private:
    /** A robot whose init was accepted, as the rules see it. */
    struct Player
    {
        int id = 0;
        oxygen::ETeamIndex side = oxygen::TI_NONE;
        int unum = 0;
        salt::Vector3f torso;
    };

    /** The robot that took a kick-off or set piece, and when it first touched the ball. */
    struct Taker
    {
        Player player;
        float time = 0.0f;
    };

    std::vector<Player> FindPlayers(const std::vector<int>& ids) const;
    /** The rules of a cycle in play or at a set piece. */
    void Judge(const std::vector<Player>& touches);
    void HoldBeforeKickOff();
    bool CheckHalfTime();
    /** Lifts the kick-off team's ban on scoring once the other team touched the
     *  ball, or the kick-off team touched it after it left the centre circle. */
    void WatchKickOffGoal(const std::vector<Player>& touches);
    bool CheckDoubleTouch(const std::vector<Player>& touches);
    bool CheckGoal();
    bool CheckOut();
    /** The first touch of a kick-off or set piece: PlayOn, and its taker is watched. */
    void TakeSetPiece(const std::vector<Player>& touches);
    void AwardGoalKick(oxygen::ETeamIndex defender);

    /** Moves the robots that stand where the play mode does not let them. */
    void ClearTheWay(const std::vector<Player>& players);
    /** BeforeKickOff: nobody stands in the opponents' half. */
    void KeepInOwnHalves(const std::vector<Player>& players);
    /** The kick-off of kicker: its robots in their own half, the others in theirs and out of the circle. */
    void ClearForKickOff(const std::vector<Player>& players, oxygen::ETeamIndex kicker);
    /** The other team keeps its distance from the ball of a set piece. */
    void ClearForSetPiece(const std::vector<Player>& players, oxygen::ETeamIndex taker);
    void Move(const Player& player, float x, float y, const std::string& reason);

    float GetModeTime() const;

    FieldSimulation& mField;
    float mKickOffDelay;
    float mModeStart = 0.0f;
    /** When the last agent joined, and how many had by then. */
    std::optional<float> mLastEntry;
    int mEntered = 0;
    oxygen::ETeamIndex mLastTouch = oxygen::TI_NONE;
    oxygen::ETeamIndex mNextKickOff = oxygen::TI_LEFT;
    bool mSecondHalf = false;
    /** Watched until another robot touches the ball: a second touch of its own is a foul. */
    std::optional<Taker> mTaker;
    /** The kick-off's taker while its team may not score. */
    std::optional<Player> mKickOffTaker;
    bool mBallLeftCircle = false;
    std::vector<RefereeCall> mCalls;
};

} // namespace testserver

#endif
