/*
 * Checks the 64-byte media frame header and the tagged records that can follow a frame's payload.
 * The header tests push a frame with known field values through a Buffer, then read it back or
 * compare bytes at fixed offsets. The extension tests lay payload and record area end to end in
 * one block, point a frame at it and look records up by tag. Two byte orders are at work and need
 * not agree: the Buffer's order governs the header, while the area's own first two bytes govern
 * its records.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "basekit/Buffer.h"
#include "basekit/BufferException.h"
#include "codec/FourCC.h"
#include "codec/MediaFrame.h"

namespace {
// Passed to Buffer as its order argument; with 1 the high byte comes first, as the layout test
// shows.
constexpr int32_t BigEndian = 1;
constexpr int32_t LittleEndian = 2;

// The multi-byte values are mostly made of differing bytes, so a swapped, shifted or truncated
// field changes the value that is read back.
MediaFrame sampleFrame() {
    MediaFrame frame;
    frame.setMediaType(AudioMedia);
    frame.setSequence(0x1234);
    frame.setStreamID(0x01020304);
    frame.setChannelMask(BitMask32(0x00000100));
    frame.setPayloadLength(0x0A0B0C0D);
    frame.setMediaID(0x1122334455667788ull);
    frame.setDateTime(DateTime(2024, 5, 17, 13, 45, 59, 9 * 3600));
    frame.setWidth(704);
    frame.setHeight(480);
    frame.setTimeScale(90000);
    frame.setTimeStamp(0x0102030405060708ull);
    frame.setSecondMask(BitMask32(0x80000001));
    frame.setExtensionLength(0x55);
    frame.setAspectX(16);
    frame.setAspectY(9);
    frame.setByte58(0xA5);
    return frame;
}

// Uses EXPECT so that one run reports each differing field. The data pointer and the bytes behind
// it are not compared, because the header carries only their lengths.
void expectSameHeader(const MediaFrame& a, const MediaFrame& b) {
    EXPECT_EQ(a.mediaType(), b.mediaType());
    EXPECT_EQ(a.sequence(), b.sequence());
    EXPECT_EQ(a.streamID(), b.streamID());
    EXPECT_EQ(a.channelMask(), b.channelMask());
    EXPECT_EQ(a.payloadSize(), b.payloadSize());
    EXPECT_EQ(a.mediaID(), b.mediaID());
    EXPECT_EQ(a.dateTime(), b.dateTime());
    // The packed time word is checked as well, which catches two dates that compare equal but
    // store different words.
    EXPECT_EQ(a.dateTime().getTime().getWord(), b.dateTime().getTime().getWord());
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    EXPECT_EQ(a.timeScale(), b.timeScale());
    EXPECT_EQ(a.timeStamp(), b.timeStamp());
    EXPECT_EQ(a.secondMask(), b.secondMask());
    EXPECT_EQ(a.extensionLength(), b.extensionLength());
    EXPECT_EQ(a.aspectX(), b.aspectX());
    EXPECT_EQ(a.aspectY(), b.aspectY());
    EXPECT_EQ(a.byte58(), b.byte58());
}

// An extension area: order marker, count, then (tag, length, value) records in that order.
struct Record {
    uint16_t tag;
    // Its size is written as a 16-bit length, so a value must stay below 65536 bytes or the length
    // would wrap.
    std::vector<uint8_t> value;
};

// Builds the area byte by byte, so the result does not depend on the host's byte order. The count
// is passed separately from the records, which lets a test announce more records than it supplies.
// For example, little endian with count 1 and tag 8 holding "x" and a zero gives FF FF, 01 00, 08
// 00, 02 00, 78 00.
std::vector<uint8_t> extensionArea(bool littleEndian, uint16_t count, const std::vector<Record>& records) {
    std::vector<uint8_t> area;
    auto put16 = [&](uint16_t v) {
        if (littleEndian) {
            area.push_back(static_cast<uint8_t>(v));
            area.push_back(static_cast<uint8_t>(v >> 8));
        } else {
            area.push_back(static_cast<uint8_t>(v >> 8));
            area.push_back(static_cast<uint8_t>(v));
        }
    };
    // Both marker values have two equal bytes, so a reader can recognise them before it knows the
    // order of what follows.
    put16(littleEndian ? 0xFFFF : 0);
    put16(count);
    for (const Record& r : records) {
        put16(r.tag);
        put16(static_cast<uint16_t>(r.value.size()));
        area.insert(area.end(), r.value.begin(), r.value.end());
    }
    return area;
}

// A frame over payload bytes followed by the extension area.
struct FrameData {
    // The frame is given a raw pointer into this vector, so the vector must not grow or be
    // replaced while the frame is in use.
    std::vector<uint8_t> bytes;
    MediaFrame frame;

    FrameData(std::vector<uint8_t> payload, const std::vector<uint8_t>& area) : bytes(std::move(payload)) {
        // Taken before the area is appended; afterwards bytes.size() would count the extension as
        // payload and the frame would look for records past their start.
        const uint32_t payloadLength = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), area.begin(), area.end());
        // Must follow the insert, which may move the vector's storage and leave an earlier pointer
        // dangling.
        frame.setData(bytes.data());
        frame.setPayloadLength(payloadLength);
        frame.setExtensionLength(static_cast<uint32_t>(area.size()));
    }
};

// With terminate false the value has no closing zero, so a reader can find its end only from the
// record's length.
std::vector<uint8_t> text(const char* s, bool terminate = true) {
    std::vector<uint8_t> v(s, s + std::strlen(s));
    if (terminate) {
        v.push_back(0);
    }
    return v;
}
} // namespace

// A frame without data serializes to its header alone, and an empty channel mask yields channel -1
// rather than 0, which is a valid channel.
TEST(MediaFrameTest, NewFrameIsEmpty) {
    MediaFrame frame;
    EXPECT_EQ(frame.getSerializedSize(), 64);
    EXPECT_EQ(frame.headerSize(), 64);
    EXPECT_EQ(frame.dataSize(), 0u);
    EXPECT_TRUE(frame.channelMask().isEmpty());
    EXPECT_TRUE(frame.secondMask().isEmpty());
    EXPECT_EQ(frame.dateTime(), DateTime::invalid());
    EXPECT_EQ(frame.payload(), nullptr);
    EXPECT_EQ(frame.channel(), -1);
}

TEST(MediaFrameTest, HeaderRoundTripsInBothOrders) {
    for (int32_t order : {BigEndian, LittleEndian}) {
        SCOPED_TRACE(order);
        std::array<uint8_t, 64> memory;
        // The nonzero fill shows that serialize itself clears bytes 59 to 63; with zeroed memory,
        // skipped padding would go unnoticed.
        memory.fill(0xEE);
        const MediaFrame written = sampleFrame();
        Buffer out(memory.data(), 64, order);
        written.serialize(out);
        EXPECT_EQ(out.position(), 64);
        for (int i = 59; i < 64; ++i) {
            EXPECT_EQ(memory[i], 0) << i;
        }
        EXPECT_EQ(memory[58], 0xA5);

        MediaFrame sequential;
        Buffer in(memory.data(), 64, order);
        sequential.deserialize(in);
        EXPECT_EQ(in.position(), 64);
        expectSameHeader(sequential, written);

        // The header sits at offset 16 of 16 + 64 = 80 bytes. Reading it by absolute offset must
        // leave the buffer's position at 0, unlike the sequential read above.
        std::array<uint8_t, 80> shifted{};
        std::copy(memory.begin(), memory.end(), shifted.begin() + 16);
        MediaFrame absolute;
        Buffer at(shifted.data(), 80, order);
        absolute.deserializeAt(at, 16);
        EXPECT_EQ(at.position(), 0);
        expectSameHeader(absolute, written);
    }
}

TEST(MediaFrameTest, BigEndianHeaderLayout) {
    std::array<uint8_t, 64> memory{};
    Buffer out(memory.data(), 64, BigEndian);
    sampleFrame().serializeHeader(out);
    // Pins the layout itself, which a round trip cannot do, since a writer and reader sharing the
    // same wrong offset would still agree. Decimal values appear in hex: width 704 is 02 C0,
    // height 480 is 01 E0 and time scale 90000 is 00 01 5F 90.
    const std::vector<std::pair<int, std::vector<uint8_t>>> fields = {
        {0, {0x00, 0x01}},
        {2, {0x12, 0x34}},
        {4, {0x01, 0x02, 0x03, 0x04}},
        {8, {0x00, 0x00, 0x01, 0x00}},
        {12, {0x0A, 0x0B, 0x0C, 0x0D}},
        {16, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
        {32, {0x02, 0xC0}},
        {34, {0x01, 0xE0}},
        {36, {0x00, 0x01, 0x5F, 0x90}},
        {40, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {48, {0x80, 0x00, 0x00, 0x01}},
        {52, {0x00, 0x00, 0x00, 0x55}},
        {56, {16, 9, 0xA5}},
    };
    for (const auto& [offset, bytes] : fields) {
        EXPECT_EQ(std::vector<uint8_t>(memory.begin() + offset, memory.begin() + offset + bytes.size()),
                  bytes)
            << "offset " << offset;
    }
    // Bytes 24 to 31 are compared with what DateTime writes on its own, so this test does not fix
    // the inner format of the date.
    std::array<uint8_t, 8> dateTime{};
    Buffer dt(dateTime.data(), 8, BigEndian);
    sampleFrame().dateTime().serialize(dt);
    EXPECT_TRUE(std::equal(dateTime.begin(), dateTime.end(), memory.begin() + 24));
}

TEST(MediaFrameTest, ShortBufferIsRefused) {
    // One byte less than the header needs.
    std::array<uint8_t, 63> memory{};
    Buffer in(memory.data(), 63, BigEndian);
    MediaFrame frame;
    EXPECT_THROW(frame.deserialize(in), BufferException);
}

TEST(MediaFrameTest, SerializeDataCopiesFromTheDataPointer) {
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6};
    MediaFrame frame;
    frame.setData(data.data());
    frame.setPayloadLength(4);
    frame.setExtensionLength(2);
    // 64 header bytes plus 4 of payload and 2 of extension.
    EXPECT_EQ(frame.getSerializedSize(), 70);
    EXPECT_EQ(frame.dataSize(), 6u);
    std::array<uint8_t, 4> memory{};
    Buffer out(memory.data(), 4, BigEndian);
    // Offset 2 and length 4 select 3, 4, 5, 6, which crosses from the payload into the extension:
    // both are copied as one continuous run.
    frame.serializeData(out, 2, 4);
    EXPECT_EQ(memory, (std::array<uint8_t, 4>{3, 4, 5, 6}));
}

TEST(MediaFrameTest, ChannelIsTheSingleBitOfTheMask) {
    // Each pair is a mask and the expected channel. A single bit gives its index, so 0x100 is 8
    // and the top bit is 31; no bit or more than one bit gives -1.
    const std::pair<uint32_t, int32_t> cases[] = {
        {0x1, 0}, {0x2, 1}, {0x100, 8}, {0x80000000u, 31}, {0, -1}, {0x3, -1}, {0x80000001u, -1},
    };
    for (const auto& [mask, camera] : cases) {
        MediaFrame frame;
        frame.setChannelMask(BitMask32(mask));
        EXPECT_EQ(frame.channel(), camera) << std::hex << mask;
    }
}

TEST(MediaFrameTest, SequenceZeroIsAKeyFrame) {
    MediaFrame frame;
    frame.setMediaType(DataMedia);
    EXPECT_TRUE(frame.isKeyFrame());
    frame.setSequence(1);
    EXPECT_FALSE(frame.isKeyFrame());
}

TEST(MediaFrameTest, NoExtensionFindsNothing) {
    FrameData data({1, 2, 3}, {});
    // Length and value start out set so that the failed lookup can be seen to clear them. The
    // format code and codec info below behave the other way: without a record they keep what the
    // caller put in, which serves as the default.
    uint16_t length = 7;
    const uint8_t* value = data.bytes.data();
    EXPECT_FALSE(data.frame.findExtension(CameraTitleTag, length, value));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(value, nullptr);
    uint32_t format = fourCC("YV12");
    data.frame.getFormatCode(format);
    EXPECT_EQ(format, fourCC("YV12"));
    CodecInfo info(1, 2, 3, 4, 5);
    EXPECT_FALSE(data.frame.codecInfo(info));
    EXPECT_EQ(info, CodecInfo(1, 2, 3, 4, 5));
    EXPECT_EQ(data.frame.cameraTitle(), "");
}

TEST(MediaFrameTest, FindsRecordsInEitherOrderAfterThePayload) {
    for (bool little : {true, false}) {
        SCOPED_TRACE(little);
        // Twenty bytes make five four-byte fields, the last two zero. The same bytes are used in
        // both passes and must give the same codes, so the area's byte order does not apply to
        // them.
        const std::vector<uint8_t> codec = {'H', 'i', 'S', 'i', '3', '5', '1', '1', 'a', 'p',
                                            'c', 'm', 0,   0,   0,   0,   0,   0,   0,   0};
        // The five payload bytes put the area at an odd offset, so its 16-bit fields are not
        // aligned within the block. The title appears twice, and the first record wins.
        FrameData data({9, 9, 9, 9, 9}, extensionArea(little, 5,
                                                      {{CameraTitleTag, text("Gate")},
                                                       {SharedAudioTag, {}},
                                                       {CodecInfoTag, codec},
                                                       {PictureFormatTag, {'Y', 'V', '1', '6'}},
                                                       {CameraTitleTag, text("Second")}}));
        EXPECT_EQ(data.frame.cameraTitle(), "Gate");
        uint16_t length = 9;
        const uint8_t* value = data.bytes.data();
        // An empty record is found although its value is null, so callers must judge by the return
        // value and not by the pointer.
        EXPECT_TRUE(data.frame.findExtension(SharedAudioTag, length, value));
        EXPECT_EQ(length, 0);
        EXPECT_EQ(value, nullptr);
        EXPECT_TRUE(data.frame.hasExtension(SharedAudioTag));
        EXPECT_FALSE(data.frame.hasExtension(GpsSentenceTag));
        CodecInfo info;
        ASSERT_TRUE(data.frame.codecInfo(info));
        EXPECT_EQ(info, CodecInfo(fourCC("HiSi"), fourCC("3511"), fourCC("apcm"), 0, 0));
        uint32_t format = fourCC("YV12");
        data.frame.getFormatCode(format);
        EXPECT_EQ(format, fourCC("YV16"));
    }
}

TEST(MediaFrameTest, BigEndianAreaInsideALittleEndianHeader) {
    // The area's own marker decides, whatever order the header was read in.
    FrameData data({}, extensionArea(false, 1, {{StreamConfigTag, text("profile=main")}}));
    std::array<uint8_t, 64> header{};
    Buffer out(header.data(), 64, LittleEndian);
    data.frame.serializeHeader(out);
    MediaFrame read;
    Buffer in(header.data(), 64, LittleEndian);
    read.deserialize(in);
    // Deserializing restores the lengths but not the pointer, so the data has to be attached
    // before a record can be looked up.
    read.setData(data.bytes.data());
    EXPECT_EQ(read.streamConfig(), "profile=main");
}

TEST(MediaFrameTest, RecordsThatDoNotFitEndTheWalk) {
    // The count claims nine records while two complete ones follow, so the walk must be bounded by
    // the area's length as well as by the count.
    std::vector<uint8_t> area = extensionArea(true, 9, {{GpsSentenceTag, text("$GPRMC")}, {8, text("x")}});
    // A third record whose value reaches past the area.
    area.insert(area.end(), {CameraTitleTag, 0, 10, 0, 'a', 'b'});
    FrameData data({7}, area);
    EXPECT_EQ(data.frame.extensionText6(), "$GPRMC");
    EXPECT_TRUE(data.frame.hasExtension(8));
    EXPECT_FALSE(data.frame.hasExtension(CameraTitleTag));
    EXPECT_FALSE(data.frame.hasExtension(StreamConfigTag));
}

TEST(MediaFrameTest, ShortOrUnterminatedValuesStayInsideTheirRecord) {
    // Codec info has 4 of its 20 bytes and the format code 2 of its 4, so both are refused and the
    // caller's values stay. The title lacks its zero and is followed directly by the next record,
    // so it must end after the five characters its length allows.
    FrameData data({}, extensionArea(true, 3,
                                     {{CodecInfoTag, {'H', 'i', 'S', 'i'}},
                                      {CameraTitleTag, text("Lobby", false)},
                                      {PictureFormatTag, {'Y', 'V'}}}));
    CodecInfo info(1, 1, 1, 1, 1);
    EXPECT_FALSE(data.frame.codecInfo(info));
    EXPECT_EQ(info, CodecInfo(1, 1, 1, 1, 1));
    EXPECT_EQ(data.frame.cameraTitle(), "Lobby");
    uint32_t format = fourCC("YV12");
    data.frame.getFormatCode(format);
    EXPECT_EQ(format, fourCC("YV12"));
}

TEST(MediaFrameTest, AreaTooShortForItsCount) {
    // The marker and half of the count: three bytes where four are needed before any record can
    // start.
    FrameData data({}, {0xFF, 0xFF, 0x01});
    EXPECT_FALSE(data.frame.hasExtension(0));
}
