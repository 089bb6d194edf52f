/*
 * Reports the simulation server's current time as "(time (now T))", looking the server up by its
 * fixed path on each call.
 */
#include "oxygen/TimePerceptor.h"

#include "oxygen/SensorFormat.h"
#include "oxygen/SimulationServer.h"
#include "zeitgeist/Core.h"

namespace oxygen
{

namespace
{
const std::string kSimulationPath = "/sys/server/simulation";
}

bool TimePerceptor::Percept(PredicateList& predicates)
{
    auto core = GetCore();
    auto simulation = core ? std::dynamic_pointer_cast<SimulationServer>(core->Get(kSimulationPath)) : nullptr;
    if (!simulation)
    {
        // No core or no server at that path: nothing is added.
        return false;
    }
    AddNamed(predicates.AddPredicate("time").GetParameters(), "now", simulation->GetTime());
    return true;
}

} // namespace oxygen
