/*
 * Tests the G.711 audio coders, which turn 16-bit samples into one byte each and back. The A-law
 * and mu-law classes are run on known samples and codes, and two local classes that override just
 * the identifier show that the shared encode and decode calls refuse an unknown one. Output
 * buffers are prefilled with 0xEE so that a write past the result, or during a refused call,
 * becomes visible.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codec/G711.h"
#include "codec/MediaFrame.h"
#include "codec/PCMAQyxAudioDecoder.h"
#include "codec/PCMAQyxAudioEncoder.h"
#include "codec/PCMUQyxAudioDecoder.h"
#include "codec/PCMUQyxAudioEncoder.h"

namespace {
// A coder with an identifier outside the G.711 family.
class OtherEncoder : public QyxAudioEncoder {
public:
    uint32_t codecId() const override { return 0x00020001; }
};
class OtherDecoder : public QyxAudioDecoder {
public:
    // Shares the upper half 0x0001 with the G.711 identifiers but not their lower half, so a check
    // of the upper half alone would let it through.
    uint32_t codecId() const override { return 0x00010000; }
};
} // namespace

TEST(QyxAudioCoderTest, CodecIdentifiers) {
    EXPECT_EQ(PCMAQyxAudioEncoder().codecId(), 0x00010001u);
    EXPECT_EQ(PCMUQyxAudioEncoder().codecId(), 0x00010002u);
    EXPECT_EQ(PCMAQyxAudioDecoder().codecId(), 0x00010001u);
    EXPECT_EQ(PCMUQyxAudioDecoder().codecId(), 0x00010002u);
}

TEST(QyxAudioCoderTest, EncodesOneBytePerSample) {
    // 320 bytes are 160 samples, low byte first, so 00 40 below is 0x4000.
    std::vector<uint8_t> pcm(320, 0);
    pcm[0] = 0x00;
    pcm[1] = 0x40; // 16384
    std::vector<uint8_t> out(50000, 0xEE);
    PCMUQyxAudioEncoder ulaw;
    EXPECT_EQ(ulaw.encodeAudio(pcm.data(), 320, out.data(), 50000), 160);
    EXPECT_EQ(out[0], linearToUlaw(16384));
    // Silence is not zero in mu-law: sample 0 encodes to 0xFF.
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(out[160], 0xEE);
    PCMAQyxAudioEncoder alaw;
    EXPECT_EQ(alaw.encodeAudio(pcm.data(), 320, out.data(), 50000), 160);
    EXPECT_EQ(out[0], linearToAlaw(16384));
    EXPECT_EQ(OtherEncoder().encodeAudio(pcm.data(), 320, out.data(), 50000), 0);
}

TEST(QyxAudioCoderTest, EncoderWritesNothingPastItsCapacity) {
    std::vector<uint8_t> pcm(320, 0);
    std::vector<uint8_t> out(160, 0xEE);
    // 160 samples need 160 bytes, so 159 is one short. The encoder returns 0 without writing the
    // part that would fit.
    EXPECT_EQ(PCMAQyxAudioEncoder().encodeAudio(pcm.data(), 320, out.data(), 159), 0);
    EXPECT_EQ(out[0], 0xEE);
}

TEST(QyxAudioCoderTest, DecodesOneSamplePerByte) {
    // A-law code 0xD5 decodes to 8, the smallest positive level, which is why the low byte of the
    // second sample is 8 further down.
    std::vector<uint8_t> codes(160, 0xD5);
    codes[0] = 0xAA;
    std::vector<uint8_t> pcm(40000, 0xEE);
    // Goes in as the capacity of the output and comes back as the number of bytes written, so it
    // has to be set again before the next call.
    int32_t bytes = static_cast<int32_t>(pcm.size());
    PCMAQyxAudioDecoder alaw;
    ASSERT_TRUE(alaw.decodeAudio(codes.data(), 160, pcm.data(), bytes));
    EXPECT_EQ(bytes, 320);
    EXPECT_EQ(static_cast<int16_t>(pcm[0] | pcm[1] << 8), alawToLinear(0xAA));
    EXPECT_EQ(pcm[2], 8);
    EXPECT_EQ(pcm[320], 0xEE);

    MediaFrame frame;
    frame.setData(codes.data());
    frame.setPayloadLength(10);
    bytes = static_cast<int32_t>(pcm.size());
    ASSERT_TRUE(PCMUQyxAudioDecoder().decodeAudio(frame, pcm.data(), bytes));
    EXPECT_EQ(bytes, 20);
    EXPECT_EQ(static_cast<int16_t>(pcm[0] | pcm[1] << 8), ulawToLinear(0xAA));
}

TEST(QyxAudioCoderTest, DecoderRefusals) {
    std::vector<uint8_t> codes(160, 0);
    std::vector<uint8_t> pcm(320, 0xEE);
    struct Case {
        const char* name;
        QyxAudioDecoder* decoder;
        int32_t dataBytes;
        int32_t capacity;
    };
    PCMUQyxAudioDecoder ulaw;
    OtherDecoder other;
    // The last case needs 160 * 2 = 320 bytes and offers 319. After each refusal the byte count
    // must still hold the capacity and the output must be untouched.
    const Case cases[] = {
        {"empty block", &ulaw, 0, 320},
        {"not G.711", &other, 160, 320},
        {"output too small", &ulaw, 160, 319},
    };
    for (const Case& c : cases) {
        int32_t bytes = c.capacity;
        EXPECT_FALSE(c.decoder->decodeAudio(codes.data(), c.dataBytes, pcm.data(), bytes)) << c.name;
        EXPECT_EQ(bytes, c.capacity) << c.name;
        EXPECT_EQ(pcm[0], 0xEE) << c.name;
    }
    // A payload length without a data pointer must be refused rather than read.
    MediaFrame noData;
    noData.setPayloadLength(8);
    int32_t bytes = 320;
    EXPECT_FALSE(ulaw.decodeAudio(noData, pcm.data(), bytes));
}
