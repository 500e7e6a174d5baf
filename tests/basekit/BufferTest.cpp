/*
 * Checks a cursor over the caller's memory that reads and writes numbers in a chosen byte order,
 * at the position or at a given offset. The two directions treat the limit differently. A read
 * past it throws and leaves the position where it was, while a write past it is dropped whole and
 * a relative one still moves the position. The position can therefore end up beyond the limit, and
 * reads from there throw. Several tests give the buffer less than the array holds, so the bytes
 * behind it show any overrun.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "basekit/Buffer.h"
#include "basekit/BufferException.h"

namespace {
constexpr int32_t kBigEndian = 1;

std::vector<uint8_t> bytesOf(const uint8_t* data, size_t n) {
    return std::vector<uint8_t>(data, data + n);
}
} // namespace

// The values take 1 + 2 + 4 + 8 = 15 bytes and fill the memory exactly. An order of 7 gives the
// same bytes as big-endian, and the native row expects a little-endian host.
TEST(BufferTest, TypedValuesInBothOrders) {
    struct Case {
        int32_t order;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {kBigEndian,
         {0x81, 0x06, 0x17, 0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {nativeOrder(),
         {0x81, 0x17, 0x06, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {7, {0x81, 0x06, 0x17, 0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        std::array<uint8_t, 15> memory{};
        Buffer buffer(memory.data(), 15, c.order);
        buffer.putInt8(static_cast<int8_t>(0x81));
        buffer.putInt16(0x0617);
        buffer.putInt32(0x01020304);
        buffer.putInt64(0x0102030405060708);
        EXPECT_EQ(buffer.position(), 15);
        EXPECT_EQ(bytesOf(memory.data(), 15), c.expected);

        buffer.setPosition(0);
        EXPECT_EQ(buffer.getInt8(), static_cast<int8_t>(0x81));
        EXPECT_EQ(buffer.getInt16(), 0x0617);
        EXPECT_EQ(buffer.getInt32(), 0x01020304);
        EXPECT_EQ(buffer.getInt64(), 0x0102030405060708);
        // The same values are read again at their offsets 1, 3 and 7, which must not move the
        // position from 15.
        EXPECT_EQ(buffer.getInt16At(1), 0x0617);
        EXPECT_EQ(buffer.getInt32At(3), 0x01020304);
        EXPECT_EQ(buffer.getInt64At(7), 0x0102030405060708);
        EXPECT_EQ(buffer.position(), 15);
    }
}

TEST(BufferTest, AbsoluteAccessKeepsThePosition) {
    std::array<uint8_t, 16> memory{};
    Buffer buffer(memory.data(), 16, kBigEndian);
    buffer.setPosition(3);
    buffer.putInt32At(8, -2);
    buffer.putInt16At(0, 0x1234);
    buffer.putInt8At(2, 9);
    // The -2 is read as 32 bits and widened with its sign before the wider write covers the same
    // place, so the 64-bit value is -2 too.
    buffer.putInt64At(8, buffer.getInt32At(8));
    EXPECT_EQ(buffer.position(), 3);
    EXPECT_EQ(buffer.getInt64At(8), -2);
    EXPECT_EQ(buffer.getInt16At(0), 0x1234);
    EXPECT_EQ(buffer.getInt8At(2), 9);
}

TEST(BufferTest, WritesPastTheLimitAreRefusedButThePositionAdvances) {
    std::array<uint8_t, 8> memory{};
    memory.fill(0xEE);
    Buffer buffer(memory.data(), 6, nativeOrder());
    buffer.setPosition(4);
    // Four bytes from position 4 would end at 8, past the limit of 6. Not even the two bytes that
    // fit are written.
    buffer.putInt32(0x01020304);
    EXPECT_EQ(buffer.position(), 8);
    // These four would end at 7 or start before 0, and none of them may change a byte or the
    // position.
    buffer.putInt16At(5, 0x0102);
    buffer.putInt8At(-1, 1);
    buffer.writeAt(0, "abcdefg", 7);
    buffer.fillAt(2, 0, 5);
    EXPECT_EQ(memory, (std::array<uint8_t, 8>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

    buffer.putInt16At(4, 0x0102); // exactly up to the limit
    EXPECT_EQ(memory[4], 0x02);
    EXPECT_EQ(memory[5], 0x01);
    EXPECT_EQ(memory[6], 0xEE);
}

TEST(BufferTest, FillSetsBytesAndAdvances) {
    std::array<uint8_t, 6> memory{};
    Buffer buffer(memory.data(), 6, nativeOrder());
    buffer.putInt8(1);
    buffer.fill(0x5A, 3);
    // The offset comes first here, then the value and the count. Byte 5 is set while the position
    // stays at 4.
    buffer.fillAt(5, 0x77, 1);
    EXPECT_EQ(buffer.position(), 4);
    EXPECT_EQ(memory, (std::array<uint8_t, 6>{1, 0x5A, 0x5A, 0x5A, 0, 0x77}));
    buffer.fill(0x11, 3); // refused: would reach past the limit
    EXPECT_EQ(buffer.position(), 7);
    EXPECT_EQ(memory[4], 0);
}

TEST(BufferTest, ReadsPastTheLimitThrowAndKeepThePosition) {
    std::array<uint8_t, 8> memory{1, 2, 3, 4, 5, 6, 7, 8};
    Buffer buffer(memory.data(), 6, kBigEndian);
    buffer.setPosition(3);
    // Three bytes are left between position 3 and the limit. After the refused calls the 2-byte
    // and the 1-byte read use up exactly these three, which proves that the failures consumed
    // nothing.
    EXPECT_THROW(buffer.getInt32(), BufferException);
    EXPECT_EQ(buffer.position(), 3);
    EXPECT_THROW(buffer.getInt64(), BufferException);
    EXPECT_THROW(buffer.advance(4), BufferException);
    EXPECT_THROW(buffer.advance(-1), BufferException);
    EXPECT_EQ(buffer.getInt16(), 0x0405);
    EXPECT_EQ(buffer.getInt8(), 6);
    EXPECT_THROW(buffer.getInt8(), BufferException);

    EXPECT_THROW(buffer.getInt32At(3), BufferException);
    EXPECT_THROW(buffer.getInt16At(-1), BufferException);
    EXPECT_THROW(buffer.getInt64At(0), BufferException);
    EXPECT_EQ(buffer.getInt16At(4), 0x0506);
    // An offset equal to the limit is allowed, as it points just behind the last byte; one further
    // is refused.
    EXPECT_THROW(buffer.pointerAt(7), BufferException);
    EXPECT_EQ(buffer.pointerAt(6), memory.data() + 6);

    buffer.setPosition(10); // after refused writes
    // The bytes left are now 6 - 10 = -4, and a negative count must be refused just as zero is.
    EXPECT_THROW(buffer.getInt8(), BufferException);
}

TEST(BufferTest, DefaultBufferHasNothingToRead) {
    Buffer buffer;
    EXPECT_EQ(buffer.position(), 0);
    EXPECT_EQ(buffer.order(), nativeOrder());
    EXPECT_THROW(buffer.getInt8(), BufferException);
    buffer.putInt32(5); // refused silently
    EXPECT_EQ(buffer.position(), 4);
}

TEST(BufferTest, AttachRestartsOnNewMemory) {
    std::array<uint8_t, 4> first{};
    std::array<uint8_t, 4> second{};
    Buffer buffer(first.data(), 4, nativeOrder());
    buffer.putInt16(1);
    // Memory, limit, order and position are all replaced, so nothing of the first buffer's state
    // carries over.
    buffer.attach(second.data(), 2, kBigEndian);
    EXPECT_EQ(buffer.position(), 0);
    EXPECT_EQ(buffer.order(), kBigEndian);
    buffer.putInt16(0x0102);
    // Advancing by 0 is allowed even at the limit and gives the address of the position.
    EXPECT_EQ(buffer.advance(0), second.data() + 2);
    buffer.putInt8(3); // past the new limit of 2
    EXPECT_EQ(second, (std::array<uint8_t, 4>{1, 2, 0, 0}));
    EXPECT_EQ(first[0], 1);
}
