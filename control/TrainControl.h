#ifndef CONTROL_TRAINCONTROL_H
#define CONTROL_TRAINCONTROL_H

#include "oxygen/SimControlNode.h"
#include "zeitgeist/Class.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace oxygen
{
class GameControlServer;
class SimulationServer;
} // namespace oxygen

class Behavior;
class Network;
class TrainServer;

/** The agent's control node, called by the simulation loop every cycle.
 *
 * Networked (the agent's network node exists): connects, sends the robot scene,
 * and each cycle receives a perception message, thinks, waits out the think
 * time and sends the command text. In-process debug mode (no network node):
 * realises the last command text on the in-process robot at cycle start,
 * thinks on the perception generated at the last cycle end, and steps the
 * training server. In both modes the robot is imported into the in-process scene;
 * its physics is stepped only in debug mode.
 */
class TrainControl : public oxygen::SimControlNode
{
public:
    /** The scene the simulation server loads for this robot; imported in-process too. */
    inline static const std::string kRobotScene = "rsg/agent/nao/nao.rsg";

    TrainControl();

    void OnLink() override;
    void OnUnlink() override;

    void InitSimulation() override;
    void DoneSimulation() override;
    void StartCycle() override;
    void SenseAgent() override;
    void ActAgent() override;
    void EndCycle() override;
    /** Only in debug mode: networked, the robot plays on the server, and the
     *  in-process one only lends the world model its joint anchors. */
    bool UsesPhysics() const override { return IsDebugMode(); }

    int GetPlayerId() const { return mPlayerId; }

    /** Milliseconds of processor time between two clock readings; wraps of the
     *  32-bit tick count are taken in unsigned arithmetic. */
    static double ElapsedMs(std::clock_t start, std::clock_t now);

private:
    bool IsDebugMode() const { return !mNetwork; }
    void RequestQuit();
    void ImportRobot();
    void WaitForThinkingTime() const;

    /** The moments at which a build may restart the think clock: after a receive
     *  (also a failed one that ended the loop), after a send (also a failed one
     *  that ended the loop). */
    enum class ClockEvent
    {
        Received,
        Sent
    };
    /** Restarts the think clock when this build restarts it at event. */
    void RestartThinkClock(ClockEvent event);

    std::shared_ptr<Network> mNetwork;
    std::shared_ptr<Behavior> mBehavior;
    /** The parent, which owns this node: held weakly, so the two do not keep each other alive. */
    std::weak_ptr<oxygen::SimulationServer> mSimulationServer;
    std::shared_ptr<oxygen::GameControlServer> mGameControlServer;
    std::shared_ptr<TrainServer> mTrainServer;
    std::clock_t mThinkStart;
    std::string mAction;
    std::string mGeneratedPerception;
    std::string mPerception;
    int mPlayerId;
    float mThinkingTime = 0.0f;

    /** Control nodes constructed in this process; each takes the next player id. */
    static int sPlayerCount;
};

/** Script functions: getTime, getPlayerId. */
class Class_TrainControl : public zeitgeist::Class
{
public:
    Class_TrainControl() : Class("TrainControl") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<TrainControl>(); }
};

#endif
