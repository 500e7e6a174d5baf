/*
 * Decodes payloads made of units with a 20-byte header, holding either one whole picture or two
 * fields that are woven together. The header of each unit selects one of two decoder handles,
 * which lets two streams or two fields keep separate reference pictures. Single pictures are
 * checked against the references as a whole, woven ones row by row. Further tests cover bad unit
 * lengths, buffer sizes, the watermark check on key frames and the release of the shared handles.
 */
#include "codec/hr320/Hr320VideoDecoder.h"

#include <gtest/gtest.h>

#include "VideoTestStreams.h"
#include "codec/hr320/VemoVideoDecoder.h"
#include "codec/watermark/WatermarkDetector.h"
#include "support/TempDir.h"

namespace {

class Hr320VideoDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { Init(); }
    void TearDown() override { PostProcessing(); }

    bool decode(const Bytes& payload, int width, int height, uint16_t sequence) {
        return decoder.decodeVideo(videoFrame(payload, width, height, sequence), false, planes,
                                   destination.data(), uint32_t(destination.size()));
    }

    // Each frame as two fields of width x height / 2, each coded as a stream of its own.
    void makeFields(int width, int height, int frames) {
        // Each field is a clip of half the height with its own references, in groups of two
        // pictures, which is why the tests use i % 2 as the sequence number.
        VideoRecipe top = h264Recipe(width, height / 2, frames, 2);
        top.filter = "field=top";
        VideoRecipe bottom = top;
        bottom.filter = "field=bottom";
        topVideo = makeVideo(dir.path(), "top", top);
        bottomVideo = makeVideo(dir.path(), "bottom", bottom);
    }
    Bytes twoFieldPayload(size_t i) const {
        // The top field comes first and selects handle 0, the bottom field handle 1. Sharing one
        // handle would make the P frames of one field refer to pictures of the other.
        Bytes payload = hr320Unit(topVideo.frames[i], true, 0, 0);
        const Bytes second = hr320Unit(bottomVideo.frames[i], true, 1, 0);
        payload.insert(payload.end(), second.begin(), second.end());
        return payload;
    }

    TempDir dir;
    TestVideo topVideo, bottomVideo;
    Hr320VideoDecoder decoder;
    // Room for exactly one 64x48 picture in 4:2:0: 3072 luma and 1536 chroma bytes.
    Bytes destination = Bytes(64 * 48 * 3 / 2);
    uint8_t* planes[3] = {};
};

TEST_F(Hr320VideoDecoderTest, DecodesSingleUnitsWithTheHandleTheirHeaderSelects) {
    const TestVideo a = makeVideo(dir.path(), "a", h264Recipe(64, 48, 4, 2));
    VideoRecipe other = h264Recipe(64, 48, 4, 2);
    other.source = "mandelbrot";
    const TestVideo b = makeVideo(dir.path(), "b", other);
    // The two streams interleave, each on its own decoder handle.
    for (size_t i = 0; i < 4; ++i) {
        // At odd i both streams deliver a P frame. The pictures match only if the frame of the
        // other stream decoded in between has not replaced the reference.
        ASSERT_TRUE(decode(hr320Unit(a.frames[i], false, 0, 0), 64, 48, uint16_t(i % 2))) << i;
        EXPECT_GT(picturePsnr(planes, a.referencePicture(i), 64, 48), 45.0) << "stream A frame " << i;
        ASSERT_TRUE(decode(hr320Unit(b.frames[i], false, 1, 0), 64, 48, uint16_t(i % 2))) << i;
        EXPECT_GT(picturePsnr(planes, b.referencePicture(i), 64, 48), 45.0) << "stream B frame " << i;
    }
}

TEST_F(Hr320VideoDecoderTest, WeavesTwoFieldUnitsIntoItsOwnBuffers) {
    makeFields(64, 48, 3);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(decode(twoFieldPayload(i), 64, 48, uint16_t(i % 2))) << i;
        EXPECT_NE(planes[0], destination.data());
        for (int row = 0; row < 48; ++row) {
            // Even rows come from the top field and odd rows from the bottom field: row 5 is row 2
            // of the bottom picture. Comparing single rows exposes swapped or shifted fields that
            // an average over the picture could hide.
            const uint8_t* field = (row % 2 == 0 ? topVideo : bottomVideo).referencePicture(i);
            ASSERT_GT(psnr(planes[0] + row * 64, field + (row / 2) * 64, 64), 45.0) << "luma row " << row;
        }
        for (int row = 0; row < 24; ++row) {
            const uint8_t* field = (row % 2 == 0 ? topVideo : bottomVideo).referencePicture(i);
            // A field picture has 64 * 24 luma bytes, then 32 * 12 = 384 bytes of U, then V. The
            // 16 * 24 below is that same 384.
            ASSERT_GT(psnr(planes[1] + row * 32, field + 64 * 24 + (row / 2) * 32, 32), 45.0)
                << "U row " << row;
            ASSERT_GT(psnr(planes[2] + row * 32, field + 64 * 24 + 16 * 24 + (row / 2) * 32, 32), 45.0)
                << "V row " << row;
        }
    }
}

