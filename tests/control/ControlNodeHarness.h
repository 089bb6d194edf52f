#ifndef TESTS_CONTROL_CONTROLNODEHARNESS_H
#define TESTS_CONTROL_CONTROLNODEHARNESS_H

#include "app/SimSpark.h"
#include "control/TrainControl.h"
#include "oxygen/SimulationServer.h"
#include "support/LoopbackListener.h"
#include "support/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

class Network;
class WorldModel;

/** The agent's control node in the agent's node tree.
 *
 * A process's control nodes take the player ids 1, 2, ... in the order they are
 * made, and each looks for the agent of its own id, while start-up always builds
 * agent 1 (one process runs one agent). So the fixture makes its control node
 * first and builds the agent's nodes, in start-up's order, for that node's id:
 * the tests can run in one process, in any order. */
class ControlNodeTest : public testing::Test
{
protected:
    ControlNodeTest();
    ~ControlNodeTest() override;

    /** Start-up's node tree with these settings in place of "zarvon3d.rb", the
     *  control node linked under the simulation server; without a port the agent
     *  has no network node and runs in-process. */
    void Build(std::optional<int> port, float thinkingTime = 0.0f);
    /** Build without linking the control node, which LinkControlNode then links. */
    void BuildTree(std::optional<int> port, float thinkingTime = 0.0f);
    /** Links the control node under the simulation server, as start-up installs it. */
    void LinkControlNode();
    /** The simulation start: connects (networked) and imports the robot. */
    void StartSimulation();
    /** One loop cycle with the standard streams and the log captured. */
    void Cycle();
    /** One loop cycle, as Cycle; returns the processor time it took in milliseconds. */
    double TimedCycle();

    /** The agent's node path "/sys/server/zarvon" + the control node's id. */
    std::string AgentPath() const;
    /** The in-process scene's aspect of the agent, where its robot is imported. */
    std::string AspectPath() const;
    std::shared_ptr<WorldModel> World() const;
    /** The agent's network node, which must exist. */
    std::shared_ptr<Network> Link() const;

    /** Normal-priority log text since the fixture began. */
    std::ostringstream mNormal;
    /** Error-priority log text of the last StartSimulation or Cycle. */
    std::ostringstream mLogErrors;
    /** The perception texts the last Cycle thought on, from the world model's trace. */
    std::vector<std::string> mThought;
    SimSpark mApp{"../../"};
    std::shared_ptr<TrainControl> mControl;
    std::shared_ptr<oxygen::SimulationServer> mSimulation;
    std::string mOut;
    std::string mErr;

private:
    /** Runs step with the standard streams and the log's errors and trace captured. */
    template <class Step> void Captured(Step step);

    std::ostringstream mTrace;
};

/** A networked agent with its server on loopback. */
class NetworkedControlTest : public ControlNodeTest
{
protected:
    void Connect(float thinkingTime = 0.0f);
    /** The agent's next message, which must come. */
    std::string Reply();

    LoopbackListener mListener;
    std::unique_ptr<ScriptedPeer> mPeer;
};

/** Recorded play-on perceptions for count cycles; empty when the recordings are absent. */
std::vector<std::string> Perceptions(int count);

/** Uses up ms milliseconds of this process's processor time. */
void BurnProcessorTime(double ms);

#endif
