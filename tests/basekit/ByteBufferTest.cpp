/*
 * Checks a byte buffer with a position, a limit, a capacity and a mark, which either owns its
 * storage or wraps the caller's. Reads are bounded by the limit and writes by the capacity, and
 * going beyond throws a BufferException without moving the position. The usual path is to write,
 * flip so that the limit marks the end of the data, and read back. Strings, dates, times,
 * intervals and bit masks are built on the simple puts, so their byte layouts are pinned down here
 * too. Tests that expect particular bytes in the native order assume a little-endian host.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/BufferException.h"
#include "basekit/ByteBuffer.h"
#include "basekit/Date.h"
#include "basekit/DateTime.h"
#include "basekit/Interval.h"
#include "basekit/Time.h"

namespace {
constexpr int32_t kBigEndian = 1;

// Going back from the position by its own value gives the start of the storage, so this copies
// what lies before the position and leaves the buffer unchanged. Bytes written beyond the position
// by absolute puts are not included.
std::vector<uint8_t> written(ByteBuffer& buffer) {
    return std::vector<uint8_t>(buffer.positionPointer() - buffer.position(), buffer.positionPointer());
}

// Reads back bytes given in a table.
struct Bytes {
    // Must stay declared before the buffer: members are set up in this order, and the buffer wraps
    // this vector's memory. The parameter can't be used for that, as it has been moved from by
    // then.
    std::vector<uint8_t> bytes;
    ByteBuffer buffer;
    Bytes(std::vector<uint8_t> content, int32_t order)
        : bytes(std::move(content)), buffer(static_cast<int32_t>(bytes.size()), bytes.data()) {
        buffer.setOrder(order);
    }
};

// Grows before every primitive put, as the protocol's packet does.
class GrowingBuffer : public ByteBuffer {
public:
    // Starts with no room at all, so a put that skips the growing overrides throws at once.
    GrowingBuffer() : ByteBuffer(0) {}
    ByteBuffer& put(uint8_t value) override {
        growFor(1);
        return ByteBuffer::put(value);
    }
    ByteBuffer& putShort(int16_t value) override {
        growFor(2);
        return ByteBuffer::putShort(value);
    }
    ByteBuffer& putInt(int32_t value) override {
        growFor(4);
        return ByteBuffer::putInt(value);
    }
    ByteBuffer& putBytesFrom(const void* array, int32_t offset, int32_t n) override {
        growFor(n);
        return ByteBuffer::putBytesFrom(array, offset, n);
    }

private:
    void growFor(int32_t n) {
        // Adds just what is missing: with capacity 3 and position 2, a 4-byte put finds 1 byte
        // free and expands by 3. When there is enough room nothing is moved.
        if (capacity() - position() < n) {
            expand(n - (capacity() - position()));
        }
    }
};
} // namespace

TEST(ByteBufferTest, Construction) {
    // A default buffer counts as wrapped although it has no memory. Reads and puts throw, and
    // reset throws because no mark was set.
    ByteBuffer empty;
    EXPECT_TRUE(empty.isWrapped());
    EXPECT_EQ(empty.capacity(), 0);
    EXPECT_EQ(empty.order(), nativeOrder());
    EXPECT_THROW(empty.get(), BufferException);
    EXPECT_THROW(empty.put(1), BufferException);
    EXPECT_THROW(empty.reset(), BufferException);

    ByteBuffer owned(16);
    EXPECT_FALSE(owned.isWrapped());
    EXPECT_EQ(owned.capacity(), 16);
    EXPECT_EQ(owned.limit(), 16);
    EXPECT_EQ(owned.position(), 0);
    EXPECT_EQ(owned.getLong(), 0); // zero-filled
    EXPECT_THROW(ByteBuffer(-1), BufferException);

    std::array<uint8_t, 8> memory{1, 2, 3, 4, 5, 6, 7, 8};
    ByteBuffer wrapped(4, memory.data());
    EXPECT_TRUE(wrapped.isWrapped());
    EXPECT_EQ(wrapped.limit(), 4);
    // On a little-endian host the bytes 1, 2, 3, 4 make 0x04030201.
    EXPECT_EQ(wrapped.getInt(), 0x04030201);

    // Here the memory comes first, then the offset and the length. The window covers bytes 2 to 4,
    // so the put changes the caller's third byte and the next get returns the fourth.
    ByteBuffer window(memory.data(), 2, 3);
    EXPECT_EQ(window.capacity(), 3);
    window.put(0xAA);
    EXPECT_EQ(memory[2], 0xAA);
    EXPECT_EQ(window.get(), 4);
}

// Writes one value of each width into exactly 15 bytes and reads them back, relative and absolute.
// An order of 0 gives the same bytes as big-endian, and 0x9C comes back as 156, not as a negative
// number.
TEST(ByteBufferTest, TypedValuesInBothOrders) {
    struct Case {
        int32_t order;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {kBigEndian,
         {0x9C, 0x06, 0x17, 0xFF, 0xFE, 0xFD, 0xFC, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {nativeOrder(),
         {0x9C, 0x17, 0x06, 0xFC, 0xFD, 0xFE, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {0, {0x9C, 0x06, 0x17, 0xFF, 0xFE, 0xFD, 0xFC, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        ByteBuffer buffer(15);
        buffer.setOrder(c.order);
        buffer.put(0x9C)
            .putShort(0x0617)
            .putInt(static_cast<int32_t>(0xFFFEFDFC))
            .putLong(0x0102030405060708);
        EXPECT_EQ(written(buffer), c.expected);

        // Flipping sets the limit to the 15 bytes written and the position to 0, so the reads
        // below end with nothing remaining.
        buffer.flip();
        EXPECT_EQ(buffer.get(), 0x9C);
        EXPECT_EQ(buffer.getShort(), 0x0617);
        EXPECT_EQ(buffer.getInt(), static_cast<int32_t>(0xFFFEFDFC));
        EXPECT_EQ(buffer.getLong(), 0x0102030405060708);
        EXPECT_EQ(buffer.remaining(), 0);
        EXPECT_EQ(buffer.getAt(0), 0x9C);
        EXPECT_EQ(buffer.getShortAt(1), 0x0617);
        EXPECT_EQ(buffer.getIntAt(3), static_cast<int32_t>(0xFFFEFDFC));
        EXPECT_EQ(buffer.position(), 15);
    }
}

TEST(ByteBufferTest, AbsolutePutsKeepThePosition) {
    ByteBuffer buffer(8);
    buffer.setOrder(kBigEndian);
    buffer.putInt(0);
    // The last of these covers bytes 4 to 7, which the relative put after it overwrites, since the
    // position is still 4.
    buffer.putAt(0, 0x06).putShortAt(1, 0x1722).putIntAt(4, 0x0A0B0C0D);
    EXPECT_EQ(buffer.position(), 4);
    buffer.putInt(1); // the relative put continues at 4
    EXPECT_EQ(written(buffer), (std::vector<uint8_t>{0x06, 0x17, 0x22, 0, 0, 0, 0, 1}));
    // The first would end at 9 in a buffer of 8, the second starts before 0, and the third starts
    // right at the end.
    EXPECT_THROW(buffer.putIntAt(5, 1), BufferException);
    EXPECT_THROW(buffer.putShortAt(-1, 1), BufferException);
    EXPECT_THROW(buffer.putAt(8, 1), BufferException);
}

TEST(ByteBufferTest, ReadsPastTheLimitThrowAndConsumeNothing) {
    std::vector<uint8_t> memory{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ByteBuffer buffer(10, memory.data());
    // The memory goes on to 10 but the limit is 6, so three bytes can be read from position 3. The
    // 4-byte and 8-byte reads below must fail although the memory behind the limit exists.
    buffer.setLimit(6);
    buffer.setPosition(3);
    char out[8] = {};
    EXPECT_THROW(buffer.getInt(), BufferException);
    EXPECT_THROW(buffer.getLong(), BufferException);
    EXPECT_THROW(buffer.getBytes(out, 4), BufferException);
    EXPECT_THROW(buffer.getBytes(out, -1), BufferException);
    EXPECT_THROW(buffer.getDate(), BufferException);
    EXPECT_THROW(buffer.getTime(), BufferException);
    EXPECT_THROW(buffer.getDateTime(), BufferException);
    EXPECT_THROW(buffer.getDateTimePadLast(), BufferException);
    EXPECT_THROW(buffer.getBitMask32(), BufferException);
    EXPECT_THROW(buffer.getIntAt(3), BufferException);
    EXPECT_THROW(buffer.getShortAt(5), BufferException);
    EXPECT_THROW(buffer.getAt(6), BufferException);
    EXPECT_THROW(buffer.getAt(-1), BufferException);
    EXPECT_EQ(buffer.position(), 3);
    EXPECT_EQ(out[0], 0);

    // The 1 is an offset into the target, so out[0] keeps its zero and the three remaining bytes
    // follow it. The position is then at the limit, and even a single byte is refused.
    buffer.getBytes(out, 1, 3);
    EXPECT_EQ(std::string(out, 4), std::string("\0\4\5\6", 4));
    EXPECT_THROW(buffer.get(), BufferException);
    EXPECT_THROW(buffer.getBool(), BufferException);
}

TEST(ByteBufferTest, WritesPastTheCapacityThrowAndWriteNothing) {
    std::array<uint8_t, 8> memory;
    memory.fill(0xEE);
    // The buffer gets 6 of the 8 bytes, so the last two reveal a write beyond its end. Three bytes
    // are free from position 3: the 4-byte puts fail and the 3-byte one fills the buffer.
    ByteBuffer buffer(6, memory.data());
    buffer.setPosition(3);
    EXPECT_THROW(buffer.putInt(1), BufferException);
    EXPECT_THROW(buffer.putLong(1), BufferException);
    EXPECT_THROW(buffer.putBytes("abcd", 4), BufferException);
    EXPECT_THROW(buffer.putBytes("a", -1), BufferException);
    EXPECT_THROW(buffer.putBitMask32(BitMask32(1)), BufferException);
    EXPECT_EQ(memory, (std::array<uint8_t, 8>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(buffer.position(), 3);

    buffer.putBytes("abc", 3);
    EXPECT_EQ(buffer.position(), 6);
    EXPECT_THROW(buffer.put(1), BufferException);
    EXPECT_EQ(memory[6], 0xEE);

    buffer.setPosition(3);
    EXPECT_THROW(buffer.putString("ab"), BufferException); // needs 5 bytes, 3 remain
    EXPECT_EQ(memory[6], 0xEE);
}

TEST(ByteBufferTest, PutsReachTheCapacityEvenPastTheLimit) {
    ByteBuffer buffer(4);
    buffer.setLimit(1);
    // The limit of 1 does not stop these two puts, as writing is bounded by the capacity of 4. The
    // remaining count becomes 1 - 4 = -3, and a read must treat that as nothing left.
    buffer.putShort(7);
    buffer.putShort(8);
    EXPECT_EQ(buffer.position(), 4);
    EXPECT_EQ(buffer.remaining(), -3);
    EXPECT_THROW(buffer.get(), BufferException);
}

// A string is stored as a 2-byte length, its characters and a zero. The empty one takes 3 bytes,
// so "hello" has its length at 3, its text from 5 and its zero at 10.
TEST(ByteBufferTest, Strings) {
    ByteBuffer buffer(64);
    buffer.setOrder(kBigEndian);
    buffer.putString("");
    EXPECT_EQ(written(buffer), (std::vector<uint8_t>{0, 0, 0}));
    buffer.putString("hello");
    EXPECT_EQ(buffer.position(), 3 + 2 + 5 + 1);
    EXPECT_EQ(buffer.getShortAt(3), 5);
    EXPECT_EQ(buffer.getAt(10), 0);
    buffer.putString("truncated");
    buffer.flip();

    EXPECT_STREQ(buffer.getString(), "");
    // No copy is made: the pointer leads into the buffer's own storage and must not be used after
    // that storage is replaced. The position is 11 here, and 6 bytes back is the start of the
    // text.
    const char* hello = buffer.getString();
    EXPECT_STREQ(hello, "hello");
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(hello),
              buffer.positionPointer() - 6); // points into the buffer
    char small[5];
    // The text is cut to four characters and a zero to fit, but the position passes the whole
    // stored string, so what follows could still be read correctly.
    EXPECT_EQ(buffer.getStringInto(small, sizeof small), small);
    EXPECT_STREQ(small, "trun");
    EXPECT_EQ(buffer.remaining(), 0);
}

TEST(ByteBufferTest, MalformedStringsAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // In the first row the length of 4 takes in the final zero and leaves none for the terminator:
    // 2 + 4 + 1 = 7 bytes are needed and 6 are there. The length 0x8000 is read as 32768, not as a
    // negative number.
    const Case cases[] = {
        {"length past the limit", {0, 4, 'a', 'b', 'c', 0}},
        {"no room for the terminator", {0, 3, 'a', 'b', 'c'}},
        {"terminator not zero", {0, 3, 'a', 'b', 'c', 'd'}},
        {"length with the high bit", {0x80, 0, 'a', 0}},
        {"half a length", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes in(c.bytes, kBigEndian);
        EXPECT_THROW(in.buffer.getString(), BufferException);
        char out[4];
        EXPECT_THROW(in.buffer.getStringInto(out, sizeof out), BufferException);
        // A refused string leaves the position before its length, including when the length itself
        // was readable.
        EXPECT_EQ(in.buffer.position(), 0);
    }
}

TEST(ByteBufferTest, LongStringsUseTheWholeUnsignedLength) {
    // 40000 is more than a signed 16-bit number can hold, so this fails if the length is read as
    // signed. The capacity is the text plus 2 bytes of length and the zero.
    const std::string text(40000, 'x');
    ByteBuffer buffer(40003);
    buffer.putString(text.c_str());
    buffer.flip();
    EXPECT_EQ(std::string(buffer.getString()), text);
    EXPECT_EQ(buffer.remaining(), 0);

    const std::string tooLong(65536, 'y');
    // There is room enough for the text, so the refusal comes from its length: 65536 is one more
    // than 16 bits can express.
    ByteBuffer big(70000);
    EXPECT_THROW(big.putString(tooLong.c_str()), BufferException);
    EXPECT_EQ(big.position(), 0);
}

TEST(ByteBufferTest, Bools) {
    ByteBuffer buffer(2);
    buffer.putBool(true).putBool(false);
    EXPECT_EQ(written(buffer), (std::vector<uint8_t>{0xFF, 0}));
    // True is written as 0xFF, but on reading, 0x01 and 0x80 count as true as well.
    Bytes in({0x01, 0x00, 0x80}, kBigEndian);
    EXPECT_TRUE(in.buffer.getBool());
    EXPECT_FALSE(in.buffer.getBool());
    EXPECT_TRUE(in.buffer.getBool());
}

TEST(ByteBufferTest, PutBufferCopiesTheRemainingBytesOnly) {
    std::vector<uint8_t> memory{1, 2, 3, 4, 5, 6};
    ByteBuffer source(6, memory.data());
    // Position 1 and limit 4 leave the bytes 2, 3 and 4 to copy. The source's position does not
    // move, so the same bytes can be offered again to the smaller target, which has room for two
    // and takes none.
    source.setPosition(1);
    source.setLimit(4);
    ByteBuffer target(8);
    target.put(9).putBuffer(source);
    EXPECT_EQ(written(target), (std::vector<uint8_t>{9, 2, 3, 4}));
    EXPECT_EQ(source.position(), 1);

    ByteBuffer tooSmall(2);
    EXPECT_THROW(tooSmall.putBuffer(source), BufferException);
    EXPECT_EQ(tooSmall.position(), 0);
}

TEST(ByteBufferTest, MarkResetFlipClear) {
    ByteBuffer buffer(8);
    buffer.putInt(0x11223344);
    buffer.flip();
    EXPECT_EQ(buffer.limit(), 4);
    EXPECT_EQ(buffer.position(), 0);
    buffer.skip(1);
    buffer.mark();
    // The native order stored 44 33 22 11, and skipping one byte puts the mark on 0x33. Reset
    // returns to it, and reading that byte again leaves the position at 2, which the next flip
    // takes as its limit.
    EXPECT_EQ(buffer.get(), 0x33);
    EXPECT_EQ(buffer.get(), 0x22);
    buffer.reset();
    EXPECT_EQ(buffer.position(), 1);
    EXPECT_EQ(buffer.get(), 0x33);
    buffer.flip(); // drops the mark
    EXPECT_EQ(buffer.limit(), 2);
    EXPECT_THROW(buffer.reset(), BufferException);

    buffer.mark();
    // Clearing goes back to position 0 and the full capacity, and drops the mark just set.
    buffer.clear();
    EXPECT_EQ(buffer.position(), 0);
    EXPECT_EQ(buffer.limit(), 8);
    EXPECT_THROW(buffer.reset(), BufferException);
}

TEST(ByteBufferTest, PositionLimitAndSkipStayWithinTheStorage) {
    ByteBuffer buffer(8);
    buffer.setLimit(4);
    EXPECT_THROW(buffer.skip(5), BufferException);
    EXPECT_THROW(buffer.skip(-1), BufferException);
    // Skipping is bounded by the limit, whereas setPosition and setLimit are bounded by the
    // capacity. That is why 8 is accepted as a position below while the limit is still 4.
    buffer.skip(4);
    EXPECT_EQ(buffer.remaining(), 0);
    EXPECT_THROW(buffer.setLimit(9), BufferException);
    EXPECT_THROW(buffer.setLimit(-1), BufferException);
    EXPECT_THROW(buffer.setPosition(9), BufferException);
    EXPECT_THROW(buffer.setPosition(-1), BufferException);
    buffer.setPosition(8);
    EXPECT_EQ(buffer.position(), 8);

    buffer.setPosition(3);
    // The mark at 3 lies behind the new limit of 2, so it is dropped rather than moved, and reset
    // throws.
    buffer.mark();
    buffer.setLimit(2); // the position and the mark follow the limit
    EXPECT_EQ(buffer.position(), 2);
    EXPECT_THROW(buffer.reset(), BufferException);
}

TEST(ByteBufferTest, WrapRestartsOnCallerMemory) {
    ByteBuffer buffer(4);
    buffer.put(1);
    buffer.mark();
    std::array<uint8_t, 3> memory{0x06, 0x17, 0xFF};
    // Wrapping replaces the owned storage together with capacity, limit, order, position and mark.
    // The reset below throws because the mark belonged to the old content.
    buffer.wrap(memory.data(), 3, kBigEndian);
    EXPECT_TRUE(buffer.isWrapped());
    EXPECT_EQ(buffer.order(), kBigEndian);
    EXPECT_EQ(buffer.capacity(), 3);
    EXPECT_EQ(buffer.limit(), 3);
    EXPECT_THROW(buffer.reset(), BufferException);
    EXPECT_EQ(buffer.getShort(), 0x0617);
}

TEST(ByteBufferTest, ExpandCopiesIntoLargerOwnedStorage) {
    ByteBuffer buffer(4);
    buffer.putInt(0x01020304);
    // The argument is the growth, not the new size: 4 + 4 = 8. The limit follows the capacity and
    // the position stays, so writing goes on behind the bytes copied over.
    buffer.expand(4);
    EXPECT_EQ(buffer.capacity(), 8);
    EXPECT_EQ(buffer.limit(), 8);
    EXPECT_EQ(buffer.position(), 4);
    buffer.putInt(0x05060708);
    buffer.flip();
    // The two words lie one after the other, each with its lowest byte first, so read as one
    // number the second word becomes the upper half.
    EXPECT_EQ(buffer.getLong(), 0x0506070801020304);
    EXPECT_THROW(buffer.expand(-1), BufferException);
    EXPECT_EQ(buffer.capacity(), 8);

    std::array<uint8_t, 2> memory{7, 8};
    ByteBuffer wrapped(2, memory.data());
    // Growing a wrapped buffer copies the content into storage of its own, and later writes no
    // longer reach the caller.
    wrapped.expand(2);
    EXPECT_FALSE(wrapped.isWrapped());
    wrapped.putInt(0);
    EXPECT_EQ(memory, (std::array<uint8_t, 2>{7, 8})); // the caller's memory is left alone
}

// The buffer begins with capacity 0 and grows in its overrides alone. A composite put that wrote
// to the storage directly, or checked the room before calling them, would throw here. Whoever
// changes one must keep it on the virtual puts.
TEST(ByteBufferTest, CompositePutsGoThroughTheOverridablePrimitives) {
    GrowingBuffer buffer;
    buffer.setOrder(kBigEndian);
    buffer.putBool(true).putString("ab").putDate(Date(2024, 2, 29)).putBitMask32(BitMask32(5));
    EXPECT_EQ(written(buffer),
              (std::vector<uint8_t>{0xFF, 0, 2, 'a', 'b', 0, 0x07, 0xE8, 2, 29, 0, 0, 0, 5}));
}

// Dates and times take 4 bytes, a date with time 8 and an interval 16. The ordinary time has its
// unused byte before the hour, the pad-last form has it after the second, so the two are not
// interchangeable.
TEST(ByteBufferTest, DatesAndTimes) {
    ByteBuffer buffer(64);
    buffer.setOrder(kBigEndian);
    DateTime begin(2024, 5, 17, 12, 30, 59, 3600);
    DateTime end(2024, 5, 18, 0, 0, 1, -7200);
    buffer.putDate(Date(2024, 5, 17));
    buffer.putTime(Time(12, 30, 59, 3600));
    buffer.putDateTime(begin);
    buffer.putInterval(Interval(begin, end));
    buffer.putDateTimePadLast(end);
    EXPECT_EQ(buffer.position(), 4 + 4 + 8 + 16 + 8);
    const std::vector<uint8_t> all = written(buffer);
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 8),
              (std::vector<uint8_t>{0x07, 0xE8, 5, 17, 0, 12, 30, 59})); // the zone is never sent
    EXPECT_EQ(std::vector<uint8_t>(all.end() - 8, all.end()),
              (std::vector<uint8_t>{0x07, 0xE8, 5, 18, 0, 0, 1, 0}));

    buffer.flip();
    EXPECT_EQ(buffer.getDate(), Date(2024, 5, 17));
    Time time = buffer.getTime();
    EXPECT_EQ(time, Time(12, 30, 59, 0));
    EXPECT_EQ(time.getZone(), 0);
    // Equal to the original although the zone of 3600 was not among the bytes, so the comparison
    // does not reveal a lost zone.
    EXPECT_EQ(buffer.getDateTime(), begin);
    Interval interval = buffer.getInterval();
    EXPECT_EQ(interval.getBegin(), begin);
    EXPECT_EQ(interval.getEnd(), end);
    EXPECT_EQ(buffer.getDateTimePadLast(), end);
    EXPECT_EQ(buffer.remaining(), 0);
}

TEST(ByteBufferTest, DateAndTimeOrderFollowsTheBuffer) {
    ByteBuffer buffer(4);
    buffer.putDate(Date(2024, 1, 2));
    // The year 2024 is 0x07E8 and follows the buffer's order; month and day are single bytes and
    // stay in place.
    EXPECT_EQ(written(buffer), (std::vector<uint8_t>{0xE8, 0x07, 1, 2}));
    buffer.flip();
    EXPECT_EQ(buffer.getDate(), Date(2024, 1, 2));
}

// Date and time are judged separately, so a bad month leaves the time usable and a bad hour leaves
// the date. Year 0 and second 61 are still accepted, a negative year and second 62 are not.
TEST(ByteBufferTest, OutOfRangeDatesAndTimesReadAsInvalid) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool validDate;
        bool validTime;
    };
    const Case cases[] = {
        {"valid", {0x07, 0xE8, 12, 31, 0xAB, 23, 59, 61}, true, true},
        {"month 13", {0x07, 0xE8, 13, 1, 0, 0, 0, 0}, false, true},
        {"month 0", {0x07, 0xE8, 0, 1, 0, 0, 0, 0}, false, true},
        {"day 0", {0x07, 0xE8, 1, 0, 0, 0, 0, 0}, false, true},
        {"day 32", {0x07, 0xE8, 1, 32, 0, 0, 0, 0}, false, true},
        {"negative year", {0x80, 0x00, 1, 1, 0, 0, 0, 0}, false, true},
        {"year 0", {0x00, 0x00, 1, 1, 0, 0, 0, 0}, true, true},
        {"hour 24", {0x07, 0xE8, 1, 1, 0, 24, 0, 0}, true, false},
        {"minute 60", {0x07, 0xE8, 1, 1, 0, 0, 60, 0}, true, false},
        {"second 62", {0x07, 0xE8, 1, 1, 0, 0, 0, 62}, true, false},
        {"second 200", {0x07, 0xE8, 1, 1, 0, 0, 0, 200}, true, false},
        {"hour 0xFF", {0x07, 0xE8, 1, 1, 0, 0xFF, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes in(c.bytes, kBigEndian);
        DateTime dateTime = in.buffer.getDateTime();
        // An invalid value does not throw, and its 8 bytes are consumed, so the reader stays in
        // step with the data.
        EXPECT_EQ(in.buffer.position(), 8);
        EXPECT_EQ(dateTime.getDate() == Date::invalid(), !c.validDate);
        EXPECT_EQ(dateTime.getTime().getWord() == Time::invalid().getWord(), !c.validTime);
    }

    // The leading 5 lies in the unused byte and must affect neither the time nor the zone.
    Bytes time({5, 12, 30, 59}, kBigEndian);
    Time read = time.buffer.getTime();
    EXPECT_EQ(read, Time(12, 30, 59, 0));
    EXPECT_EQ(read.getZone(), 0);
}

TEST(ByteBufferTest, PadLastTimeIsNotChecked) {
    // The date still goes through its check and becomes invalid for month 13, while 25:61:99 is
    // handed over as it stands. The final 0xAA is the pad and is ignored, so callers must check
    // such a time themselves.
    Bytes in({0x07, 0xE8, 13, 1, 25, 61, 99, 0xAA}, kBigEndian);
    DateTime dateTime = in.buffer.getDateTimePadLast();
    EXPECT_EQ(dateTime.getDate(), Date::invalid());
    EXPECT_EQ(dateTime.getHour(), 25);
    EXPECT_EQ(dateTime.getMinute(), 61);
    EXPECT_EQ(dateTime.getSecond(), 99);
    EXPECT_EQ(in.buffer.position(), 8);
}

TEST(ByteBufferTest, BitMasksInBothOrders) {
    for (int32_t order : {kBigEndian, nativeOrder()}) {
        ByteBuffer buffer(4);
        buffer.setOrder(order);
        // The value has its highest bit set, which shows that the flags pass through unchanged in
        // both orders.
        buffer.putBitMask32(BitMask32(0x80000005));
        EXPECT_EQ(written(buffer), order == kBigEndian ? (std::vector<uint8_t>{0x80, 0, 0, 5})
                                                       : (std::vector<uint8_t>{5, 0, 0, 0x80}));
        buffer.flip();
        EXPECT_EQ(buffer.getBitMask32().getFlags(), 0x80000005u);
    }
}
