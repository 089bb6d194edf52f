#include "app/SimSpark.h"

#include "oxygen/SimulationServer.h"

namespace
{
/** Leads from the executable's folder to the tree that holds "data/". */
const char* const kRelPathPrefix = "../../";
/** One simulation cycle, in seconds. */
constexpr float kSimStep = 0.02f;
} // namespace

int main(int argc, char** argv)
{
    SimSpark app(kRelPathPrefix);
    if (!app.Init(argc, argv))
    {
        return 1;
    }
    auto simulation = app.GetSimulationServer();
    simulation->SetSimStep(kSimStep);
    simulation->Run(argc, argv);
    return app.ReportLinkEnd();
}
