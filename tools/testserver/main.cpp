// zarvon3d-testserver: a local stand-in for the league's simulation server, for
// tests and practice games on one machine.

#include "FieldSimulation.h"
#include "ServerOptions.h"
#include "TestServer.h"

#include <csignal>
#include <iostream>

namespace
{
// SIGINT and SIGTERM call RequestStop, so the run ends after the current cycle. SIGPIPE is
// ignored, so writing to a peer that has closed returns an error instead of ending the process.
void InstallStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = &testserver::TestServer::RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}
} // namespace

int main(int argc, char** argv)
{
    std::string error;
    // Exit codes: 2 for bad arguments, 1 when the field is not ready, the ports cannot open or the
    // physics failed, and 0 otherwise.
    const auto options = testserver::ParseOptions(argc, argv, error);
    if (!options)
    {
        std::cerr << "zarvon3d-testserver: " << error << "\n" << testserver::Usage();
        return 2;
    }
    if (options->help)
    {
        std::cout << testserver::Usage();
        return 0;
    }
    testserver::FieldSimulation field;
    if (!field.IsReady())
    {
        return 1;
    }
    field.SetSelfCollisionRule(options->selfCollisionRule);
    const testserver::ServerClock clock;
    testserver::TestServer server(*options, field, clock);
    if (!server.Start(error))
    {
        std::cerr << "zarvon3d-testserver: " << error << "\n";
        return 1;
    }
    InstallStopSignals();
    return server.Run() ? 0 : 1;
}
