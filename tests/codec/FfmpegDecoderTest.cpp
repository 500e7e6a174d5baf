/*
 * Checks FfmpegDecoder, which decodes through a plug-in that the codec module loads. Each test
 * builds a plug-in folder, initializes the module with it and then decodes. The real library is
 * used to compare H.264 and H.265 pictures with their references, while fake libraries stand in
 * for a missing decode part, for hardware decoding and for the fallback to software. The module is
 * process-wide state, so the fixture ends it before and after each test.
 */
#include "codec/FfmpegDecoder.h"

#include <gtest/gtest.h>

#include "PluginFolders.h"
#include "VideoTestStreams.h"
#include "codec/CodecModule.h"
#include "support/TempDir.h"

namespace {

class FfmpegDecoderTest : public ::testing::Test {
protected:
    // Ended here as well, so that a module left loaded by an earlier test cannot affect this one.
    void SetUp() override { codecModuleTerm(); }
    void TearDown() override { codecModuleTerm(); }

    bool decode(FfmpegDecoder& decoder, const Bytes& payload, int width, int height, uint16_t sequence) {
        // Resizing may move the buffer, so planes from an earlier call must not be read after this
        // point. The size is that of one 4:2:0 picture.
        destination.assign(size_t(width) * height * 3 / 2, 0);
        return decoder.decodeVideo(videoFrame(payload, width, height, sequence), true, planes,
                                   destination.data(), uint32_t(destination.size()));
    }

    TempDir dir;
    Bytes destination;
    uint8_t* planes[3] = {};
};

TEST_F(FfmpegDecoderTest, DecodesH264AndH265ThroughThePlugInLikeFfmpeg) {
    codecModuleInit(makePluginFolder(dir.file("module"), FRAMEWELL_LIBRARY, true).c_str());
    ASSERT_TRUE(codecModulePluginLoaded());
    VideoRecipe hevc = h264Recipe(64, 48, 4);
    // Without B-frames the pictures come out in the order they go in, so the frame at index i can
    // be compared with reference picture i.
    hevc.encoder = {"-c:v", "libx265", "-x265-params", "bframes=0:log-level=error:qp=20"};
    hevc.format = "hevc";
    const TestVideo videos[] = {makeVideo(dir.path(), "avc", h264Recipe(64, 48, 4)),
                                makeVideo(dir.path(), "hevc", hevc)};
    FfmpegDecoder h264(FfmpegDecoder::CodecH264), h265(FfmpegDecoder::CodecH265);
    FfmpegDecoder* decoders[] = {&h264, &h265};
    for (int k = 0; k < 2; ++k) {
        for (size_t i = 0; i < videos[k].frames.size(); ++i) {
            ASSERT_TRUE(decode(*decoders[k], videos[k].frames[i], 64, 48, uint16_t(i)))
                << k << " frame " << i;
            // The planes lie one after another in the caller's buffer; the first chroma plane
            // follows the 64 * 48 = 3072 luma bytes.
            EXPECT_EQ(planes[1], destination.data() + 64 * 48);
            EXPECT_GT(picturePsnr(planes, videos[k].referencePicture(i), 64, 48), 45.0)
                << k << " frame " << i;
        }
        EXPECT_FALSE(decoders[k]->isHardware());
    }
    // A new size reopens the decoder.
    const TestVideo larger = makeVideo(dir.path(), "larger", h264Recipe(96, 64, 1));
    ASSERT_TRUE(decode(h264, larger.frames[0], 96, 64, 0));
    EXPECT_GT(picturePsnr(planes, larger.referencePicture(0), 96, 64), 45.0);
    // A stream whose size is not the frame's writes nothing.
    EXPECT_FALSE(decode(h264, videos[0].frames[0], 96, 64, 0));
}

TEST_F(FfmpegDecoderTest, DecodesNothingWithoutThePlugIn) {
    const TestVideo video = makeVideo(dir.path(), "avc", h264Recipe(64, 48, 1));
    FfmpegDecoder decoder(FfmpegDecoder::CodecH264);
    // No module is initialized yet, so there is nothing to decode with. The same decoder object is
    // tried again below, with a plug-in that loads but offers no decoding.
    EXPECT_FALSE(decode(decoder, video.frames[0], 64, 48, 0));
    codecModuleInit(makePluginFolder(dir.file("module"), FAKE_FRAMEWELL_NO_DECODE).c_str());
    EXPECT_FALSE(decode(decoder, video.frames[0], 64, 48, 0));
}

TEST_F(FfmpegDecoderTest, OpensInHardwareUnlessTheCallerAsksForSoftware) {
    codecModuleInit(makePluginFolder(dir.file("module"), FAKE_FRAMEWELL_FULL).c_str());
    codecModuleSetHwAccel(true, "fake-device");
    // Not a real stream; only the fake library accepts these bytes.
    const Bytes payload(32, 1);
    FfmpegDecoder decoder(FfmpegDecoder::CodecH264);
    ASSERT_TRUE(decode(decoder, payload, 64, 48, 0));
    EXPECT_TRUE(decoder.isHardware());
    void* frame = nullptr;
    // A hardware frame is handed out only while the decoder runs in hardware; the same call fails
    // after the switch to software.
    EXPECT_TRUE(decoder.hardwareFrame(frame));
    EXPECT_NE(frame, nullptr);
    // Software only: reopened in software; the fake fills the picture with 0x5A.
    decoder.setSoftwareOnly(1);
    ASSERT_TRUE(decode(decoder, payload, 64, 48, 1));
    EXPECT_FALSE(decoder.isHardware());
    EXPECT_FALSE(decoder.hardwareFrame(frame));
    EXPECT_EQ(planes[0][0], 0x5A);
    // The second chroma plane starts after the luma and a quarter as many bytes of first chroma:
    // 3072 + 768 = 3840.
    EXPECT_EQ(planes[2], destination.data() + 64 * 48 + 64 * 48 / 4);
    // Cleared again: back in hardware at the next frame.
    decoder.setSoftwareOnly(0);
    ASSERT_TRUE(decode(decoder, payload, 64, 48, 2));
    EXPECT_TRUE(decoder.isHardware());
    // A device the plug-in has no hardware for falls back to software.
    codecModuleSetHwAccel(true, "other-device");
    // A new decoder is used, so its first frame opens it with the changed device name.
    FfmpegDecoder other(FfmpegDecoder::CodecH265);
    ASSERT_TRUE(decode(other, payload, 64, 48, 0));
    EXPECT_FALSE(other.isHardware());
}

TEST_F(FfmpegDecoderTest, RefusesABufferTooSmallForThePicture) {
    codecModuleInit(makePluginFolder(dir.file("module"), FAKE_FRAMEWELL_FULL).c_str());
    FfmpegDecoder decoder(FfmpegDecoder::CodecH264);
    // One byte less than the 4608 a 64x48 picture needs; the 0xAB fill must survive the refusal.
    Bytes small(64 * 48 * 3 / 2 - 1, 0xAB);
    const Bytes payload(32, 1);
    EXPECT_FALSE(decoder.decodeVideo(videoFrame(payload, 64, 48, 0), true, planes, small.data(),
                                     uint32_t(small.size())));
    EXPECT_EQ(small, Bytes(small.size(), 0xAB));
}

} // namespace
