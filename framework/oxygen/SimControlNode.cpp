/*
 * Looks up a control node's simulation server as its direct parent.
 */
#include "oxygen/SimControlNode.h"

#include "oxygen/SimulationServer.h"

namespace oxygen
{

std::shared_ptr<SimulationServer> SimControlNode::GetSimulationServer() const
{
    // nullptr when the parent is not a SimulationServer.
    return std::dynamic_pointer_cast<SimulationServer>(GetParent());
}

} // namespace oxygen
