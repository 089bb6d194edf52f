#ifndef SOCCER_SOCCERCLASSES_H
#define SOCCER_SOCCERCLASSES_H

namespace zeitgeist
{
class Core;
}

namespace oxygen
{

/** Registers, under their bare names, the soccer classes that the robot scene
 *  uses besides the plugin classes: GameStatePerceptor, HearPerceptor,
 *  RestrictedVisionPerceptor, InitEffector and BeamEffector. */
void RegisterSoccerClasses(zeitgeist::Core& core);

} // namespace oxygen

#endif
