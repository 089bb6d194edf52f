// Feeds arbitrary text to the world model as perception messages, so that the
// sanitizers see every reader of the server's input: predicates of any shape,
// numbers at the edges of their types, vision of any geometry.
#include "agent/WorldModel.h"
#include "oxygen/SexpParser.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/ScriptServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{

/** One world model for the whole run, as the agent keeps one for a whole game. */
class FuzzWorld
{
public:
    FuzzWorld()
    {
        auto core = mZeitgeist.GetCore();
        core->RegisterClassObject(std::make_shared<oxygen::Class_BaseParser>(), "oxygen/");
        core->RegisterClassObject(std::make_shared<oxygen::Class_SexpParser>(), "/");
        core->RegisterClassObject(std::make_shared<Class_WorldModel>(), "zarvon/");
        mWorldModel = std::dynamic_pointer_cast<WorldModel>(core->New("zarvon/WorldModel"));
        core->Install(mWorldModel, "/sys/server/zarvon1/worldmodel");
        auto script = core->GetScriptServer();
        script->CreateVariable("Soccer.FieldLength", 30.0f);
        script->CreateVariable("Soccer.FieldWidth", 20.0f);
        script->CreateVariable("Soccer.GoalWidth", 2.1f);
        script->CreateVariable("Soccer.GoalDepth", 0.6f);
        script->CreateVariable("Soccer.GoalHeight", 0.8f);
        mWorldModel->SetupFieldInfo();
    }

    WorldModel& Get() { return *mWorldModel; }

private:
    zeitgeist::Zeitgeist mZeitgeist;
    std::shared_ptr<WorldModel> mWorldModel;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzWorld world;
    world.Get().Update(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
