/*
 * Checks the fixed-size text buffer: format starts the text anew, append adds to it and tells
 * whether all of it fitted. A FormatableBuffer<N> holds N-1 characters and the terminating zero;
 * what does not fit is cut, and the buffer then counts as full until it is formatted or cleared.
 */
#include <gtest/gtest.h>

#include <string>

#include "basekit/FormatableBuffer.h"

namespace {
// Its text contains a percent sign that would ask for an argument if the text were ever used as a
// format.
class Percent : public IStringConvertable {
public:
    void toString(IFormatable& out) const override { out.format("%s", "50%d off"); }
};
} // namespace

TEST(FormatableBufferTest, FormatTruncatesAndMarksFull) {
    FormatableBuffer<64> buffer;
    const std::string hundred(100, 'a');
    buffer.format("%s", hundred.c_str());
    EXPECT_EQ(std::string(buffer.getString()), std::string(63, 'a'));
    // The length is the capacity 64, not the 63 characters kept; that is the mark of a cut text.
    EXPECT_EQ(buffer.getLength(), 64);
    EXPECT_FALSE(buffer.append("b"));
    EXPECT_EQ(std::string(buffer.getString()), std::string(63, 'a'));
    buffer.format("%d", 42);
    EXPECT_STREQ(buffer.getString(), "42");
    EXPECT_EQ(buffer.getLength(), 2);
}

TEST(FormatableBufferTest, AppendReportsWhetherItFit) {
    struct Case {
        const char* start;
        const char* more;
        bool fits;
        const char* result;
    };
    // With N = 17 there is room for 16 characters: 14 + 2 fits exactly, while 14 + 3 keeps the
    // first two, drops the "r" and returns false.
    const Case cases[] = {
        {"abc", "def", true, "abcdef"},
        {"abcdefghijklmno", "p", true, "abcdefghijklmnop"}, // exactly N-1
        {"abcdefghijklmn", "pq", true, "abcdefghijklmnpq"},
        {"abcdefghijklmn", "pqr", false, "abcdefghijklmnpq"},
        {"abcdefghijklmnop", "q", false, "abcdefghijklmnop"}, // already N-1: nothing written
    };
    for (const Case& c : cases) {
        FormatableBuffer<17> buffer("%s", c.start);
        EXPECT_EQ(buffer.append("%s", c.more), c.fits) << c.start << "+" << c.more;
        EXPECT_STREQ(buffer.getString(), c.result);
    }
}

TEST(FormatableBufferTest, AppendConvertableKeepsPercentSigns) {
    FormatableBuffer<32> buffer("x=");
    EXPECT_TRUE(buffer.appendConvertable(Percent()));
    EXPECT_STREQ(buffer.getString(), "x=50%d off");
}

TEST(FormatableBufferTest, ClearEmpties) {
    // 19 characters do not fit into 16, so the buffer starts out full. Clearing must take back
    // that mark too, or the append below would fail.
    FormatableBuffer<17> buffer("%s", "0123456789abcdefXYZ");
    buffer.clear();
    EXPECT_STREQ(buffer.getString(), "");
    EXPECT_TRUE(buffer.append("ok"));
    EXPECT_STREQ(buffer.getString(), "ok");
}
