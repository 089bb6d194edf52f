#ifndef ZEITGEIST_LEAF_H
#define ZEITGEIST_LEAF_H

#include "zeitgeist/Object.h"

#include <memory>
#include <string>

namespace zeitgeist
{

class Node;

/** A named object of the tree without children. */
class Leaf : public Object
{
public:
    explicit Leaf(std::string name = "") : mName(std::move(name)) {}

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }

    std::shared_ptr<Node> GetParent() const { return mParent.lock(); }

    /** The absolute path; nodes end in "/", leaves do not. */
    std::string GetFullPath() const;

    virtual bool IsLeaf() const { return true; }

    /** The child of that name; a leaf has none. */
    virtual std::shared_ptr<Leaf> GetChild(const std::string& name) const;

    /** Detaches this object from its parent, after running the unlink operations depth-first. */
    void Unlink();

    /** Called right after the object was attached to its parent. */
    virtual void OnLink() {}
    /** Called while the object is still attached, before it is detached. */
    virtual void OnUnlink() {}

    std::shared_ptr<Leaf> GetSelfLeaf() { return std::static_pointer_cast<Leaf>(shared_from_this()); }

protected:
    friend class Node;
    void SetParent(const std::shared_ptr<Node>& parent) { mParent = parent; }
    /** Runs OnUnlink on every descendant, deepest first, then on this object. */
    virtual void UnlinkTree() { OnUnlink(); }

private:
    std::string mName;
    std::weak_ptr<Node> mParent;
};

} // namespace zeitgeist

#endif
