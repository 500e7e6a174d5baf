/*
 * Fixes the stored byte layout of the media, data, text-in and event records. Each test fills an
 * element with values that differ from field to field, writes it to a buffer and compares the
 * bytes offset by offset, then reads the record back. The buffer's third argument picks the byte
 * order: 2 puts the least significant byte first, 1 the most significant. An expected offset that
 * has to change here means that stored records change as well.
 */
#include "vazava/DataElement.h"
#include "vazava/EventElement.h"
#include "vazava/MediaElement.h"
#include "vazava/TextInElement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The little-endian value of width bytes at an offset.
uint64_t le(const uint8_t* bytes, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        // Widened before the shift, because the top byte of an 8-byte field moves by 56 bits, more
        // than an int can hold.
        value |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

struct Field {
    size_t at;
    size_t width;
    uint64_t value;
};

void expectFields(const uint8_t* bytes, std::initializer_list<Field> fields, const char* record) {
    for (const Field& f : fields) {
        EXPECT_EQ(le(bytes, f.at, f.width), f.value) << record << " offset " << f.at;
    }
}

const DateTime when(2024, 2, 29, 13, 14, 15, 0);
// Year, month and day packed into one word, here 0x07E8021D, so that later dates give larger
// numbers.
const uint64_t dateWord = 2024u << 16 | 2u << 8 | 29u;
// Hour, minute and second packed in the same way: 0x000D0E0F. The milliseconds have no place in
// it.
const uint64_t timeWord = 13u << 16 | 14u << 8 | 15u;

// The payload must hold 1024 bytes: 1000 of the frame and 24 of the extension behind it.
MediaElement videoFrame(const uint8_t* payload) {
    MediaElement media;
    media.setMediaType(0);
    media.setSequence(3);
    media.setStreamID(0x01020304);
    media.setChannelMask(BitMask32(0x10));
    media.setPayloadLength(1000);
    media.setMediaID(0x1122334455667788ULL);
    media.setDateTime(when);
    media.setWord32(640);
    media.setWord34(480);
    media.setClockRate(90000);
    media.setTimeStamp(0xAABBCCDDEEFF0011ULL);
    media.setSecondaryMask(BitMask32(0x20));
    media.setExtensionLength(24);
    media.setByte56(0x56);
    media.setByte57(0x57);
    media.setPayload(payload);
    return media;
}

} // namespace

TEST(ElementRecordTest, MediaRecordIsTheFrameHeader) {
    uint8_t payload[1024];
    for (size_t i = 0; i < sizeof(payload); ++i) {
        payload[i] = static_cast<uint8_t>(i);
    }
    const MediaElement media = videoFrame(payload);
    // 64 bytes of header + 1000 of payload + 24 of extension. payloadSize() includes the
    // extension, although setPayloadLength was given only 1000.
    EXPECT_EQ(media.getSerializedSize(), 1088);
    EXPECT_EQ(media.payloadSize(), 1024u);
    EXPECT_TRUE(media.hasMask());

    uint8_t bytes[128];
    // Filled with 0xEE so that unused fields, such as those at 58 and 62, must really be written
    // as zero to pass.
    std::memset(bytes, 0xEE, sizeof(bytes));
    Buffer buffer(bytes, sizeof(bytes), 2);
    media.writeRecord(buffer);
    EXPECT_EQ(buffer.position(), 64);
    expectFields(bytes,
                 {{0, 2, 0}, {2, 2, 3}, {4, 4, 0x01020304}, {8, 4, 0x10}, {12, 4, 1000},
                  {16, 8, 0x1122334455667788ULL}, {24, 4, dateWord}, {28, 4, timeWord}, {32, 2, 640},
                  {34, 2, 480}, {36, 4, 90000}, {40, 8, 0xAABBCCDDEEFF0011ULL}, {48, 4, 0x20}, {52, 4, 24},
                  {56, 1, 0x56}, {57, 1, 0x57}, {58, 4, 0}, {62, 2, 0}},
                 "media");
    // Continues at position 64, where writeRecord stopped, and copies 24 bytes starting 1000 bytes
    // into the payload.
    media.writePayload(buffer, 1000, 24); // the extension area
    EXPECT_EQ(std::memcmp(bytes + 64, payload + 1000, 24), 0);

    MediaElement read;
    read.deserializeAt(buffer, 0);
    EXPECT_EQ(read.mediaID(), media.mediaID());
    EXPECT_EQ(read.dateTime(), when);
    EXPECT_EQ(read.timeStamp(), media.timeStamp());
    // Only the header is in the buffer at this point for the size to come from: the lengths stored
    // at 12 and 52 add up to 1024.
    EXPECT_EQ(read.payloadSize(), 1024u);
    EXPECT_EQ(read.byte57(), 0x57);

    // Filled again, so that a single byte written by serializeAt would show.
    std::memset(bytes, 0xEE, sizeof(bytes));
    media.serializeAt(buffer, 0); // records are appended only, never rewritten in place
    EXPECT_EQ(bytes[0], 0xEE);

    MediaElement audio = media;
    // The masks are unchanged; the type alone decides whether the record counts as having one.
    audio.setMediaType(1);
    EXPECT_FALSE(audio.hasMask());
}

