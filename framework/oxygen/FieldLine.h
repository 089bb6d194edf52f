#ifndef OXYGEN_FIELDLINE_H
#define OXYGEN_FIELDLINE_H

#include "salt/Vector3f.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

namespace oxygen
{

/** A line painted on the field, from one end to the other, in field coordinates.
 *  Field lines sit directly below the scene root; the camera reports the part of
 *  each that it sees as "(L (pol ...) (pol ...))". */
class FieldLine : public zeitgeist::Leaf
{
public:
    void SetEnds(const salt::Vector3f& begin, const salt::Vector3f& end);
    const salt::Vector3f& GetBegin() const { return mBegin; }
    const salt::Vector3f& GetEnd() const { return mEnd; }

private:
    salt::Vector3f mBegin;
    salt::Vector3f mEnd;
};

/** Script function: setEnds(x1, y1, x2, y2), a line on the ground from (x1, y1) to (x2, y2). */
class Class_FieldLine : public zeitgeist::Class
{
public:
    Class_FieldLine() : Class("FieldLine") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<FieldLine>(); }
};

} // namespace oxygen

#endif
