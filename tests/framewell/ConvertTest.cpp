/*
 * Checks lib.convert against ffmpeg's own conversion of the same picture. SetUp opens a decoder
 * and makes one 64 x 48 test picture in three source formats; references() has ffmpeg produce the
 * expected bytes for the five destination formats. Pictures from the two sides are compared by
 * PSNR, because two scalers may round differently, while results of the library alone are compared
 * byte for byte. GoogleTest builds a new fixture object for each test, so no decoder is shared
 * between tests.
 */
#include "FramewellLibrary.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr int kWidth = 64, kHeight = 48;

// Ties the destination code given to convert to ffmpeg's name for the same format. bytesPerPixel
// sizes the output: a 64 x 48 picture in bgra takes 12288 bytes.
struct Destination {
    int code;
    const char* pixelFormat;
    int bytesPerPixel;
};
const Destination kDestinations[] = {
    {2, "yuyv422", 2}, {11, "bgra", 4}, {12, "rgb24", 3}, {21, "bgr24", 3}, {22, "rgba", 4}};

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        decoder = lib.decoder_open("", 'Y', kWidth, kHeight, 0);
        ASSERT_NE(decoder, nullptr);
        run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1",
             "-pix_fmt", "yuv420p", "-f", "rawvideo", (dir / "source.yuv420p").string()});
        // Both formats are derived from the yuv420p file written just before, so the three sources
        // show the same picture and that run has to come first.
        for (const char* format : {"nv12", "yuyv422"})
            run({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "64x48", "-i",
                 (dir / "source.yuv420p").string(), "-pix_fmt", format, "-f", "rawvideo",
                 (dir / (std::string("source.") + format)).string()});
    }
    // GoogleTest runs this even when an ASSERT in SetUp failed; decoder may then still be null.
    void TearDown() override { lib.decoder_close(decoder); }

    // ffmpeg's own conversion of a source file into every destination format, by destination code.
    std::map<int, Bytes> references(const char* sourceFormat, int width, int height) {
        std::vector<std::string> command = {
            "ffmpeg", "-v",       "error",    "-y",
            "-f",     "rawvideo", "-pix_fmt", sourceFormat,
            "-s",     "64x48",    "-i",       (dir / (std::string("source.") + sourceFormat)).string()};
        // One ffmpeg run writes all five files. ffmpeg applies output options only to the next
        // output path, so the scaler flags, size and format are repeated for each destination.
        for (const Destination& destination : kDestinations)
            command.insert(command.end(), {"-sws_flags", "bicubic", "-s",
                                           std::to_string(width) + "x" + std::to_string(height), "-pix_fmt",
                                           destination.pixelFormat, "-f", "rawvideo",
                                           (dir / (std::string("out.") + destination.pixelFormat)).string()});
        run(command);
        std::map<int, Bytes> converted;
        for (const Destination& destination : kDestinations)
            converted[destination.code] = readFile(dir / (std::string("out.") + destination.pixelFormat));
        return converted;
    }

    // The order matters: lib is built from a path inside dir, and members are destroyed in
    // reverse, so lib goes before the folder object.
    TempDir dir;
    FramewellLibrary lib{dir / "plugin"};
    CDecoder* decoder = nullptr;
};

struct Source {
    int kind;
    const char* pixelFormat;
    int stride;
    std::size_t plane1Offset; // 0: plane 1 not passed
};

