// The goalkeeper's decision; a build may put another in its place.

#include "agent/OppModel.h"
#include "agent/Tactic.h"
#include "agent/TacticRules.h"
#include "agent/WorldModel.h"
#include "utils/MathUtils.h"

#include <cmath>

using namespace tactic;

namespace
{
/** The goalkeeper guards this far in front of its goal line. */
constexpr float kGuardDepth = 0.3f;
/** Entry points nearer the goal line than this (from the field's end) are for the block. */
constexpr float kBlockDepth = 0.3f + 0.15f;
/** The goalkeeper blocks only while it stands this near the goal's centre line. */
constexpr float kBlockReach = 0.7f;
/** An opponent this close to the ball may still play it: no block then. */
constexpr float kOpponentAtBall = 0.3f;
} // namespace

TacticDecision Tactic::GoalieDecision()
{
    const salt::Vector2f entry = XYOf(WM().GetBreakGoalPoint());
    const salt::Vector2f me = MyPos();
    const salt::Vector2f goal = WM().GetOppGoalCenter();
    const salt::Vector2f ball = BallNow();
    const salt::Vector3f opponent = Opp().GetOppNearBall();
    const float halfLength = WM().GetFieldLength() * 0.5f;

    const bool entersGoal = WM().GetGoalWidth() * 0.5f > std::fabs(entry.y());
    const bool nearGoalLine = (Side() == TI_LEFT && -halfLength + kBlockDepth > entry.x()) ||
                              (Side() == TI_RIGHT && entry.x() > halfLength - kBlockDepth);
    const bool freeBall = !IsSeenPlayer(opponent) || (ball - XYOf(opponent)).Length() > kOpponentAtBall;
    if (entersGoal && nearGoalLine && std::fabs(me.y()) < kBlockReach && freeBall)
    {
        return Block(Side() == TI_LEFT ? entry.y() - me.y() : me.y() - entry.y());
    }

    RankTeammates();
    if (mRanking.begin()->second == Unum())
    {
        return IsPathClear(0.0f) ? KickDecision() : DribbleDecision();
    }
    const float guard = goal.x() > 0.0f ? kGuardDepth : (goal.x() < 0.0f ? -kGuardDepth : 0.0f);
    return Walk(guard - goal.x(), goal.y(), AttackDirection(), kWalkStop);
}
