#ifndef OXYGEN_SCENECLASSES_H
#define OXYGEN_SCENECLASSES_H

namespace zeitgeist
{
class Core;
}

namespace oxygen
{

/** Registers the class objects of the scene graph and physics under "oxygen/"
 *  (Scene, Transform, Body, Space, Joint, HingeJoint, the colliders) and the
 *  soccer ball under its bare name ("Ball"). */
void RegisterSceneClasses(zeitgeist::Core& core);

} // namespace oxygen

#endif
