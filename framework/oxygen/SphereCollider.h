#ifndef OXYGEN_SPHERECOLLIDER_H
#define OXYGEN_SPHERECOLLIDER_H

#include "oxygen/Collider.h"

namespace oxygen
{

/** A sphere centred on its Transform. */
class SphereCollider : public Collider
{
public:
    /** False (nothing changed) unless the radius is positive. */
    bool SetRadius(float radius);
    float GetRadius() const { return mRadius; }

protected:
    dGeomID CreateGeom(dSpaceID space) const override;

private:
    float mRadius = 1.0f;
};

/** Script functions: setRadius(radius). */
class Class_SphereCollider : public zeitgeist::Class
{
public:
    Class_SphereCollider() : Class("SphereCollider") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<SphereCollider>(); }
};

} // namespace oxygen

#endif
