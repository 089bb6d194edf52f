/*
 * Tests ParameterList's typed reads. AdvanceValue reads a value and moves the iterator, GetValue
 * reads without moving, GetList gives a nested list, and ReadExactly reads the whole list in one
 * call. Mixed builds the same five-element list, ending in a nested list, for several tests. A
 * read must match the stored type, except that an int may be read as a float.
 */
#include "zeitgeist/ParameterList.h"

#include <gtest/gtest.h>

#include <string>

using zeitgeist::ParameterList;

namespace
{

/** [true, 7, 2.5, "8", ["key", 1]] */
ParameterList Mixed()
{
    ParameterList list;
    list.AddValue(true);
    list.AddValue(7);
    list.AddValue(2.5f);
    list.AddValue("8");
    // AddList returns a reference to the new nested list, which is then filled in place.
    ParameterList& nested = list.AddList();
    nested.AddValue("key");
    nested.AddValue(1);
    return list;
}

TEST(ParameterListTest, TypedReadsAdvanceInOrder)
{
    const ParameterList list = Mixed();
    auto iter = list.begin();
    bool flag = false;
    int whole = 0;
    float real = 0;
    std::string text;
    EXPECT_TRUE(list.AdvanceValue(iter, flag));
    EXPECT_TRUE(list.AdvanceValue(iter, whole));
    EXPECT_TRUE(list.AdvanceValue(iter, real));
    EXPECT_TRUE(list.AdvanceValue(iter, text));
    EXPECT_EQ(flag, true);
    EXPECT_EQ(whole, 7);
    EXPECT_FLOAT_EQ(real, 2.5f);
    EXPECT_EQ(text, "8");

    // After four reads, iter points at the nested list. GetList returns null at a plain value and
    // at end().
    const ParameterList* nested = list.GetList(iter);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetSize(), 2u);
    EXPECT_EQ(list.GetList(list.begin()), nullptr);
    EXPECT_EQ(list.GetList(list.end()), nullptr);
}

TEST(ParameterListTest, StrictReadsRefuseOtherTypesAndLeaveTargetAndPosition)
{
    const ParameterList list = Mixed();
    struct Case
    {
        std::size_t position;
        const char* reading;
    };
    // every read that must fail: a float is no int, a string no number, a list no value
    for (const Case& c : {Case{0, "int"}, Case{0, "float"}, Case{0, "string"}, Case{1, "bool"}, Case{1, "string"},
                          Case{2, "int"}, Case{2, "bool"}, Case{3, "int"}, Case{3, "float"}, Case{3, "bool"},
                          Case{4, "int"}, Case{4, "float"}, Case{4, "string"}, Case{4, "bool"}, Case{5, "int"},
                          Case{5, "float"}, Case{5, "string"}, Case{5, "bool"}})
    {
        // Position 5 is end(), so every kind of read fails there too.
        auto iter = list.begin() + static_cast<long>(c.position);
        const auto before = iter;
        bool flag = false;
        int whole = -1;
        float real = -1;
        std::string text = "unchanged";
        const std::string reading = c.reading;
        const bool read = reading == "int"     ? list.AdvanceValue(iter, whole)
                          : reading == "float" ? list.AdvanceValue(iter, real)
                          : reading == "bool"  ? list.AdvanceValue(iter, flag)
                                               : list.AdvanceValue(iter, text);
        EXPECT_FALSE(read) << reading << " at " << c.position;
        // A failed read neither moves the iterator nor writes any target.
        EXPECT_EQ(iter, before);
        EXPECT_EQ(whole, -1);
        EXPECT_EQ(real, -1);
        EXPECT_EQ(flag, false);
        EXPECT_EQ(text, "unchanged");
    }
}

TEST(ParameterListTest, AnIntReadsAsAFloat)
{
    ParameterList list;
    list.AddValue(-3);
    auto iter = list.begin();
    float real = 0;
    EXPECT_TRUE(list.AdvanceValue(iter, real));
    EXPECT_FLOAT_EQ(real, -3.0f);
    // The successful read moved iter past the only element.
    EXPECT_EQ(iter, list.end());
}

TEST(ParameterListTest, GetValueDoesNotMove)
{
    const ParameterList list = Mixed();
    const auto iter = list.begin() + 1;
    int whole = 0;
    EXPECT_TRUE(list.GetValue(iter, whole));
    EXPECT_EQ(whole, 7);
    EXPECT_EQ(iter, list.begin() + 1);
}

TEST(ParameterListTest, ReadExactlyTakesTheWholeListInOrder)
{
    ParameterList list;
    list.AddValue("head");
    list.AddValue(2);
    std::string text;
    float real = 0;
    // ReadExactly converts the int 2 to a float, the same way AdvanceValue does.
    EXPECT_TRUE(list.ReadExactly(text, real));
    EXPECT_EQ(text, "head");
    EXPECT_FLOAT_EQ(real, 2.0f);

    int whole = 0;
    EXPECT_FALSE(list.ReadExactly(text)) << "a value left over";
    EXPECT_FALSE(list.ReadExactly(text, real, whole)) << "a value missing";
    EXPECT_FALSE(list.ReadExactly(whole, text)) << "the types in another order";
    EXPECT_FALSE(list.ReadExactly(text, text)) << "a number is no string";
    bool flag = false;
    // The first four targets match Mixed, but the fifth meets the nested list, so the call fails.
    EXPECT_FALSE(Mixed().ReadExactly(flag, whole, real, text, whole)) << "a nested list is no value";
}

} // namespace
