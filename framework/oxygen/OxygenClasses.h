#ifndef OXYGEN_OXYGENCLASSES_H
#define OXYGEN_OXYGENCLASSES_H

namespace zeitgeist
{
class Core;
}

namespace oxygen
{

/** Registers the class objects of the simulation layer (loop, parser base, scene, agents) under "oxygen/". */
void RegisterClasses(zeitgeist::Core& core);

} // namespace oxygen

#endif
