// The three-player build's attack-mode formations: a table for each.

#include "agent/Behavior.h"
#include "agent/FormationPlace.h"
#include "agent/worldmodel/WorldModel.h"

namespace
{
// Each entry gives a uniform number, an x and a y, and optionally a tie; only number 1 is tied to
// the goal line, the other two have no tie.
constexpr FormationPlace kGoalFormationAttack[] = {
    {1, -5.8f, 0.0f, FormationPlace::Tie::GoalLine}, {2, -1.9f, 0.0f}, {3, -3.5f, 0.0f}};
/** Number 2 takes the kick-off between 1 and 3. */
constexpr FormationPlace kKickOffFormationAttack[] = {{1, -1.35f, 1.3f, FormationPlace::Tie::CentreSpot},
                                                      {2, -1.301f, 0.0f, FormationPlace::Tie::CentreSpot},
                                                      {3, -1.35f, -1.3f, FormationPlace::Tie::CentreSpot}};
} // namespace

void Behavior::GoalFormationAttack()
{
    // The agent's own uniform number picks its entry from the table, and the field scale is passed
    // along with it.
    TakeFormationPlace(PlaceOf(kGoalFormationAttack, mWM->GetUnum(), mWM->GetFieldScale()));
}

void Behavior::KickOffFormationAttack()
{
    // This is the same lookup over the kick-off table, where every place is tied to the centre
    // spot.
    TakeFormationPlace(PlaceOf(kKickOffFormationAttack, mWM->GetUnum(), mWM->GetFieldScale()));
}
