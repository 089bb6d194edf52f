/*
 * Creates an ODE simple space when the node is linked below a Scene or Space, nested in the
 * nearest one, and destroys it on unlink or destruction; DestroySpace resets mSpace, so both paths
 * may run.
 */
#include "oxygen/Space.h"

#include "oxygen/Scene.h"
#include "zeitgeist/LogServer.h"

namespace oxygen
{

Space::~Space()
{
    DestroySpace();
}

void Space::OnLink()
{
    dSpaceID parent = FindEnclosingSpace(*this);
    if (parent == nullptr)
    {
        GetLog().Error() << "(Space) ERROR: '" << GetName() << "' is not below a scene\n";
        return;
    }
    // Nested in the enclosing space, so colliders created later below this node go into it.
    mSpace = dSimpleSpaceCreate(parent);
    // the colliders destroy their own geometry when they are unlinked
    dSpaceSetCleanup(mSpace, 0);
}

void Space::OnUnlink()
{
    DestroySpace();
}

void Space::DestroySpace()
{
    if (mSpace != nullptr)
    {
        dSpaceDestroy(mSpace);
        mSpace = nullptr;
    }
}

dSpaceID Space::FindEnclosingSpace(const zeitgeist::Leaf& leaf)
{
    for (auto node = leaf.GetParent(); node; node = node->GetParent())
    {
        // The nearest of either kind wins, so a Space inside a Space nests in it rather than in
        // the scene's space.
        if (auto space = std::dynamic_pointer_cast<Space>(node))
        {
            return space->GetODESpace();
        }
        if (auto scene = std::dynamic_pointer_cast<Scene>(node))
        {
            return scene->GetODESpace();
        }
    }
    return nullptr;
}

} // namespace oxygen
