/*
 * Checks the voice records byte by byte: the empty commands, the audio packet with its length in
 * front, the ready answer and the stop notice. Reading goes through ReceivedBody, which has no
 * type byte, and written() shows the record with it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "RecordBytes.h"
#include "basekit/BufferException.h"
#include "protocol/VoiceCommand.h"

TEST(VoiceCommandTest, EmptyCommandsAreTheirTypeByte) {
    EXPECT_EQ(std::vector<uint8_t>{1}, written(VoiceInitiationCommand()));
    EXPECT_EQ(std::vector<uint8_t>{2}, written(VoiceFinishCommand()));
}

TEST(VoiceCommandTest, VoiceDataIsLengthSixZerosAndTheBytes) {
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 0, 0}), written(VoiceData(nullptr, 0)));
    const uint8_t audio[] = {0xD5, 0x55, 0x7F};
    // The length is two bytes, high byte first, and counts the audio alone, not the six zeros.
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 3, 0, 0, 0, 0, 0, 0, 0xD5, 0x55, 0x7F}),
              written(VoiceData(audio, 3)));
}

TEST(VoiceCommandTest, VoiceDataLongerThanTheBodyIsRefused) {
    // The length promises 100 bytes but two follow, and the padding adds no more than a few.
    ReceivedBody body(WireBytes().u16(100).zeros(6).u8(1).u8(2));
    VoiceData data;
    EXPECT_THROW(body.read(data), BufferException);
    EXPECT_EQ(nullptr, data.data());
}

TEST(VoiceCommandTest, ReadyMapsItsCodes) {
    // Rate codes 0 to 7 each pick a rate, and a higher one falls back to 8000. A coding above 3
    // becomes 0, so {9, 200} reads as coding 0 at 8000.
    const struct {
        uint8_t coding;
        uint8_t rateCode;
        uint8_t expectedCoding;
        int32_t rate;
    } cases[] = {{0, 0, 0, 8000},  {1, 1, 1, 11025}, {2, 2, 2, 16000}, {3, 3, 3, 22050}, {3, 4, 3, 24000},
                 {1, 5, 1, 32000}, {1, 6, 1, 44100}, {1, 7, 1, 48000}, {4, 8, 0, 8000},  {9, 200, 0, 8000}};
    for (const auto& c : cases) {
        WireBytes sent;
        sent.u8(c.coding)
            .u8(c.rateCode)
            .u8(0xA1)
            .u8(0xA2)
            .u32(64)
            .bytes("Dizv", 4)
            .bytes("3531", 4)
            .bytes("G711", 4)
            .zeros(8);
        ReceivedBody body(sent);
        VoiceReadyCommand ready;
        EXPECT_EQ(28, body.read(ready));
        EXPECT_EQ(c.expectedCoding, ready.coding());
        EXPECT_EQ(c.rate, ready.sampleRate());
        EXPECT_EQ(64u, ready.parameter());
        uint32_t chip = 0;
        std::memcpy(&chip, "3531", 4);
        EXPECT_EQ(chip, ready.code(1));
        // The eight zeros are codes 3 and 4, behind the three texts.
        EXPECT_EQ(0u, ready.code(4));
    }
}

TEST(VoiceCommandTest, StoppedCarriesItsReason) {
    ReceivedBody body(WireBytes().u8(22).u8(1).u8(2).u8(3));
    VoiceStoppedCommand stopped;
    EXPECT_EQ(4, body.read(stopped));
    EXPECT_EQ(22, stopped.reason());
    EXPECT_EQ((std::vector<uint8_t>{5, 22, 1, 2, 3}), written(stopped));
}
