#include "oxygen/AgentAspect.h"

#include "oxygen/Effector.h"
#include "oxygen/Perceptor.h"
#include "oxygen/RubySceneImporter.h"

#include <map>

namespace oxygen
{

namespace
{
/** Calls visit on every descendant of node of class T, depth first in child order. */
template <class T, class Visit> void ForEachBelow(const zeitgeist::Node& node, Visit&& visit)
{
    for (const auto& child : node.GetChildren())
    {
        if (auto typed = std::dynamic_pointer_cast<T>(child))
        {
            visit(*typed);
        }
        if (auto childNode = std::dynamic_pointer_cast<zeitgeist::Node>(child))
        {
            ForEachBelow<T>(*childNode, visit);
        }
    }
}
} // namespace

bool AgentAspect::ImportScene(const std::string& fileName, const zeitgeist::ParameterList& parameters)
{
    RubySceneImporter importer(GetCore());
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
    ForEachBelow<Effector>(*this, [&effectors](Effector& effector) {
        effectors.emplace(effector.GetPredicate(), &effector);
    });
    for (const Predicate& action : actions)
    {
        const auto found = effectors.find(action.GetName());
        if (found != effectors.end())
        {
            found->second->Realize(action);
        }
    }
}

std::shared_ptr<PredicateList> AgentAspect::QueryPerceptors()
{
    auto predicates = std::make_shared<PredicateList>();
    ForEachBelow<Perceptor>(*this, [&predicates](Perceptor& perceptor) { perceptor.Percept(*predicates); });
    return predicates;
}

} // namespace oxygen