TEST_F(Hr320VideoDecoderTest, ChecksUnitLengthsAgainstThePayload) {
    makeFields(64, 48, 1);
    const Bytes good = twoFieldPayload(0);
    ASSERT_TRUE(decode(good, 64, 48, 0));
    // Lengths that do not add up: the first field is woven, then the frame is refused.
    Bytes longer = good;
    // The two unit lengths now add up to 16 bytes less than the payload.
    longer.insert(longer.end(), 16, 0);
    EXPECT_FALSE(decode(longer, 64, 48, 0));
    // A first unit reaching past the payload, or leaving no room for the second header.
    const Bytes first = hr320Unit(topVideo.frames[0], true, 0, 0);
    EXPECT_FALSE(decode(first, 64, 48, 0));
    // Ten bytes are only half of the second header.
    Bytes cut(good.begin(), good.begin() + first.size() + 10);
    EXPECT_FALSE(decode(cut, 64, 48, 0));
    // Shorter than one header.
    EXPECT_FALSE(decode(Bytes(good.begin(), good.begin() + 19), 64, 48, 0));
    // A unit length of 0.
    Bytes zero = good;
    // Bytes 5 and 6 hold the word count from which the unit length is computed.
    zero[5] = zero[6] = 0;
    EXPECT_FALSE(decode(zero, 64, 48, 0));
}

TEST_F(Hr320VideoDecoderTest, RefusesPicturesLargerThanItsBuffers) {
    makeFields(64, 48, 1);
    // Large enough for an 800x600 picture, so the destination cannot be the reason for the
    // refusal.
    Bytes big(800 * 600 * 3 / 2);
    EXPECT_FALSE(decoder.decodeVideo(videoFrame(twoFieldPayload(0), 800, 600, 0), false, planes, big.data(),
                                     uint32_t(big.size())));
    // One byte short. The frame is refused even though woven pictures go to the decoder's own
    // buffers and not to the destination.
    Bytes small(64 * 48 * 3 / 2 - 1);
    EXPECT_FALSE(decoder.decodeVideo(videoFrame(twoFieldPayload(0), 64, 48, 0), false, planes, small.data(),
                                     uint32_t(small.size())));
}

TEST_F(Hr320VideoDecoderTest, VerifiesTheWatermarkOfKeyFramesOnly) {
    const TestVideo video = makeVideo(dir.path(), "clip", h264Recipe(64, 48, 2, 2));
    for (int strength : {0, 3}) {
        const Bytes key = hr320Unit(video.frames[0], false, 0, strength);
        // The expected result comes from running the detector on the same bytes behind the 20-byte
        // header, so the test does not assume which strength is found. Only a return value of 1
        // counts as a match.
        const int detected = WM_detect(key.data() + 20, int(key.size()) - 20, strength);
        EXPECT_EQ(decoder.verifyWatermark(videoFrame(key, 64, 48, 0), destination.data(),
                                          uint32_t(destination.size())),
                  detected == 1)
            << strength;
    }
    // Sequence number 1 is no key frame, so it passes without a watermark. It still has to decode
    // and relies on the loop above having decoded frame 0 on the same handle.
    EXPECT_TRUE(decoder.verifyWatermark(videoFrame(hr320Unit(video.frames[1], false, 0, 0), 64, 48, 1),
                                        destination.data(), uint32_t(destination.size())));
    // A frame that does not decode fails the check.
    EXPECT_FALSE(decoder.verifyWatermark(videoFrame(Bytes(40, 0), 64, 48, 0), destination.data(),
                                         uint32_t(destination.size())));
}

TEST_F(Hr320VideoDecoderTest, HoldsTwoSharedDecoderHandlesUntilClosed) {
    const TestVideo video = makeVideo(dir.path(), "clip", h264Recipe(64, 48, 1));
    // The handles belong to a shared instance, so the test compares with the count at the start
    // and not with 0.
    const int32_t handles = VemoVideoDecoder::getInstance()->handleCount();
    ASSERT_TRUE(decode(hr320Unit(video.frames[0], false, 0, 0), 64, 48, 0));
    // One unit for handle 0 is enough to open both handles.
    EXPECT_EQ(VemoVideoDecoder::getInstance()->handleCount(), handles + 2);
    decoder.close();
    EXPECT_EQ(VemoVideoDecoder::getInstance()->handleCount(), handles);
}

} // namespace
