/*
 * Forwards tree operations to the core with the selected object as the base for relative paths.
 * Select moves that base, but only to an existing object.
 */
#include "zeitgeist/CoreContext.h"

#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"

namespace zeitgeist
{

CoreContext::CoreContext(std::shared_ptr<Core> core) : mCore(std::move(core)), mObject(mCore->GetRoot())
{
}

std::shared_ptr<Leaf> CoreContext::New(const std::string& classPath, const std::string& path)
{
    auto leaf = std::dynamic_pointer_cast<Leaf>(mCore->New(classPath));
    if (!leaf)
    {
        return nullptr;
    }
    // If installing fails, nullptr is returned and the created object is not kept here.
    return Install(leaf, path) ? leaf : nullptr;
}

bool CoreContext::Install(const std::shared_ptr<Leaf>& leaf, const std::string& path)
{
    return mCore->Install(leaf, path, mObject);
}

std::shared_ptr<Leaf> CoreContext::Get(const std::string& path) const
{
    return mCore->Get(path, mObject);
}

bool CoreContext::Delete(const std::string& path)
{
    return mCore->Delete(path, mObject);
}

bool CoreContext::Select(const std::string& path)
{
    auto leaf = Get(path);
    if (!leaf)
    {
        return false;
    }
    mObject = leaf;
    return true;
}

} // namespace zeitgeist
