/*
 * Checks how a DataFrame becomes a 128-byte little-endian record and back. The main test fills the
 * fields, serializes them, compares single bytes with known values, then writes the same record at
 * an offset and reads it into a second object. The other tests cover the defaults, the text limit
 * and a buffer that is too short.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "basekit/Buffer.h"
#include "basekit/BufferException.h"
#include "codec/DataFrame.h"

namespace {
// Byte order given to every Buffer here. The byte checks depend on it: the low byte 0x08 of the
// media ID lands first, at 12, and its high byte 0x01 at 19.
constexpr int32_t LittleEndian = 2;
}

TEST(DataFrameTest, NewRecord) {
    DataFrame frame;
    EXPECT_EQ(frame.getSerializedSize(), 128);
    EXPECT_EQ(frame.type(), 4);
    EXPECT_EQ(frame.dataWordA(), 0u);
    EXPECT_STREQ(frame.text(), "");
}

TEST(DataFrameTest, RecordLayoutAndRoundTrip) {
    DataFrame frame;
    frame.setSequence(2);
    frame.setStreamID(0x11);
    frame.setChannelMask(BitMask32(0x8));
    frame.setMediaID(0x0102030405060708ull);
    frame.setDateTime(DateTime(2020, 2, 29, 1, 2, 3, 0));
    frame.setEventMask(BitMask32(0x30));
    frame.setDataWordA(0xA1A2A3A4);
    frame.setDataByte(0x5B);
    // A code takes one byte in the record, so 0x1234 comes back as 0x34 and 0xFFFFFF01 as 0x01.
    const uint32_t codes[3] = {0x1234, 0xFFFFFF01, 0x7F};
    frame.setCodes(codes);
    frame.setDataWordB(0xB1B2B3B4);
    frame.setText("GPS 37.5 N");

    std::array<uint8_t, 128> memory;
    // The non-zero fill proves that serialize itself clears the rest of the text field; otherwise
    // memory[123] would still be 0xEE.
    memory.fill(0xEE);
    Buffer out(memory.data(), 128, LittleEndian);
    frame.serialize(out);
    EXPECT_EQ(out.position(), 128);
    EXPECT_EQ(memory[0], 4);
    EXPECT_EQ(memory[12], 0x08);
    EXPECT_EQ(memory[19], 0x01);
    EXPECT_EQ(memory[28], 0x30);
    EXPECT_EQ(memory[32], 0xA4);
    EXPECT_EQ(memory[36], 0x5B);
    EXPECT_EQ(memory[37], 0x34);
    EXPECT_EQ(memory[38], 0x01);
    EXPECT_EQ(memory[39], 0x7F);
    // Eleven bytes include the terminator. The text field spans 40 to 123, right up to data word B
    // at 124.
    EXPECT_EQ(std::memcmp(memory.data() + 40, "GPS 37.5 N\0", 11), 0);
    EXPECT_EQ(memory[123], 0);
    EXPECT_EQ(memory[124], 0xB4);

    std::array<uint8_t, 136> shifted{};
    Buffer at(shifted.data(), 136, LittleEndian);
    // 8 + 128 = 136, so the record ends exactly at the end of the buffer.
    frame.serializeAt(at, 8);
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), shifted.begin() + 8));

    DataFrame read;
    Buffer in(shifted.data(), 136, LittleEndian);
    read.deserializeAt(in, 8);
    EXPECT_EQ(read.sequence(), 2);
    EXPECT_EQ(read.streamID(), 0x11u);
    EXPECT_EQ(read.channelMask(), BitMask32(0x8));
    EXPECT_EQ(read.mediaID(), 0x0102030405060708ull);
    EXPECT_EQ(read.dateTime(), frame.dateTime());
    EXPECT_EQ(read.eventMask(), BitMask32(0x30));
    EXPECT_EQ(read.dataWordA(), 0xA1A2A3A4u);
    EXPECT_EQ(read.dataByte(), 0x5B);
    EXPECT_EQ(read.codes()[0], 0x34);
    EXPECT_EQ(read.codes()[1], 0x01);
    EXPECT_EQ(read.codes()[2], 0x7F);
    EXPECT_EQ(read.dataWordB(), 0xB1B2B3B4u);
    EXPECT_STREQ(read.text(), "GPS 37.5 N");
}

TEST(DataFrameTest, TextKeepsAtMost83Characters) {
    std::array<uint8_t, 128> memory{};
    // Fills all 84 bytes of the text field without a terminator, so the reader has to end the
    // string itself.
    std::memset(memory.data() + 40, 'z', 84);
    DataFrame read;
    Buffer in(memory.data(), 128, LittleEndian);
    read.deserialize(in);
    EXPECT_EQ(std::strlen(read.text()), 83u);

    DataFrame frame;
    frame.setText(std::string(90, 'q').c_str());
    EXPECT_EQ(std::strlen(frame.text()), 83u);
}

TEST(DataFrameTest, ShortBufferIsRefused) {
    std::array<uint8_t, 100> memory{};
    Buffer in(memory.data(), 100, LittleEndian);
    DataFrame frame;
    EXPECT_THROW(frame.deserialize(in), BufferException);
}
