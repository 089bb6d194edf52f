#ifndef ZEITGEIST_NODE_H
#define ZEITGEIST_NODE_H

#include "zeitgeist/Leaf.h"

#include <memory>
#include <string>
#include <vector>

namespace zeitgeist
{

/** A named object of the tree that owns an ordered list of children. */
class Node : public Leaf
{
public:
    using Children = std::vector<std::shared_ptr<Leaf>>;

    explicit Node(std::string name = "") : Leaf(std::move(name)) {}

    bool IsLeaf() const override { return false; }
    std::shared_ptr<Leaf> GetChild(const std::string& name) const override;

    /** Attaches child as the last child (detaching it from a former parent), then runs its OnLink. */
    void AddChildReference(const std::shared_ptr<Leaf>& child);
    /** Runs the unlink operations of child's subtree, then detaches it. False if it is no child. */
    bool RemoveChildReference(const std::shared_ptr<Leaf>& child);
    /** Removes every child, last first. */
    void UnlinkChildren();

    const Children& GetChildren() const { return mChildren; }
    Children::const_iterator begin() const { return mChildren.begin(); }
    Children::const_iterator end() const { return mChildren.end(); }

    /** The first child of class T, or nullptr. */
    template <class T> std::shared_ptr<T> FindChildOfType() const
    {
        for (const auto& child : mChildren)
        {
            if (auto typed = std::dynamic_pointer_cast<T>(child))
            {
                return typed;
            }
        }
        return nullptr;
    }

    /** Calls visit with every descendant of class T, depth first in child order. */
    template <class T, class Visit> void ForEachDescendantOfType(Visit&& visit) const
    {
        for (const auto& child : mChildren)
        {
            if (auto typed = std::dynamic_pointer_cast<T>(child))
            {
                visit(typed);
            }
            if (auto node = std::dynamic_pointer_cast<Node>(child))
            {
                node->ForEachDescendantOfType<T>(visit);
            }
        }
    }

protected:
    void UnlinkTree() override;

private:
    Children mChildren;
};

} // namespace zeitgeist

#endif
