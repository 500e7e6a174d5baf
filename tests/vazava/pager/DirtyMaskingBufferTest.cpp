/*
 * Checks typed access in both byte orders, then the buffer variant that records which blocks of an
 * image were written. The mask cases attach a 4096-byte image, write or mark a range and compare
 * the mask as text, where the first digit after 0b stands for block 0. Blocks are 512 bytes here,
 * so eight digits cover an image. Dirty ranges are then derived from the same mask as byte offsets
 * and lengths.
 */
#include "vazava/pager/DirtyMaskingBuffer.h"

#include <gtest/gtest.h>

#include "basekit/FormatableBuffer.h"

namespace {
std::string maskText(const DirtyMaskingBuffer& buffer) {
    // The text has room for a 1024-bit mask with its prefix, and the returned string is a copy
    // that outlives this local buffer.
    FormatableBuffer<1100> text;
    buffer.dirtyMask().toString(text);
    return text.getString();
}
} // namespace

TEST(StorageBufferTest, ByteOrderOfTypedAccess) {
    uint8_t big[64 + 8] = {}, little[64 + 8] = {};
    Buffer be(big, sizeof(big), 1), le(little, sizeof(little), 2);
    be.putInt32At(60, 0x11223344);
    le.putInt32At(60, 0x11223344);
    EXPECT_EQ(big[60], 0x11);
    EXPECT_EQ(big[63], 0x44);
    EXPECT_EQ(little[60], 0x44);
    EXPECT_EQ(little[63], 0x11);
    EXPECT_EQ(be.getInt32At(60), 0x11223344);
    EXPECT_EQ(le.getInt32At(60), 0x11223344);

    // Byte i of this value is i + 1 when the most significant byte comes first, so one loop checks
    // all eight places.
    be.putInt64At(0, 0x0102030405060708LL);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(big[i], i + 1) << i;
    }
}

TEST(StorageBufferTest, WritesMarkTheBlocksTheyTouch) {
    struct Case {
        int32_t offset;
        int32_t length;
        const char* mask;
    } cases[] = {
        {510, 4, "0b11000000"},  // straddles blocks 0 and 1
        {512, 16, "0b01000000"}, // block 1 only
        {4090, 16, "0b00000000"}, // beyond the limit: written nowhere, marked nowhere
        {100, 0, "0b00000000"},  // nothing written
        {0, 4096, "0b11111111"},
    };
    static uint8_t image[4096];
    for (const Case& c : cases) {
        DirtyMaskingBuffer buffer;
        buffer.attach(image, sizeof(image), 1, 1);
        std::vector<uint8_t> bytes(static_cast<size_t>(c.length), 0xAB);
        // The image is shared by the cases, so its last byte is reset before each write; the value
        // read after the loop then comes from the 0+4096 case.
        image[4095] = 0;
        buffer.writeAt(c.offset, bytes.data(), c.length);
        EXPECT_EQ(maskText(buffer), c.mask) << c.offset << "+" << c.length;
        EXPECT_EQ(buffer.blockSize(), 512u);
    }
    EXPECT_EQ(image[4095], 0xAB); // only the last whole write reached it
}

TEST(StorageBufferTest, TypedPutsAndFillsMarkToo) {
    static uint8_t image[4096];
    DirtyMaskingBuffer buffer;
    buffer.attach(image, sizeof(image), 2, 1);
    buffer.putInt16At(1024, 7);
    // The fill starts at the position: 3584 / 512 is block 7, and the put at 1024 falls in block
    // 2.
    buffer.setPosition(3584);
    buffer.fill(0, 8);
    EXPECT_EQ(maskText(buffer), "0b00100001");
    buffer.clearDirty();
    EXPECT_TRUE(buffer.dirtyMask().isClean());
}

TEST(StorageBufferTest, DirtyRangesAreTheRunsOfDirtyBlocks) {
    static uint8_t image[4096];
    DirtyMaskingBuffer buffer;
    buffer.attach(image, sizeof(image), 1, 1);
    std::vector<DirtyRange> ranges;
    buffer.dirtyRanges(ranges);
    EXPECT_TRUE(ranges.empty());

    // Blocks 1 and 2 touch and merge into one range of 1024 bytes at 512, while 4 and 7 stay
    // ranges of their own.
    for (uint32_t block : {1u, 2u, 4u, 7u}) {
        buffer.markDirty(block * 512, 1);
    }
    EXPECT_EQ(maskText(buffer), "0b01101001");
    buffer.dirtyRanges(ranges);
    EXPECT_EQ(ranges, (std::vector<DirtyRange>{{512, 1024}, {2048, 512}, {3584, 512}}));

    buffer.markDirty(0, 4096);
    EXPECT_TRUE(buffer.dirtyMask().isAllSet());
    ranges.clear();
    buffer.dirtyRanges(ranges);
    EXPECT_EQ(ranges, (std::vector<DirtyRange>{{0, 4096}}));
}

TEST(StorageBufferTest, MaskResizeAndTextForm) {
    DirtyMask mask;
    mask.resize(4);
    mask.set(31);
    mask.resize(1); // keeps the array, lowers the count and clears every bit
    EXPECT_EQ(mask.byteCount(), 1u);
    EXPECT_TRUE(mask.isClean());
    mask.set(0);
    mask.set(2);
    FormatableBuffer<64> text;
    mask.toString(text);
    EXPECT_STREQ(text.getString(), "0b10100000");

    DirtyMask none;
    // A mask without bits is clean and fully set at once, so callers must not treat the two
    // answers as opposites.
    EXPECT_TRUE(none.isClean());
    EXPECT_TRUE(none.isAllSet());
}
