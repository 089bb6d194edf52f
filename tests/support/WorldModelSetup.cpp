/*
 * Sets up agent 1's world model in a core and then gives it the field sizes. InstallWorldModel
 * registers the parser and world-model classes and installs the model at the agent's path.
 * SetupField then creates the script variables for the field sizes and has the model read them, so
 * it needs a model that is already installed.
 */
#include "support/WorldModelSetup.h"

#include "agent/worldmodel/WorldModel.h"
#include "oxygen/BaseParser.h"
#include "oxygen/SexpParser.h"
#include "utils/Names.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/ScriptServer.h"

namespace
{
template <class ClassObject> void RegisterOnce(zeitgeist::Core& core, const std::string& directory)
{
    auto cls = std::make_shared<ClassObject>();
    // Skips a class already registered under that directory and name, so repeated installs on one
    // core do not register it twice.
    if (!core.GetClass(directory + cls->GetName()))
    {
        core.RegisterClassObject(cls, directory);
    }
}
} // namespace

std::shared_ptr<WorldModel> InstallWorldModel(zeitgeist::Core& core)
{
    RegisterOnce<oxygen::Class_BaseParser>(core, "oxygen/");
    RegisterOnce<oxygen::Class_SexpParser>(core, "");
    RegisterOnce<Class_WorldModel>(core, TeamWord + "/");
    auto worldModel = std::dynamic_pointer_cast<WorldModel>(core.New(TeamWord + "/WorldModel"));
    core.Install(worldModel, ServerPath + TeamWord + "1/worldmodel");
    return worldModel;
}

void SetupField(zeitgeist::Core& core, WorldModel& worldModel, const FieldSizes& sizes)
{
    auto script = core.GetScriptServer();
    script->CreateVariable("Soccer.FieldLength", sizes.length);
    script->CreateVariable("Soccer.FieldWidth", sizes.width);
    script->CreateVariable("Soccer.GoalWidth", sizes.goalWidth);
    script->CreateVariable("Soccer.GoalDepth", sizes.goalDepth);
    script->CreateVariable("Soccer.GoalHeight", sizes.goalHeight);
    script->CreateVariable("Soccer.PenaltyLength", sizes.penaltyLength);
    script->CreateVariable("Soccer.PenaltyWidth", sizes.penaltyWidth);
    // Must come after the variables are created, because this is where the model reads them.
    worldModel.SetupFieldInfo();
}
