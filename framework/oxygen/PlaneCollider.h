#ifndef OXYGEN_PLANECOLLIDER_H
#define OXYGEN_PLANECOLLIDER_H

#include "oxygen/Collider.h"
#include "salt/Vector3f.h"

namespace oxygen
{

/** An infinite plane in world coordinates, a x + b y + c z = d, solid on the side
 *  the normal (a, b, c) points away from. Static: it never moves with a Transform. */
class PlaneCollider : public Collider
{
public:
    /** False (nothing changed) for a zero normal; the normal is normalised. */
    bool SetParams(const salt::Vector3f& normal, float d);

protected:
    dGeomID CreateGeom(dSpaceID space) const override;
    bool IsPlaceable() const override { return false; }

private:
    salt::Vector3f mNormal{0.0f, 0.0f, 1.0f};
    float mDistance = 0.0f;
};

/** Script functions: setParams(a, b, c, d). */
class Class_PlaneCollider : public zeitgeist::Class
{
public:
    Class_PlaneCollider() : Class("PlaneCollider") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<PlaneCollider>(); }
};

} // namespace oxygen

#endif
