#ifndef UTILS_AGENTPATH_H
#define UTILS_AGENTPATH_H

#include "zeitgeist/Core.h"
#include "zeitgeist/Leaf.h"
#include "zeitgeist/Node.h"

#include <memory>
#include <string>

/** The path of the agent's directory, ending in "/", for a component whose parent
 *  node has that name: ServerPath + TeamWord + the name without its first
 *  TeamWord-length characters (all of it when shorter; they are not compared). */
std::string AgentPathOf(const std::string& parentName);

/** The agent's directory path of a linked component; empty when it has no parent. */
std::string AgentPathOf(const zeitgeist::Leaf& component);

/** The component's sibling called nodeName, found by the agent's directory path;
 *  empty when the component has no parent or core, or the node is no T. */
template <class T> std::shared_ptr<T> FindSibling(const zeitgeist::Leaf& component, const std::string& nodeName)
{
    const auto core = component.GetCore();
    const std::string agentPath = AgentPathOf(component);
    if (!core || agentPath.empty())
    {
        return nullptr;
    }
    return std::dynamic_pointer_cast<T>(core->Get(agentPath + nodeName));
}

#endif // UTILS_AGENTPATH_H
