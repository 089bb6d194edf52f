#ifndef OXYGEN_SPACE_H
#define OXYGEN_SPACE_H

#include "zeitgeist/Class.h"
#include "zeitgeist/Node.h"

#include <ode/ode.h>

namespace oxygen
{

/** A collision space: groups the colliders below it, which collide with the rest
 *  of the scene but never with each other (a robot's parts, for instance).
 *  Not a Transform: the nodes below it take their frame from the Transform above it. */
class Space : public zeitgeist::Node
{
public:
    ~Space() override;

    void OnLink() override;
    void OnUnlink() override;

    /** The ODE space, or nullptr outside a scene. */
    dSpaceID GetODESpace() const { return mSpace; }

    /** The space of the nearest Space or Scene above leaf, or nullptr. */
    static dSpaceID FindEnclosingSpace(const zeitgeist::Leaf& leaf);

private:
    void DestroySpace();

    dSpaceID mSpace = nullptr;
};

class Class_Space : public zeitgeist::Class
{
public:
    Class_Space() : Class("Space") {}
    void DefineClass() override { AddBaseClass("zeitgeist/Node"); }

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Space>(); }
};

} // namespace oxygen

#endif
