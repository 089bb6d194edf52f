#ifndef OXYGEN_TRANSFORM_H
#define OXYGEN_TRANSFORM_H

#include "salt/Matrix.h"
#include "salt/Vector3f.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Node.h"

#include <memory>

namespace oxygen
{

class Body;

/** A node of the scene graph with a pose relative to the nearest Transform above it.
 *
 * A Transform whose direct child is a Body follows that body: its world pose is
 * the body's. Setting the local pose of such a Transform moves the body there.
 */
class Transform : public zeitgeist::Node
{
public:
    /** Sets the pose relative to the parent frame and moves the direct children
     *  that live in the physics (bodies, unattached colliders) along. */
    void SetLocalTransform(const salt::Matrix& local);
    void SetLocalPos(const salt::Vector3f& pos);

    /** The pose relative to the parent frame; with a body, the body's pose in that frame. */
    salt::Matrix GetLocalTransform() const;

    /** The pose in the scene: the body's pose with a body, else parent frame times local pose. */
    salt::Matrix GetWorldTransform() const;

    /** The pose the hierarchy gives, ignoring a body: parent frame times local pose. */
    salt::Matrix GetHierarchyTransform() const;

    /** The first direct child that is a Body, or nullptr. */
    std::shared_ptr<Body> GetBody() const;

    /** The world pose of the nearest Transform above leaf; the identity when there is none. */
    static salt::Matrix GetParentFrame(const zeitgeist::Leaf& leaf);

private:
    salt::Matrix mLocal;
};

/** Script functions: setLocalPos(x, y, z). */
class Class_Transform : public zeitgeist::Class
{
public:
    Class_Transform() : Class("Transform") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Transform>(); }
};

} // namespace oxygen

#endif
