/*
 * Tests SexpParser, which turns a text of top-level parenthesised lists into a PredicateList and
 * whose Generate writes such a list back as text. In each predicate the first atom is the name and
 * everything after it is a parameter, with nested lists kept as ParameterLists. Captured messages
 * from a real server, read through the fixture helpers, must all parse, and perceptions must come
 * back byte for byte. A table of small texts, every prefix of a real message and very large inputs
 * check which texts are refused. Further tests fix the generated number format and the parser's
 * registration as a class with the core.
 */
#include "oxygen/SexpParser.h"
#include "support/FixtureMessages.h"
#include "zeitgeist/Core.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using oxygen::Predicate;
using oxygen::PredicateList;
using oxygen::SexpParser;
using zeitgeist::ParameterList;

namespace
{

// An empty result, rather than a call to front on an empty vector, lets callers fail with a
// message when the captures are missing.
std::string FirstPerception()
{
    const std::vector<std::string> messages = ReadFixtureMessages(RealServerPerceptions("playon"));
    return messages.empty() ? std::string() : messages.front();
}

/** Names of the predicates, for compact comparisons. */
std::vector<std::string> Names(const PredicateList& predicates)
{
    std::vector<std::string> names;
    for (const Predicate& predicate : predicates)
    {
        names.push_back(predicate.GetName());
    }
    return names;
}

} // namespace

TEST(SexpParserFixtureTest, ParsesEveryRealMessage)
{
    ASSERT_TRUE(std::filesystem::is_directory(RealServerDir())) << "real server captures not found at " << RealServerDir();
    SexpParser parser;
    std::size_t messages = 0;
    for (const auto& file : RealServerCaptureFiles())
    {
        // Only perception files are checked for an exact round trip; the other captured messages
        // only have to parse to something.
        const bool perceptions = file.filename().string().find(".perceptions.") != std::string::npos;
        std::size_t line = 0;
        for (const std::string& message : ReadFixtureMessages(file))
        {
            ++line;
            ++messages;
            auto predicates = parser.Parse(message);
            ASSERT_NE(predicates, nullptr) << file << ":" << line;
            EXPECT_FALSE(predicates->IsEmpty()) << file << ":" << line;
            // The generator writes the server's own format, so a perception
            // comes back byte for byte.
            if (perceptions)
            {
                EXPECT_EQ(parser.Generate(*predicates), message) << file << ":" << line;
            }
        }
    }
    EXPECT_GT(messages, 0u);
}

TEST(SexpParserFixtureTest, BuildsPredicatesOfARealMessage)
{
    const std::string message = FirstPerception();
    ASSERT_FALSE(message.empty()) << "real server captures not found at " << RealServerDir();
    auto predicates = SexpParser().Parse(message);
    ASSERT_NE(predicates, nullptr);
    const std::vector<std::string> names = Names(*predicates);
    // The first seven predicate names of the first playon perception are fixed. The fourth
    // parameter of GS is the list (pm BeforeKickOff).
    ASSERT_GE(names.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7),
              (std::vector<std::string>{"time", "GS", "GYR", "ACC", "HJ", "HJ", "See"}));

    const Predicate& gs = (*predicates)[1];
    ASSERT_EQ(gs.GetParameters().GetSize(), 4u);
    // GetList takes an iterator to the fourth parameter and gives null if that parameter is not a
    // list.
    const ParameterList* pm = gs.GetParameters().GetList(gs.GetParameters().begin() + 3);
    ASSERT_NE(pm, nullptr);
    ASSERT_EQ(pm->GetSize(), 2u);
    EXPECT_EQ(std::get<std::string>((*pm)[0]), "pm");
    EXPECT_EQ(std::get<std::string>((*pm)[1]), "BeforeKickOff");
}

// Every prefix of a real message: only the prefixes that end between
// top-level lists are messages; the others are refused, and none crashes.
TEST(SexpParserMalformedTest, EveryTruncationIsRefusedOrWhole)
{
    const std::string message = FirstPerception();
    ASSERT_FALSE(message.empty()) << "real server captures not found at " << RealServerDir();
    SexpParser parser;
    int depth = 0;
    std::size_t complete = 0;
    for (std::size_t length = 0; length <= message.size(); ++length)
    {
        if (length > 0)
        {
            depth += message[length - 1] == '(' ? 1 : message[length - 1] == ')' ? -1 : 0;
            complete += (depth == 0 && message[length - 1] == ')') ? 1 : 0;
        }
        // The prefixes are views of one string, so no copy is made for each length.
        auto predicates = parser.Parse(std::string_view(message).substr(0, length));
        if (depth == 0)
        {
            ASSERT_NE(predicates, nullptr) << "length " << length;
            EXPECT_EQ(predicates->GetSize(), complete) << "length " << length;
        }
        else
        {
            EXPECT_EQ(predicates, nullptr) << "length " << length;
        }
    }
}

