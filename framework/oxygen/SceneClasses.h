#ifndef OXYGEN_SCENECLASSES_H
#define OXYGEN_SCENECLASSES_H

namespace zeitgeist
{
class Core;
}

namespace oxygen
{

/** Registers the class objects of the scene graph and physics under "oxygen/"
 *  (Scene, Transform, Body, Space, Joint, HingeJoint, the colliders, FieldLine). */
void RegisterSceneClasses(zeitgeist::Core& core);

} // namespace oxygen

#endif
