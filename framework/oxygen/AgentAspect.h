#ifndef OXYGEN_AGENTASPECT_H
#define OXYGEN_AGENTASPECT_H

#include "oxygen/PredicateList.h"
#include "oxygen/Transform.h"
#include "zeitgeist/ParameterList.h"

#include <memory>
#include <string>

namespace oxygen
{

/** The root of one agent's robot in the scene ("/usr/scene/AgentAspect" + id).
 *  The robot's perceptors and effectors are found anywhere below it. */
class AgentAspect : public Transform
{
public:
    /** Imports a scene file (the robot) below this node; false (logged) on failure,
     *  leaving nothing of the failed import behind. */
    bool ImportScene(const std::string& fileName, const zeitgeist::ParameterList& parameters);

    /** Hands each action to the effector below this node that answers to its name;
     *  actions without such an effector are ignored, as the league's server does. */
    void RealizeActions(const PredicateList& actions);

    /** The predicates of every perceptor below this node, in tree order. */
    std::shared_ptr<PredicateList> QueryPerceptors();
};

class Class_AgentAspect : public zeitgeist::Class
{
public:
    Class_AgentAspect() : Class("AgentAspect") {}
    void DefineClass() override { AddBaseClass("oxygen/Transform"); }

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<AgentAspect>(); }
};

} // namespace oxygen

#endif
