// Feeds arbitrary text to the world model as perception messages, so that the
// sanitizers see every reader of the server's input: predicates of any shape,
// numbers at the edges of their types, vision of any geometry.
#include "agent/WorldModel.h"
#include "support/WorldModelSetup.h"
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
        mWorldModel = InstallWorldModel(*core);
        SetupField(*core, *mWorldModel);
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
