// The goalkeeper's decision of the standard build; the three-player build links its own.

#include "agent/Tactic.h"

TacticDecision Tactic::GoalieDecision()
{
    if (const auto block = BlockShot())
    {
        return *block;
    }
    RankTeammates();
    if (mRanking.begin()->second == Unum())
    {
        return IsPathClear(0.0f) ? KickDecision() : DribbleDecision();
    }
    return GuardGoal();
}
