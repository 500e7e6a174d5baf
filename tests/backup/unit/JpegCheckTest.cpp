#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/JpegCheck.h"
#include "support/DebugCapture.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/recorder/TestStreams.h"

namespace {
// A picture that FFmpeg encodes as a baseline JPEG of the size and sampling.
std::vector<uint8_t> encodedJpeg(int width, int height, const char* pixelFormat) {
    TempDir dir;
    const std::string path = dir.file("picture.jpg");
    EXPECT_TRUE(
        teststreams::run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                          "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height), "-frames:v",
                          "1", "-pix_fmt", pixelFormat, "-f", "image2", "-c:v", "mjpeg", "-y", path}));
    const std::string text = readFileText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool acceptable(const std::vector<uint8_t>& bytes, uint32_t maxWidth, uint32_t maxHeight) {
    return isAcceptableJpeg(bytes.data(), bytes.size(), maxWidth, maxHeight);
}

// Where the first segment with the marker begins (its 0xFF), counted by the file's own segment lengths.
size_t segmentAt(const std::vector<uint8_t>& bytes, uint8_t marker) {
    size_t at = 2;
    while (at + 3 < bytes.size() && bytes[at] == 0xFF && bytes[at + 1] != marker) {
        at += 2 + (static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
    return at;
}
} // namespace

TEST(JpegCheckTest, SizeAndSamplingDecide) {
    const std::vector<uint8_t> picture420 = encodedJpeg(64, 48, "yuvj420p");
    const std::vector<uint8_t> picture422 = encodedJpeg(64, 48, "yuvj422p");
    struct Case {
        const std::vector<uint8_t>* bytes;
        uint32_t maxWidth;
        uint32_t maxHeight;
        bool expected;
    };
    for (const Case& c : {Case{&picture420, 64, 48, true}, Case{&picture420, 1920, 1080, true},
                          Case{&picture420, 63, 48, false}, Case{&picture420, 64, 47, false},
                          Case{&picture422, 64, 48, false}}) {
        EXPECT_EQ(c.expected, acceptable(*c.bytes, c.maxWidth, c.maxHeight))
            << (c.bytes == &picture420 ? "4:2:0 " : "4:2:2 ") << c.maxWidth << "x" << c.maxHeight;
    }
}

TEST(JpegCheckTest, PatchedPictures) {
    const std::vector<uint8_t> picture = encodedJpeg(64, 48, "yuvj420p");
    const size_t frame = segmentAt(picture, 0xC0);
    ASSERT_LT(frame + 17, picture.size());

    std::vector<uint8_t> progressive = picture;
    progressive[frame + 1] = 0xC2;
    EXPECT_FALSE(acceptable(progressive, 64, 48));

    std::vector<uint8_t> grey = picture;
    grey[frame + 9] = 1;
    EXPECT_FALSE(acceptable(grey, 64, 48));

    // A comment first whose text looks like a start of frame of a picture too large: it is skipped by its
    // length, so the real frame decides.
    const std::vector<uint8_t> fake = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x7F, 0xFF, 0x7F, 0xFF, 0x03,
                                       0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
    std::vector<uint8_t> commented = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, static_cast<uint8_t>(2 + fake.size())};
    commented.insert(commented.end(), fake.begin(), fake.end());
    commented.insert(commented.end(), picture.begin() + 2, picture.end());
    EXPECT_TRUE(acceptable(commented, 64, 48));

    DebugCapture capture;
    std::vector<uint8_t> headless = picture;
    headless[1] = 0xD9;
    EXPECT_FALSE(acceptable(headless, 64, 48));
    EXPECT_TRUE(capture.contains("NO JFIF HEADER"));
}

TEST(JpegCheckTest, EveryTruncationIsReadWithinItsBytes) {
    const std::vector<uint8_t> picture = encodedJpeg(16, 16, "yuvj420p");
    ASSERT_TRUE(acceptable(picture, 16, 16));
    const size_t frameEnd = segmentAt(picture, 0xC0) + 17;
    for (size_t length = 0; length < picture.size(); ++length) {
        // A copy of exactly the length, so that a read past it is one the address checker sees.
        const std::vector<uint8_t> cut(picture.begin(), picture.begin() + static_cast<long>(length));
        EXPECT_EQ(length > frameEnd, isAcceptableJpeg(cut.data(), cut.size(), 16, 16)) << length;
    }
}
