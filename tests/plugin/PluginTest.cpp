/*
 * Checks that constructing plugin::Plugin against a Zeitgeist registers its classes under the
 * core's /classes node, in the order of kClasses and under bare names, and that the core can then
 * create each one by name. Each test gets a fresh Zeitgeist and Plugin from the fixture and then
 * works through the core alone. It lists /classes, calls New, casts the results to the oxygen and
 * zeitgeist base types, checks base-class support, and round-trips one joint perception through
 * the created parser. Releasing the plugin is expected to leave every class registered with the
 * core.
 */
#include "plugin/Plugin.h"

#include "oxygen/BaseParser.h"
#include "oxygen/Effector.h"
#include "oxygen/Perceptor.h"
#include "oxygen/Transform.h"
#include "soccer/GameStateAspect.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/Node.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The order of this list matters as well as its members: the first test compares whole vectors, so
// a reordered registration or one more Class under /classes fails it.
const std::vector<std::string> kClasses = {
    "SexpParser",         "RubySceneImporter",       "CollisionPerceptor",     "PerceptorHandler",
    "TouchPerceptor",     "TouchPerceptorHandler",   "ForceResistancePerceptor", "GyroRatePerceptor",
    "Hinge2Effector",     "Hinge2Perceptor",         "TimePerceptor",          "HingeEffector",
    "HingePerceptor",     "UniversalJointEffector",  "UniversalJointPerceptor", "AgentState",
    "ObjectState",        "SoccerNode",              "VisionPerceptor",        "Ball",
    "BallStateAspect",    "GameStateAspect",         "GameStateItem",          "SoccerControlAspect",
    "SoccerRuleAspect"};

class PluginTest : public ::testing::Test
{
protected:
    // The initializer uses zeitgeist, and that works only because zeitgeist is declared before
    // plugin and core; declaring the fields in another order would give Plugin a Zeitgeist that is
    // not yet constructed.
    PluginTest() : plugin(std::make_shared<plugin::Plugin>(zeitgeist)), core(zeitgeist.GetCore()) {}

    zeitgeist::Zeitgeist zeitgeist;
    std::shared_ptr<plugin::Plugin> plugin;
    std::shared_ptr<zeitgeist::Core> core;
};

TEST_F(PluginTest, RegistersThePluginClassesUnderTheirBareNamesInOrder)
{
    std::vector<std::string> registered;
    // Only children that are Class objects are collected, so any other node under /classes does
    // not count toward the comparison.
    for (const auto& child : *std::dynamic_pointer_cast<zeitgeist::Node>(core->Get("/classes")))
    {
        if (std::dynamic_pointer_cast<zeitgeist::Class>(child))
        {
            registered.push_back(child->GetName());
        }
    }
    EXPECT_EQ(registered, kClasses);

    // Dropping the fixture's only reference to the plugin must not remove what it registered,
    // because the registered classes belong to the core.
    plugin.reset();
    EXPECT_TRUE(core->GetClass("SoccerRuleAspect")) << "the classes stay with the core";
}

TEST_F(PluginTest, CreatesEveryClassByName)
{
    for (const std::string& name : kClasses)
    {
        auto object = core->New(name);
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->GetClass()->GetName(), name);
        // Every created object must at least be a zeitgeist Leaf, whatever its more specific type
        // is.
        EXPECT_TRUE(std::dynamic_pointer_cast<zeitgeist::Leaf>(object)) << name;
    }
}

TEST_F(PluginTest, ClassesThatWorkInOurScenesCreateWorkingObjects)
{
    auto parser = std::dynamic_pointer_cast<oxygen::BaseParser>(core->New("SexpParser"));
    ASSERT_TRUE(parser);
    // The text generated from the parsed tree must match the input byte for byte, including the
    // two decimals of 1.50.
    auto parsed = parser->Parse("(HJ (n hj1) (ax 1.50))");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parser->Generate(*parsed), "(HJ (n hj1) (ax 1.50))");

    for (const char* name : {"TimePerceptor", "GyroRatePerceptor", "HingePerceptor", "ForceResistancePerceptor",
                             "VisionPerceptor", "CollisionPerceptor", "TouchPerceptor"})
    {
        EXPECT_TRUE(std::dynamic_pointer_cast<oxygen::Perceptor>(core->New(name))) << name;
    }
    for (const char* name : {"HingeEffector", "Hinge2Effector", "UniversalJointEffector"})
    {
        EXPECT_TRUE(std::dynamic_pointer_cast<oxygen::Effector>(core->New(name))) << name;
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<oxygen::Transform>(core->New("Ball")));
    EXPECT_TRUE(std::dynamic_pointer_cast<oxygen::GameStateAspect>(core->New("GameStateAspect")));
    EXPECT_TRUE(std::dynamic_pointer_cast<zeitgeist::Node>(core->New("AgentState")));
}

TEST_F(PluginTest, ClassesKnowTheirBases)
{
    // Bases that come from within this plugin are looked up by bare name, for example
    // CollisionPerceptor for TouchPerceptor.
    EXPECT_TRUE(core->GetClass("TouchPerceptor")->SupportsClass("CollisionPerceptor"));
    EXPECT_TRUE(core->GetClass("AgentState")->SupportsClass("SoccerNode"));
    EXPECT_TRUE(core->GetClass("SoccerRuleAspect")->SupportsClass("SoccerControlAspect"));
    EXPECT_TRUE(core->GetClass("GameStateAspect")->SupportsClass("SoccerControlAspect"));
    // Bases that come from the engine are named by their path, as in oxygen/Effector, not by bare
    // name.
    EXPECT_TRUE(core->GetClass("HingeEffector")->SupportsClass("oxygen/Effector"));
    EXPECT_TRUE(core->GetClass("SexpParser")->SupportsClass("oxygen/BaseParser"));
}

} // namespace
