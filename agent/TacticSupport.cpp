// The supporter's decision of the standard build; the three-player build links its own.

#include "agent/Tactic.h"

TacticDecision Tactic::SupportDecision()
{
    return SupportBesideBall();
}
