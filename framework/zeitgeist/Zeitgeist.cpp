/*
 * Builds a core, registers the zeitgeist base classes under "zeitgeist/", then creates the log,
 * file and script servers from those classes and installs each in the tree before handing it to
 * the core. Classes must be registered before any server is created, since InstallServer creates
 * each one by its class path. Destroying the object shuts the core down.
 */
#include "zeitgeist/Zeitgeist.h"

#include "zeitgeist/Class.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/FileServer.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"
#include "zeitgeist/ScriptServer.h"

namespace zeitgeist
{

namespace
{
const std::string kDirectory = "zeitgeist/";

// Creates an object of the class path and installs it at path only when it is a T; a failed
// creation or another type yields null, which callers still hand to the core's setter.
template <class T> std::shared_ptr<T> InstallServer(Core& core, const std::string& classPath, const std::string& path)
{
    auto server = std::dynamic_pointer_cast<T>(core.New(classPath));
    if (server)
    {
        core.Install(server, path);
    }
    return server;
}
} // namespace

Zeitgeist::Zeitgeist(const std::string& relPathPrefix) : mCore(Core::Create())
{
    Core& core = *mCore;
    core.RegisterClassObject(std::make_shared<ConcreteClass<Leaf>>("Leaf"), kDirectory);
    core.RegisterClassObject(std::make_shared<ConcreteClass<Node>>("Node", "zeitgeist/Leaf"), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_LogServer>(), kDirectory);
    core.RegisterClassObject(std::make_shared<ConcreteClass<FileServer>>("FileServer", "zeitgeist/Leaf"),
                             kDirectory);
    core.RegisterClassObject(std::make_shared<Class_ScriptServer>(), kDirectory);

    core.SetLogServer(InstallServer<LogServer>(core, "zeitgeist/LogServer", "/sys/server/log"));
    auto file = InstallServer<FileServer>(core, "zeitgeist/FileServer", "/sys/server/file");
    if (file)
    {
        // The prefix is set before the file server is handed to the core, so every later path
        // lookup already uses it.
        file->SetRelPathPrefix(relPathPrefix);
    }
    core.SetFileServer(file);
    core.SetScriptServer(InstallServer<ScriptServer>(core, "zeitgeist/ScriptServer", "/sys/server/script"));
}

Zeitgeist::~Zeitgeist()
{
    mCore->Shutdown();
}

} // namespace zeitgeist
