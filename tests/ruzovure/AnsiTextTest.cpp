/*
 * Checks conversion between UTF-16 text and narrow UTF-8 both ways, including malformed input,
 * which turns into U+FFFD and isn't refused.
 */
#include "AnsiText.h"

#include <gtest/gtest.h>

TEST(AnsiTextTest, RoundTripsTextOutsideTheBasicPlane) {
    const std::u16string text = u"caf\u00e9 \uc548\ub155 \U0001F600 <&>";
    EXPECT_EQ(ToAnsi(text), "caf\xc3\xa9 \xec\x95\x88\xeb\x85\x95 \xf0\x9f\x98\x80 <&>");
    EXPECT_EQ(FromAnsi(ToAnsi(text)), text);
}

TEST(AnsiTextTest, BrokenSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string narrow;
        std::u16string wide;
    };
    // A hex escape takes in the hex digits that follow it, so "b" needs its own literal after
    // \xff.
    const Case cases[] = {
        {"a\xff"
         "b",
         u"a\ufffdb"},
        {"\xc3", u"\ufffd"},         // cut off
        {"\xc0\xaf", u"\ufffd"},     // overlong
        {"\xed\xa0\x80", u"\ufffd"}, // encoded surrogate
        {"\xe2\x82"
         "x",
         u"\ufffdx"}, // continuation missing
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromAnsi(c.narrow), c.wide) << c.narrow;
    // A lone high surrogate has no UTF-8 form, so it comes out as U+FFFD.
    EXPECT_EQ(ToAnsi(std::u16string(1, u'\xd800')), "\xef\xbf\xbd");
}
