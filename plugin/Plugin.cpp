/*
 * Registers the plugin classes with the Zeitgeist core in an empty directory, so each is found by
 * its bare name. Classes that have their own Class_ type bring their script functions. The rest
 * are ConcreteClass objects of Leaf, Node, Perceptor or Effector that only give a name and a base
 * a place in the class tree. A base is given as a class path: a "zeitgeist/" or "oxygen/" path, or
 * the bare name of another plugin class. The list is registered in order, and some classes, such
 * as AgentState, name a base that is registered after them.
 */
#include "plugin/Plugin.h"

#include "oxygen/Ball.h"
#include "oxygen/Effector.h"
#include "oxygen/ForceResistancePerceptor.h"
#include "oxygen/GyroRatePerceptor.h"
#include "oxygen/HingeEffector.h"
#include "oxygen/HingePerceptor.h"
#include "oxygen/Perceptor.h"
#include "oxygen/SexpParser.h"
#include "oxygen/TimePerceptor.h"
#include "soccer/GameStateAspect.h"
#include "soccer/SoccerRuleAspect.h"
#include "soccer/VisionPerceptor.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/Leaf.h"
#include "zeitgeist/Node.h"
#include "zeitgeist/Zeitgeist.h"

#include <memory>
#include <vector>

namespace plugin
{

namespace
{
const std::string kDirectory = "";

/** A class with no job of its own in our scenes: its objects are plain T. */
template <class T> std::shared_ptr<zeitgeist::Class> Plain(const char* name, const char* base)
{
    // Each call makes a new class object whose objects are plain T, so names created from it, such
    // as "TouchPerceptor", have no functions beyond T's.
    return std::make_shared<zeitgeist::ConcreteClass<T>>(name, base);
}

/** The plugin classes in registration order. */
std::vector<std::shared_ptr<zeitgeist::Class>> PluginClasses()
{
    using oxygen::Effector;
    using oxygen::Perceptor;
    using zeitgeist::Leaf;
    using zeitgeist::Node;
    // Every entry is a fresh class object that is handed to the core, which then shares ownership
    // of it.
    return {
        std::make_shared<oxygen::Class_SexpParser>(),
        Plain<Leaf>("RubySceneImporter", "zeitgeist/Leaf"),
        Plain<Perceptor>("CollisionPerceptor", "oxygen/Perceptor"),
        Plain<Leaf>("PerceptorHandler", "zeitgeist/Leaf"),
        Plain<Perceptor>("TouchPerceptor", "CollisionPerceptor"),
        Plain<Leaf>("TouchPerceptorHandler", "PerceptorHandler"),
        std::make_shared<oxygen::Class_ForceResistancePerceptor>(),
        std::make_shared<oxygen::Class_GyroRatePerceptor>(),
        Plain<Effector>("Hinge2Effector", "oxygen/Effector"),
        Plain<Perceptor>("Hinge2Perceptor", "oxygen/Perceptor"),
        std::make_shared<oxygen::Class_TimePerceptor>(),
        std::make_shared<oxygen::Class_HingeEffector>(),
        std::make_shared<oxygen::Class_HingePerceptor>(),
        Plain<Effector>("UniversalJointEffector", "oxygen/Effector"),
        Plain<Perceptor>("UniversalJointPerceptor", "oxygen/Perceptor"),
        Plain<Node>("AgentState", "ObjectState"),
        Plain<Node>("ObjectState", "SoccerNode"),
        Plain<Node>("SoccerNode", "zeitgeist/Node"),
        std::make_shared<oxygen::Class_VisionPerceptor>(),
        std::make_shared<oxygen::Class_Ball>(),
        Plain<Leaf>("BallStateAspect", "SoccerControlAspect"),
        std::make_shared<oxygen::Class_GameStateAspect>(),
        Plain<Leaf>("GameStateItem", "zeitgeist/Leaf"),
        Plain<Leaf>("SoccerControlAspect", "zeitgeist/Leaf"),
        std::make_shared<oxygen::Class_SoccerRuleAspect>(),
    };
}
} // namespace

Plugin::Plugin(zeitgeist::Zeitgeist& zeitgeist)
{
    // GetCore returns a shared pointer, so the registered classes stay with the core after this
    // object is gone.
    auto core = zeitgeist.GetCore();
    for (const auto& cls : PluginClasses())
    {
        // a failed registration leaves the others standing
        core->RegisterClassObject(cls, kDirectory);
    }
}

} // namespace plugin
