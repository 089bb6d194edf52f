#ifndef SOCCER_GAMESTATEASPECT_H
#define SOCCER_GAMESTATEASPECT_H

#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeitgeist
{
class Core;
}

namespace oxygen
{

class AgentAspect;

/** Field sides, as the league's server names them ("left", "right"). */
enum ETeamIndex
{
    TI_NONE = 0,
    TI_LEFT = 1,
    TI_RIGHT = 2
};

/** Play modes in the league server's order (the monitor protocol's numbers). */
enum EPlayMode
{
    PM_BEFORE_KICK_OFF = 0,
    PM_KICK_OFF_LEFT,
    PM_KICK_OFF_RIGHT,
    PM_PLAY_ON,
    PM_KICK_IN_LEFT,
    PM_KICK_IN_RIGHT,
    PM_CORNER_KICK_LEFT,
    PM_CORNER_KICK_RIGHT,
    PM_GOAL_KICK_LEFT,
    PM_GOAL_KICK_RIGHT,
    PM_OFFSIDE_LEFT,
    PM_OFFSIDE_RIGHT,
    PM_GAME_OVER,
    PM_GOAL_LEFT,
    PM_GOAL_RIGHT,
    PM_FREE_KICK_LEFT,
    PM_FREE_KICK_RIGHT,
    PM_DIRECT_FREE_KICK_LEFT,
    PM_DIRECT_FREE_KICK_RIGHT,
    PM_PASS_LEFT,
    PM_PASS_RIGHT,
    PM_COUNT
};

/** The state of the game ("/sys/server/gamecontrol/GameStateAspect"): play mode,
 *  game time, scores, the two team names and each agent's uniform number and side.
 *
 * The game time stands still in BeforeKickOff and otherwise runs with the
 * simulation time of "/sys/server/simulation".
 */
class GameStateAspect : public zeitgeist::Leaf
{
public:
    static constexpr int kMaxUnum = 11;

    struct AgentInfo
    {
        int unum = 0;
        ETeamIndex side = TI_NONE;
        std::string teamName;
    };

    /** The game state of the tree, at "/sys/server/gamecontrol/GameStateAspect", or nullptr. */
    static std::shared_ptr<GameStateAspect> Find(const zeitgeist::Core& core);

    void OnLink() override;

    /** The name as the server writes it ("BeforeKickOff", "corner_kick_left", ...); "unknown" out of range. */
    static const std::string& GetPlayModeName(EPlayMode mode);
    /** "left", "right" or "" for TI_NONE. */
    static const std::string& GetSideName(ETeamIndex side);

    EPlayMode GetPlayMode() const { return mPlayMode; }
    void SetPlayMode(EPlayMode mode);

    /** The game time in seconds. */
    float GetTime();
    int GetScore(ETeamIndex side) const;
    /** Counts a goal for that side; nothing for TI_NONE. */
    void AddGoal(ETeamIndex side);

    /** Enters an agent as the server's init does: the first team name becomes left,
     *  the second right, a third is refused; unum 0 takes the lowest free number,
     *  a taken number, one outside 0..11 or a full team is refused, and so is an
     *  agent entered already. */
    bool InsertAgent(const std::shared_ptr<AgentAspect>& agent, int unum, const std::string& teamName);

    /** The side a team of that name plays on or would get; TI_NONE when both are taken by others. */
    ETeamIndex FindSide(const std::string& teamName) const;

    /** The agent's entry; none before it was entered. */
    std::optional<AgentInfo> GetAgentInfo(const AgentAspect& agent);

    /** How many agents of that side have been entered and are still in the scene. */
    int GetTeamSize(ETeamIndex side);

private:
    struct Entry
    {
        std::weak_ptr<AgentAspect> agent;
        AgentInfo info;
    };

    float GetSimulationTime() const;
    /** Adds the simulation time passed since the last call to the game time, unless paused. */
    void AdvanceTime();
    /** Forgets agents that have left the scene, returning their numbers. */
    void DropDepartedAgents();
    bool IsTaken(ETeamIndex side, int unum) const;

    EPlayMode mPlayMode = PM_BEFORE_KICK_OFF;
    float mGameTime = 0.0f;
    float mLastSimTime = 0.0f;
    std::array<int, 3> mScores{};
    std::array<std::string, 3> mTeamNames;
    std::vector<Entry> mAgents;
};

class Class_GameStateAspect : public zeitgeist::ConcreteClass<GameStateAspect>
{
public:
    Class_GameStateAspect() : ConcreteClass("GameStateAspect", "SoccerControlAspect") {}
};

} // namespace oxygen

#endif
