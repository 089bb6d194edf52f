#include "oxygen/SimulationServer.h"

#include "oxygen/SimControlNode.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

#include <csignal>

namespace oxygen
{

namespace
{
volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int)
{
    gInterrupted = 1;
}

/** Installs the SIGINT and SIGTERM handler for the duration of the loop; without
 *  SA_RESTART, so that a blocking wait for the server returns and the loop can
 *  end, and the program leaves through main with its output flushed. */
class InterruptGuard
{
public:
    InterruptGuard()
    {
        gInterrupted = 0;
        struct sigaction action = {};
        action.sa_handler = &OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &mPreviousInterrupt);
        sigaction(SIGTERM, &action, &mPreviousTerminate);
    }
    ~InterruptGuard()
    {
        sigaction(SIGINT, &mPreviousInterrupt, nullptr);
        sigaction(SIGTERM, &mPreviousTerminate, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction mPreviousInterrupt;
    struct sigaction mPreviousTerminate;
};

zeitgeist::ScriptValue resetTime(zeitgeist::Object* obj, const zeitgeist::ParameterList&)
{
    static_cast<SimulationServer*>(obj)->ResetTime();
    return true;
}
} // namespace

void Class_SimulationServer::DefineClass()
{
    AddBaseClass("zeitgeist/Node");
    AddFunction("resetTime", &resetTime);
}

bool SimulationServer::InitControlNode(const std::string& classPath, const std::string& name)
{
    // names stay unique, as with every other install
    if (GetChild(name))
    {
        GetLog().Error() << "(SimulationServer) ERROR: cannot install control node '" << name
                         << "': the name is taken\n";
        return false;
    }
    auto core = GetCore();
    auto node = core ? std::dynamic_pointer_cast<SimControlNode>(core->New(classPath)) : nullptr;
    if (!node)
    {
        GetLog().Error() << "(SimulationServer) ERROR: cannot create control node '" << name << "' of class '"
                         << classPath << "'\n";
        return false;
    }
    node->SetName(name);
    AddChildReference(node);
    GetLog().Normal() << "(SimulationServer) control node '" << name << "' installed\n";
    return true;
}

template <class Event> void SimulationServer::Dispatch(Event event)
{
    // copy: an event may change the list of children
    const Children children = GetChildren();
    for (const auto& child : children)
    {
        auto node = std::dynamic_pointer_cast<SimControlNode>(child);
        if (node && node->GetTime() - mSimTime <= kSkipMargin)
        {
            event(*node);
        }
    }
}

bool SimulationServer::IsPhysicsUsed() const
{
    bool controlled = false;
    for (const auto& child : GetChildren())
    {
        if (const auto node = std::dynamic_pointer_cast<SimControlNode>(child))
        {
            if (node->UsesPhysics())
            {
                return true;
            }
            controlled = true;
        }
    }
    return !controlled;
}

void SimulationServer::Init()
{
    Dispatch([](SimControlNode& node) { node.InitSimulation(); });
}

void SimulationServer::Done()
{
    Dispatch([](SimControlNode& node) { node.DoneSimulation(); });
}

void SimulationServer::Cycle()
{
    ++mCycle;
    Dispatch([](SimControlNode& node) { node.StartCycle(); });
    Dispatch([](SimControlNode& node) { node.SenseAgent(); });
    Dispatch([this](SimControlNode& node) {
        node.ActAgent();
        const float step = node.GetStep() > 0.0f ? node.GetStep() : mSimStep;
        node.SetTime(mSimTime + step);
    });
    if (IsPhysicsUsed())
    {
        // the rules judge what the step did, so they rest with it
        if (mPhysicsStep)
        {
            mPhysicsStep(mSimStep);
        }
        if (mControlStep)
        {
            mControlStep(mSimStep);
        }
    }
    mSimTime += mSimStep;
    Dispatch([](SimControlNode& node) { node.EndCycle(); });
}

void SimulationServer::Run(int /*argc*/, char** /*argv*/)
{
    InterruptGuard guard;
    mExit = false;
    Init();
    // looked at before each cycle as well, so that a signal that came while the
    // loop started does not wait for a cycle that may block
    while (!mExit && gInterrupted == 0)
    {
        Cycle();
    }
    mExit = true;
    Done();
}

} // namespace oxygen
