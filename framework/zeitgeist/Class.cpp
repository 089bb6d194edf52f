/*
 * Lets class objects create instances bound to themselves and their core, and resolves script
 * functions and class membership through base classes. Bases are stored as path strings and looked
 * up in the core on each query. Bases registered later are therefore found and unknown ones are
 * skipped. Without a core, only the class's own entries count.
 */
#include "zeitgeist/Class.h"

#include "zeitgeist/Core.h"

namespace zeitgeist
{

namespace
{
const std::string kClassRoot = "/classes/";
}

std::shared_ptr<Object> Class::Create()
{
    std::shared_ptr<Object> object = CreateInstance();
    if (object)
    {
        object->SetClass(std::static_pointer_cast<Class>(shared_from_this()));
        object->SetCore(GetCore());
    }
    return object;
}

std::vector<std::string> Class::GetFunctionNames() const
{
    std::vector<std::string> names;
    names.reserve(mFunctions.size());
    for (const auto& function : mFunctions)
    {
        names.push_back(function.first);
    }
    return names;
}

std::vector<std::shared_ptr<Class>> Class::GetBaseClassObjects() const
{
    std::vector<std::shared_ptr<Class>> bases;
    auto core = GetCore();
    if (!core)
    {
        return bases;
    }
    for (const auto& path : mBaseClasses)
    {
        if (auto base = core->GetClass(path))
        {
            bases.push_back(base);
        }
    }
    return bases;
}

CmdProc Class::GetFunction(const std::string& name) const
{
    // Own functions win over inherited ones; bases are searched depth-first in declaration order,
    // and the first one that provides the name decides.
    for (const auto& function : mFunctions)
    {
        if (function.first == name)
        {
            return function.second;
        }
    }
    for (const auto& base : GetBaseClassObjects())
    {
        // Skips a class listed as its own base, which would otherwise recurse without end.
        if (base.get() == this)
        {
            continue;
        }
        if (CmdProc proc = base->GetFunction(name))
        {
            return proc;
        }
    }
    return nullptr;
}

std::string Class::GetClassPath() const
{
    std::string path = GetFullPath();
    // For example, "/classes/zarvon/WorldModel" gives "zarvon/WorldModel"; outside "/classes/"
    // only the bare name comes back.
    if (path.compare(0, kClassRoot.size(), kClassRoot) == 0)
    {
        return path.substr(kClassRoot.size());
    }
    return GetName();
}

bool Class::SupportsClass(const std::string& classPath) const
{
    if (classPath == GetClassPath())
    {
        return true;
    }
    for (const auto& base : mBaseClasses)
    {
        if (base == classPath)
        {
            return true;
        }
    }
    for (const auto& base : GetBaseClassObjects())
    {
        if (base.get() != this && base->SupportsClass(classPath))
        {
            return true;
        }
    }
    return false;
}

} // namespace zeitgeist
