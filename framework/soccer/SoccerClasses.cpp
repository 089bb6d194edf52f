#include "soccer/SoccerClasses.h"

#include "soccer/BeamEffector.h"
#include "soccer/GameStatePerceptor.h"
#include "soccer/InitEffector.h"
#include "soccer/VisionPerceptor.h"
#include "zeitgeist/Core.h"

namespace oxygen
{

namespace
{
const std::string kDirectory = "";
}

void RegisterSoccerClasses(zeitgeist::Core& core)
{
    core.RegisterClassObject(std::make_shared<Class_GameStatePerceptor>(), kDirectory);
    // nobody speaks in the in-process game, so hearing hears nothing
    core.RegisterClassObject(
        std::make_shared<zeitgeist::ConcreteClass<Perceptor>>("HearPerceptor", "oxygen/Perceptor"), kDirectory);
    // the league's robots see through the restricted camera, which is the vision perceptor's default
    core.RegisterClassObject(
        std::make_shared<zeitgeist::ConcreteClass<VisionPerceptor>>("RestrictedVisionPerceptor", "VisionPerceptor"),
        kDirectory);
    core.RegisterClassObject(std::make_shared<Class_InitEffector>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_BeamEffector>(), kDirectory);
}

} // namespace oxygen