TEST_F(ConvertTest, EverySourceKindToEveryDestination) {
    // yuv420p and nv12 come both without and with a pointer to plane 1, which starts right after
    // the luma at 64 * 48 = 3072. Both ways must match the same reference. The stride is the byte
    // length of a first-plane row, hence 128 for yuyv422.
    const Source sources[] = {{0, "yuv420p", kWidth, 0},
                              {0, "yuv420p", kWidth, kWidth * kHeight},
                              {1, "nv12", kWidth, 0},
                              {1, "nv12", kWidth, kWidth * kHeight},
                              {2, "yuyv422", kWidth * 2, 0}};
    for (const Source& source : sources) {
        Bytes input = readFile(dir / (std::string("source.") + source.pixelFormat));
        std::map<int, Bytes> expected = references(source.pixelFormat, kWidth, kHeight);
        for (const Destination& destination : kDestinations) {
            Bytes output(std::size_t(kWidth) * kHeight * destination.bytesPerPixel);
            const uint8_t* plane1 = source.plane1Offset ? input.data() + source.plane1Offset : nullptr;
            ASSERT_EQ(lib.convert(decoder, source.kind, input.data(), plane1, kWidth, kHeight, source.stride,
                                  destination.code, output.data(), int(output.size()), kWidth, kHeight),
                      0);
            // Picks the layout for the comparison by pixel size: code 2 stays 2, codes 12 and 21
            // become 12, codes 11 and 22 become 11. Both buffers are in the same byte order, so
            // the channel order need not be told apart here.
            int layout = destination.code == 2 ? 2 : destination.bytesPerPixel == 3 ? 12 : 11;
            EXPECT_GT(
                worstComponentPsnr(layout, output.data(), expected[destination.code].data(), kWidth, kHeight),
                45)
                << "kind " << source.kind << " to " << destination.code;
        }
    }
}

TEST_F(ConvertTest, ScalesToTheDestinationSize) {
    // 40 is not a multiple of 16: the exact buffer goes through the bounce buffer.
    Bytes input = readFile(dir / "source.yuv420p");
    // Exactly 3600 bytes, so there is no room for padding after the 120-byte rows.
    Bytes output(40 * 30 * 3);
    ASSERT_EQ(lib.convert(decoder, 0, input.data(), nullptr, kWidth, kHeight, kWidth, 12, output.data(),
                          int(output.size()), 40, 30),
              0);
    EXPECT_GT(worstComponentPsnr(12, output.data(), references("yuv420p", 40, 30)[12].data(), 40, 30), 45);
}

// The picture from the fixture's 'Y' decoder is the yardstick. Handles opened with other codec
// bytes must give identical bytes, which shows that the conversion does not depend on the handle's
// codec.
TEST_F(ConvertTest, AnyDecoderHandleServes) {
    Bytes input = readFile(dir / "source.yuyv422");
    Bytes expected(std::size_t(kWidth) * kHeight * 3), output(expected.size());
    ASSERT_EQ(lib.convert(decoder, 2, input.data(), nullptr, kWidth, kHeight, kWidth * 2, 21, expected.data(),
                          int(expected.size()), kWidth, kHeight),
              0);
    for (int codecType : {int('F'), 0x20}) {
        CDecoder* other = lib.decoder_open("", codecType, kWidth, kHeight, 0);
        EXPECT_EQ(lib.convert(other, 2, input.data(), nullptr, kWidth, kHeight, kWidth * 2, 21, output.data(),
                              int(output.size()), kWidth, kHeight),
                  0);
        EXPECT_EQ(output, expected);
        lib.decoder_close(other);
    }
}

TEST_F(ConvertTest, RefusesUnknownKindsAndSmallBuffersWithoutWriting) {
    Bytes input = readFile(dir / "source.yuv420p");
    struct Case {
        int kind, code, size;
    };
    // Kinds 3 and -1 lie just outside the valid 0 to 2, codes 5 and 99 are no destination codes,
    // and the last three sizes are one byte short, such as 9215 instead of 9216 for code 12.
    const Case cases[] = {{3, 12, kWidth * kHeight * 3},     {-1, 12, kWidth * kHeight * 3},
                          {0, 5, kWidth * kHeight * 2},      {0, 99, kWidth * kHeight * 4},
                          {0, 12, kWidth * kHeight * 3 - 1}, {0, 2, kWidth * kHeight * 2 - 1},
                          {0, 22, kWidth * kHeight * 4 - 1}};
    for (const Case& c : cases) {
        // The real buffer has 12288 bytes, the largest size a case claims, so even a wrong write
        // stays inside it and shows up as a byte other than 0xCD.
        Bytes output(std::size_t(kWidth) * kHeight * 4, 0xCD);
        EXPECT_EQ(lib.convert(decoder, c.kind, input.data(), nullptr, kWidth, kHeight, kWidth, c.code,
                              output.data(), c.size, kWidth, kHeight),
                  -9)
            << "kind " << c.kind << " code " << c.code << " size " << c.size;
        EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](uint8_t b) { return b == 0xCD; }));
    }
}

} // namespace
