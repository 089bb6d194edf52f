#ifndef TRAINSERVER_TRAINSYSTEM_H
#define TRAINSERVER_TRAINSYSTEM_H

#include "trainserver/TrainServer.h"
#include "zeitgeist/CachedPath.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Node.h"

/** Base of a training exercise that the training server creates by class name
 *  below itself and steps once per in-process cycle. */
class TrainSystem : public zeitgeist::Node
{
public:
    void OnLink() override;
    void OnUnlink() override;

    /** Prepares the exercise; true when it is ready. Called once, right after creation. */
    virtual bool Init() = 0;
    /** One training step, after the agent has thought in this cycle. */
    virtual void Step() = 0;
    /** Called in place of Step once the simulation time has been reset to 0. */
    virtual void Restart() = 0;

protected:
    /** The training server, through which an exercise moves the robot and the ball. */
    zeitgeist::CachedPath<TrainServer> mTrainServer;
};

/** Abstract: "TrainSystem" cannot be instantiated itself. */
class Class_TrainSystem : public zeitgeist::Class
{
public:
    Class_TrainSystem() : Class("TrainSystem") {}
    void DefineClass() override { AddBaseClass("zeitgeist/Node"); }
};

#endif
