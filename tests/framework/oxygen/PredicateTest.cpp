/*
 * Tests reading values from parsed S-expression predicates. SexpParser turns text into predicates,
 * and Predicate::Iterator walks a ParameterList. AdvanceValue reads the element under the iterator
 * as float, int, double or string, and moves on only when the read succeeds. FindParameter places
 * the iterator inside the first nested list whose first word equals a key. Sentinel values show
 * which targets a failed read left untouched, and tables of words and key lookups drive the
 * parameterized tests.
 */
#include "oxygen/Predicate.h"
#include "oxygen/SexpParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

using oxygen::Predicate;
using oxygen::PredicateList;
using oxygen::SexpParser;
using zeitgeist::ParameterList;

namespace
{

/** The single predicate of text, which must parse. */
Predicate ParseOne(const std::string& text)
{
    // Any result other than exactly one predicate records a non-fatal failure and returns a
    // default Predicate, so the test can go on.
    SexpParser parser;
    auto predicates = parser.Parse(text);
    if (!predicates || predicates->GetSize() != 1)
    {
        ADD_FAILURE() << "no single predicate in " << text;
        return Predicate();
    }
    return (*predicates)[0];
}

// One row per word: whether each of the three reads succeeds, and with what value.
struct NumberCase
{
    const char* word;
    bool floatOk;
    float floatValue;
    bool intOk;
    int intValue;
    bool doubleOk;
    double doubleValue;
};

// Lets gtest print a row as its quoted word.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << '"' << c.word << '"';
}

// Values that no row expects, so an unchanged target shows that a failed read wrote nothing.
constexpr float kSentinelF = 42.5f;
constexpr int kSentinelI = 42;
constexpr double kSentinelD = 42.5;

} // namespace

class NumberReadTest : public ::testing::TestWithParam<NumberCase>
{
};

// A word read as each number type, at the read position; a failed read leaves
// the target and the position alone.
TEST_P(NumberReadTest, ReadsWordAsNumber)
{
    const NumberCase& c = GetParam();
    ParameterList list;
    list.AddValue(c.word);
    // A second element gives a successful read somewhere to step to; a position past begin shows
    // that it stepped.
    list.AddValue("next");

    float f = kSentinelF;
    Predicate::Iterator iter(list);
    EXPECT_EQ(Predicate::AdvanceValue(iter, f), c.floatOk);
    EXPECT_EQ(iter.GetPos() != list.begin(), c.floatOk);
    if (c.floatOk)
    {
        EXPECT_FLOAT_EQ(f, c.floatValue);
    }
    else
    {
        EXPECT_EQ(f, kSentinelF);
    }

    int i = kSentinelI;
    // The iterator is reset so that each type reads the same word from the start.
    iter = Predicate::Iterator(list);
    EXPECT_EQ(Predicate::AdvanceValue(iter, i), c.intOk);
    EXPECT_EQ(iter.GetPos() != list.begin(), c.intOk);
    EXPECT_EQ(i, c.intOk ? c.intValue : kSentinelI);

    double d = kSentinelD;
    iter = Predicate::Iterator(list);
    EXPECT_EQ(Predicate::AdvanceValue(iter, d), c.doubleOk);
    if (c.doubleOk)
    {
        EXPECT_DOUBLE_EQ(d, c.doubleValue);
    }
    else
    {
        EXPECT_EQ(d, kSentinelD);
    }
}

