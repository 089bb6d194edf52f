/*
 * Gives leaves a path built from their ancestors, no children, and a way to detach from their
 * parent.
 */
#include "zeitgeist/Leaf.h"

#include "zeitgeist/Node.h"

namespace zeitgeist
{

std::string Leaf::GetFullPath() const
{
    std::string path;
    if (auto parent = GetParent())
    {
        path = parent->GetFullPath();
    }
    path += mName;
    // This is how the root's empty name becomes "/".
    if (!IsLeaf() && (path.empty() || path.back() != '/'))
    {
        path += '/';
    }
    return path;
}

std::shared_ptr<Leaf> Leaf::GetChild(const std::string& /*name*/) const
{
    return nullptr;
}

void Leaf::Unlink()
{
    if (auto parent = GetParent())
    {
        parent->RemoveChildReference(GetSelfLeaf());
    }
}

} // namespace zeitgeist
