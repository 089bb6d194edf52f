// The attack-mode formations of the standard build; the three-player build links its own.

#include "agent/Behavior.h"
#include "agent/FormationPlace.h"
#include "agent/worldmodel/WorldModel.h"

namespace
{
/** One table for both formations, team frame: number 2 takes the kick-off between 1 and 3. */
constexpr FormationPlace kAttackFormation[] = {{1, -1.35f, 1.3f, FormationPlace::Tie::CentreSpot},
                                               {2, -1.301f, 0.0f, FormationPlace::Tie::CentreSpot},
                                               {3, -1.35f, -1.3f, FormationPlace::Tie::CentreSpot},
                                               {4, -5.7f, 0.0f, FormationPlace::Tie::GoalLine},
                                               {5, -4.5f, 0.0f}};
} // namespace

void Behavior::GoalFormationAttack()
{
    TakeFormationPlace(PlaceOf(kAttackFormation, mWM->GetUnum(), mWM->GetFieldScale()));
}

void Behavior::KickOffFormationAttack()
{
    TakeFormationPlace(PlaceOf(kAttackFormation, mWM->GetUnum(), mWM->GetFieldScale()));
}
