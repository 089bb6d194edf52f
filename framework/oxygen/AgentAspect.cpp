/*
 * Links an agent's robot subtree to messages. It imports the robot scene below this node, hands
 * parsed actions to effectors by predicate name, and gathers every perceptor's output into one
 * list.
 */
#include "oxygen/AgentAspect.h"

#include "oxygen/Effector.h"
#include "oxygen/Perceptor.h"
#include "oxygen/RubySceneImporter.h"

#include <map>

namespace oxygen
{

bool AgentAspect::ImportScene(const std::string& fileName, const zeitgeist::ParameterList& parameters)
{
    RubySceneImporter importer(GetCore());
    // This node is passed as the parent that the imported scene goes below.
    return importer.Import(fileName, std::static_pointer_cast<zeitgeist::Node>(shared_from_this()), parameters);
}

void AgentAspect::RealizeActions(const PredicateList& actions)
{
    if (actions.IsEmpty())
    {
        return;
    }
    // looked up afresh each time: scene import and renaming change the robot
    std::map<std::string, Effector*> effectors;
    ForEachDescendantOfType<Effector>([&effectors](const std::shared_ptr<Effector>& effector) {
        // emplace keeps the first effector found for a name, so a later effector with the same
        // predicate is never called.
        effectors.emplace(effector->GetPredicate(), effector.get());
    });
    for (const Predicate& action : actions)
    {
        const auto found = effectors.find(action.GetName());
        if (found != effectors.end())
        {
            // Actions run in list order, and an action that is repeated is realised each time.
            found->second->Realize(action);
        }
    }
}

std::shared_ptr<PredicateList> AgentAspect::QueryPerceptors()
{
    auto predicates = std::make_shared<PredicateList>();
    ForEachDescendantOfType<Perceptor>(
        [&predicates](const std::shared_ptr<Perceptor>& perceptor) { perceptor->Percept(*predicates); });
    return predicates;
}

} // namespace oxygen
