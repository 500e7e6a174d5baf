/*
 * Decodes generated H.264 clips whose payloads start with a slice list and compares the pictures
 * with reference pictures by PSNR. The fixture passes no destination buffer, so a picture is
 * reached through the plane pointers that decodeVideo sets. Sequence number 0 marks a key frame,
 * and the keep flag decides whether such a frame reopens the decoder. Most bad input returns
 * false, but a coded picture wider than the open size raises an exception.
 */
#include "codec/hi3511/Hi3511VideoDecoder.h"

#include <gtest/gtest.h>

#include "VideoTestStreams.h"
#include "codec/hi3511/Hi3511VideoDecoderException.h"
#include "support/TempDir.h"

namespace {

// The frame payload: a little-endian slice count, the slice sizes, then the coded data.
Bytes withSliceList(const Bytes& coded, const std::vector<uint32_t>& sizes) {
    Bytes payload;
    auto put = [&](uint32_t value) {
        for (int b = 0; b < 4; ++b) {
            // Low byte first: a count of 256 becomes 00 01 00 00.
            payload.push_back(uint8_t(value >> (8 * b)));
        }
    };
    put(uint32_t(sizes.size()));
    for (uint32_t size : sizes) {
        put(size);
    }
    payload.insert(payload.end(), coded.begin(), coded.end());
    return payload;
}

class Hi3511VideoDecoderTest : public ::testing::Test {
protected:
    // keep defaults to true, so a test that decodes several key frames stays on one decoder unless
    // it asks otherwise.
    bool decode(const Bytes& payload, int width, int height, uint16_t sequence, bool keep = true) {
        return decoder.decodeVideo(videoFrame(payload, width, height, sequence), keep, planes, nullptr, 0);
    }

    TempDir dir;
    Hi3511VideoDecoder decoder;
    uint8_t* planes[3] = {};
};

TEST_F(Hi3511VideoDecoderTest, DecodesPicturesOfSeveralSlicesLikeFfmpeg) {
    VideoRecipe recipe = h264Recipe(96, 64, 6, 3);
    recipe.encoder.insert(recipe.encoder.end(), {"-x264-params", "slices=3"});
    const TestVideo video = makeVideo(dir.path(), "slices", recipe);
    for (size_t i = 0; i < video.frames.size(); ++i) {
        // The sizes on odd frames are made up, not measured from the coded data. The pictures must
        // still match, so decoding cannot depend on these values.
        const std::vector<uint32_t> sizes =
            i % 2 == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{10, 20, 30};
        ASSERT_TRUE(decode(withSliceList(video.frames[i], sizes), 96, 64, uint16_t(i % 3))) << "frame " << i;
        EXPECT_GT(picturePsnr(planes, video.referencePicture(i), 96, 64), 45.0) << "frame " << i;
    }
}

TEST_F(Hi3511VideoDecoderTest, ChecksTheSliceListAgainstThePayload) {
    const TestVideo video = makeVideo(dir.path(), "clip", h264Recipe(64, 48, 1));
    // 256 entries are the most a list may have; they take 4 + 4 * 256 = 1028 bytes ahead of the
    // coded data. One more entry is refused.
    EXPECT_TRUE(decode(withSliceList(video.frames[0], std::vector<uint32_t>(256, 1)), 64, 48, 0));
    EXPECT_FALSE(decode(withSliceList(video.frames[0], std::vector<uint32_t>(257, 1)), 64, 48, 0));
    // A count whose list would run past the payload.
    Bytes lying = withSliceList(video.frames[0], {});
    lying[0] = uint8_t(video.frames[0].size() / 4);
    lying[1] = uint8_t(video.frames[0].size() / 4 >> 8);
    EXPECT_FALSE(decode(lying, 64, 48, 0));
    // Two bytes cannot even hold the four-byte count.
    EXPECT_FALSE(decode(Bytes{1, 0}, 64, 48, 0));
    // Only parameter sets and short remains: no picture.
    EXPECT_FALSE(decode(withSliceList(Bytes{0, 0, 1}, {}), 64, 48, 0));
}

TEST_F(Hi3511VideoDecoderTest, ReopensOnKeyFramesUnlessAskedToKeepTheDecoder) {
    const TestVideo video = makeVideo(dir.path(), "clip", h264Recipe(64, 48, 3));
    ASSERT_TRUE(decode(withSliceList(video.frames[0], {}), 64, 48, 0));
    // The P frame marked as key frame decodes against the kept decoder, but not after a reopen.
    EXPECT_TRUE(decode(withSliceList(video.frames[1], {}), 64, 48, 0, true));
    // This call has to come last: the reopen throws away the parameter sets and the pictures that
    // frame 2 refers to.
    EXPECT_FALSE(decode(withSliceList(video.frames[2], {}), 64, 48, 0, false));
}

TEST_F(Hi3511VideoDecoderTest, RefusesPicturesLargerThanItsOpenSize) {
    const TestVideo wide = makeVideo(dir.path(), "wide", h264Recipe(768, 32, 1));
    // The size the frame claims is checked first and simply refused. Below, the same stream claims
    // 704, passes that check, and its real width of 768 raises the exception.
    EXPECT_FALSE(decode(withSliceList(wide.frames[0], {}), 768, 32, 0));
    try {
        decode(withSliceList(wide.frames[0], {}), 704, 32, 0);
        FAIL() << "a picture wider than 720 was taken";
    } catch (const Hi3511VideoDecoderException& e) {
        EXPECT_EQ(e.getCode(), -4);
        EXPECT_STREQ(e.getMessage(), "Unknown error.");
        EXPECT_EQ(e.getLine(), 180);
        EXPECT_STREQ(e.getFile(), "codec\\hi3511\\Hi3511Decoder");
    }
    // A picture smaller than the frame claims is not handed out.
    const TestVideo small = makeVideo(dir.path(), "small", h264Recipe(64, 48, 1));
    // The stream decodes to a width of 64 while the frame promises 96, so a caller trusting the
    // frame would read past each row.
    EXPECT_FALSE(decode(withSliceList(small.frames[0], {}), 96, 48, 0));
}

TEST(Hi3511VideoDecoderExceptionTest, TakesItsMessageFromTheCode) {
    const std::pair<int, const char*> codes[] = {
        {-3, "The decoder handle is null or the pointer to the output structure is null."},
        {-2, "All the remaining pictures in the decoder are output."},
        {-1, "The remaining stream is not enough for a frame, so more stream is needed."},
        {-9, "Unknown error."},
    };
    // -9 stands for the codes without a text of their own. The other constructor arguments have no
    // influence on the message.
    for (const auto& [code, message] : codes) {
        EXPECT_STREQ(Hi3511VideoDecoderException("f", 1, "g", code).getMessage(), message);
    }
}

} // namespace
