#ifndef OXYGEN_COLLIDER_H
#define OXYGEN_COLLIDER_H

#include "oxygen/ContactSurface.h"
#include "salt/Matrix.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <ode/ode.h>

#include <memory>

namespace oxygen
{

class Body;

/** The collision shape of a Transform: ODE geometry in the nearest collision
 *  space above it (a Space node or the scene's own space).
 *
 * It moves with the Body of its Transform; without a body it stays where its
 * Transform is, as a static part of the scene.
 */
class Collider : public zeitgeist::Leaf
{
public:
    ~Collider() override;

    void OnLink() override;
    void OnUnlink() override;

    dGeomID GetODEGeom() const { return mGeom; }

    /** Binds the geometry to the Transform's body or, without one, puts it at the Transform's pose. */
    void UpdatePlacement();

    /** The body the geometry moves with, or nullptr. */
    std::shared_ptr<Body> GetBody() const;

    /** Where the geometry is: rotation and position in one matrix; the identity
     *  outside a scene and for geometry that has no place (a plane). */
    salt::Matrix GetWorldTransform() const;

    const ContactSurface& GetSurface() const { return mSurface; }
    void SetBounce(float bounce) { mSurface.bounce = bounce; }
    void SetSoftERP(float erp) { mSurface.softERP = erp; }

protected:
    /** Creates the ODE geometry in space, with the current size. */
    virtual dGeomID CreateGeom(dSpaceID space) const = 0;
    /** Planes are fixed in world coordinates and cannot be moved or bound to a body. */
    virtual bool IsPlaceable() const { return true; }

private:
    void DestroyGeom();

    dGeomID mGeom = nullptr;
    ContactSurface mSurface;
};

/** Script functions of every collider: setBounce(restitution), setSoftERP(erp). */
class Class_Collider : public zeitgeist::Class
{
public:
    Class_Collider() : Class("Collider") {}
    void DefineClass() override;
};

} // namespace oxygen

#endif
