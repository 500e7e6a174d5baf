/*
 * Checks a tree of nodes in which each node has links to a first child and a next sibling and
 * keeps an ordered list of name and value pairs. GetChild and GetNextSibling make the node on the
 * first call and hand back the same one afterwards, so a tree is built just by walking it. Values
 * are stored as UTF-16 text whatever type they were added with, and the typed getters parse that
 * text again on each read.
 */
#include "CSerializationInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(CSerializationInfoTest, ChildAndSiblingLinksAndDepths) {
    CSerializationInfo root;
    CSerializationInfo& child = root.GetChild();
    EXPECT_EQ(&root.GetChild(), &child);
    EXPECT_EQ(child.Parent(), &root);
    EXPECT_EQ(child.Depth(), 1);
    CSerializationInfo& sibling = child.GetNextSibling();
    EXPECT_EQ(&child.GetNextSibling(), &sibling);
    EXPECT_EQ(sibling.PreviousSibling(), &child);
    // Only the first child knows its parent; a later sibling has to go back through
    // PreviousSibling to reach it. The depth is carried along the chain all the same.
    EXPECT_EQ(sibling.Parent(), nullptr);
    EXPECT_EQ(sibling.Depth(), 1);
    EXPECT_EQ(sibling.GetChild().Depth(), 2);
    EXPECT_EQ(root.NextSibling(), nullptr);
}

TEST(CSerializationInfoTest, LongSiblingChainIsDestroyedWithoutDeepRecursion) {
    auto root = std::make_unique<CSerializationInfo>();
    CSerializationInfo* node = &root->GetChild();
    // With a million links, a destructor that called itself once per sibling would run out of
    // stack when the root is reset.
    for (int i = 0; i < 1000000; ++i)
        node = &node->GetNextSibling();
    root.reset();
}

TEST(CSerializationInfoTest, TypedValuesAreWrittenAsDecimalTextAndTruthWords) {
    CSerializationInfo info;
    info.AddValue(u"a", std::numeric_limits<int32_t>::min());
    // This is one beyond 2 to the power of 53 in magnitude, so a detour through double would end
    // in 992 instead of 993.
    info.AddValue(u"b", int64_t{-9007199254740993});
    info.AddValue(u"c", true);
    info.AddValue(u"d", false);
    // A character pointer converts to bool more readily than to a string class, so without a
    // fitting overload this would be stored as "true".
    info.AddValue(u"e", u"text");
    const std::vector<CSerializationInfo::Pair> expected = {{u"a", u"-2147483648"},
                                                            {u"b", u"-9007199254740993"},
                                                            {u"c", u"true"},
                                                            {u"d", u"false"},
                                                            {u"e", u"text"}};
    EXPECT_EQ(info.GetValues(), expected);
}

TEST(CSerializationInfoTest, GettersReadTheFirstPairOfExactlyThatName) {
    CSerializationInfo info;
    info.AddValue(u"Port", u"81");
    info.AddValue(u"Port", u"82");
    EXPECT_EQ(info.IndexOf(u"Port"), 0);
    EXPECT_EQ(info.IndexOf(u"port"), -1);
    EXPECT_EQ(info.GetString(u"Port", u"x"), u"81");
    EXPECT_EQ(info.GetString(u"port", u"x"), u"x");
    EXPECT_EQ(info.GetInt32(u"Port"), 81);
    EXPECT_EQ(info.GetInt32(u"Absent"), 0);
}

TEST(CSerializationInfoTest, NumbersReadLikeTheCLibrary) {
    // Leading blanks and one sign are accepted, reading stops at the first character that is no
    // digit, and no digits give 0. Values out of range stick at the limit: 4294967296 reads as the
    // largest int32_t, where cutting off the upper bits would give 0.
    struct Case {
        std::u16string text;
        int32_t int32;
        int64_t int64;
    };
    const Case cases[] = {
        {u"42", 42, 42},
        {u"  -17xyz", -17, -17},
        {u"+5", 5, 5},
        {u"", 0, 0},
        {u"abc", 0, 0},
        {u"- 3", 0, 0},
        {u"4294967296", std::numeric_limits<int32_t>::max(), 4294967296},
        {u"-2147483649", std::numeric_limits<int32_t>::min(), -2147483649},
        {u"99999999999999999999", std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max()},
        {u"-9223372036854775808", std::numeric_limits<int32_t>::min(), std::numeric_limits<int64_t>::min()},
    };
    for (const Case& c : cases) {
        CSerializationInfo info;
        info.AddValue(u"n", c.text);
        EXPECT_EQ(info.GetInt32(u"n"), c.int32) << c.int32;
        EXPECT_EQ(info.GetInt64(u"n"), c.int64) << c.int64;
    }
}

TEST(CSerializationInfoTest, OnlyExactlyTrueIsTrue) {
    for (const char16_t* text : {u"True", u"TRUE", u"1", u" true", u"yes", u""}) {
        CSerializationInfo info;
        info.AddValue(u"b", text);
        EXPECT_FALSE(info.GetBoolean(u"b"));
    }
    CSerializationInfo info;
    info.AddValue(u"b", u"true");
    EXPECT_TRUE(info.GetBoolean(u"b"));
    EXPECT_FALSE(info.GetBoolean(u"absent"));
}