// Int reads cut toward zero ("-7.90" gives -7, "2147483647.9" gives the int maximum), and only a
// leading number counts ("12abc" gives 12). Words with no leading number, such as "torso", "", "-"
// or "0x10", succeed with 0. "3e9" is too big for int only, and "1e39" overflows float only.
// Infinities, nan, and magnitudes out of double's range either way fail for all three types.
// -2147483647 - 1 is written that way because 2147483648 does not fit int.
INSTANTIATE_TEST_SUITE_P(
    Words, NumberReadTest,
    ::testing::Values(
        // word, float ok/value, int ok/value, double ok/value
        NumberCase{"1.50", true, 1.5f, true, 1, true, 1.5},
        NumberCase{"-7.90", true, -7.9f, true, -7, true, -7.9},
        NumberCase{"-0.00", true, -0.0f, true, 0, true, -0.0},
        NumberCase{"623", true, 623.0f, true, 623, true, 623.0},
        NumberCase{"+5", true, 5.0f, true, 5, true, 5.0},
        NumberCase{"1e3", true, 1000.0f, true, 1000, true, 1000.0},
        NumberCase{"12abc", true, 12.0f, true, 12, true, 12.0},
        NumberCase{"torso", true, 0.0f, true, 0, true, 0.0},
        NumberCase{"", true, 0.0f, true, 0, true, 0.0},
        NumberCase{"-", true, 0.0f, true, 0, true, 0.0},
        NumberCase{"+-5", true, 0.0f, true, 0, true, 0.0},
        NumberCase{"0x10", true, 0.0f, true, 0, true, 0.0},
        NumberCase{"2147483647.9", true, 2147483647.9f, true, 2147483647, true, 2147483647.9},
        NumberCase{"-2147483648.9", true, -2147483648.9f, true, -2147483647 - 1, true, -2147483648.9},
        NumberCase{"3e9", true, 3e9f, false, 0, true, 3e9},
        NumberCase{"1e39", false, 0.0f, false, 0, true, 1e39},
        NumberCase{"inf", false, 0.0f, false, 0, false, 0.0},
        NumberCase{"-inf", false, 0.0f, false, 0, false, 0.0},
        NumberCase{"+inf", false, 0.0f, false, 0, false, 0.0},
        NumberCase{"nan", false, 0.0f, false, 0, false, 0.0},
        NumberCase{"1e400", false, 0.0f, false, 0, false, 0.0},
        NumberCase{"1e-400", false, 0.0f, false, 0, false, 0.0}));

// Elements that are not text: numbers put in by code, nested lists, the end.
TEST(PredicateReadTest, ReadsNumbersAndRejectsListsAndEnd)
{
    // Typed elements put in by code: int 7, floats ±2.75, NaN, a bool, and a nested list.
    ParameterList list;
    list.AddValue(7);
    list.AddValue(2.75f);
    list.AddValue(-2.75f);
    list.AddValue(std::numeric_limits<float>::quiet_NaN());
    list.AddValue(true);
    list.AddList().AddValue("1");

    Predicate::Iterator iter(list);
    float f = 0;
    int i = 0;
    std::string s = "unchanged";
    // The failed string read leaves the iterator on 7, so the float read that follows gets it.
    EXPECT_FALSE(Predicate::GetValue(iter, s)) << "an int is no text";
    ASSERT_TRUE(Predicate::AdvanceValue(iter, f));
    EXPECT_EQ(f, 7.0f);
    // The floats 2.75 and -2.75 read as ints give 2 and -2, cut toward zero.
    ASSERT_TRUE(Predicate::AdvanceValue(iter, i));
    EXPECT_EQ(i, 2);
    ASSERT_TRUE(Predicate::AdvanceValue(iter, i));
    EXPECT_EQ(i, -2);

    // NaN, the bool and the nested list each reject all three types without moving or writing, so
    // Next steps past them by hand.
    for (int element = 0; element < 3; ++element)
    {
        const auto before = iter.GetPos();
        f = kSentinelF;
        i = kSentinelI;
        EXPECT_FALSE(Predicate::AdvanceValue(iter, f)) << "element " << element;
        EXPECT_FALSE(Predicate::AdvanceValue(iter, i)) << "element " << element;
        EXPECT_FALSE(Predicate::AdvanceValue(iter, s)) << "element " << element;
        EXPECT_EQ(iter.GetPos(), before);
        EXPECT_EQ(f, kSentinelF);
        EXPECT_EQ(i, kSentinelI);
        EXPECT_EQ(s, "unchanged");
        iter.Next();
    }
    ASSERT_TRUE(iter.AtEnd());
    EXPECT_FALSE(Predicate::AdvanceValue(iter, f));
    EXPECT_FALSE(Predicate::AdvanceValue(iter, s));

    // A default iterator is already at its end, and reading from it fails.
    Predicate::Iterator none;
    EXPECT_TRUE(none.AtEnd());
    EXPECT_FALSE(Predicate::GetValue(none, f));
}

namespace
{
// A row gives the text, parsed with ParseOne, and the key handed to FindParameter.
struct KeyCase
{
    const char* text;
    const char* key;
    bool found;
    const char* firstValue; // the word at the read position when found
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.text << " key \"" << c.key << '"';
}
} // namespace

class KeyLookupTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyLookupTest, FindsFirstListWithKeyAndValue)
{
    const KeyCase& c = GetParam();
    const Predicate predicate = ParseOne(c.text);
    ParameterList other;
    // The iterator starts on an unrelated list, so a failed lookup can be shown to leave it there.
    Predicate::Iterator iter(other);

