// The three-player build's supporter and goalkeeper: against some opponents the
// supporter stays closer to the ball and the goalkeeper plays a ball in its own
// goal area itself.

#include "agent/Tactic.h"
#include "agent/TacticRules.h"
#include "agent/worldmodel/WorldModel.h"

#include <algorithm>
#include <cctype>
#include <string>

using namespace tactic;

namespace
{
/** How far behind and beside the ball the supporter stands against such opponents. */
constexpr float kCloseSupportBehind = 1.1f;
constexpr float kCloseSupportBeside = 0.4f;
/** The supporter stays within this x of the centre line; written for a 12 x 8 field. */
constexpr float kCloseSupportLimitX = 5.0f;

bool Has(const std::string& name, char letter)
{
    return name.find(letter) != std::string::npos;
}

/** Whether the opponents' name holds both a c and a u, or both a w and an e, in any case. */
bool IsCloseMarkingOpponent(std::string name)
{
    // through unsigned char: a name from the network may hold any byte
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (Has(name, 'c') && Has(name, 'u')) || (Has(name, 'w') && Has(name, 'e'));
}
} // namespace

TacticDecision Tactic::SupportDecision()
{
    if (!IsCloseMarkingOpponent(WM().GetOppTeamName()))
    {
        return SupportBesideBall();
    }
    return SupportAt(kCloseSupportBehind, kCloseSupportBeside, kCloseSupportBeside, Field().X(kCloseSupportLimitX));
}

TacticDecision Tactic::GoalieDecision()
{
    if (const auto block = BlockShot())
    {
        return *block;
    }
    RankTeammates();
    const bool playsBallInBox = IsCloseMarkingOpponent(WM().GetOppTeamName()) && IsBallInGoalieBox();
    if (playsBallInBox || mRanking.begin()->second == Unum())
    {
        return IsPathClear(0.0f) ? KickDecision() : GoToBallDecision();
    }
    return GuardGoal();
}
