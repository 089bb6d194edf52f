/*
 * Builds an agent's directory path from a component's parent name, replacing its leading
 * TeamWord-length prefix with ServerPath + TeamWord.
 */
#include "utils/AgentPath.h"

#include "utils/Names.h"

#include <algorithm>

std::string AgentPathOf(const std::string& parentName)
{
    const std::string agentNumber = parentName.substr(std::min(TeamWord.size(), parentName.size()));
    return ServerPath + TeamWord + agentNumber + "/";
}

std::string AgentPathOf(const zeitgeist::Leaf& component)
{
    const auto parent = component.GetParent();
    return parent ? AgentPathOf(parent->GetName()) : std::string();
}
