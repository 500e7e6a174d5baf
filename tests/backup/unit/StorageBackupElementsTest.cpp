/*
 * Frames are turned into the media elements a storage backup writes, and the fields are compared
 * one by one. An ordinary media frame goes straight into an element through readMedia. Text-in and
 * data frames take two steps: a read call fills a record of their own, then a carry call packs
 * that record into an element's payload, for data by way of a staging buffer. The tests share one
 * whole-second time and, for media and data, one frame builder, so an expected value can be traced
 * to its setter there.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "backup/StorageBackupElements.h"
#include "basekit/Buffer.h"
#include "codec/MediaFrame.h"
#include "codec/TextInFrame.h"
#include "vazava/DataElement.h"
#include "vazava/MediaElement.h"
#include "vazava/TextInElement.h"

using namespace storagebackup;

namespace {
// Whole seconds: the stored form keeps no milliseconds.
const DateTime kWhen(2026, 12, 26, 22, 30, 15, 0);

// The sequence, the stream ID, both masks and the media ID all differ, so a reader that swaps two
// of them fails the comparison.
MediaFrame frameWith(uint16_t type, const std::vector<uint8_t>& payload) {
    MediaFrame frame;
    frame.setMediaType(type);
    frame.setSequence(0x1234);
    frame.setStreamID(0x0A0B0C0D);
    frame.setChannelMask(BitMask32(0x5));
    frame.setSecondMask(BitMask32(0x30));
    frame.setDateTime(kWhen);
    frame.setMediaID(77);
    frame.setPayloadLength(static_cast<uint32_t>(payload.size()));
    frame.setData(payload.data());
    return frame;
}

// Takes exactly payloadLength bytes, so comparing the result checks the length as well as the
// contents.
std::vector<uint8_t> payloadOf(const MediaElement& element) {
    return std::vector<uint8_t>(element.payload(), element.payload() + element.payloadLength());
}
} // namespace

TEST(StorageBackupElements, MediaKeepsTheFramesHeaderAndPayload) {
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5};
    MediaFrame frame = frameWith(0, payload);
    frame.setTimeScale(90000);
    // This stamp needs 33 bits; cut to 32 it would come back as 0x23456789.
    frame.setTimeStamp(0x123456789ull);
    MediaElement element;
    readMedia(frame, element);
    EXPECT_EQ(0, element.mediaType());
    EXPECT_EQ(0x1234, element.sequence());
    EXPECT_EQ(0x0A0B0C0Du, element.streamID());
    EXPECT_EQ(0x5u, element.channelMask().getFlags());
    EXPECT_EQ(0x30u, element.secondaryMask().getFlags());
    EXPECT_EQ(kWhen, element.dateTime());
    EXPECT_EQ(77u, element.mediaID());
    EXPECT_EQ(90000u, element.clockRate());
    EXPECT_EQ(0x123456789ull, element.timeStamp());
    EXPECT_EQ(payload, payloadOf(element));
    // Nothing but the clock rate changes between the two calls: 90000 gives true, 100 gives false.
    EXPECT_TRUE(usesOwnClock(element));
    element.setClockRate(100);
    EXPECT_FALSE(usesOwnClock(element));
}

TEST(StorageBackupElements, TextInTravelsAsTypeThreeWithItsFlagsInTheWords) {
    struct Case {
        bool start;
        bool end;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        TextInFrame frame;
        frame.setSequence(9);
        frame.setHeaderWord(0x44);
        frame.setChannelMask(BitMask32(0x2));
        frame.setSecondMask(BitMask32(0x8));
        frame.setDateTime(kWhen);
        frame.setMediaID(0x1122334455ull);
        frame.setTransactionStart(c.start);
        frame.setTransactionEnd(c.end);
        frame.setText("TOTAL 12.50");
        TextInElement record;
        readTextIn(frame, record);
        MediaElement element;
        // A rate left from earlier use: carryTextIn must reset it to 0, which a fresh element
        // might hold anyway.
        element.setClockRate(90000);
        carryTextIn(record, element);
        EXPECT_EQ(3, element.mediaType());
        EXPECT_EQ(9, element.sequence());
        EXPECT_EQ(0x44u, element.streamID());
        EXPECT_EQ(0x2u, element.channelMask().getFlags());
        EXPECT_EQ(0x8u, element.secondaryMask().getFlags());
        EXPECT_EQ(kWhen, element.dateTime());
        EXPECT_EQ(0x1122334455ull, element.mediaID());
        // The end flag lands in word32 and the start flag in word34; a line in mid-transaction
        // leaves both 0.
        EXPECT_EQ(c.end ? 1 : 0, element.word32());
        EXPECT_EQ(c.start ? 1 : 0, element.word34());
        EXPECT_EQ(0u, element.clockRate());
        EXPECT_EQ(0u, element.timeStamp());
        // The 11 characters arrive in a payload of 64 bytes, and the remaining 53 must be zero.
        std::vector<uint8_t> text(64, 0);
        std::memcpy(text.data(), "TOTAL 12.50", 11);
        EXPECT_EQ(text, payloadOf(element));
    }
}

TEST(StorageBackupElements, DataTravelsAsTypeFourWithItsRecordInTheStaging) {
    std::vector<uint8_t> payload(96, 0);
    // The puts write through to the payload vector. The record is a 32-bit word at 0, four signed
    // bytes at 4 to 7, a 32-bit word at 8 and 84 bytes of text from 12, 96 bytes in all.
    Buffer in(payload.data(), 96, nativeOrder());
    // This word is not carried over: bytes 0 to 3 of the expected payload stay zero.
    in.putInt32At(0, 0x7777);
    in.putInt8At(4, 3);
    in.putInt8At(5, -1);
    in.putInt8At(6, 2);
    in.putInt8At(7, -3);
    in.putInt32At(8, 0x01020304);
    std::memset(payload.data() + 12, 'g', 84); // a full text keeps 83 characters
    const MediaFrame frame = frameWith(4, payload);

    DataElement record;
    ASSERT_TRUE(readData(frame, record));
    std::array<uint8_t, kStagingSize> memory;
    // A filler other than zero shows up any byte that carryData should have cleared but left
    // alone.
    memory.fill(0xEE);
    Buffer staging(memory.data(), kStagingSize, nativeOrder());
    MediaElement element;
    carryData(record, staging, element);
    EXPECT_EQ(4, element.mediaType());
    // The frame's media ID, 77, is not passed on.
    EXPECT_EQ(0u, element.mediaID());
    EXPECT_EQ(0x5u, element.channelMask().getFlags());
    EXPECT_EQ(kWhen, element.dateTime());
    std::vector<uint8_t> expected(128, 0);
    expected[4] = 3;
    // As bytes, -1 is 0xFF and -3 is 0xFD. The word at 8 is expected low byte first, so the
    // comparison holds on a little-endian machine.
    expected[5] = 0xFF;
    expected[6] = 2;
    expected[7] = 0xFD;
    expected[8] = 0x04;
    expected[9] = 0x03;
    expected[10] = 0x02;
    expected[11] = 0x01;
    // The text ends at byte 94; byte 95, its terminator, and the padding up to 128 are zero.
    std::memset(expected.data() + 12, 'g', 83);
    EXPECT_EQ(expected, payloadOf(element));

    // One byte less than the 96 a record takes is refused, and so is an empty payload.
    const std::vector<uint8_t> shortPayload(95, 1);
    EXPECT_FALSE(readData(frameWith(4, shortPayload), record));
    EXPECT_FALSE(readData(frameWith(4, {}), record));
}
