#ifndef ZARVON_OXYGEN_TRAINCONTROL_H
#define ZARVON_OXYGEN_TRAINCONTROL_H

#include "oxygen/PredicateList.h"
#include "oxygen/SimControlNode.h"
#include "zeitgeist/CachedPath.h"
#include "zeitgeist/Class.h"

#include <memory>
#include <set>
#include <string>

namespace oxygen
{

class Behavior;
class GameControlServer;

/** A control node that runs in-process agents without a network. Each
 *  registered Behavior is connected as an agent of the game-control server:
 *  its last command text is realised at cycle start, it thinks in the act
 *  phase, and its perceptions are collected at cycle end.
 */
class TrainControl : public SimControlNode
{
public:
    struct Client
    {
        /** The agent id under which the behaviour is connected. */
        int id = -1;
        /** The tree owns the behaviour; a client only refers to it. */
        std::weak_ptr<Behavior> behavior;
        std::string command;
        /** Null until the first cycle end that finds the agent. */
        std::shared_ptr<PredicateList> perceptions;
    };

    /** Connects the behaviour as a new agent, with the next id. */
    void AddBehavior(const std::shared_ptr<Behavior>& behavior);
    /** Disconnects the agent of the behaviour and forgets it. */
    void RemoveBehavior(const std::shared_ptr<Behavior>& behavior);

    void OnLink() override;
    void OnUnlink() override;

    // nothing to prepare, finish or sense: the game-control server does that
    void InitSimulation() override {}
    void DoneSimulation() override {}
    void StartCycle() override;
    void SenseAgent() override {}
    void ActAgent() override;
    void EndCycle() override;

private:
    std::set<std::shared_ptr<Client>> mClients;
    zeitgeist::CachedPath<GameControlServer> mGameControlServer;
    /** Ids count up and are never reused. */
    int mLastClientId = 0;
};

class Class_TrainControl : public zeitgeist::Class
{
public:
    Class_TrainControl() : Class("TrainControl") {}
    void DefineClass() override { AddBaseClass("oxygen/SimControlNode"); }

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<TrainControl>(); }
};

} // namespace oxygen

#endif
