#ifndef OXYGEN_SIMULATIONSERVER_H
#define OXYGEN_SIMULATIONSERVER_H

#include "zeitgeist/Class.h"
#include "zeitgeist/Node.h"

#include <functional>
#include <memory>
#include <string>

namespace oxygen
{

class GameControlServer;
class SimControlNode;

/** The simulation loop at "/sys/server/simulation". Its children are the control
 *  nodes; each event goes to all of them, in child order, before the next event. */
class SimulationServer : public zeitgeist::Node
{
public:
    /** How far (s) a node's own time may run ahead of the simulation time before its events are skipped. */
    static constexpr float kSkipMargin = 0.005f;

    using Step = std::function<void(float step)>;

    /** Creates a control node of classPath named name as a child; logs and returns
     *  false on failure, also when a child already has that name. */
    bool InitControlNode(const std::string& classPath, const std::string& name);

    void SetSimStep(float step) { mSimStep = step; }
    float GetSimStep() const { return mSimStep; }
    float GetTime() const { return mSimTime; }
    /** Sets the simulation time to 0 ("resetTime"). */
    void ResetTime() { mSimTime = 0.0f; }
    int GetCycle() const { return mCycle; }

    /** Requests the end of the loop after the current cycle. */
    void Quit() { mExit = true; }
    bool WantsToQuit() const { return mExit; }

    /** The game-control server, which makes itself known here when it is linked. */
    std::shared_ptr<GameControlServer> GetGameControlServer() const { return mGameControlServer.lock(); }
    void SetGameControlServer(const std::shared_ptr<GameControlServer>& server) { mGameControlServer = server; }

    /** The in-process physics; run once per cycle between act and the advance of
     *  time, unless every control node plays elsewhere (SimControlNode::UsesPhysics). */
    void SetPhysicsStep(Step step) { mPhysicsStep = std::move(step); }
    /** The game's rules, which judge what the physics step did; run right after it. */
    void SetControlStep(Step step) { mControlStep = std::move(step); }

    /** Runs the loop until quit is requested or SIGINT or SIGTERM arrives. */
    void Run(int argc = 0, char** argv = nullptr);

    /** One cycle of the loop, without the init and done events (for tests and training). */
    void Cycle();

    void Init();
    void Done();

private:
    template <class Event> void Dispatch(Event event);
    /** True without control nodes, or when one of them uses the in-process physics. */
    bool IsPhysicsUsed() const;

    float mSimStep = 0.02f;
    float mSimTime = 0.0f;
    int mCycle = 0;
    bool mExit = false;
    Step mPhysicsStep;
    Step mControlStep;
    std::weak_ptr<GameControlServer> mGameControlServer;
};

class Class_SimulationServer : public zeitgeist::Class
{
public:
    Class_SimulationServer() : Class("SimulationServer") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<SimulationServer>(); }
};

} // namespace oxygen

#endif
