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

class WorldModel;

/** The agent's control node in the tree the application builds. One process
 *  runs one agent: a second control node would look for the agent "zarvon2" and
 *  stop at its required links. So every test of this fixture builds the tree
 *  once and needs a process of its own, as ctest gives it; run such a binary one
 *  test at a time (--gtest_filter) when not through ctest. */
class ControlNodeTest : public testing::Test
{
protected:
    ControlNodeTest();
    ~ControlNodeTest() override;

    /** Start-up as the program does it, with these settings in place of "zarvon3d.rb";
     *  without a port the agent has no network node and runs in-process. */
    void Build(std::optional<int> port, float thinkingTime = 0.0f);
    /** The simulation start: connects (networked) and imports the robot. */
    void StartSimulation();
    /** One loop cycle with the standard streams captured. */
    void Cycle();
    /** One loop cycle, as Cycle; returns the processor time it took in milliseconds. */
    double TimedCycle();

    std::shared_ptr<WorldModel> World() const;

    std::ostringstream mNormal;
    SimSpark mApp{"../../"};
    std::shared_ptr<TrainControl> mControl;
    std::shared_ptr<oxygen::SimulationServer> mSimulation;
    std::string mOut;
    std::string mErr;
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
