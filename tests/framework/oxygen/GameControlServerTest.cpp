/*
 * Tests the game control server through AgentFixture. Connecting an agent id builds an AgentAspect
 * node named after that id under /usr/scene. AgentDisappear unlinks that node and forgets the id.
 * Parse turns command text from a connected id into a list of actions. The tests also check the
 * server's parser output format, and that the simulation server finds the game control server only
 * while /sys/server/gamecontrol exists.
 */
#include "AgentFixture.h"

#include <gtest/gtest.h>

namespace
{

using GameControlServerTest = AgentFixture;

TEST_F(GameControlServerTest, ConnectsAndRemovesAgentAspectsBelowTheScene)
{
    // Two ids are connected so that removing the first can be shown to leave the second untouched.
    ASSERT_TRUE(gameControl->AgentConnect(1));
    ASSERT_TRUE(gameControl->AgentConnect(2));
    auto aspect = gameControl->GetAgentAspect(1);
    ASSERT_TRUE(aspect);
    EXPECT_EQ(aspect->GetFullPath(), "/usr/scene/AgentAspect1/");
    EXPECT_EQ(aspect->GetClass()->GetClassPath(), "oxygen/AgentAspect");
    EXPECT_EQ(gameControl->GetAgentAspect(2)->GetFullPath(), "/usr/scene/AgentAspect2/");
    EXPECT_FALSE(gameControl->GetAgentAspect(3));

    // A repeated connect fails and keeps the earlier aspect; the next check compares the pointers.
    EXPECT_FALSE(gameControl->AgentConnect(1)) << "an id is connected once";
    EXPECT_EQ(gameControl->GetAgentAspect(1), aspect);

    EXPECT_TRUE(gameControl->AgentDisappear(1));
    EXPECT_FALSE(gameControl->GetAgentAspect(1));
    // The local pointer keeps the old aspect alive, but it has no parent, so AgentDisappear
    // unlinks it from the tree and does not only drop the id.
    EXPECT_FALSE(aspect->GetParent());
    EXPECT_FALSE(gameControl->AgentDisappear(1));
    EXPECT_TRUE(gameControl->GetAgentAspect(2));
    EXPECT_TRUE(gameControl->AgentConnect(1)) << "a removed id can connect again";
}

TEST_F(GameControlServerTest, ConnectNeedsTheScene)
{
    // Without the scene node, connect fails, writes "no scene" to the fixture's error stream, and
    // leaves no partly built aspect.
    core->Delete("/usr/scene");
    EXPECT_FALSE(gameControl->AgentConnect(1));
    EXPECT_NE(errors.str().find("no scene"), std::string::npos);
    EXPECT_FALSE(core->Exists("/usr/scene/AgentAspect1"));
}

TEST_F(GameControlServerTest, ParsesCommandTextOfConnectedAgents)
{
    ASSERT_TRUE(gameControl->AgentConnect(kId));
    auto actions = gameControl->Parse(kId, "(he1 1.00)(lle3 -0.5)(syn)");
    ASSERT_TRUE(actions);
    ASSERT_EQ(actions->GetSize(), 3u);
    EXPECT_EQ((*actions)[0].GetName(), "he1");
    EXPECT_EQ((*actions)[2].GetName(), "syn");

    // Each case gives a non-null but empty list: empty text, an unclosed list, a word outside
    // parentheses, and id 7, which never connected.
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {kId, ""}, {kId, "(he1 1.0"}, {kId, "he1 1.0"}, {7, "(he1 1.0)"}})
    {
        auto none = gameControl->Parse(id, text);
        ASSERT_TRUE(none) << text;
        EXPECT_TRUE(none->IsEmpty()) << id << " " << text;
    }
}

TEST_F(GameControlServerTest, HoldsAParserThatWritesTheServerFormat)
{
    ASSERT_TRUE(parser);
    oxygen::PredicateList list;
    auto& hinge = list.AddPredicate("HJ").GetParameters();
    auto& n = hinge.AddList();
    n.AddValue("n");
    n.AddValue("hj1");
    auto& ax = hinge.AddList();
    ax.AddValue("ax");
    ax.AddValue(-0.001f);
    // -0.001 is written with two decimals, as -0.00, keeping its sign.
    EXPECT_EQ(parser->Generate(list), "(HJ (n hj1) (ax -0.00))");
}

TEST_F(GameControlServerTest, SimulationServerKnowsItWhileLinked)
{
    EXPECT_EQ(simulation->GetGameControlServer(), gameControl);
    core->Delete("/sys/server/gamecontrol");
    EXPECT_FALSE(simulation->GetGameControlServer());
}

} // namespace
