#ifndef OXYGEN_BOXCOLLIDER_H
#define OXYGEN_BOXCOLLIDER_H

#include "oxygen/Collider.h"
#include "salt/Vector3f.h"

namespace oxygen
{

/** A box centred on its Transform. */
class BoxCollider : public Collider
{
public:
    /** Side lengths along x, y and z; false (nothing changed) unless all are positive. */
    bool SetBoxLengths(const salt::Vector3f& lengths);
    const salt::Vector3f& GetBoxLengths() const { return mLengths; }

protected:
    dGeomID CreateGeom(dSpaceID space) const override;

private:
    salt::Vector3f mLengths{1.0f, 1.0f, 1.0f};
};

/** Script functions: setBoxLengths(x, y, z). */
class Class_BoxCollider : public zeitgeist::Class
{
public:
    Class_BoxCollider() : Class("BoxCollider") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<BoxCollider>(); }
};

} // namespace oxygen

#endif
