/*
 * Checks the functions that turn decoded planes into the output pixel formats. `Planes` holds
 * random samples with a border, and `write` looks up the writer of a type number and lets it fill
 * a guarded buffer of exactly the expected size. The YUV results are compared with FFmpeg's
 * conversion or with a rearranged copy of the planes, the RGB results with a fixed-point formula
 * computed pixel by pixel, and the interlaced type with a table of chroma rows.
 */
#include "TestMedia.h"
#include "marlin/Writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

constexpr int kBorder = 16;

// Planes with a border on every side, as the core's pictures have.
struct Planes {
    Planes(int width, int height) : width(width), height(height) {
        // Luma and chroma have the same border, so the chroma stride is not half the luma stride:
        // for width 21 they are 53 and 43. Odd sizes round the chroma up.
        yStride = width + 2 * kBorder;
        cStride = (width + 1) / 2 + 2 * kBorder;
        std::mt19937 random(7);
        for (Bytes* plane : {&y, &cb, &cr}) {
            int stride = plane == &y ? yStride : cStride;
            int rows = (plane == &y ? height : (height + 1) / 2) + 2 * kBorder;
            plane->resize(std::size_t(stride) * std::size_t(rows));
            // The border is random too, so a writer that strays into it gives samples that differ
            // from the expected ones.
            for (uint8_t& sample : *plane)
                sample = uint8_t(random());
        }
    }
    // Points at the first visible sample, behind the border rows above and the border on the left.
    const uint8_t* at(const Bytes& plane, int stride) const { return plane.data() + kBorder * stride + kBorder; }
    // The planes without their borders, as FFmpeg's yuv420p.
    Bytes i420() const {
        Bytes out;
        auto append = [&](const Bytes& plane, int stride, int w, int h) {
            for (int r = 0; r < h; ++r)
                out.insert(out.end(), at(plane, stride) + r * stride, at(plane, stride) + r * stride + w);
        };
        append(y, yStride, width, height);
        append(cb, cStride, (width + 1) / 2, (height + 1) / 2);
        append(cr, cStride, (width + 1) / 2, (height + 1) / 2);
        return out;
    }
    int width, height, yStride, cStride;
    Bytes y, cb, cr;
};

// `size` must be the exact picture size, since a writer that goes past it hits the guard page.
// `writerDirection` is multiplied into the height; the RGB test expects types 4 to 7 with the
// bottom row first.
Bytes write(int type, const Planes& p, std::size_t size) {
    GuardedBuffer out(size);
    marlin::Writer writer = marlin::writerFor(type);
    writer(p.at(p.y, p.yStride), p.yStride, p.at(p.cb, p.cStride), p.at(p.cr, p.cStride), p.cStride, out.data(),
           p.width, marlin::writerDirection(type) * p.height, p.width);
    return out.bytes();
}

// FFmpeg's conversion of the planes into `format`.
Bytes converted(const TempDir& dir, const Planes& p, const char* format) {
    writeFile(dir / "planes.yuv", p.i420());
    std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
    // `neighbor` repeats chroma samples instead of blending them; an interpolating scaler would
    // give other bytes than the writers.
    run({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-i",
         (dir / "planes.yuv").string(), "-sws_flags", "neighbor", "-pix_fmt", format, "-f", "rawvideo",
         (dir / "converted").string()});
    return readFile(dir / "converted");
}

TEST(MarlinWriterTest, YuvWritersMatchFfmpeg) {
    TempDir dir;
    // Neither width is a multiple of 8, so a writer that handles pixels in groups has a remainder
    // to write as well.
    for (int width : {22, 38}) {
        Planes p(width, 6);
        std::size_t pixels = std::size_t(width) * 6;
        EXPECT_EQ(write(1, p, pixels * 2), converted(dir, p, "yuyv422")) << width;
        EXPECT_EQ(write(2, p, pixels * 2), converted(dir, p, "uyvy422")) << width;
        Bytes i420 = p.i420();
        std::size_t chroma = pixels / 4;
        Bytes yv12(i420.begin(), i420.begin() + std::ptrdiff_t(pixels));
        // Type 3 has the Cr plane before the Cb plane. At width 22 the luma takes 132 bytes and
        // each chroma plane 33, so bytes 165 to 197 come before 132 to 164.
        yv12.insert(yv12.end(), i420.begin() + std::ptrdiff_t(pixels + chroma), i420.end());
        yv12.insert(yv12.end(), i420.begin() + std::ptrdiff_t(pixels), i420.begin() + std::ptrdiff_t(pixels + chroma));
        EXPECT_EQ(write(3, p, pixels * 3 / 2), yv12) << width;
    }
}

