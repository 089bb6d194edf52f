/*
 * Keeps the game state: play mode, scores, team names and the list of entered agents. Game time
 * advances lazily: time reads and mode changes first call AdvanceTime, which credits the
 * simulation time elapsed since the last sample. Agents are held by weak pointer. Queries first
 * drop agents that are gone or detached from the tree, which frees their uniform numbers.
 */
#include "soccer/GameStateAspect.h"

#include "oxygen/AgentAspect.h"
#include "oxygen/SimulationServer.h"
#include "zeitgeist/Core.h"

#include <algorithm>

namespace oxygen
{

namespace
{
const std::string kSimulationPath = "/sys/server/simulation";
const std::string kGameStatePath = "/sys/server/gamecontrol/GameStateAspect";

// Indexed by EPlayMode value, so the order must follow the enum.
const std::array<std::string, PM_COUNT> kPlayModeNames = {
    "BeforeKickOff",     "KickOff_Left",          "KickOff_Right",         "PlayOn",          "KickIn_Left",
    "KickIn_Right",      "corner_kick_left",      "corner_kick_right",     "goal_kick_left",  "goal_kick_right",
    "offside_left",      "offside_right",         "GameOver",              "Goal_Left",       "Goal_Right",
    "free_kick_left",    "free_kick_right",       "direct_free_kick_left", "direct_free_kick_right",
    "pass_left",         "pass_right"};
const std::string kUnknownPlayMode = "unknown";

// Indexed by ETeamIndex; entry 0 serves TI_NONE.
const std::array<std::string, 3> kSideNames = {"", "left", "right"};
} // namespace

std::shared_ptr<GameStateAspect> GameStateAspect::Find(const zeitgeist::Core& core)
{
    return std::dynamic_pointer_cast<GameStateAspect>(core.Get(kGameStatePath));
}

void GameStateAspect::OnLink()
{
    // Starting the sample at link time keeps simulation time that passed before linking out of the
    // game time.
    mLastSimTime = GetSimulationTime();
}

const std::string& GameStateAspect::GetPlayModeName(EPlayMode mode)
{
    return (mode >= 0 && mode < PM_COUNT) ? kPlayModeNames[mode] : kUnknownPlayMode;
}

const std::string& GameStateAspect::GetSideName(ETeamIndex side)
{
    return kSideNames[side];
}

void GameStateAspect::SetPlayMode(EPlayMode mode)
{
    // Advancing before the mode changes credits the elapsed interval to the old mode. With the
    // last sample at 4 s, now at 10 s and the mode BeforeKickOff, nothing is added, whereas
    // switching first would add 6 s.
    AdvanceTime();
    mPlayMode = mode;
}

float GameStateAspect::GetTime()
{
    AdvanceTime();
    return mGameTime;
}

int GameStateAspect::GetScore(ETeamIndex side) const
{
    return mScores[side];
}

void GameStateAspect::AddGoal(ETeamIndex side)
{
    if (side != TI_NONE)
    {
        ++mScores[side];
    }
}

float GameStateAspect::GetSimulationTime() const
{
    auto core = GetCore();
    auto simulation = core ? std::dynamic_pointer_cast<SimulationServer>(core->Get(kSimulationPath)) : nullptr;
    return simulation ? simulation->GetTime() : 0.0f;
}

void GameStateAspect::AdvanceTime()
{
    const float now = GetSimulationTime();
    // A simulation time that stands still or goes back adds nothing, but it still resets the
    // sample.
    if (mPlayMode != PM_BEFORE_KICK_OFF && now > mLastSimTime)
    {
        mGameTime += now - mLastSimTime;
    }
    mLastSimTime = now;
}

void GameStateAspect::DropDepartedAgents()
{
    mAgents.erase(std::remove_if(mAgents.begin(), mAgents.end(),
                                 [](const Entry& entry) {
                                     auto agent = entry.agent.lock();
                                     return !agent || !agent->GetParent();
                                 }),
                  mAgents.end());
}

ETeamIndex GameStateAspect::FindSide(const std::string& teamName) const
{
    // A known name keeps its side; otherwise the first empty slot is taken, left before right.
    // Names "A" then "B" get left and right, and a third name gets TI_NONE.
    for (ETeamIndex side : {TI_LEFT, TI_RIGHT})
    {
        if (mTeamNames[side] == teamName)
        {
            return side;
        }
    }
    for (ETeamIndex side : {TI_LEFT, TI_RIGHT})
    {
        if (mTeamNames[side].empty())
        {
            return side;
        }
    }
    return TI_NONE;
}

bool GameStateAspect::IsTaken(ETeamIndex side, int unum) const
{
    return std::any_of(mAgents.begin(), mAgents.end(), [side, unum](const Entry& entry) {
        return entry.info.side == side && entry.info.unum == unum;
    });
}

bool GameStateAspect::InsertAgent(const std::shared_ptr<AgentAspect>& agent, int unum,
                                  const std::string& teamName)
{
    DropDepartedAgents();
    if (!agent || teamName.empty() || unum < 0 || unum > kMaxUnum || GetAgentInfo(*agent))
    {
        return false;
    }
    const ETeamIndex side = FindSide(teamName);
    if (side == TI_NONE)
    {
        return false;
    }
    // The loop stops once unum is nonzero, so it takes the lowest free number: with 1 and 2 taken,
    // unum becomes 3. A full team leaves it at 0, which the check below refuses.
    for (int free = 1; unum == 0 && free <= kMaxUnum; ++free)
    {
        if (!IsTaken(side, free))
        {
            unum = free;
        }
    }
    if (unum == 0 || IsTaken(side, unum))
    {
        return false;
    }
    // The team name is recorded only after every check has passed, so a refused agent claims no
    // side.
    mTeamNames[side] = teamName;
    mAgents.push_back({agent, {unum, side, teamName}});
    return true;
}

std::optional<GameStateAspect::AgentInfo> GameStateAspect::GetAgentInfo(const AgentAspect& agent)
{
    DropDepartedAgents();
    for (const Entry& entry : mAgents)
    {
        // Entries are matched by object address.
        if (entry.agent.lock().get() == &agent)
        {
            return entry.info;
        }
    }
    return std::nullopt;
}

int GameStateAspect::GetTeamSize(ETeamIndex side)
{
    DropDepartedAgents();
    return static_cast<int>(
        std::count_if(mAgents.begin(), mAgents.end(), [side](const Entry& entry) { return entry.info.side == side; }));
}

} // namespace oxygen
