/*
 * Encodes synthetic 16-bit PCM and checks the frame layout, the returned length, the carried state
 * and the error paths. ADPCMAudioEncoder serves as the reference: behind a 4-byte header the frame
 * must hold exactly its output. The encoder needs init before the first frame and then carries its
 * state from frame to frame. A bad length or a missing init raises an exception, while too little
 * room in the output just returns 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "codec/ADPCMAudioEncoder.h"
#include "codec/hi3511/Hi3511AudioEncoder.h"
#include "codec/hi3511/Hi3511AudioEncoderException.h"

namespace {
// Mixes two sines whose amplitudes sum to 8500, well inside the 16-bit range, and stores each
// sample low byte first.
std::vector<uint8_t> voice(int samples) {
    std::vector<uint8_t> pcm;
    for (int i = 0; i < samples; ++i) {
        const int16_t s = static_cast<int16_t>(7000 * std::sin(i * 0.21) + 1500 * std::sin(i * 0.9));
        pcm.push_back(static_cast<uint8_t>(s & 0xFF));
        pcm.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return pcm;
}
} // namespace

TEST(Hi3511AudioEncoderTest, FrameOf320SamplesIs168Bytes) {
    Hi3511AudioEncoder encoder;
    encoder.init();
    const std::vector<uint8_t> pcm = voice(640);
    // The 0xEE fill turns the first byte behind the frame into a guard: out[168] must keep it.
    std::vector<uint8_t> out(50000, 0xEE);
    ASSERT_EQ(encoder.encodeAudio(pcm.data(), 640, out.data(), 50000), 168);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x01);
    // Byte 2 counts the 16-bit words after the header: 4 state bytes and 160 code bytes are 164
    // bytes, or 82 words.
    EXPECT_EQ(out[2], 82);
    EXPECT_EQ(out[3], 0x00);
    EXPECT_EQ(out[168], 0xEE);

    // The payload is the state block and codes of standard IMA ADPCM, frame after frame.
    ADPCMAudioEncoder reference;
    std::vector<uint8_t> expected(200);
    ASSERT_EQ(reference.encodeAudio(pcm.data(), 640, expected.data(), 200), 164);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.begin() + 168),
              std::vector<uint8_t>(expected.begin(), expected.begin() + 164));
    // Both encoders go on from the state the first frame left, so a match here shows that the
    // state is carried over in the same way.
    ASSERT_EQ(encoder.encodeAudio(pcm.data() + 640, 640, out.data(), 50000), 168);
    ASSERT_EQ(reference.encodeAudio(pcm.data() + 640, 640, expected.data(), 200), 164);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.begin() + 168),
              std::vector<uint8_t>(expected.begin(), expected.begin() + 164));
}

TEST(Hi3511AudioEncoderTest, LengthIsSampleCountOverFourPlusTwoWords) {
    // The division drops the remainder: 323 samples give 80 + 2 = 82 words, the same as 320, and
    // with the 4-byte header 168 bytes. 481 samples give 122 words and 248 bytes.
    const std::pair<int, int> cases[] = {{1, 8}, {3, 8}, {4, 10}, {321, 168}, {323, 168}, {481, 248}};
    for (const auto& [samples, bytes] : cases) {
        Hi3511AudioEncoder encoder;
        encoder.init();
        const std::vector<uint8_t> pcm = voice(samples);
        std::vector<uint8_t> out(300, 0xEE);
        EXPECT_EQ(encoder.encodeAudio(pcm.data(), samples * 2, out.data(), 300), bytes) << samples;
        EXPECT_EQ(out[2], (bytes - 4) / 2) << samples;
        EXPECT_EQ(out[bytes], 0xEE) << samples;
    }
}

TEST(Hi3511AudioEncoderTest, InitResetsTheState) {
    Hi3511AudioEncoder encoder;
    encoder.init();
    const std::vector<uint8_t> pcm = voice(320);
    std::vector<uint8_t> first(200), again(200);
    encoder.encodeAudio(pcm.data(), 640, first.data(), 200);
    encoder.encodeAudio(pcm.data(), 640, again.data(), 200);
    // The same samples give other bytes the second time because the encoder starts from the state
    // at the end of the first frame.
    EXPECT_NE(first, again);
    encoder.init();
    encoder.encodeAudio(pcm.data(), 640, again.data(), 200);
    EXPECT_EQ(first, again);
}

TEST(Hi3511AudioEncoderTest, RefusedFrameLengthRaises) {
    const std::vector<uint8_t> pcm = voice(482);
    // 964 bytes are 482 samples, one more than the 481 accepted in the length test.
    for (int32_t bytes : {0, 964}) {
        Hi3511AudioEncoder encoder;
        encoder.init();
        std::vector<uint8_t> out(400, 0xEE);
        try {
            encoder.encodeAudio(pcm.data(), bytes, out.data(), 400);
            FAIL() << bytes;
        } catch (const Hi3511AudioEncoderException& e) {
            EXPECT_EQ(static_cast<uint32_t>(e.getCode()), 0xA1220002u);
            EXPECT_STREQ(e.getMessage(), "The length of the data frame is invalid.");
            EXPECT_STREQ(e.getFile(), "codec\\hi3511\\Hi3511AudioEncoder");
            EXPECT_EQ(e.getLine(), 33);
        }
        // The refusal comes before the first output byte is written.
        EXPECT_EQ(out[0], 0xEE);
    }
}

TEST(Hi3511AudioEncoderTest, EncodingBeforeInitRaises) {
    Hi3511AudioEncoder encoder;
    const std::vector<uint8_t> pcm = voice(8);
    std::vector<uint8_t> out(64);
    try {
        encoder.encodeAudio(pcm.data(), 16, out.data(), 64);
        FAIL();
    } catch (const Hi3511AudioEncoderException& e) {
        // This is the text that code 0xA1220001 maps to.
        EXPECT_STREQ(e.getMessage(), "The encoder type is invalid.");
    }
}

TEST(Hi3511AudioEncoderTest, NothingIsWrittenPastTheCapacity) {
    Hi3511AudioEncoder encoder;
    encoder.init();
    const std::vector<uint8_t> pcm = voice(320);
    std::vector<uint8_t> out(168, 0xEE);
    // The frame needs 168 bytes and is offered 167. The result is 0 without an exception, and not
    // even the header is written.
    EXPECT_EQ(encoder.encodeAudio(pcm.data(), 640, out.data(), 167), 0);
    EXPECT_EQ(out[0], 0xEE);
}

TEST(Hi3511AudioEncoderTest, MessagesOfTheKitCodes) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0xA1220001u, "The encoder type is invalid."},
        {0xA1220002u, "The length of the data frame is invalid."},
        {0xA1220101u, "The pointer to the encoder is invalid."},
        {0xA1220102u, "The input buffer is invalid."},
        {0xA1220103u, "The output buffer is invalid."},
        {0xA1220104u, "Unknown error."},
        {1u, "Unknown error."},
    };
    // The static lookup and the constructor must agree on the text. The codes exceed the positive
    // int32_t range, hence the casts from unsigned values.
    for (const auto& [code, message] : cases) {
        EXPECT_STREQ(Hi3511AudioEncoderException::messageOf(static_cast<int32_t>(code)), message);
        Hi3511AudioEncoderException e(EXCEPTION_SITE(Hi3511AudioEncoderException),
                                      static_cast<int32_t>(code));
        EXPECT_STREQ(e.getMessage(), message);
    }
}
