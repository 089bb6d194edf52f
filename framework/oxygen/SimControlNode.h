#ifndef OXYGEN_SIMCONTROLNODE_H
#define OXYGEN_SIMCONTROLNODE_H

#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

namespace oxygen
{

class SimulationServer;

/** A child of the simulation server that takes part in every cycle. Keeps its own
 *  time, which the server advances after the node's act event. */
class SimControlNode : public zeitgeist::Leaf
{
public:
    virtual void InitSimulation() {}
    virtual void DoneSimulation() {}
    virtual void StartCycle() {}
    virtual void SenseAgent() {}
    virtual void ActAgent() {}
    virtual void EndCycle() {}
    /** Whether the node's agents live in the in-process physics. The loop steps the
     *  physics only for such a node (or when it has no control node at all): an
     *  agent that plays over the network moves nothing in-process. */
    virtual bool UsesPhysics() const { return true; }

    float GetTime() const { return mTime; }
    void SetTime(float time) { mTime = time; }
    /** The node's step; 0 means the simulation server's step. */
    float GetStep() const { return mStep; }
    void SetStep(float step) { mStep = step; }

    std::shared_ptr<SimulationServer> GetSimulationServer() const;

private:
    float mTime = 0.0f;
    float mStep = 0.0f;
};

class Class_SimControlNode : public zeitgeist::Class
{
public:
    Class_SimControlNode() : Class("SimControlNode") {}
    void DefineClass() override { AddBaseClass("zeitgeist/Leaf"); }

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<SimControlNode>(); }
};

} // namespace oxygen

#endif