namespace
{
struct TextCase
{
    std::string text;
    bool parses;
    std::vector<std::string> names;
};

// Readable test names: the text, escaped and cut short.
void PrintTo(const TextCase& c, std::ostream* os)
{
    // Google Test calls this to name the cases. A space shows as '_', printable ASCII as itself,
    // and other bytes in hex. The string "(a\0b)" therefore shows as "(a\x0b)", and texts longer
    // than 24 bytes end in "...<size>_bytes".
    constexpr std::size_t kShown = 24;
    if (c.text.empty())
    {
        *os << "empty";
    }
    for (std::size_t i = 0; i < c.text.size() && i < kShown; ++i)
    {
        const unsigned char ch = static_cast<unsigned char>(c.text[i]);
        if (ch == ' ')
        {
            *os << '_';
        }
        else if (ch > ' ' && ch < 0x7f)
        {
            *os << c.text[i];
        }
        else
        {
            *os << "\\x" << std::hex << static_cast<int>(ch) << std::dec;
        }
    }
    if (c.text.size() > kShown)
    {
        *os << "..." << c.text.size() << "_bytes";
    }
}

// Nested(2) is "((x))", a list as deep as depth whose name is itself a list, so its name reads as
// "".
std::string Nested(int depth)
{
    return std::string(depth, '(') + "x" + std::string(depth, ')');
}
} // namespace

class SexpParserTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(SexpParserTextTest, ParsesOrRefuses)
{
    const TextCase& c = GetParam();
    auto predicates = SexpParser().Parse(c.text);
    if (!c.parses)
    {
        EXPECT_EQ(predicates, nullptr);
        return;
    }
    ASSERT_NE(predicates, nullptr);
    EXPECT_EQ(Names(*predicates), c.names);
}

// Empty or blank text is an empty list and is accepted. Nesting exactly kMaxDepth deep is
// accepted, one level more is refused. Any text outside the lists, or a NUL byte anywhere, is
// refused. Non-ASCII bytes pass through into names.
INSTANTIATE_TEST_SUITE_P(
    Texts, SexpParserTextTest,
    ::testing::Values(TextCase{"", true, {}}, TextCase{" \t\r\n ", true, {}},
                      TextCase{"(a)(b 1) \n(c (d))", true, {"a", "b", "c"}},
                      TextCase{"\t(a\tb\nc)\r\n", true, {"a"}}, TextCase{"()", true, {""}},
                      TextCase{"((k v) w)", true, {""}}, TextCase{"(a(b)c)", true, {"a"}},
                      TextCase{"(\xc3\xa9t\xc3\xa9 \x01)", true, {"\xc3\xa9t\xc3\xa9"}},
                      TextCase{Nested(SexpParser::kMaxDepth), true, {""}},
                      TextCase{Nested(SexpParser::kMaxDepth + 1), false, {}},
                      TextCase{"(", false, {}}, TextCase{")", false, {}}, TextCase{"(a", false, {}},
                      TextCase{"a)", false, {}}, TextCase{"(a))", false, {}}, TextCase{"((a)", false, {}},
                      TextCase{")(a)", false, {}}, TextCase{"(a)(", false, {}}, TextCase{"x", false, {}},
                      TextCase{"(a) x", false, {}}, TextCase{"x (a)", false, {}},
                      TextCase{std::string("(a)\0(b)", 7), false, {}},
                      TextCase{std::string("(a\0b)", 5), false, {}},
                      TextCase{std::string("(a)\0", 4), false, {}}));

TEST(SexpParserTest, SplitsNameParametersAndNestedLists)
{
    auto predicates = SexpParser().Parse("(hear Opp 1.38 -7.12 Opp1_hi)((k v) w)()");
    ASSERT_NE(predicates, nullptr);
    ASSERT_EQ(predicates->GetSize(), 3u);

    const ParameterList& hear = (*predicates)[0].GetParameters();
    // The name is not counted among the parameters, so hear has four.
    ASSERT_EQ(hear.GetSize(), 4u);
    EXPECT_EQ(std::get<std::string>(hear[0]), "Opp");
    EXPECT_EQ(std::get<std::string>(hear[3]), "Opp1_hi");

    // A list in place of the name stays a parameter.
    const Predicate& unnamed = (*predicates)[1];
    EXPECT_EQ(unnamed.GetName(), "");
    ASSERT_EQ(unnamed.GetParameters().GetSize(), 2u);
    const ParameterList* kv = unnamed.GetParameters().GetList(unnamed.GetParameters().begin());
    ASSERT_NE(kv, nullptr);
    EXPECT_EQ(kv->GetSize(), 2u);
    EXPECT_EQ(std::get<std::string>(unnamed.GetParameters()[1]), "w");

    EXPECT_TRUE((*predicates)[2].GetParameters().IsEmpty());
}

