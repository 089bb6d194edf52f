/*
 * Sets up the framework. The constructor creates the Zeitgeist core, registers the oxygen and
 * soccer classes, and installs a SimulationServer at the simulation path. Init then checks that
 * the script and simulation servers exist, runs the startup script, and hands over to InitApp. The
 * accessors all reach the core through the Zeitgeist instance this object owns.
 */
#include "spark/Spark.h"

#include "oxygen/OxygenClasses.h"
#include "oxygen/SimulationServer.h"
#include "soccer/SoccerClasses.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ScriptServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <iostream>
#include <sstream>

namespace spark
{

namespace
{
const std::string kSimulationPath = "/sys/server/simulation";
const std::string kStartupScript = "spark.rb";
} // namespace

Spark::Spark(const std::string& relPathPrefix) : mZeitgeist(std::make_unique<zeitgeist::Zeitgeist>(relPathPrefix))
{
    zeitgeist::Core& core = *GetCore();
    // Registration comes first because the simulation server is made by class name.
    oxygen::RegisterClasses(core);
    oxygen::RegisterSoccerClasses(core);
    if (auto simulation = core.New("oxygen/SimulationServer"))
    {
        // When the class cannot be made, nothing is installed here, and Init later reports the
        // servers as missing.
        core.Install(std::static_pointer_cast<zeitgeist::Leaf>(simulation), kSimulationPath);
    }
}

Spark::~Spark() = default;

bool Spark::Init(int argc, char** argv)
{
    auto script = GetScriptServer();
    if (!script || !GetSimulationServer())
    {
        GetLog().Error() << "(Spark) ERROR: the framework's servers are missing\n";
        return false;
    }
    if (!RunStartupScript(kStartupScript))
    {
        return false;
    }
    // InitApp runs only after the startup script has succeeded.
    return InitApp(argc, argv);
}

bool Spark::RunStartupScript(const std::string& name)
{
    zeitgeist::LogServer& log = GetLog();
    std::ostringstream errors;
    // While the script runs, its error messages are copied into errors as well as the log's other
    // streams.
    log.AddStream(&errors, zeitgeist::LogServer::eError);
    const bool ran = GetScriptServer()->Run(name);
    log.RemoveStream(&errors);
    // without a terminal stream for errors yet, the reason would be lost
    if (!ran && (log.GetPriorityMask(&std::cerr) & zeitgeist::LogServer::eError) == 0)
    {
        // Printed only when the script failed and cerr is not already taking errors, so no message
        // shows twice.
        std::cerr << errors.str() << std::flush;
    }
    return ran;
}

std::shared_ptr<zeitgeist::Core> Spark::GetCore() const
{
    return mZeitgeist->GetCore();
}

std::shared_ptr<zeitgeist::ScriptServer> Spark::GetScriptServer() const
{
    return GetCore()->GetScriptServer();
}

std::shared_ptr<oxygen::SimulationServer> Spark::GetSimulationServer() const
{
    // nullptr when the node at that path is not a SimulationServer.
    return std::dynamic_pointer_cast<oxygen::SimulationServer>(GetCore()->Get(kSimulationPath));
}

zeitgeist::LogServer& Spark::GetLog() const
{
    return zeitgeist::LogServer::Of(GetCore()->GetLogServer());
}

} // namespace spark
