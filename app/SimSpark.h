#ifndef APP_SIMSPARK_H
#define APP_SIMSPARK_H

#include "spark/Spark.h"

#include <fstream>
#include <memory>
#include <string>

namespace plugin
{
class Plugin;
}

namespace zeitgeist
{
class Core;
}

/** The zarvon3d application: prints the banner, reads "--help", runs
 *  "zarvon3d.rb", registers the system's classes and builds the agent's node
 *  tree with its control node. */
class SimSpark : public spark::Spark
{
public:
    /** Registers the classes the system adds to the framework's namespace and
     *  the framework's plugin classes, before "spark.rb" runs. */
    explicit SimSpark(const std::string& relPathPrefix);
    ~SimSpark() override;

    bool InitApp(int argc, char** argv) override;

    void PrintGreeting();
    /** False when the usage text was written and start-up must end. */
    bool ProcessCmdLine(int argc, char** argv);
    void PrintHelp();
    /** False when the control node could not be installed. */
    bool InitAgentNodes();

    /** Reports how the agent's link to the simulation server ended and gives the
     *  program's exit status: 1 when it failed or never worked, 0 otherwise. */
    int ReportLinkEnd();

    /** "oxygen/TrainControl", then "oxygen/Behavior". */
    static void RegisterOxygenClasses(zeitgeist::Core& core);
    /** The system's classes, in their fixed order. */
    static void RegisterClasses(zeitgeist::Core& core);

private:
    /** Sends the whole log, the per-cycle trace (debug priority, which the
     *  terminal does not show) among it, to the file named by "Agent.LogFile", if any. */
    void OpenLogFile();

    std::shared_ptr<plugin::Plugin> mPlugin;
    std::ofstream mLogFile;
};

#endif
