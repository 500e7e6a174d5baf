/*
 * Checks the fixed 128-byte text record: its defaults, its big-endian layout, the round trip
 * through a Buffer and the limit on the text. The layout test fills a record, inspects chosen
 * bytes of the serialized form and then reads it back, while the limit test feeds the reader raw
 * bytes that no setter produced.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "basekit/Buffer.h"
#include "basekit/BufferException.h"
#include "codec/TextInFrame.h"

namespace {
constexpr int32_t BigEndian = 1;
}

TEST(TextInFrameTest, NewRecord) {
    TextInFrame frame;
    EXPECT_EQ(frame.getSerializedSize(), 128);
    EXPECT_EQ(frame.type(), 3);
    EXPECT_TRUE(frame.channelMask().isEmpty());
    EXPECT_EQ(frame.dateTime(), DateTime::invalid());
    EXPECT_STREQ(frame.text(), "");
}

TEST(TextInFrameTest, RecordLayoutAndRoundTrip) {
    TextInFrame frame;
    frame.setSequence(7);
    frame.setHeaderWord(0x01020304);
    frame.setChannelMask(BitMask32(0x4));
    frame.setSecondMask(BitMask32(0x10));
    frame.setMediaID(0x0A0B0C0D0E0F1011ull);
    frame.setDateTime(DateTime(2023, 12, 31, 23, 59, 58, 0));
    frame.setWord52(0x99);
    frame.setTransactionStart(true);
    frame.setTransactionEnd(true);
    // Clearing the start flag after both were set must leave the end flag alone; byte 59 is then
    // 0x2.
    frame.setTransactionStart(false);
    frame.setText("COFFEE 2.50");

    std::array<uint8_t, 128> memory;
    // The fill makes unwritten bytes visible, so the zeros expected below must come from serialize
    // itself.
    memory.fill(0xEE);
    Buffer out(memory.data(), 128, BigEndian);
    frame.serialize(out);
    EXPECT_EQ(out.position(), 128);
    EXPECT_EQ(memory[1], 3);
    // Numbers are stored high byte first, so a small value shows up in the last byte of its field:
    // the sequence in byte 3, the channel mask in byte 11.
    EXPECT_EQ(memory[3], 7);
    EXPECT_EQ(memory[11], 0x4);
    for (int i : {12, 13, 14, 15, 40, 47, 124, 127}) {
        EXPECT_EQ(memory[i], 0) << i;
    }
    EXPECT_EQ(memory[16], 0x0A);
    EXPECT_EQ(memory[51], 0x10);
    EXPECT_EQ(memory[55], 0x99);
    EXPECT_EQ(memory[59], 0x2);
    // Eleven characters and the closing zero make the 12 bytes.
    EXPECT_EQ(std::memcmp(memory.data() + 60, "COFFEE 2.50\0", 12), 0);
    EXPECT_EQ(memory[123], 0);

    // This array starts zeroed instead of 0xEE, so equality also shows that the output does not
    // depend on what the memory held before.
    std::array<uint8_t, 128> again{};
    Buffer at(again.data(), 128, BigEndian);
    frame.serializeAt(at, 0);
    EXPECT_EQ(again, memory);

    TextInFrame read;
    Buffer in(memory.data(), 128, BigEndian);
    read.deserialize(in);
    EXPECT_EQ(in.position(), 128);
    EXPECT_EQ(read.sequence(), 7);
    EXPECT_EQ(read.headerWord(), 0x01020304u);
    EXPECT_EQ(read.mediaID(), 0x0A0B0C0D0E0F1011ull);
    EXPECT_EQ(read.dateTime(), frame.dateTime());
    EXPECT_EQ(read.secondMask(), BitMask32(0x10));
    EXPECT_EQ(read.word52(), 0x99u);
    EXPECT_FALSE(read.isTransactionStart());
    EXPECT_TRUE(read.isTransactionEnd());
    EXPECT_STREQ(read.text(), "COFFEE 2.50");
}

TEST(TextInFrameTest, TextKeepsAtMost63Characters) {
    std::array<uint8_t, 128> memory{};
    // Fills the whole text field, bytes 60 to 123, leaving no closing zero. The reader must supply
    // one itself, which costs the 64th character; setText cuts a longer string to the same 63.
    std::memset(memory.data() + 60, 'x', 64);
    TextInFrame read;
    Buffer in(memory.data(), 128, BigEndian);
    read.deserializeAt(in, 0);
    EXPECT_EQ(std::strlen(read.text()), 63u);

    const std::string longText(100, 'y');
    TextInFrame frame;
    frame.setText(longText.c_str());
    EXPECT_EQ(std::string(frame.text()), longText.substr(0, 63));
}

TEST(TextInFrameTest, ShortBufferIsRefused) {
    // One byte less than a record needs.
    std::array<uint8_t, 127> memory{};
    Buffer in(memory.data(), 127, BigEndian);
    TextInFrame frame;
    EXPECT_THROW(frame.deserialize(in), BufferException);
}