TEST(ElementRecordTest, DataRecordLayoutInBothOrders) {
    DataElement data;
    data.setSequence(2);
    data.setStreamID(9);
    data.setChannelMask(BitMask32(3));
    data.setMediaID(0x0102030405060708ULL);
    data.setDateTime(when);
    data.setSecondaryMask(BitMask32(5));
    data.setSectionID(17);
    data.setVehicleState(1);
    data.setGSensor(-1, 2, -3);
    data.setText(std::string(100, 'x').c_str());
    data.setDataWord(0xCAFE);

    uint8_t little[128], big[128];
    Buffer le2(little, 128, 2), be1(big, 128, 1);
    data.serializeAt(le2, 0);
    data.serializeAt(be1, 0);
    // The word at 0 is the record's kind, 4 for data. The signed readings are stored as single
    // bytes in two's complement: -1 as 0xFF and -3 as 0xFD.
    expectFields(little,
                 {{0, 2, 4}, {2, 2, 2}, {4, 4, 9}, {8, 4, 3}, {12, 8, 0x0102030405060708ULL}, {20, 4, dateWord},
                  {24, 4, timeWord}, {28, 4, 5}, {32, 4, 17}, {36, 1, 1}, {37, 1, 0xFF}, {38, 1, 2},
                  {39, 1, 0xFD}, {124, 4, 0xCAFE}},
                 "data");
    EXPECT_EQ(little[12], 0x08); // least significant first
    EXPECT_EQ(big[12], 0x01);
    // The text has 84 bytes, from 40 up to the word at 124. Of the 100 characters 83 are kept, and
    // the last byte stays for the terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(little + 40)), std::string(83, 'x'));

    DataElement fromBig;
    fromBig.deserializeAt(be1, 0);
    EXPECT_EQ(fromBig.mediaID(), data.mediaID());
    EXPECT_EQ(fromBig.sectionID(), 17u);
    EXPECT_EQ(fromBig.gSensor()[2], -3);
    EXPECT_EQ(fromBig.dateTime(), when);
    EXPECT_EQ(fromBig.dataWord(), 0xCAFEu);
    EXPECT_STREQ(fromBig.text(), data.text());
    // A data record reports no mask, although a channel mask was set and stored.
    EXPECT_FALSE(fromBig.hasMask());
}

TEST(ElementRecordTest, TextInRecordLayout) {
    TextInElement text;
    text.setSequence(1);
    text.setStreamID(6);
    text.setChannelMask(BitMask32(1));
    text.setMediaID(99);
    text.setDateTime(when);
    text.setBackLink(PagePosition(12, 640));
    text.setSecondaryMask(BitMask32(2));
    text.setSectionID(4);
    text.setFlag(0, true);
    // Flag numbers wrap at 32, so 33 and 1 name the same bit. With flag 0 also set, the word at 56
    // is 1 + 2 = 3.
    text.setFlag(33, true); // bit 1
    text.setText(std::string(100, 'T').c_str());
    EXPECT_TRUE(text.hasFlag(33));
    EXPECT_TRUE(text.hasFlag(1));

    uint8_t bytes[128];
    std::memset(bytes, 0xEE, sizeof(bytes));
    Buffer buffer(bytes, 128, 2);
    text.serializeAt(buffer, 0);
    expectFields(bytes,
                 {{0, 2, 3}, {2, 2, 1}, {4, 4, 6}, {8, 4, 1}, {12, 4, 0}, {16, 8, 99}, {24, 4, dateWord},
                  {28, 4, timeWord}, {32, 4, 12}, {36, 4, 640}, {40, 8, 0}, {48, 4, 2}, {52, 4, 4}, {56, 4, 3},
                  {124, 4, 0}},
                 "text-in");
    // The text runs from 60 to 123, which leaves 63 characters and the terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 60)), std::string(63, 'T'));

    TextInElement read;
    read.deserializeAt(buffer, 0);
    EXPECT_EQ(read.backLink(), PagePosition(12, 640));
    EXPECT_EQ(std::string(read.text()), std::string(63, 'T'));
    text.setFlag(0, false);
    EXPECT_FALSE(text.hasFlag(0));
}

TEST(ElementRecordTest, EventRecordLayoutAndSequentialRead) {
    EventElement event;
    event.setType(2);
    event.setEventID(7);
    event.setChannel(BitMask32(0x80));
    event.setMediaID(1234);
    event.setDateTime(when);
    event.setTimelinePosition(PagePosition(3, 256));
    event.setRecordingSectionID(8);

    uint8_t bytes[128];
    std::memset(bytes, 0xEE, sizeof(bytes));
    Buffer buffer(bytes, 128, 2);
    // Unlike serializeAt, this writes at the buffer's current position and moves it on by the
    // record's 64 bytes.
    event.serialize(buffer);
    EXPECT_EQ(buffer.position(), 64);
    expectFields(bytes,
                 {{0, 1, 2}, {1, 1, 7}, {2, 2, 0}, {4, 4, 0x80}, {8, 8, 1234}, {16, 4, dateWord},
                  {20, 4, timeWord}, {24, 4, 3}, {28, 4, 256}, {32, 4, 8}, {36, 8, 0}, {56, 8, 0}},
                 "event");

    // Back to the start, since deserialize reads from the current position. It must also advance
    // by exactly 64, or the next record in a row would be read from the wrong place.
    buffer.setPosition(0);
    EventElement read;
    read.deserialize(buffer);
    EXPECT_EQ(buffer.position(), 64);
    EXPECT_EQ(read.timelinePosition(), PagePosition(3, 256));
    EXPECT_EQ(read.dateTime(), when);
    // An event's key is its media ID, and the mask read below is its channel.
    EXPECT_EQ(read.key(), 1234u);
    EXPECT_TRUE(read.hasMask());
    EXPECT_EQ(read.mask().getFlags(), 0x80u);
}
