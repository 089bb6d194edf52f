/*
 * Keeps a node's children as owning pointers in insertion order. Parent links, the core assignment
 * and the core's tree version stay in step with every attach and detach. OnLink runs after
 * attaching; OnUnlink runs on the subtree, deepest first, before detaching.
 */
#include "zeitgeist/Node.h"

#include "zeitgeist/Core.h"

#include <algorithm>

namespace zeitgeist
{

std::shared_ptr<Leaf> Node::GetChild(const std::string& name) const
{
    for (const auto& child : mChildren)
    {
        // When names repeat, the first child added wins.
        if (child->GetName() == name)
        {
            return child;
        }
    }
    return nullptr;
}

void Node::AddChildReference(const std::shared_ptr<Leaf>& child)
{
    if (!child || child.get() == this)
    {
        return;
    }
    // A child moves rather than being shared: it first leaves any previous parent.
    child->Unlink();
    if (!child->GetCore())
    {
        child->SetCore(GetCore());
    }
    child->SetParent(std::static_pointer_cast<Node>(shared_from_this()));
    mChildren.push_back(child);
    if (auto core = GetCore())
    {
        core->TouchTree();
    }
    child->OnLink();
}

bool Node::RemoveChildReference(const std::shared_ptr<Leaf>& childRef)
{
    // childRef may be an element of mChildren, gone with the erase below
    const std::shared_ptr<Leaf> child = childRef;
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
    {
        return false;
    }
    child->UnlinkTree();
    // the unlink operations may have changed the list
    it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end())
    {
        mChildren.erase(it);
    }
    child->SetParent(nullptr);
    if (auto core = GetCore())
    {
        core->TouchTree();
    }
    return true;
}

void Node::UnlinkChildren()
{
    while (!mChildren.empty())
    {
        // Children are removed starting from the last one added.
        RemoveChildReference(mChildren.back());
    }
}

void Node::UnlinkTree()
{
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
    {
        (*it)->UnlinkTree();
    }
    OnUnlink();
}

} // namespace zeitgeist
