#ifndef OXYGEN_FINDANCESTOR_H
#define OXYGEN_FINDANCESTOR_H

#include "zeitgeist/Leaf.h"
#include "zeitgeist/Node.h"

#include <memory>

namespace oxygen
{

/** The nearest node above leaf that is a T, or nullptr. */
template <class T> std::shared_ptr<T> FindAncestor(const zeitgeist::Leaf& leaf)
{
    for (auto node = leaf.GetParent(); node; node = node->GetParent())
    {
        if (auto typed = std::dynamic_pointer_cast<T>(node))
        {
            return typed;
        }
    }
    return nullptr;
}

} // namespace oxygen

#endif
