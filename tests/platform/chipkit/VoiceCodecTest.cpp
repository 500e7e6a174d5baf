#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/chipkit/VoiceCodec.h"

using namespace platform::chipkit;

namespace {
struct Encoder {
    alignas(8) uint8_t state[VoiceEncoderStateSize] = {};
    Encoder() { EXPECT_EQ(HI_VOICE_EncReset(state, VoiceModeAdpcm), 0); }
};
} // namespace

TEST(VoiceCodecTest, ResetRefusesOtherModesAndNoState) {
    uint8_t state[VoiceEncoderStateSize] = {};
    EXPECT_EQ(HI_VOICE_EncReset(nullptr, VoiceModeAdpcm), VoiceErrorEncoderPointer);
    EXPECT_EQ(HI_VOICE_EncReset(state, 1), VoiceErrorEncoderType);
    EXPECT_EQ(HI_VOICE_EncReset(state, VoiceModeAdpcm), 0);
}

TEST(VoiceCodecTest, EncodeRefusals) {
    Encoder encoder;
    int16_t input[482] = {};
    int16_t output[130] = {};
    uint8_t blank[VoiceEncoderStateSize] = {};
    struct Case {
        const char* name;
        void* state;
        const int16_t* input;
        int16_t* output;
        int16_t count;
        uint32_t code;
    };
    const Case cases[] = {
        {"no state", nullptr, input, output, 10, 0xA1220101u},
        {"no input", encoder.state, nullptr, output, 10, 0xA1220102u},
        {"no output", encoder.state, input, nullptr, 10, 0xA1220103u},
        {"state never reset", blank, input, output, 10, 0xA1220001u},
        {"no samples", encoder.state, input, output, 0, 0xA1220002u},
        {"482 samples", encoder.state, input, output, 482, 0xA1220002u},
        {"negative count", encoder.state, input, output, -1, 0xA1220002u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_EncodeFrame(c.state, c.input, c.output, c.count)), c.code)
            << c.name;
    }
}

TEST(VoiceCodecTest, FrameHeaderStateBlockAndCodes) {
    Encoder encoder;
    const int16_t input[8] = {0, 1000, 3000, 6000, 8000, 7000, 4000, 0};
    int16_t output[8];
    std::memset(output, 0xEE, sizeof output);
    ASSERT_EQ(HI_VOICE_EncodeFrame(encoder.state, input, output, 8), 0);
    const uint8_t* frame = reinterpret_cast<const uint8_t*>(output);
    // Header 0x0100 little-endian, 4 words; state block 0, 0; codes high nibble first.
    const uint8_t expected[12] = {0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x77, 0x77, 0x7E};
    EXPECT_EQ(std::memcmp(frame, expected, 12), 0);
    EXPECT_EQ(frame[12], 0xEE);
    // The next frame starts from the state the first one ended with: predicted -12, index 54.
    ASSERT_EQ(HI_VOICE_EncodeFrame(encoder.state, input, output, 4), 0);
    EXPECT_EQ(frame[2], 3);
    EXPECT_EQ(static_cast<int16_t>(frame[4] | frame[5] << 8), -12);
    EXPECT_EQ(frame[6], 54);
    EXPECT_EQ(frame[7], 0);
}

TEST(VoiceCodecTest, PredictionIsHeldWithinTheSixteenBitRange) {
    Encoder encoder;
    std::vector<int16_t> input(200, -32768);
    int16_t output[60];
    ASSERT_EQ(HI_VOICE_EncodeFrame(encoder.state, input.data(), output, 200), 0);
    ASSERT_EQ(HI_VOICE_EncodeFrame(encoder.state, input.data(), output, 4), 0);
    const uint8_t* frame = reinterpret_cast<const uint8_t*>(output);
    EXPECT_EQ(static_cast<int16_t>(frame[4] | frame[5] << 8), -32768);
}