// A word of 1 MiB and 100000 predicates must parse whole. Each unbalanced variant must be refused,
// including ones of 1 MiB of a single parenthesis.
TEST(SexpParserTest, HandlesHugeInput)
{
    SexpParser parser;
    const std::string word(1 << 20, 'w');
    auto predicates = parser.Parse("(a " + word + ")");
    ASSERT_NE(predicates, nullptr);
    EXPECT_EQ(std::get<std::string>((*predicates)[0].GetParameters()[0]).size(), word.size());

    std::string many;
    for (int i = 0; i < 100000; ++i)
    {
        many += "(HJ (n hj1) (ax -0.00))";
    }
    predicates = parser.Parse(many);
    ASSERT_NE(predicates, nullptr);
    EXPECT_EQ(predicates->GetSize(), 100000u);

    EXPECT_EQ(parser.Parse(many + "("), nullptr);
    EXPECT_EQ(parser.Parse(std::string(1 << 20, '(')), nullptr);
    EXPECT_EQ(parser.Parse(std::string(1 << 20, ')')), nullptr);
    EXPECT_EQ(parser.Parse("(a " + word + " " + std::string(1 << 20, ')')), nullptr);
}

TEST(SexpParserTest, GeneratesTheServerFormatAndParsesItBack)
{
    PredicateList predicates;
    {
        ParameterList& now = predicates.AddPredicate("time").GetParameters().AddList();
        now.AddValue("now");
        now.AddValue(623.21f);
    }
    {
        Predicate& gs = predicates.AddPredicate("GS");
        ParameterList& sl = gs.GetParameters().AddList();
        sl.AddValue("sl");
        sl.AddValue(0);
        ParameterList& t = gs.GetParameters().AddList();
        t.AddValue("t");
        t.AddValue(-0.004f);
        ParameterList& flag = gs.GetParameters().AddList();
        flag.AddValue("on");
        flag.AddValue(true);
    }
    {
        Predicate& see = predicates.AddPredicate("See");
        ParameterList& ball = see.GetParameters().AddList();
        ball.AddValue("B");
        ParameterList& pol = ball.AddList();
        pol.AddValue("pol");
        pol.AddValue(1.005f);
        pol.AddValue(-57.915f);
        pol.AddValue(123456.0f);
    }
    {
        Predicate& hear = predicates.AddPredicate("hear");
        hear.GetParameters().AddValue("Opp");
        hear.GetParameters().AddValue(-7);
        hear.GetParameters().AddValue("Opp1_hi");
    }
    predicates.AddPredicate("syn");

    SexpParser parser;
    const std::string text = parser.Generate(predicates);
    // Floats are written with two decimals, so -0.004 gives -0.00 and 1.005f gives 1.00. Ints are
    // written plain and bools as true. Items are separated by one space, and top-level lists
    // follow each other with no space.
    EXPECT_EQ(text, "(time (now 623.21))(GS (sl 0) (t -0.00) (on true))(See (B (pol 1.00 -57.92 123456.00)))"
                    "(hear Opp -7 Opp1_hi)(syn)");

    auto parsed = parser.Parse(text);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(Names(*parsed), Names(predicates));
    EXPECT_EQ(parser.Generate(*parsed), text);
    // An empty list generates empty text.
    EXPECT_EQ(parser.Generate(PredicateList()), "");
}

TEST(SexpParserTest, RegistersAsAParserClass)
{
    auto core = zeitgeist::Core::Create();
    // SexpParser is registered under "/" and so is created by its bare name. New on the abstract
    // base gives null, while the created parser still counts its class as supporting the base.
    ASSERT_TRUE(core->RegisterClassObject(std::make_shared<oxygen::Class_BaseParser>(), "oxygen/"));
    ASSERT_TRUE(core->RegisterClassObject(std::make_shared<oxygen::Class_SexpParser>(), "/"));

    EXPECT_EQ(core->New("oxygen/BaseParser"), nullptr) << "the base is abstract";
    auto parser = std::dynamic_pointer_cast<oxygen::BaseParser>(core->New("SexpParser"));
    ASSERT_NE(parser, nullptr);
    EXPECT_TRUE(parser->GetClass()->SupportsClass("oxygen/BaseParser"));
    ASSERT_NE(parser->Parse("(syn)"), nullptr);
}
