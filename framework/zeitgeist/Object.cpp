/*
 * Finds an object's log and script servers through its weakly held core, and calls a named script
 * function through its class.
 */
#include "zeitgeist/Object.h"

#include "zeitgeist/Class.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

namespace zeitgeist
{

LogServer& Object::GetLog() const
{
    if (auto core = GetCore())
    {
        if (auto log = core->GetLogServer())
        {
            return *log;
        }
    }
    // Also reached when the core exists but has no log server.
    return LogServer::Silent();
}

std::shared_ptr<ScriptServer> Object::GetScript() const
{
    auto core = GetCore();
    return core ? core->GetScriptServer() : nullptr;
}

bool Object::Invoke(const std::string& name, const ParameterList& in, ScriptValue& out)
{
    auto cls = GetClass();
    if (!cls)
    {
        return false;
    }
    const CmdProc proc = cls->GetFunction(name);
    if (proc == nullptr)
    {
        return false;
    }
    // The function gets the raw this pointer; out changes only here, so every false return leaves
    // it untouched.
    out = proc(this, in);
    return true;
}

} // namespace zeitgeist
