/*
 * Checks the IMA ADPCM encoder and decoder against hand-worked frames, against each other and
 * against FFmpeg. A frame is a 4-byte state block, holding the predictor and the step index in
 * little-endian order, followed by one byte per two samples with the earlier sample in the high
 * nibble. The encoder's state runs on from call to call, while the decoder starts from the state
 * block of the frame it is given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/media/AvAudioCodec.h"
#include "codec/ADPCMAudioDecoder.h"
#include "codec/ADPCMAudioEncoder.h"
#include "codec/MediaFrame.h"

namespace {
// Lays the samples out low byte first, whatever the byte order of the machine.
std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return bytes;
}

std::vector<int16_t> pcmSamples(const uint8_t* bytes, int32_t count) {
    std::vector<int16_t> samples;
    for (int32_t i = 0; i + 1 < count; i += 2) {
        samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    return samples;
}

std::vector<uint8_t> encode(ADPCMAudioEncoder& encoder, const std::vector<int16_t>& samples) {
    const std::vector<uint8_t> pcm = pcmBytes(samples);
    // 4 bytes of state block plus one byte per 4 PCM bytes, and 8 spare: 16 samples are 32 bytes
    // and give 4 + 8 = 12. The 0xEE fill then shows whether the encoder wrote beyond the count it
    // returned.
    std::vector<uint8_t> out(4 + pcm.size() / 4 + 8, 0xEE);
    const int32_t n = encoder.encodeAudio(pcm.data(), static_cast<int32_t>(pcm.size()), out.data(),
                                          static_cast<int32_t>(out.size()));
    EXPECT_EQ(out[n], 0xEE);
    out.resize(n);
    return out;
}

std::vector<int16_t> decode(ADPCMAudioDecoder& decoder, const std::vector<uint8_t>& frame) {
    // Each code byte yields two 16-bit samples, so 4 times the frame size is enough.
    std::vector<uint8_t> out(4 * frame.size() + 8, 0xEE);
    // Carries the capacity in and the number of bytes written out.
    int32_t bytes = static_cast<int32_t>(out.size());
    EXPECT_TRUE(decoder.decodeAudio(frame.data(), static_cast<int32_t>(frame.size()), out.data(), bytes));
    return pcmSamples(out.data(), bytes);
}

// Reference vectors worked out by hand from the IMA algorithm with the bound of +-32767.
const std::vector<int16_t> Speech = {0,     1000,  3000,   6000,  8000,  7000, 4000,  0,
                                     -4000, -8000, -12000, -9000, -3000, 500,  20000, 32767};
const std::vector<int16_t> Extremes = {32767, 32767, 32767, 32767, -32768, -32768, -32768, -32768};
// The first code is 0 and the second 7: at step 7 that adds 0 + 7 + 3 + 1 = 11, the second value
// in SpeechDecoded, and moves the step index from 0 to 8.
const std::vector<uint8_t> SpeechFrame = {0x00, 0x00, 0x00, 0x00, 0x07, 0x77,
                                          0x77, 0x7E, 0xFF, 0xB2, 0x51, 0x75};
const std::vector<uint8_t> ExtremesFrame = {0x1D, 0x7A, 0x53, 0x00, 0x00, 0x00, 0xFD, 0x88};
const std::vector<int16_t> SpeechDecoded = {0,     11,    41,     104,   240,   533, 1164,  -12,
                                            -2415, -7568, -12724, -9376, -2680, -6,  12151, 31261};
const std::vector<int16_t> ExtremesDecoded = {32767, 32767, 32767, 32767, 6708, -32767, -32767, -32767};
} // namespace

TEST(ADPCMAudioCoderTest, ReferenceFramesWithTheStateRunningOn) {
    ADPCMAudioEncoder encoder;
    EXPECT_EQ(encode(encoder, Speech), SpeechFrame);
    // init does not clear the coding state: the next frame's block starts with 0x1D, 0x7A, which
    // is 0x7A1D = 31261, the last value of SpeechDecoded.
    encoder.init();
    EXPECT_EQ(encode(encoder, Extremes), ExtremesFrame);

    ADPCMAudioDecoder decoder(0);
    EXPECT_EQ(decode(decoder, SpeechFrame), SpeechDecoded);
    EXPECT_EQ(decode(decoder, ExtremesFrame), ExtremesDecoded);
}

TEST(ADPCMAudioCoderTest, PredictionIsHeldAtPlusMinus32767) {
    std::vector<int16_t> loud(40, 32767);
    loud.insert(loud.end(), 60, -32768);
    ADPCMAudioEncoder encoder;
    const std::vector<uint8_t> frame = encode(encoder, loud);
    ADPCMAudioDecoder decoder(0);
    const std::vector<int16_t> out = decode(decoder, frame);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32767);
    // The next frame's state block carries the bound.
    const std::vector<uint8_t> next = encode(encoder, {0, 0});
    // 0x01, 0x80 is 0x8001, or -32767 as a signed 16-bit value.
    EXPECT_EQ(next[0], 0x01);
    EXPECT_EQ(next[1], 0x80);
}

TEST(ADPCMAudioCoderTest, ThreeSamplesCodeOnePair) {
    ADPCMAudioEncoder encoder;
    // Codes are packed in pairs, so the third sample is dropped and the frame has 4 + 1 = 5 bytes.
    const std::vector<uint8_t> frame = encode(encoder, {0, 1000, 3000});
    EXPECT_EQ(frame, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x07}));
    // The state after the call reflects two samples: the next frame starts where Speech's third one does.
    const std::vector<uint8_t> next = encode(encoder, {3000, 6000});
    // 0x0B is 11, the decoded second sample, and 0x08 is the step index reached after it.
    EXPECT_EQ(next, (std::vector<uint8_t>{0x0B, 0x00, 0x08, 0x00, 0x77}));
}

TEST(ADPCMAudioCoderTest, HiSiliconHeaderIsSkipped) {
    std::vector<uint8_t> frame = {0x00, 0x01, 0x04, 0x00};
    frame.insert(frame.end(), SpeechFrame.begin(), SpeechFrame.end());
    ADPCMAudioDecoder decoder(4);
    EXPECT_EQ(decode(decoder, frame), SpeechDecoded);

    MediaFrame media;
    media.setData(frame.data());
    media.setPayloadLength(static_cast<uint32_t>(frame.size()));
    std::vector<uint8_t> out(64);
    int32_t bytes = 64;
    // The same decoder gives the same samples again, since nothing carries over from the call
    // before.
    ASSERT_TRUE(decoder.decodeAudio(media, out.data(), bytes));
    EXPECT_EQ(pcmSamples(out.data(), bytes), SpeechDecoded);
}

TEST(ADPCMAudioCoderTest, DecoderBoundaries) {
    struct Case {
        const char* name;
        int32_t headerLength;
        std::vector<uint8_t> frame;
        int32_t capacity;
        bool ok;
        int32_t bytes;
    };
    // On success bytes becomes the length written; on refusal it keeps the capacity passed in.
    // Step indexes run from 0 to 88 and are read as 16 bits, so 0x00, 0x01 means 256 and is
    // refused. Two code bytes need 2 * 4 = 8 bytes of output, so a capacity of 7 is refused.
    const Case cases[] = {
        {"state block only", 0, {0x10, 0x00, 0x05, 0x00}, 16, true, 0},
        {"header and state block only", 4, {0, 1, 2, 0, 0x10, 0x00, 0x05, 0x00}, 16, true, 0},
        {"shorter than the state block", 0, {0x10, 0x00, 0x05}, 16, false, 16},
        {"shorter than header and state block", 4, {0, 1, 2, 0, 0x10, 0x00, 0x05}, 16, false, 16},
        {"step index 89", 0, {0x10, 0x00, 89, 0x00, 0x12}, 16, false, 16},
        {"step index in the high byte", 0, {0x10, 0x00, 0x00, 0x01, 0x12}, 16, false, 16},
        {"step index 88", 0, {0x10, 0x00, 88, 0x00, 0x12}, 16, true, 4},
        {"output one byte short", 0, {0x10, 0x00, 0x05, 0x00, 0x12, 0x34}, 7, false, 7},
        {"output exactly large enough", 0, {0x10, 0x00, 0x05, 0x00, 0x12, 0x34}, 8, true, 8},
    };
    for (const Case& c : cases) {
        ADPCMAudioDecoder decoder(c.headerLength);
        std::vector<uint8_t> out(c.capacity + 4, 0xEE);
        int32_t bytes = c.capacity;
        EXPECT_EQ(
            decoder.decodeAudio(c.frame.data(), static_cast<int32_t>(c.frame.size()), out.data(), bytes),
            c.ok)
            << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(out[c.capacity], 0xEE) << c.name;
    }
}

TEST(ADPCMAudioCoderTest, EncoderWritesNothingPastItsCapacity) {
    ADPCMAudioEncoder encoder;
    const std::vector<uint8_t> pcm(64, 0);
    std::vector<uint8_t> out(20, 0xEE);
    // 64 PCM bytes are 32 samples, which need 4 + 16 = 20 bytes; with 19 the encoder returns 0 and
    // leaves the buffer alone.
    EXPECT_EQ(encoder.encodeAudio(pcm.data(), 64, out.data(), 19), 0);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(encoder.encodeAudio(pcm.data(), 64, out.data(), 20), 20);
}

TEST(ADPCMAudioCoderTest, FfmpegDecodesTheSameSamples) {
    // FFmpeg's QuickTime IMA decoder codes with the same bitwise reconstruction. Its blocks are a 2-byte
    // header (predictor and step index 0 here) and 32 bytes of codes, the earlier sample in the low nibble.
    std::vector<int16_t> tone;
    for (int i = 0; i < 64; ++i) {
        tone.push_back(static_cast<int16_t>(9000 * std::sin(i * 0.35) + 2000 * std::sin(i * 1.7)));
    }
    ADPCMAudioEncoder encoder;
    const std::vector<uint8_t> frame = encode(encoder, tone);
    ASSERT_EQ(frame.size(), 36u);
    std::vector<uint8_t> block = {0x00, 0x00};
    for (size_t i = 4; i < frame.size(); ++i) {
        // Swaps the nibbles: 0x7E becomes 0xE7, as the cast drops the bits shifted out of the
        // byte.
        block.push_back(static_cast<uint8_t>(frame[i] << 4 | frame[i] >> 4));
    }
    const std::vector<int16_t> reference = avaudio::decode("adpcm_ima_qt", 4, block);
    ADPCMAudioDecoder decoder(0);
    EXPECT_EQ(decode(decoder, frame), reference);
    // Once the step has grown from its start at index 0, the coder follows the tone.
    double error = 0;
    // Skips the first 32 of the 64 samples, which leaves 32 for the average.
    for (size_t i = 32; i < tone.size(); ++i) {
        error += std::abs(reference[i] - tone[i]);
    }
    EXPECT_LT(error / 32, 800);
}
