// A road's frame decoding: real H.264 and G.711 through the codec adapters, failures, and adapters
// recreated while a decoded picture is still held.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codec/CodecCodes.h"
#include "codec/CodecModule.h"
#include "codec/MediaFrame.h"
#include "support/DebugCapture.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/TestStreams.h"
#include "zirovezo/FrameDecoder.h"

namespace {

// A frame over bytes the test keeps: payload, then the extension.
struct OwnedFrame {
    std::vector<uint8_t> bytes;
    MediaFrame frame;

    // One buffer carries both parts: the payload starts at 0 and the extension right after it, so
    // the two lengths are what tells them apart. An empty extension gives length 0, a frame
    // without codes. The pointer is taken only after the insert, because the insert may move the
    // bytes.
    OwnedFrame(uint16_t type, const std::vector<uint8_t>& payload, const std::vector<uint8_t>& extension,
               uint16_t sequence = 0) {
        bytes = payload;
        bytes.insert(bytes.end(), extension.begin(), extension.end());
        frame.setMediaType(type);
        frame.setSequence(sequence);
        frame.setWidth(teststreams::kWidth);
        frame.setHeight(teststreams::kHeight);
        frame.setPayloadLength(static_cast<uint32_t>(payload.size()));
        frame.setExtensionLength(static_cast<uint32_t>(extension.size()));
        frame.setData(bytes.data());
    }
};

class FrameDecoderTest : public testing::Test {
protected:
    // The module is set up before the first test's fixture, and so its decoder, is constructed,
    // and taken down after the last one is destroyed.
    static void SetUpTestSuite() { codecModuleInit(); }
    static void TearDownTestSuite() { codecModuleTerm(); }

    // Each test gets a new decoder, so camera numbers can be used again between tests without
    // carrying state over.
    FrameDecoder decoder;
};

TEST_F(FrameDecoderTest, DecodesAStreamAgainAfterTheAdaptersAreRecreated) {
    const auto& units = teststreams::h264();
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < units.size(); ++i) {
            // Sequences run 0, 1, 2, 0 and so on, so unit 4 carries 1.
            OwnedFrame video(VideoMedia, units[i].bytes, liverecorder::codecExtension("HiSi", "3531", "h264"),
                             static_cast<uint16_t>(i % 3));
            FrameDecoder::Picture picture;
            // The second round starts from unit 0 again, with adapters that have seen nothing of
            // the first round. An assert is needed here since the plane checks below mean nothing
            // without a picture.
            ASSERT_TRUE(decoder.decodePicture(7, video.frame, picture)) << round << " " << i;
            EXPECT_FALSE(picture.hardware);
            ASSERT_NE(picture.planes[0], nullptr);
            EXPECT_NE(picture.planes[1], nullptr);
        }
        decoder.recreateAdapters();
    }
}

// The codes are read from the frame's extension alone, without a decoder. An empty extension falls
// back to HiSi 3510; the same payload with codes answers the model they name.
TEST_F(FrameDecoderTest, AFrameWithoutCodesIsTheOldestChips) {
    OwnedFrame bare(VideoMedia, teststreams::h264()[0].bytes, {});
    const CodecInfo info = FrameDecoder::videoCodecInfo(bare.frame);
    EXPECT_EQ(info.vendor(), CodecCodes::VendorHiSi);
    EXPECT_EQ(info.model(), CodecCodes::Model3510);
    OwnedFrame named(VideoMedia, teststreams::h264()[0].bytes, liverecorder::codecExtension("HiSi", "3531", "h264"));
    EXPECT_EQ(FrameDecoder::videoCodecInfo(named.frame).model(), CodecCodes::Model3531);
}

TEST_F(FrameDecoderTest, AHeldPictureOutlivesTheAdaptersItCameFrom) {
    const auto& units = teststreams::h264();
    OwnedFrame video(VideoMedia, units[0].bytes, liverecorder::codecExtension("QRLN", "ONVF", "h264"));
    FrameDecoder::Picture picture;
    ASSERT_TRUE(decoder.decodePicture(0, video.frame, picture));
    // The copy takes the first kWidth * kHeight bytes of the plane whatever the stride is. That is
    // enough here, because the same range is compared again below.
    const std::vector<uint8_t> luma(picture.planes[0], picture.planes[0] + teststreams::kWidth * teststreams::kHeight);
    // Kept only to compare addresses. The picture still holds the old adapter, so the new one
    // can't be placed at the same address and make the check below fail by chance.
    const CodecAdapter* old = picture.adapter.get();
    decoder.recreateAdapters();
    EXPECT_NE(decoder.adapter(0).get(), old);
    EXPECT_EQ(std::vector<uint8_t>(picture.planes[0], picture.planes[0] + luma.size()), luma);
    // The decoder has let go of the old adapter, so the picture's reference is the last one and
    // the adapter ends with it.
    EXPECT_EQ(picture.adapter.use_count(), 1);
}

// The luma of a picture, row by row.
std::vector<uint8_t> lumaOf(const FrameDecoder::Picture& picture) {
    std::vector<uint8_t> luma;
    for (int32_t row = 0; row < teststreams::kHeight; ++row) {
        // Rows are found by the stride, which may exceed the width: with a stride of 384, row 2
        // starts at byte 768. Only kWidth bytes are taken from each, so pictures with different
        // strides compare equal when their visible luma is equal.
        const uint8_t* line = picture.planes[0] + static_cast<ptrdiff_t>(row) * picture.strides[0];
        luma.insert(luma.end(), line, line + teststreams::kWidth);
    }
    return luma;
}

