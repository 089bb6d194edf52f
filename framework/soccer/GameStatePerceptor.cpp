/*
 * Writes the GS predicate each cycle from the game state. The first time the owning agent is found
 * entered, the unum and team side are put in front.
 */
#include "soccer/GameStatePerceptor.h"

#include "oxygen/AgentAspect.h"
#include "oxygen/FindAncestor.h"
#include "oxygen/SensorFormat.h"
#include "soccer/GameStateAspect.h"
#include "zeitgeist/Core.h"

namespace oxygen
{

bool GameStatePerceptor::Percept(PredicateList& predicates)
{
    auto core = GetCore();
    auto gameState = core ? GameStateAspect::Find(*core) : nullptr;
    if (!gameState)
    {
        return false;
    }
    zeitgeist::ParameterList& gs = predicates.AddPredicate("GS").GetParameters();
    auto agent = FindAncestor<AgentAspect>(*this);
    // Until the agent is entered, this check repeats every cycle; once the entry is reported,
    // mReportedEntry stops it for good.
    if (agent && !mReportedEntry)
    {
        if (auto info = gameState->GetAgentInfo(*agent))
        {
            AddNamed(gs, "unum", info->unum);
            AddNamed(gs, "team", GameStateAspect::GetSideName(info->side));
            mReportedEntry = true;
        }
    }
    AddNamed(gs, "sl", gameState->GetScore(TI_LEFT));
    AddNamed(gs, "sr", gameState->GetScore(TI_RIGHT));
    // GetTime also advances the game time to the current simulation time.
    AddNamed(gs, "t", gameState->GetTime());
    AddNamed(gs, "pm", GameStateAspect::GetPlayModeName(gameState->GetPlayMode()));
    return true;
}

} // namespace oxygen
