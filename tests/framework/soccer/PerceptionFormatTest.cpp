#include "SoccerFixture.h"
#include "support/FixtureMessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace
{

/** The structure of perception messages, values left out. */
struct Structure
{
    /** Predicate name to the key sequences it came with, e.g. "GS" -> {"sl sr t pm", ...}. */
    std::map<std::string, std::set<std::string>> keys;
    /** Every nested list as its path of head words and its number of plain values,
     *  e.g. "HJ/ax 1", "See/P/rlowerarm/pol 3". Names vary with what is seen, so
     *  landmark and part names count as part of the path. */
    std::set<std::string> paths;
    /** The predicates in message order, each with its "n" when it has one, one sequence per message. */
    std::set<std::string> orders;

    void Add(const oxygen::PredicateList& message)
    {
        std::string order;
        for (const auto& predicate : message)
        {
            std::string sequence;
            for (auto it = predicate.GetParameters().begin(); it != predicate.GetParameters().end(); ++it)
            {
                if (const auto* list = predicate.GetParameters().GetList(it))
                {
                    sequence += Head(*list) + " ";
                }
            }
            keys[predicate.GetName()].insert(sequence);
            AddPaths(predicate.GetParameters(), predicate.GetName(), 0);
            order += predicate.GetName();
            std::string n;
            oxygen::Predicate::Iterator iter;
            if (predicate.FindParameter(iter, "n") && oxygen::Predicate::GetValue(iter, n))
            {
                order += ":" + n;
            }
            order += " ";
        }
        orders.insert(order);
    }

    static std::string Head(const zeitgeist::ParameterList& list)
    {
        std::string head;
        oxygen::Predicate::Iterator iter(list);
        oxygen::Predicate::GetValue(iter, head);
        return head;
    }

    /** skip: 1 for a nested list, whose first word is its head rather than a value. */
    void AddPaths(const zeitgeist::ParameterList& list, const std::string& path, int skip)
    {
        int values = -skip;
        for (auto it = list.begin(); it != list.end(); ++it)
        {
            if (const auto* nested = list.GetList(it))
            {
                AddPaths(*nested, path + "/" + Head(*nested), 1);
            }
            else
            {
                ++values;
            }
        }
        paths.insert(path + " " + std::to_string(values));
    }
};

class PerceptionFormatTest : public SoccerFixture
{
};

TEST_F(PerceptionFormatTest, InProcessPerceptionHasTheStructureOfTheServersMessages)
{
    const std::filesystem::path file = RealServerPerceptions("single-realtime");
    const std::vector<std::string> lines = ReadFixtureMessages(file);
    ASSERT_FALSE(lines.empty()) << "real server messages not found at " << file;
    Structure real;
    for (const std::string& line : lines)
    {
        auto message = parser->Parse(line);
        ASSERT_TRUE(message) << line;
        real.Add(*message);
    }

    // the recorded session: scene, init after the first message, beam, joint commands
    ConnectPlayer(kId, salt::Vector3f(0, -1, 1.5f));
    Structure ours;
    const std::vector<std::string> commands = {"", "(init (unum 0)(teamname Zarvon3D))", "", "(beam -5 0 0)"};
    for (int cycle = 0; cycle < 60; ++cycle)
    {
        const std::string command =
            cycle < static_cast<int>(commands.size()) ? commands[cycle] : "(lle3 0.10)(he1 0.12)(rae1 -1.00)";
        auto message = parser->Parse(parser->Generate(*Cycle(command)));
        ASSERT_TRUE(message);
        ours.Add(*message);
    }

    for (const auto& [name, sequences] : ours.keys)
    {
        ASSERT_EQ(real.keys.count(name), 1u) << name << " is not in the server's messages";
        if (name == "See")
        {
            continue; // its entries depend on what is in view: compared by path below
        }
        for (const std::string& sequence : sequences)
        {
            EXPECT_EQ(real.keys[name].count(sequence), 1u) << name << " with keys " << sequence;
        }
    }
    for (const std::string& path : ours.paths)
    {
        EXPECT_EQ(real.paths.count(path), 1u) << path;
    }
    // the order of the predicates, with or without vision and foot contacts, is one the server sent
    for (const std::string& order : ours.orders)
    {
        EXPECT_EQ(real.orders.count(order), 1u) << order;
    }

    // everything the server reports is there
    std::set<std::string> missing;
    for (const auto& [name, sequences] : real.keys)
    {
        if (ours.keys.count(name) == 0)
        {
            missing.insert(name);
        }
    }
    EXPECT_EQ(missing, std::set<std::string>{});
    EXPECT_EQ(ours.keys["GS"].size(), 2u) << "with and without the uniform number";
    EXPECT_EQ(ours.keys.count("FRP"), 1u);
    EXPECT_EQ(ours.paths.count("See/P/rlowerarm/pol 3"), 1u);
}

} // namespace
