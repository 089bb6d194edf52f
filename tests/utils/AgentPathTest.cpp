/*
 * Checks the helpers that turn an agent name or an installed node into its path under
 * /sys/server/, that look up a node's sibling by name and class, and that append a number to
 * command text. The sibling test installs two leaves under one parent in a fresh Zeitgeist core,
 * so the lookup has a real tree to search.
 */
#include "utils/AgentPath.h"
#include "utils/CommandText.h"

#include "zeitgeist/Core.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

namespace
{
TEST(AgentPathTest, ParentNameWithoutTheTeamWordLength)
{
    // The first six characters of the name, whatever they are, give way to zarvon, and the rest is
    // kept.
    EXPECT_EQ(AgentPathOf("zarvon1"), "/sys/server/zarvon1/");
    // the first six characters are dropped, not compared
    EXPECT_EQ(AgentPathOf("abcdef12"), "/sys/server/zarvon12/");
    EXPECT_EQ(AgentPathOf("zarvon"), "/sys/server/zarvon/");
    // A name shorter than six characters leaves only the fixed prefix.
    EXPECT_EQ(AgentPathOf("abc"), "/sys/server/zarvon/");
}

TEST(AgentPathTest, SiblingIsFoundOnlyWhenOfItsClass)
{
    zeitgeist::Zeitgeist zg;
    auto core = zg.GetCore();
    auto component = std::make_shared<zeitgeist::Leaf>();
    // A node not yet installed in any tree has no agent path and no siblings.
    EXPECT_EQ(AgentPathOf(*component), "");
    EXPECT_EQ(FindSibling<zeitgeist::Leaf>(*component, "other"), nullptr);

    auto other = std::make_shared<zeitgeist::Leaf>();
    core->Install(other, "/sys/server/zarvon1/other");
    core->Install(component, "/sys/server/zarvon1/component");
    EXPECT_EQ(FindSibling<zeitgeist::Leaf>(*component, "other"), other);
    // The object under that name is a plain Leaf, so asking for a Node finds nothing: the class
    // must match as well as the name.
    EXPECT_EQ(FindSibling<zeitgeist::Node>(*component, "other"), nullptr);
    EXPECT_EQ(FindSibling<zeitgeist::Leaf>(*component, "missing"), nullptr);
}

TEST(CommandTextTest, DefaultStreamFormat)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"},          {-0.15, "-0.15"},    {0.055, "0.055"},     {1.5707963267948966, "1.5708"},
                 {-2.5, "-2.5"},      {1234567.0, "1.23457e+06"}, {0.0001, "0.0001"}, {-90.0 + 90.0, "0"}};
    // The expected texts use six significant digits: pi / 2 becomes 1.5708, 1234567 becomes
    // 1.23457e+06, and -90 + 90 is positive zero, printed as 0.
    for (const auto& c : cases)
    {
        std::string text = "x";
        AppendNumber(text, c.value);
        EXPECT_EQ(text, std::string("x") + c.text);
    }
}
} // namespace
