/*
 * Checks 16-byte identifiers: fresh ones, their conversion to and from text and bytes, and their
 * ordering. The text() helper is used throughout to show an identifier in its hyphenated form.
 * Text and memory order differ, because the first three groups are little-endian numbers, and
 * several tests depend on that difference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "basekit/FormatableBuffer.h"
#include "basekit/UniqueID.h"

namespace {
std::string text(const UniqueID& id) {
    FormatableBuffer<64> out;
    return id.toText(out);
}

// The first three groups are stored low byte first: 33 22 11 00 reads as 00112233, 55 44 as 4455
// and 77 66 as 6677. The last eight bytes appear in the text in memory order.
const uint8_t kBytes[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                            0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
} // namespace

TEST(UniqueIDTest, NewIdentifiersAreDistinctVersion4Texts) {
    std::set<std::string> texts;
    for (int i = 0; i < 100; ++i) {
        const std::string t = text(UniqueID());
        // 32 digits and 4 hyphens. The check stops the test on a mismatch, because t[14] is read
        // below.
        ASSERT_EQ(t.size(), 36u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef-"), std::string::npos) << t;
        // Index 14 is the first digit of the third group (8 + 1 + 4 + 1), where a UUID carries its
        // version.
        EXPECT_EQ(t[14], '4') << t;
        texts.insert(t);
    }
    // The set drops duplicates, so a repeated identifier would leave fewer than 100.
    EXPECT_EQ(texts.size(), 100u);
}

TEST(UniqueIDTest, TextAndBytesRoundTrip) {
    const UniqueID id;
    EXPECT_TRUE(UniqueID::valueOf(text(id).c_str()).equals(id));
    EXPECT_TRUE(UniqueID(text(id).c_str()).equals(id));
    EXPECT_TRUE(UniqueID::fromBytes(id.getBytes()).equals(id));
    const UniqueID copy(id);
    EXPECT_TRUE(copy.equals(id));
    // A default-constructed identifier is a new one, not nil, so it differs from the copy.
    EXPECT_TRUE(copy.notEquals(UniqueID()));
}

TEST(UniqueIDTest, TextShowsTheLittleEndianPartsAsNumbers) {
    const UniqueID id = UniqueID::fromBytes(kBytes);
    EXPECT_EQ(text(id), "00112233-4455-6677-8899-aabbccddeeff");
    // Capital digits are accepted when reading, though the text is written in lowercase.
    EXPECT_EQ(0,
              std::memcmp(UniqueID::valueOf("00112233-4455-6677-8899-AABBCCDDEEFF").getBytes(), kBytes, 16));
}

TEST(UniqueIDTest, TextThatIsNoIdentifierGivesTheNilIdentifier) {
    const UniqueID nil = UniqueID::valueOf("00000000-0000-0000-0000-000000000000");
    // Braces around the identifier and a missing last digit are both refused, so nothing is read
    // in part. The cast gives the null entry the same type as the others, which the list needs.
    for (const char* bad : {"", "not an identifier", "{00112233-4455-6677-8899-aabbccddeeff}",
                            "00112233-4455-6677-8899-aabbccddeef", static_cast<const char*>(nullptr)}) {
        EXPECT_TRUE(UniqueID::valueOf(bad).equals(nil)) << (bad ? bad : "(null)");
    }
}

TEST(UniqueIDTest, OrdersByMemoryBytesNotByText) {
    struct Case {
        uint8_t a[16];
        uint8_t b[16];
        const char* textA;
        const char* textB;
    };
    // In the second case 0xff is the fourth byte in memory but the top of the first number, so it
    // leads the text. The comparison is already settled at the first byte, 1 against 2.
    const Case cases[] = {
        // They differ only in the first byte, the last digit pair of the first text group.
        {{0x01}, {0x02}, "00000001-0000-0000-0000-000000000000", "00000002-0000-0000-0000-000000000000"},
        // Greater as text, lower in memory order.
        {{0x01, 0, 0, 0xff},
         {0x02},
         "ff000001-0000-0000-0000-000000000000",
         "00000002-0000-0000-0000-000000000000"},
        // Bytes compare unsigned.
        {{0, 0, 0, 0, 0, 0, 0, 0, 0x7f},
         {0, 0, 0, 0, 0, 0, 0, 0, 0x80},
         "00000000-0000-0000-7f00-000000000000",
         "00000000-0000-0000-8000-000000000000"},
    };
    for (const Case& c : cases) {
        const UniqueID a = UniqueID::fromBytes(c.a);
        const UniqueID b = UniqueID::fromBytes(c.b);
        // Confirms that the bytes produce the texts in the table before the order is judged.
        ASSERT_EQ(text(a), c.textA);
        ASSERT_EQ(text(b), c.textB);
        EXPECT_TRUE(a.lessThan(b)) << c.textA;
        EXPECT_FALSE(b.lessThan(a)) << c.textA;
        EXPECT_TRUE(b.greaterThan(a)) << c.textA;
        EXPECT_FALSE(a.greaterThan(b)) << c.textA;
        EXPECT_TRUE(a.lessThanOrEquals(a));
        EXPECT_FALSE(b.lessThanOrEquals(a));
    }
}

TEST(UniqueIDTest, ServesAsAMapKey) {
    std::map<UniqueID, int> records;
    const UniqueID first;
    const UniqueID second;
    records[first] = 1;
    records[second] = 2;
    // An equal identifier rebuilt from text must find the first entry, so 3 replaces 1 and the map
    // keeps two records.
    records[UniqueID::valueOf(text(first).c_str())] = 3;
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(records[first], 3);
}
