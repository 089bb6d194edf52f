/*
 * Handles init. It reads an optional unum (0 when absent, meaning the lowest free number) and a
 * required teamname, and enters the agent into the game state. It then places the robot at a start
 * slot on its side, chosen by how many teammates are entered.
 */
#include "soccer/InitEffector.h"

#include "oxygen/AgentAspect.h"
#include "oxygen/Body.h"
#include "oxygen/FindAncestor.h"
#include "soccer/AgentPlacement.h"
#include "soccer/GameStateAspect.h"
#include "zeitgeist/Core.h"

namespace oxygen
{

namespace
{
/** The first robot of the left team starts at (-kStartX, kStartY), each further one
 *  kStartSpacing lower in y; the right team the same from (kStartX, kStartY). */
constexpr float kStartX = 14.2f;
constexpr float kStartY = 9.2f;
constexpr float kStartSpacing = 1.2f;
constexpr float kFacingRight = 0.0f;
constexpr float kFacingLeft = 180.0f;
} // namespace

void InitEffector::Realize(const Predicate& action)
{
    int unum = 0;
    std::string teamName;
    Predicate::Iterator iter;
    if (action.FindParameter(iter, "unum"))
    {
        Predicate::GetValue(iter, unum);
    }
    if (!action.FindParameter(iter, "teamname") || !Predicate::GetValue(iter, teamName))
    {
        return;
    }
    auto core = GetCore();
    auto gameState = core ? GameStateAspect::Find(*core) : nullptr;
    auto agent = FindAncestor<AgentAspect>(*this);
    if (!gameState || !agent || !gameState->InsertAgent(agent, unum, teamName))
    {
        return;
    }
    auto torso = FindAncestor<Transform>(*this)->GetBody();
    if (!torso)
    {
        return;
    }
    const ETeamIndex side = gameState->GetAgentInfo(*agent)->side;
    // The new agent is already counted, so the first one gets place 0. The third on the left lands
    // at x = -14.2, y = 9.2 - 2 * 1.2 = 6.8.
    const int place = gameState->GetTeamSize(side) - 1;
    const salt::Vector3f start(side == TI_LEFT ? -kStartX : kStartX, kStartY - kStartSpacing * place,
                               kPlacementHeight);
    // Left robots get heading 0, towards +x; right ones get 180, towards -x.
    PlaceAgent(*agent, *torso, start, side == TI_LEFT ? kFacingRight : kFacingLeft);
}

} // namespace oxygen
