/*
 * Encodes samples into frames with a 16-byte header and decodes them again, comparing with fixed
 * frames and with one continuous decode. The header carries the ADPCM state at the start of its
 * frame, so each frame can be decoded alone, while the encoder keeps its state between frames
 * until init. The encode and decode helpers fill their buffers with 0xEE and leave spare room,
 * which makes writes behind the result visible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "codec/MediaFrame.h"
#include "codec/hr320/Hr320AudioDecoder.h"
#include "codec/hr320/Hr320AudioEncoder.h"

namespace {
std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return bytes;
}

std::vector<uint8_t> encode(Hr320AudioEncoder& encoder, const std::vector<int16_t>& samples) {
    const std::vector<uint8_t> pcm = pcmBytes(samples);
    // Sixteen header bytes, then one code byte for every two samples, which is four PCM bytes. The
    // last 4 bytes are spare, so out[n] is a valid guard even for a full frame.
    std::vector<uint8_t> out(16 + pcm.size() / 4 + 4, 0xEE);
    const int32_t n = encoder.encodeAudio(pcm.data(), static_cast<int32_t>(pcm.size()), out.data(),
                                          static_cast<int32_t>(out.size()));
    EXPECT_EQ(out[n], 0xEE);
    out.resize(n);
    return out;
}

std::vector<int16_t> decode(const std::vector<uint8_t>& frame) {
    // A code byte expands to two samples, or 4 bytes, so four times the frame size is always
    // enough.
    std::vector<uint8_t> out(4 * frame.size() + 4, 0xEE);
    // Goes in as the capacity and comes back as the number of bytes written. The decoder below is
    // a new one each time, so no state can leak from an earlier frame.
    int32_t bytes = static_cast<int32_t>(out.size());
    EXPECT_TRUE(
        Hr320AudioDecoder().decodeAudio(frame.data(), static_cast<int32_t>(frame.size()), out.data(), bytes));
    std::vector<int16_t> samples;
    for (int32_t i = 0; i < bytes; i += 2) {
        samples.push_back(static_cast<int16_t>(out[i] | out[i + 1] << 8));
    }
    return samples;
}

// Reference frames worked out by hand from the IMA algorithm (same samples as the ADPCM tests).
const std::vector<int16_t> Speech = {0,     1000,  3000,   6000,  8000,  7000, 4000,  0,
                                     -4000, -8000, -12000, -9000, -3000, 500,  20000, 32767};
const std::vector<int16_t> Extremes = {32767, 32767, 32767, 32767, -32768, -32768, -32768, -32768};
// Byte 10 holds the step index and bytes 12 and 13 the predictor, high byte first; both are 0
// after init. Byte 15 is the frame size divided by 16, here 24 >> 4 = 1. In the codes the high
// nibble is the earlier sample: 0x07 is code 0 for sample 0, then 7 for 1000.
const std::vector<uint8_t> SpeechFrame = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                                          0x07, 0x77, 0x77, 0x7E, 0xFF, 0xB2, 0x51, 0x75};
// The state left by the speech frame: step index 0x53 = 83 and predictor 0x7A1D = 31261. This
// frame is therefore right only when encoded directly after the other.
const std::vector<uint8_t> ExtremesFrame = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                            0x53, 0x00, 0x7A, 0x1D, 0x00, 0x01, 0x00, 0x00, 0xFD, 0x88};
} // namespace

TEST(Hr320AudioCoderTest, ReferenceFrames) {
    Hr320AudioEncoder encoder;
    encoder.init();
    EXPECT_EQ(encode(encoder, Speech), SpeechFrame);
    EXPECT_EQ(encode(encoder, Extremes), ExtremesFrame);
    // The fifth code, 0xF at step 13899, subtracts 26059 from 32767 and gives 6708. The next would
    // go to -34258 and is clamped to -32767, not -32768.
    EXPECT_EQ(decode(ExtremesFrame),
              (std::vector<int16_t>{32767, 32767, 32767, 32767, 6708, -32767, -32767, -32767}));
    encoder.init();
    EXPECT_EQ(encode(encoder, Speech), SpeechFrame);
}

TEST(Hr320AudioCoderTest, FramesDecodedOneByOneMatchOneContinuousDecode) {
    std::vector<int16_t> voice;
    for (int i = 0; i < 960; ++i) {
        voice.push_back(static_cast<int16_t>(12000 * std::sin(i * 0.07) * std::sin(i * 0.005)));
    }
    Hr320AudioEncoder encoder;
    encoder.init();
    std::vector<int16_t> oneByOne;
    std::vector<uint8_t> allCodes;
    std::vector<uint8_t> first;
    for (size_t at = 0; at < voice.size(); at += 320) {
        const std::vector<uint8_t> frame =
            encode(encoder, std::vector<int16_t>(voice.begin() + at, voice.begin() + at + 320));
        // 320 samples make 160 code bytes, and with the header 176. Byte 15 is then 11.
        ASSERT_EQ(frame.size(), 176u);
        EXPECT_EQ(frame[15], 176 >> 4);
        if (first.empty()) {
            first = frame;
        }
        const std::vector<int16_t> part = decode(frame);
        oneByOne.insert(oneByOne.end(), part.begin(), part.end());
        allCodes.insert(allCodes.end(), frame.begin() + 16, frame.end());
    }
    // Keeps the first header and puts the codes of the three frames behind it. The samples agree
    // only if each later header holds exactly the state the decoder has reached at that point.
    first.resize(16);
    first.insert(first.end(), allCodes.begin(), allCodes.end());
    EXPECT_EQ(decode(first), oneByOne);
}

TEST(Hr320AudioCoderTest, DecoderBoundaries) {
    std::vector<uint8_t> header(SpeechFrame.begin(), SpeechFrame.begin() + 16);
    header[14] = 0x7F; // length field: ignored
    // A frame of just the header is valid and gives no samples.
    EXPECT_TRUE(decode(header).empty());

    std::vector<uint8_t> masked = SpeechFrame;
    masked[10] = 0x80; // step index 0 after masking with 0x7F
    EXPECT_EQ(decode(masked), decode(SpeechFrame));

    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        int32_t capacity;
    };
    std::vector<uint8_t> badIndex = SpeechFrame;
    // The IMA step table has 89 entries, so 88 is the last valid index.
    badIndex[10] = 89;
    // The speech frame decodes to 16 samples, or 32 bytes, so a capacity of 31 is one short. On
    // failure the byte count and the output stay as they were.
    const Case cases[] = {
        {"shorter than the header", std::vector<uint8_t>(15, 0xFF), 64},
        {"step index 89", badIndex, 64},
        {"output too small", SpeechFrame, 31},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.capacity + 1, 0xEE);
        int32_t bytes = c.capacity;
        EXPECT_FALSE(Hr320AudioDecoder().decodeAudio(c.frame.data(), static_cast<int32_t>(c.frame.size()),
                                                     out.data(), bytes))
            << c.name;
        EXPECT_EQ(bytes, c.capacity) << c.name;
        EXPECT_EQ(out[0], 0xEE) << c.name;
    }

    MediaFrame frame;
    frame.setData(SpeechFrame.data());
    frame.setPayloadLength(static_cast<uint32_t>(SpeechFrame.size()));
    std::vector<uint8_t> out(32);
    int32_t bytes = 32;
    ASSERT_TRUE(Hr320AudioDecoder().decodeAudio(frame, out.data(), bytes));
    EXPECT_EQ(bytes, 32);
}

TEST(Hr320AudioCoderTest, EncoderWritesNothingPastItsCapacity) {
    Hr320AudioEncoder encoder;
    encoder.init();
    const std::vector<uint8_t> pcm(64, 0);
    std::vector<uint8_t> out(32, 0xEE);
    // 32 samples need 16 header and 16 code bytes, one more than the capacity given.
    EXPECT_EQ(encoder.encodeAudio(pcm.data(), 64, out.data(), 31), 0);
    EXPECT_EQ(out[0], 0xEE);
}
