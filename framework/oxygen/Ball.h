#ifndef OXYGEN_BALL_H
#define OXYGEN_BALL_H

#include "oxygen/Transform.h"

namespace oxygen
{

/** The soccer ball: a Transform whose Body child ("physics") and collider make it roll. */
class Ball : public Transform
{
};

class Class_Ball : public zeitgeist::Class
{
public:
    Class_Ball() : Class("Ball") {}
    void DefineClass() override { AddBaseClass("oxygen/Transform"); }

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Ball>(); }
};

} // namespace oxygen

#endif
