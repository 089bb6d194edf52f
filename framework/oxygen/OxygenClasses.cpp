/*
 * Registers the simulation layer's class objects with the core, each under the "oxygen/"
 * directory, so that scripts and other classes can refer to them by that path.
 */
#include "oxygen/OxygenClasses.h"

#include "oxygen/AccelerometerPerceptor.h"
#include "oxygen/AgentAspect.h"
#include "oxygen/BaseParser.h"
#include "oxygen/Effector.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/Perceptor.h"
#include "oxygen/SceneClasses.h"
#include "oxygen/SimControlNode.h"
#include "oxygen/SimulationServer.h"
#include "zeitgeist/Core.h"

namespace oxygen
{

namespace
{
const std::string kDirectory = "oxygen/";
}

void RegisterClasses(zeitgeist::Core& core)
{
    core.RegisterClassObject(std::make_shared<Class_SimControlNode>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_SimulationServer>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_BaseParser>(), kDirectory);
    // Scene classes are registered through a separate function that receives the same core.
    RegisterSceneClasses(core);
    core.RegisterClassObject(std::make_shared<Class_GameControlServer>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_AgentAspect>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_Perceptor>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_Effector>(), kDirectory);
    // the robot scene's accelerometer, which the application's plugin registry does not name
    core.RegisterClassObject(std::make_shared<Class_AccelerometerPerceptor>(), kDirectory);
}

} // namespace oxygen
