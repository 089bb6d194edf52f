#ifndef OXYGEN_CAPSULECOLLIDER_H
#define OXYGEN_CAPSULECOLLIDER_H

#include "oxygen/Collider.h"

namespace oxygen
{

/** A capsule centred on its Transform, along z: a cylinder of the given length
 *  with a half sphere of the radius at each end. */
class CapsuleCollider : public Collider
{
public:
    /** False (nothing changed) unless the radius is positive and the length not negative. */
    bool SetParams(float radius, float length);
    float GetRadius() const { return mRadius; }
    float GetLength() const { return mLength; }

protected:
    dGeomID CreateGeom(dSpaceID space) const override;

private:
    float mRadius = 1.0f;
    float mLength = 1.0f;
};

/** Script functions: setParams(radius, length). */
class Class_CapsuleCollider : public zeitgeist::Class
{
public:
    Class_CapsuleCollider() : Class("CapsuleCollider") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<CapsuleCollider>(); }
};

} // namespace oxygen

#endif
