#ifndef SPARK_SPARK_H
#define SPARK_SPARK_H

#include <memory>
#include <string>

namespace zeitgeist
{
class Core;
class LogServer;
class ScriptServer;
class Zeitgeist;
} // namespace zeitgeist

namespace oxygen
{
class SimulationServer;
}

namespace spark
{

/** The application base: owns the framework's core object and its servers.
 *  Init runs "spark.rb" and then the application's InitApp hook. */
class Spark
{
public:
    /** relPathPrefix leads from the executable's folder to the tree that holds "data/". */
    explicit Spark(const std::string& relPathPrefix);
    virtual ~Spark();
    Spark(const Spark&) = delete;
    Spark& operator=(const Spark&) = delete;

    /** Runs the framework's start-up script, then InitApp; false when either step fails. */
    bool Init(int argc, char** argv);

    /** The application's own initialisation, called last by Init. */
    virtual bool InitApp(int /*argc*/, char** /*argv*/) { return true; }

    zeitgeist::Zeitgeist& GetZeitgeist() { return *mZeitgeist; }
    std::shared_ptr<zeitgeist::Core> GetCore() const;
    std::shared_ptr<zeitgeist::ScriptServer> GetScriptServer() const;
    std::shared_ptr<oxygen::SimulationServer> GetSimulationServer() const;
    zeitgeist::LogServer& GetLog() const;

protected:
    /** Runs a start-up script; false when it cannot be found or fails. The
     *  reason reaches standard error even before "spark.rb" has set up the
     *  log's streams. */
    bool RunStartupScript(const std::string& name);

private:
    std::unique_ptr<zeitgeist::Zeitgeist> mZeitgeist;
};

} // namespace spark

#endif
