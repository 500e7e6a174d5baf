/*
 * Exercises the MJPEG decoder with short clips that the video test helpers write into a temporary
 * folder, and scores its planes against the clips' reference pictures by PSNR. The tests go
 * through the fixture's decode, which wraps one payload in a frame of the stated size and leaves
 * the picture in planes for the comparison. The stated size is independent of the size coded in
 * the payload, and the failure cases rely on making the two differ.
 */
#include "codec/MJPEGDecoder.h"

#include <gtest/gtest.h>

#include "VideoTestStreams.h"
#include "codec/Hi3511MJPEGDecoderException.h"
#include "support/TempDir.h"

namespace {

VideoRecipe mjpegRecipe(int width, int height, int frames, const std::string& pixelFormat) {
    VideoRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.frames = frames;
    recipe.encoder = {"-c:v", "mjpeg", "-q:v", "2"};
    recipe.format = "mjpeg";
    recipe.pixelFormat = pixelFormat;
    return recipe;
}

class MJPEGDecoderTest : public ::testing::Test {
protected:
    bool decode(const Bytes& payload, int width, int height) {
        return decoder.decodeVideo(videoFrame(payload, width, height, 0), true, planes, nullptr, 0);
    }

    TempDir dir;
    // GoogleTest builds a new fixture for each test, so a test starts with its own decoder and
    // null planes, while several decode calls within one test share them.
    MJPEGDecoder decoder;
    uint8_t* planes[3] = {};
};

TEST_F(MJPEGDecoderTest, DecodesPicturesLikeFfmpegAndReopensForANewSize) {
    const TestVideo small = makeVideo(dir.path(), "small", mjpegRecipe(64, 48, 3, "yuvj420p"));
    // Neither 100 nor 60 is a multiple of 16, so the right and bottom edges cut through a 4:2:0
    // coding block; 64x48 divides evenly.
    const TestVideo odd = makeVideo(dir.path(), "odd", mjpegRecipe(100, 60, 2, "yuvj420p"));
    for (size_t i = 0; i < small.frames.size(); ++i) {
        // ASSERT rather than EXPECT, because the next line reads planes, which hold no picture for
        // this frame if decoding failed.
        ASSERT_TRUE(decode(small.frames[i], 64, 48)) << i;
        EXPECT_GT(picturePsnr(planes, small.referencePicture(i), 64, 48), 45.0) << i;
    }
    for (size_t i = 0; i < odd.frames.size(); ++i) {
        ASSERT_TRUE(decode(odd.frames[i], 100, 60)) << i;
        EXPECT_GT(picturePsnr(planes, odd.referencePicture(i), 100, 60), 45.0) << i;
    }
}

TEST_F(MJPEGDecoderTest, HandsOutFourTwoTwoPicturesAsTheyAreCoded) {
    const TestVideo video = makeVideo(dir.path(), "clip", mjpegRecipe(64, 48, 1, "yuvj422p"));
    ASSERT_TRUE(decode(video.frames[0], 64, 48));
    // The reference is packed as Y, U, V. 4:2:2 halves the chroma width but not its height, so
    // each chroma plane has 32 * 48 = 1536 bytes and V starts at 3072 + 1536 = 4608.
    const uint8_t* reference = video.referencePicture(0);
    EXPECT_GT(psnr(planes[0], reference, 64 * 48), 45.0);
    EXPECT_GT(psnr(planes[1], reference + 64 * 48, 32 * 48), 45.0);
    EXPECT_GT(psnr(planes[2], reference + 64 * 48 + 32 * 48, 32 * 48), 45.0);
}

TEST_F(MJPEGDecoderTest, RaisesTheKitCodeForPicturesItCannotDecode) {
    const TestVideo video = makeVideo(dir.path(), "clip", mjpegRecipe(64, 48, 1, "yuvj420p"));
    const auto expectCode = [&](const Bytes& payload, int width, int height, int code) {
        try {
            // The result is dropped on purpose: a plain return, true or false, falls through to
            // the failure below, since only the exception counts here.
            decode(payload, width, height);
            ADD_FAILURE() << "no exception for " << width << "x" << height;
        } catch (const Hi3511MJPEGDecoderException& e) {
            EXPECT_EQ(e.getCode(), code);
            EXPECT_EQ(e.getLine(), 66);
            EXPECT_STREQ(e.getFile(), "codec\\MJPEGDecoder");
        }
    };
    // A hundred equal bytes hold no JPEG start marker (FF D8), so there is no picture to find.
    expectCode(Bytes(100, 0x42), 64, 48, -1);
    // A picture larger than the frame says, and so than the decoder was opened for.
    expectCode(video.frames[0], 32, 16, -1);
    EXPECT_STREQ(Hi3511MJPEGDecoderException("f", 1, "g", -1).getMessage(),
                 "The decoding is interrupted due to the input stream error and no picture is output.");
    EXPECT_STREQ(Hi3511MJPEGDecoderException("f", 1, "g", -2).getMessage(),
                 "The input parameters of a function are incorret.");
    EXPECT_STREQ(Hi3511MJPEGDecoderException("f", 1, "g", 3).getMessage(), "Unknown error.");
    // A picture smaller than the frame says is not handed out.
    EXPECT_FALSE(decode(video.frames[0], 80, 64));
}

} // namespace