    ASSERT_EQ(predicate.FindParameter(iter, c.key), c.found) << c.text;
    if (!c.found)
    {
        EXPECT_EQ(iter.GetList(), &other) << "iterator moved on a failed lookup";
        return;
    }
    std::string value;
    EXPECT_TRUE(Predicate::GetValue(iter, value));
    EXPECT_EQ(value, c.firstValue);
}

// The first list with the key and at least one value wins, so "(a)" is passed over for "(a 2)",
// and of two "(a ...)" lists the first is used. Matching is exact and case sensitive, so "A" and
// "ab" fail. Only lists directly in the predicate count, so "(b (a 1))" and "((a 1) 2)" fail. A
// bare word a is no list, and an empty key finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Lists, KeyLookupTest,
    ::testing::Values(KeyCase{"(time (now 623.21))", "now", true, "623.21"},
                      KeyCase{"(GS (sl 0) (sr 1) (t 0.00))", "sr", true, "1"},
                      KeyCase{"(X (a) (a 2))", "a", true, "2"},
                      KeyCase{"(X (a 1) (a 2))", "a", true, "1"},
                      KeyCase{"(X (a))", "a", false, ""},
                      KeyCase{"(X (A 1))", "a", false, ""},
                      KeyCase{"(X (ab 1))", "a", false, ""},
                      KeyCase{"(X (b (a 1)))", "a", false, ""},
                      KeyCase{"(X ((a 1) 2))", "a", false, ""},
                      KeyCase{"(X a 1)", "a", false, ""},
                      KeyCase{"(X)", "a", false, ""},
                      KeyCase{"(X (a 1))", "", false, ""}));

// Reads after a key stay inside the key's list: a missing component fails
// instead of running into the next list.
TEST(PredicateReadTest, ReadsStopAtTheEndOfTheKeysList)
{
    const Predicate frp = ParseOne("(FRP (n lf) (c 0.01 -0.08) (f -7.74 -28.42 19.69))");
    Predicate::Iterator iter;
    // The iterator is left on 0.01, just after the key.
    ASSERT_TRUE(frp.FindParameter(iter, "c"));
    float x = 0, y = 0, z = 99;
    EXPECT_TRUE(Predicate::AdvanceValue(iter, x));
    EXPECT_TRUE(Predicate::AdvanceValue(iter, y));
    // The c list holds two values, so the third read fails at its end and z keeps 99.
    EXPECT_FALSE(Predicate::AdvanceValue(iter, z));
    EXPECT_FLOAT_EQ(x, 0.01f);
    EXPECT_FLOAT_EQ(y, -0.08f);
    EXPECT_EQ(z, 99);
}

// The vision parser's path: a nested object list, its name, then keys inside it.
TEST(PredicateReadTest, LooksUpKeysInNestedLists)
{
    const Predicate see = ParseOne("(See (B (pol 1.89 -0.09 -57.91)) (P (team Opp) (id 1) (head (pol 5.00 2.00 1.00))))");
    const ParameterList& params = see.GetParameters();
    ASSERT_EQ(params.GetSize(), 2u);

    // Element 1 is the P list; GetList yields null when the element is not a list.
    const ParameterList* player = params.GetList(params.begin() + 1);
    ASSERT_NE(player, nullptr);
    Predicate::Iterator iter(*player);
    std::string name;
    ASSERT_TRUE(Predicate::GetValue(iter, name));
    EXPECT_EQ(name, "P");

    std::string team;
    // This form searches the given list instead of a predicate's own parameters, and restarts the
    // iterator there.
    ASSERT_TRUE(Predicate::FindParameter(*player, iter, "team"));
    ASSERT_TRUE(Predicate::AdvanceValue(iter, team));
    EXPECT_EQ(team, "Opp");
    // After team's single value the iterator stands at the end of the team list.
    EXPECT_TRUE(iter.AtEnd());

    EXPECT_FALSE(Predicate::FindParameter(*player, iter, "pol")) << "pol sits one level deeper";
    ASSERT_TRUE(Predicate::FindParameter(*player, iter, "head"));
    // The iterator now stands inside the head list, so GetList gives that list as the scope of the
    // pol lookup.
    const ParameterList* head = iter.GetList();
    ASSERT_TRUE(Predicate::FindParameter(*head, iter, "pol"));
    double d = 0;
    ASSERT_TRUE(Predicate::AdvanceValue(iter, d));
    // The first pol value, 5.00, read as a double.
    EXPECT_DOUBLE_EQ(d, 5.0);
}