TEST_F(FrameDecoderTest, AHeldPictureNeverChangesWhileTheDecoderMovesOn) {
    const std::vector<VideoAccessUnit> units =
        teststreams::movingH264(teststreams::kWidth, teststreams::kHeight, 12, 12, 200000);
    std::vector<OwnedFrame> frames;
    // Each frame points into its own bytes. Reserving keeps the elements where they are; a growing
    // vector that copied them would leave the bytes at other addresses than the frames were given.
    frames.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        frames.emplace_back(VideoMedia, units[i].bytes, liverecorder::codecExtension("HiSi", "3531", "h264"),
                            static_cast<uint16_t>(i));
    }
    FrameDecoder::Picture held;
    ASSERT_TRUE(decoder.decodePicture(5, frames[0].frame, held));
    ASSERT_NE(held.owner, nullptr) << "the decoder hands out its own picture";
    EXPECT_GE(held.strides[0], teststreams::kWidth);
    EXPECT_EQ(held.strides[1], held.strides[2]);
    const std::vector<uint8_t> first = lumaOf(held);
    std::vector<uint8_t> last;
    for (size_t i = 1; i < frames.size(); ++i) {
        FrameDecoder::Picture next;
        ASSERT_TRUE(decoder.decodePicture(5, frames[i].frame, next)) << i;
        // Overwritten on each pass, so after the loop it holds the luma of the final picture.
        last = lumaOf(next);
    }
    // Without this the next check would prove little: a still stream would leave the held picture
    // equal even if its memory were written again.
    EXPECT_NE(last, first) << "the stream moves";
    EXPECT_EQ(lumaOf(held), first);
    // The adapters go, the held picture stays.
    decoder.recreateAdapters();
    // Drops the picture's own reference to its adapter as well. The planes must stay readable with
    // only the owner left.
    held.adapter.reset();
    EXPECT_EQ(lumaOf(held), first);
}

TEST_F(FrameDecoderTest, APictureSmallerThanItsFrameSaysIsShownInAPictureOfTheFramesSize) {
    const auto& units = teststreams::h264();
    OwnedFrame exact(VideoMedia, units[0].bytes, liverecorder::codecExtension("HiSi", "3531", "h264"));
    FrameDecoder::Picture picture;
    ASSERT_TRUE(decoder.decodePicture(1, exact.frame, picture));
    const std::vector<uint8_t> luma = lumaOf(picture);
    OwnedFrame taller(VideoMedia, units[0].bytes, liverecorder::codecExtension("HiSi", "3531", "h264"));
    // Only the height the frame states grows by 16 rows; the H.264 inside is the same as in the
    // exact frame.
    taller.frame.setHeight(teststreams::kHeight + 16);
    FrameDecoder::Picture padded;
    ASSERT_TRUE(decoder.decodePicture(2, taller.frame, padded));
    // The padded picture has tight rows, kWidth for luma and half of that for chroma, whatever
    // strides the decoder used.
    EXPECT_EQ(padded.strides[0], teststreams::kWidth);
    EXPECT_EQ(padded.strides[1], teststreams::kWidth / 2);
    EXPECT_EQ(lumaOf(padded), luma);
    // The first byte of the last added row. Multiplying by kWidth is right because the stride was
    // just checked to equal it.
    EXPECT_EQ(padded.planes[0][size_t(teststreams::kWidth) * (teststreams::kHeight + 15)], 0) << "the rows beyond";
}

TEST_F(FrameDecoderTest, FailuresAnswerFalse) {
    // Must exist before the failing call, so that the decoder's message is caught.
    DebugCapture capture;
    OwnedFrame garbage(VideoMedia, std::vector<uint8_t>(200, 0x17), liverecorder::codecExtension("QRLN", "ONVF", "h264"));
    FrameDecoder::Picture picture;
    EXPECT_FALSE(decoder.decodePicture(3, garbage.frame, picture));
    EXPECT_TRUE(capture.contains("decodeVideoFrame decoder failed 1, camera = 3")) << capture.text();
    // The payload is one that other tests decode, so it is the codes that make this frame fail.
    OwnedFrame unknown(VideoMedia, teststreams::h264()[0].bytes, liverecorder::codecExtension("VEMO", "none", "h264"));
    EXPECT_FALSE(decoder.decodePicture(3, unknown.frame, picture));
    EXPECT_FALSE(decoder.decodePicture(64, unknown.frame, picture));
}

TEST_F(FrameDecoderTest, SoundByItsCodesOrNone) {
    const std::vector<uint8_t> law(teststreams::g711().begin(), teststreams::g711().begin() + 160);
    const uint8_t* samples = nullptr;
    int32_t length = 0;
    OwnedFrame g711(AudioMedia, law, liverecorder::codecExtension("HiSi", "3511", "g711", "pcmu"));
    // Compressed sound is decoded; the samples and their length come back through the last two
    // arguments.
    ASSERT_TRUE(decoder.decodeSound(nullptr, 2, g711.frame, samples, length));
    EXPECT_GT(length, 0);
    OwnedFrame pcm(AudioMedia, law, liverecorder::codecExtension("HiSi", "3511", "pcm "));
    ASSERT_TRUE(decoder.decodeSound(nullptr, 2, pcm.frame, samples, length));
    // PCM is handed out as it is: the samples are the frame's own payload, all 160 bytes, and stay
    // valid only as long as the frame's bytes do.
    EXPECT_EQ(samples, pcm.frame.payload());
    EXPECT_EQ(length, 160);
    // Without codes and without the session's audio option nothing is played.
    OwnedFrame bare(AudioMedia, law, {});
    EXPECT_FALSE(decoder.decodeSound(nullptr, 2, bare.frame, samples, length));
}

} // namespace