// The fixed-point conversion the RGB writers follow, one pixel at a time.
void rgbOf(int y, int cb, int cr, int& r, int& g, int& b) {
    auto high = [](int a, int k) { return (a * k) >> 16; };
    // Each product is cut to its upper half before the sum; adding first would round differently.
    // For Y 145, Cb 54 and Cr 34, `yy` is 150 and r = 150 - 151, clamped to 0; g = 150 + 30 + 77,
    // clamped to 255; b = 150 - 150 = 0.
    int yy = high(std::max(y - 16, 0) * 8, 0x2568), u = (cb - 128) * 8, v = (cr - 128) * 8;
    r = std::clamp(yy + high(v, 0x3343), 0, 255);
    g = std::clamp(yy - high(u, 0x0C92) - high(v, 0x1A1E), 0, 255);
    b = std::clamp(yy + high(u, 0x40CF), 0, 255);
}

TEST(MarlinWriterTest, RgbWritersFollowTheFixedPointFormula) {
    const int width = 21, height = 5;
    Planes p(width, height);
    struct Case {
        int type, bytes;
        bool bottomUp;
    };
    for (Case c : {Case{4, 4, true}, Case{5, 3, true}, Case{6, 2, true}, Case{7, 2, true}, Case{8, 4, false},
                   Case{9, 3, false}, Case{10, 2, false}, Case{11, 2, false}}) {
        Bytes out = write(c.type, p, std::size_t(width) * height * std::size_t(c.bytes));
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x) {
                // Rows are turned over before the chroma row is taken. With 5 rows, output row 0
                // shows source row 4 and therefore chroma row 2.
                int source = c.bottomUp ? height - 1 - row : row;
                int r, g, b;
                rgbOf(p.at(p.y, p.yStride)[source * p.yStride + x], p.at(p.cb, p.cStride)[source / 2 * p.cStride + x / 2],
                      p.at(p.cr, p.cStride)[source / 2 * p.cStride + x / 2], r, g, b);
                const uint8_t* o = &out[(std::size_t(row) * width + std::size_t(x)) * std::size_t(c.bytes)];
                if (c.bytes == 4) {
                    EXPECT_EQ((Bytes{o[0], o[1], o[2], o[3]}), (Bytes{uint8_t(b), uint8_t(g), uint8_t(r), 0})) << c.type;
                } else if (c.bytes == 3) {
                    EXPECT_EQ((Bytes{o[0], o[1], o[2]}), (Bytes{uint8_t(b), uint8_t(g), uint8_t(r)})) << c.type;
                } else {
                    int value = o[0] | o[1] << 8;
                    // Types 6 and 10 have five bits per colour. The others have a six-bit green
                    // field, but only five bits of green are put in its upper part, so bit 5 stays
                    // 0.
                    int expected = c.type == 6 || c.type == 10 ? (r >> 3) << 10 | (g >> 3) << 5 | b >> 3
                                                               : (r >> 3) << 11 | (g >> 3) << 6 | b >> 3;
                    EXPECT_EQ(value, expected) << c.type;
                }
            }
    }
}

TEST(MarlinWriterTest, FiveSixFiveGreenKeepsItsTopFiveBits) {
    Planes p(8, 2);
    for (Bytes* plane : {&p.y, &p.cb, &p.cr})
        std::fill(plane->begin(), plane->end(), uint8_t(plane == &p.y ? 145 : plane == &p.cb ? 54 : 34));
    Bytes out = write(7, p, 8 * 2 * 2);
    int value = out[0] | out[1] << 8;
    EXPECT_EQ(value & 0x07C0, 0x07C0);
    EXPECT_EQ(value & 0x0020, 0);
}

TEST(MarlinWriterTest, InterlacedYuyvTakesEachFieldsChroma) {
    const int width = 14, height = 8;
    Planes p(width, height);
    Bytes out = write(12, p, std::size_t(width) * height * 2);
    // Each field has its own chroma rows, even ones for the upper field and odd ones for the
    // lower: row r takes 2 * (r / 4) + r % 2, so row 5 takes 3.
    const int chromaRows[height] = {0, 1, 0, 1, 2, 3, 2, 3};
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; x += 2) {
            const uint8_t* o = &out[(std::size_t(row) * width + std::size_t(x)) * 2];
            EXPECT_EQ(o[1], p.at(p.cb, p.cStride)[chromaRows[row] * p.cStride + x / 2]) << row;
            EXPECT_EQ(o[3], p.at(p.cr, p.cStride)[chromaRows[row] * p.cStride + x / 2]) << row;
            EXPECT_EQ(o[0], p.at(p.y, p.yStride)[row * p.yStride + x]);
        }
    // Numbers without a writer give null, which has to be checked before the call.
    EXPECT_EQ(marlin::writerFor(13), nullptr);
    EXPECT_EQ(marlin::writerFor(0), nullptr);
}

} // namespace
