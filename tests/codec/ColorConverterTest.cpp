/*
 * Converts small planar YUV 4:2:0 pictures to 24-bit BGR and compares the bytes with known
 * results. Flat pictures check the colour arithmetic, and a picture of two rows and two tints
 * checks where rows and chroma end up. Another test compares padded rows with packed ones, and the
 * last checks that a refused size leaves the output untouched.
 */
#include "codec/ColorConverter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PixelCase {
    uint8_t y, u, v;
    uint8_t r, g, b;
};

// One picture of 4 x 2 pixels of the same sample values; answers the B, G, R of its first pixel.
std::vector<uint8_t> convertFlat(uint8_t y, uint8_t u, uint8_t v) {
    // 4 x 2 pixels need 8 luma samples but only 2 of each chroma, one for every 2 x 2 block.
    const std::vector<uint8_t> yPlane(8, y), uPlane(2, u), vPlane(2, v);
    // The filler 0x11 is none of the expected values, so a byte left unwritten fails the
    // comparison.
    std::vector<uint8_t> out(24, 0x11);
    EXPECT_TRUE(
        ColorConverter().yuv420ToBgr24(yPlane.data(), uPlane.data(), vPlane.data(), out.data(), 4, 2));
    return out;
}

TEST(ColorConverterTest, ConvertsLimitedRangeBt601WithTruncatedTables) {
    // Results are cut, not rounded, and then clamped: Y = 235 gives 1.164 x 219 = 254.9, so 254,
    // while Y = 255 gives about 278 and ends at 255.
    const PixelCase cases[] = {
        {16, 128, 128, 0, 0, 0},        {235, 128, 128, 254, 254, 254}, {255, 128, 128, 255, 255, 255},
        {128, 128, 128, 130, 130, 130}, {81, 90, 240, 254, 0, 0},       {0, 0, 0, 0, 135, 0},
        {255, 255, 255, 255, 125, 255},
    };
    for (const PixelCase& c : cases) {
        const std::vector<uint8_t> out = convertFlat(c.y, c.u, c.v);
        for (int pixel = 0; pixel < 8; ++pixel) {
            // Bytes lie in the order B, G, R, so red is the third of each pixel.
            EXPECT_EQ(out[3 * pixel + 2], c.r) << int(c.y) << "," << int(c.u) << "," << int(c.v);
            EXPECT_EQ(out[3 * pixel + 1], c.g) << int(c.y) << "," << int(c.u) << "," << int(c.v);
            EXPECT_EQ(out[3 * pixel + 0], c.b) << int(c.y) << "," << int(c.u) << "," << int(c.v);
        }
    }
}

TEST(ColorConverterTest, WritesRowsBottomUpAndSharesChromaPerTwoByTwoBlock) {
    // First picture row white, second black; the right half of the picture reddish.
    const std::vector<uint8_t> yPlane = {255, 255, 255, 255, 16, 16, 16, 16};
    // The first chroma pair is neutral and covers the left two columns in both rows; the second
    // covers the right two.
    const std::vector<uint8_t> uPlane = {128, 90}, vPlane = {128, 240};
    std::vector<uint8_t> out(24);
    ASSERT_TRUE(
        ColorConverter().yuv420ToBgr24(yPlane.data(), uPlane.data(), vPlane.data(), out.data(), 4, 2));
    // The first picture row is in bytes 12 ... 23.
    const std::vector<uint8_t> firstRow(out.begin() + 12, out.end());
    const std::vector<uint8_t> secondRow(out.begin(), out.begin() + 12);
    EXPECT_EQ(firstRow, (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 201, 202, 255, 201, 202, 255}));
    // For the black row luma adds nothing, so red is 1.596 x (240 - 128) = 178.75, cut to 178, and
    // the negative blue and green are clamped to 0.
    EXPECT_EQ(secondRow, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 178, 0, 0, 178}));
}

TEST(ColorConverterTest, PaddedRowsConvertAsPackedOnes) {
    // 8 x 4 pixels of distinct samples, packed and with rows padded as a decoder pads them.
    constexpr int kPad = 24;
    // A padded luma row is 24 bytes long with 8 in use, a chroma row 12 with 4 in use. Reading
    // with the wrong row length would pick up zeros or the wrong row.
    std::vector<uint8_t> y(32), u(8), v(8), paddedY(size_t(kPad) * 4, 0), paddedU(size_t(kPad / 2) * 2, 0),
        paddedV(size_t(kPad / 2) * 2, 0);
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 8; ++x) y[row * 8 + x] = paddedY[row * kPad + x] = uint8_t(20 + row * 40 + x * 5);
    }
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 4; ++x) {
            u[row * 4 + x] = paddedU[row * kPad / 2 + x] = uint8_t(60 + row * 50 + x * 20);
            v[row * 4 + x] = paddedV[row * kPad / 2 + x] = uint8_t(200 - row * 50 - x * 20);
        }
    }
    std::vector<uint8_t> packed(96), padded(96);
    const ColorConverter converter;
    // Without row lengths the planes are taken as packed: 8 bytes a row for luma and 4 for chroma.
    ASSERT_TRUE(converter.yuv420ToBgr24(y.data(), u.data(), v.data(), packed.data(), 8, 4));
    ASSERT_TRUE(converter.yuv420ToBgr24(paddedY.data(), paddedU.data(), paddedV.data(), padded.data(), 8, 4, kPad,
                                        kPad / 2));
    EXPECT_EQ(padded, packed);
}

TEST(ColorConverterTest, RefusesSizesItCannotConvert) {
    const std::vector<uint8_t> planes(64, 128);
    std::vector<uint8_t> out(256, 7);
    const ColorConverter converter;
    // Height 0, a negative height, width 6 and an odd height are refused, whereas widths 4 and 8
    // with heights 2 and 4 convert in the tests above.
    EXPECT_FALSE(converter.yuv420ToBgr24(planes.data(), planes.data(), planes.data(), out.data(), 4, 0));
    EXPECT_FALSE(converter.yuv420ToBgr24(planes.data(), planes.data(), planes.data(), out.data(), 4, -2));
    EXPECT_FALSE(converter.yuv420ToBgr24(planes.data(), planes.data(), planes.data(), out.data(), 6, 2));
    EXPECT_FALSE(converter.yuv420ToBgr24(planes.data(), planes.data(), planes.data(), out.data(), 4, 3));
    // All four calls share one output buffer, so this single check shows that none of them wrote
    // to it.
    EXPECT_EQ(out, std::vector<uint8_t>(256, 7));
}

} // namespace
