// The playback replies as the analyzer reads them: records, order, and bodies that lie about their lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/Interval.h"
#include "codec/MediaFrame.h"
#include "codec/TextInFrame.h"
#include "protocol/FinOption.h"
#include "protocol/Packet.h"
#include "protocol/playback/MediaPosition.h"
#include "protocol/playback/PlaybackClientFacade.h"
#include "protocol/playback/PlaybackClientPacketAnalyzer.h"
#include "protocol/session/SelectDispatcher.h"
#include "support/DebugCapture.h"
#include "support/recorder/SendBody.h"
#include "support/recorder/WireBytes.h"

namespace {
// A playback facade that keeps what its callbacks receive.
class RecordingFacade : public PlaybackClientFacade {
public:
    explicit RecordingFacade(Dispatcher& dispatcher) : PlaybackClientFacade(1, dispatcher) {}

    void closed(int32_t, int32_t, void*) override {}
    void connected(int32_t, void*) override {}
    void loggedIn(int32_t, const LoginResult&) override {}
    void loginRejected(int32_t, const LoginResult&) override {}
    void finReceived(int32_t, const FinOption& option) override { fins.push_back(option); }
    void unknownPacketReceived(int32_t, Packet& packet) override { unknownTypes.push_back(packet.type()); }
    // The analyzer is a member of the facade, so the returned pointer is valid only while the
    // facade lives and must not be deleted.
    ClientPacketAnalyzer* createPacketAnalyzer() override { return &analyzer; }
    void recordingCalendarReceived(int32_t, DateSet& dates) override { calendars.push_back(dates); }
    void recordingTimeTableReceived(int32_t, TimeTable& slices) override { timeTables.push_back(slices); }
    void sectionListReceived(int32_t, const BitMask32& channels, const Interval&,
                             const SectionIds& ids) override {
        sectionMasks.push_back(channels.getFlags());
        sectionLists.push_back(ids);
    }
    void mediaReceived(int32_t, const MediaFrame& frame, bool flag, const MediaPosition& position) override {
        frames.push_back(frame);
        // dataSize spans the payload and the extension behind it, unlike payloadSize, so this copy
        // lets a test check both parts and their order.
        payloads.emplace_back(frame.payload(), frame.payload() + frame.dataSize());
        flags.push_back(flag);
        positions.push_back(position);
    }
    void pauseReceived(int32_t, uint32_t reason) override { stops.push_back(reason); }
    void eventCalendarReceived(int32_t, DateSet& dates) override { eventCalendars.push_back(dates); }
    void eventListReceived(int32_t, const EventList& list) override { eventLists.push_back(list); }
    void textInReceived(int32_t, const TextInFrame& frame, bool, const MediaPosition& position) override {
        textIns.push_back(frame);
        // Text-in lines and media frames add to the same positions list, so an index matches
        // textIns or frames only in a test that receives just one of the two kinds.
        positions.push_back(position);
    }
    void textInListReceived(int32_t, const TextInList& list) override { textInLists.push_back(list); }
    void storageListReceived(int32_t, const StorageList& list) override { storageLists.push_back(list); }
    void storageChanged(int32_t) override { ++storageChanges; }
    void additionalDataReceived(int32_t, const AdditionalDataList& entries) override {
        additional.push_back(entries);
    }

    PlaybackClientPacketAnalyzer analyzer;
    std::vector<FinOption> fins;
    std::vector<uint16_t> unknownTypes;
    std::vector<DateSet> calendars;
    std::vector<DateSet> eventCalendars;
    std::vector<TimeTable> timeTables;
    std::vector<uint32_t> sectionMasks;
    std::vector<SectionIds> sectionLists;
    std::vector<MediaFrame> frames;
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<bool> flags;
    std::vector<MediaPosition> positions;
    std::vector<uint32_t> stops;
    std::vector<EventList> eventLists;
    std::vector<TextInFrame> textIns;
    std::vector<TextInList> textInLists;
    std::vector<StorageList> storageLists;
    int storageChanges = 0;
    std::vector<AdditionalDataList> additional;
};

class PlaybackReplies : public ::testing::Test {
protected:
    // Hands a packet of the type and body to the analyzer, as the session does for a logged-in one.
    void receive(uint16_t type, const WireBytes& body) {
        Packet packet;
        packBody(packet, type, body);
        // The result must be true for dropped and unknown packets as well, since those tests also
        // come through here. A test therefore tells success from rejection by what the facade has
        // recorded.
        EXPECT_TRUE(facade.analyzer.analyze(1000, packet, facade));
    }

    // Must stay declared before the facade, whose constructor takes a reference to it: members are
    // built in declaration order and destroyed in reverse.
    SelectDispatcher dispatcher{1, "Test Dispatcher", 1, 2};
    RecordingFacade facade{dispatcher};
};

// Appends a calendar record of four bytes, two for the year and one each for month and day, and
// returns the same buffer for chaining.
WireBytes& date(WireBytes& bytes, int year, int month, int day) {
    return bytes.u16(static_cast<uint32_t>(year))
        .u8(static_cast<uint32_t>(month))
        .u8(static_cast<uint32_t>(day));
}

// The 64-byte media header with payload length at offset 12 and extension length at 52.
WireBytes mediaHeader(uint16_t type, uint32_t mask, uint32_t payloadLength, uint32_t extensionLength) {
    WireBytes header;
    // Fills offsets 0 to 23: type at 0, sequence at 2, stream id at 4, channel mask at 8, payload
    // length at 12 and media id at 16.
    header.u16(type).u16(2).u32(0xA1B2C3D4).u32(mask).u32(payloadLength).u64(0x0102030405060708ull);
    // The time takes eight bytes, offsets 24 to 31.
    header.u16(2024).u8(3).u8(5).u8(10).u8(20).u8(30).u8(0);
    // Width is at 32, height at 34, time scale at 36, time stamp at 40 and the second mask at 48,
    // which puts the extension length at 52. Changing the size of an earlier field would shift it.
    header.u16(64).u16(48).u32(90000).u64(123456).u32(0x0F).u32(extensionLength);
    // The aspect bytes are at 56 and 57 and byte58 at 58; the five zero bytes after it bring the
    // header to 64.
    header.u8(16).u8(9).u8(0x5A).u8(0).u32(0);
    return header;
}
} // namespace

TEST_F(PlaybackReplies, CalendarKeepsEachDayOnceInAscendingOrder) {
    WireBytes body;
    // The count is of records on the wire, not of distinct days: three are sent and two remain.
    body.u32(3);
    date(body, 2024, 3, 7);
    date(body, 2024, 3, 7);
    date(body, 2024, 3, 5);
    receive(0x201, body);
    ASSERT_EQ(facade.calendars.size(), 1u);
    EXPECT_EQ(std::vector<Date>(facade.calendars[0].begin(), facade.calendars[0].end()),
              (std::vector<Date>{Date(2024, 3, 5), Date(2024, 3, 7)}));
}

TEST_F(PlaybackReplies, TimeTableIsOrderedBySectionThenBeginTime) {
    WireBytes body;
    body.u32(3);
    // Each record is section id, begin, end and channel mask. Section 2 at 10:00 is sent first but
    // must come last, behind section 1 at 9:00 and 12:00, so the section outranks the time.
    body.u32(2).dateTime(2024, 3, 5, 10, 0, 0).dateTime(2024, 3, 5, 10, 30, 0).u32(1);
    body.u32(1).dateTime(2024, 3, 5, 12, 0, 0).dateTime(2024, 3, 5, 12, 30, 0).u32(2);
    body.u32(1).dateTime(2024, 3, 5, 9, 0, 0).dateTime(2024, 3, 5, 9, 30, 0).u32(4);
    receive(0x202, body);
    ASSERT_EQ(facade.timeTables.size(), 1u);
    const TimeTable& slices = facade.timeTables[0];
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].sectionId, 1u);
    EXPECT_EQ(slices[0].interval.getBegin().getHour(), 9);
    EXPECT_EQ(slices[1].sectionId, 1u);
    EXPECT_EQ(slices[1].interval.getBegin().getHour(), 12);
    EXPECT_EQ(slices[2].sectionId, 2u);
    // Mask 1 was sent with the section 2 record, so this shows that a record's fields stay
    // together when the records are reordered.
    EXPECT_EQ(slices[2].channels.getFlags(), 1u);
}

TEST_F(PlaybackReplies, SectionListKeepsMaskIntervalAndIdsInWireOrder) {
    WireBytes body;
    // The mask and the two times come first, then a count of 3 and the ids. They are sent unsorted
    // on purpose: sorting would give 2, 5, 9 and fail the comparison.
    body.u32(0x3).dateTime(2024, 3, 5, 0, 0, 0).dateTime(2024, 3, 5, 23, 59, 59).u32(3).u32(9).u32(2).u32(5);
    receive(0x204, body);
    ASSERT_EQ(facade.sectionLists.size(), 1u);
    EXPECT_EQ(facade.sectionMasks[0], 3u);
    EXPECT_EQ(facade.sectionLists[0], (SectionIds{9, 2, 5}));
}

// The header's payload length lies at offset 12 and its extension length at 52: the frame's data are
// the payload followed by the extension, and nothing of the padding.
TEST_F(PlaybackReplies, MediaFrameTakesItsLengthsFromOffsetsTwelveAndFiftyTwo) {
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> extension = {0, 0, 0, 0, 9, 9};
    WireBytes body;
    // A flag and the three position words stand before the media header, so the header's own
    // offsets start after them.
    body.boolean(true).u32(11).u32(22).u32(33);
    // Payload and extension have different lengths, 5 and 6, so reading one length in place of the
    // other would show up in the checks below.
    body.append(mediaHeader(0, 0x4, 5, 6)).bytes(payload).bytes(extension);
    receive(0x205, body);
    ASSERT_EQ(facade.frames.size(), 1u);
    const MediaFrame& frame = facade.frames[0];
    EXPECT_TRUE(facade.flags[0]);
    EXPECT_EQ(facade.positions[0], MediaPosition(11, 22, 33));
    EXPECT_EQ(frame.mediaType(), 0);
    EXPECT_EQ(frame.sequence(), 2);
    EXPECT_EQ(frame.streamID(), 0xA1B2C3D4u);
    // Mask 0x4 has only bit 2 set, and the channel is the index of that bit.
    EXPECT_EQ(frame.channel(), 2);
    EXPECT_EQ(frame.payloadSize(), 5u);
    EXPECT_EQ(frame.extensionLength(), 6u);
    EXPECT_EQ(frame.mediaID(), 0x0102030405060708ull);
    EXPECT_EQ(frame.dateTime(), DateTime(2024, 3, 5, 10, 20, 30, 0));
    EXPECT_EQ(frame.width(), 64);
    EXPECT_EQ(frame.height(), 48);
    EXPECT_EQ(frame.timeScale(), 90000u);
    EXPECT_EQ(frame.timeStamp(), 123456u);
    EXPECT_EQ(frame.secondMask().getFlags(), 0x0Fu);
    EXPECT_EQ(frame.aspectX(), 16);
    EXPECT_EQ(frame.aspectY(), 9);
    EXPECT_EQ(frame.byte58(), 0x5A);
    std::vector<uint8_t> data = payload;
    data.insert(data.end(), extension.begin(), extension.end());
    // All 11 data bytes are compared, the 5 of the payload and then the 6 of the extension.
    EXPECT_EQ(facade.payloads[0], data);
}

// Replies whose counts or lengths ask for more than the body holds are dropped whole.
TEST_F(PlaybackReplies, RepliesThatOverrunTheirBodyAreDropped) {
    // Must exist before the first reply is received, because the last check looks for text written
    // while the replies are read.
    DebugCapture debug;
    WireBytes calendar;
    // With four bytes a record, this count times the record size is exactly 2 to the power 32,
    // which becomes 0 in 32-bit arithmetic. A length check has to withstand that and still see
    // that only one record is present.
    calendar.u32(0x40000000);
    date(calendar, 2024, 3, 5);
    receive(0x201, calendar);
    // Two records are announced, but the 24 bytes after the count make up just one. The complete
    // first record must not be delivered either.
    receive(0x202, WireBytes().u32(2).u32(1).zeros(20));
    // One event entry takes 34 bytes and only 10 follow the count.
    receive(0x203, WireBytes().boolean(false).boolean(true).u32(1).zeros(10));
    // Five ids are announced and one is present.
    receive(0x204, WireBytes().u32(1).zeros(16).u32(5).u32(1));
    // The header asks for 100 payload bytes and 99 follow, so this catches a limit that is wrong
    // by one.
    receive(0x205, WireBytes().boolean(true).zeros(12).append(mediaHeader(0, 1, 100, 0)).zeros(99));
    // 40 bytes cannot hold the 64-byte media header, so its length fields must not be relied on.
    receive(0x205, WireBytes().boolean(true).zeros(12).zeros(40));
    // The reason word is missing altogether.
    receive(0x207, WireBytes());
    // The fixed fields are complete, but only 10 bytes of the 64-byte text are there.
    receive(0x20E, WireBytes().zeros(12).u32(1).u64(1).zeros(8).u32(0).u16(0).u32(0).zeros(10));
    // The entry's fields before the text take 30 of these 80 bytes, which leaves 50 and cuts the
    // text short.
    receive(0x20F, WireBytes().boolean(false).boolean(false).u32(0).u32(1).zeros(80));
    // The id's length prefix says 50 while 5 characters follow.
    receive(0x212, WireBytes().boolean(false).u32(1).u32(0).u16(50).bytes("short", 5));
    // An entry takes 12 bytes, so the second of the two announced is missing.
    receive(0x214, WireBytes().u32(2).zeros(12));
    EXPECT_TRUE(facade.calendars.empty());
    EXPECT_TRUE(facade.timeTables.empty());
    EXPECT_TRUE(facade.eventLists.empty());
    EXPECT_TRUE(facade.sectionLists.empty());
    EXPECT_TRUE(facade.frames.empty());
    EXPECT_TRUE(facade.stops.empty());
    EXPECT_TRUE(facade.textIns.empty());
    EXPECT_TRUE(facade.textInLists.empty());
    EXPECT_TRUE(facade.storageLists.empty());
    EXPECT_TRUE(facade.additional.empty());
    EXPECT_TRUE(debug.contains("playback packet 0x205 dropped"));
}

TEST_F(PlaybackReplies, EventListKeepsItsFlagsAndEntries) {
    WireBytes body;
    body.boolean(true).boolean(false).u32(2);
    // The entry's order is kind, carried byte, channel mask, time, event id and three position
    // words. The two entries differ in nearly every field, so mixing them up would be noticed.
    body.u8(1).u8(0x77).u32(0x1).dateTime(2024, 3, 5, 10, 0, 2).u64(900).u32(1).u32(9).u32(0);
    body.u8(2).u8(0).u32(0x4).dateTime(2024, 3, 5, 10, 0, 4).u64(901).u32(1).u32(35).u32(2);
    receive(0x203, body);
    ASSERT_EQ(facade.eventLists.size(), 1u);
    const EventList& list = facade.eventLists[0];
    EXPECT_TRUE(list.hasPrevious);
    EXPECT_FALSE(list.hasNext);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].kind, 1);
    EXPECT_EQ(list.entries[0].carried, 0x77);
    EXPECT_EQ(list.entries[0].eventId, 900u);
    EXPECT_EQ(list.entries[0].time, DateTime(2024, 3, 5, 10, 0, 2, 0));
    EXPECT_EQ(list.entries[1].channels.getFlags(), 4u);
    EXPECT_EQ(list.entries[1].position, MediaPosition(1, 35, 2));
}

TEST_F(PlaybackReplies, TextInListEntriesKeepSixtyThreeTextBytes) {
    WireBytes body;
    // A word lies between the two flags and the entry count. If the parser did not step over it,
    // 0xDEAD would be taken as the count and the reply would not fit its body.
    body.boolean(false).boolean(true).u32(0xDEAD).u32(1);
    body.u64(5007).u32(1).dateTime(2024, 3, 5, 10, 0, 1).u32(0x3F).u16(2).u32(0x2);
    // The source string is 70 characters long, more than the 63 that the entry is expected to
    // keep.
    body.field(std::string(70, 'x'), 63);
    receive(0x20F, body);
    ASSERT_EQ(facade.textInLists.size(), 1u);
    const TextInList& list = facade.textInLists[0];
    EXPECT_TRUE(list.hasNext);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].mediaId, 5007u);
    EXPECT_EQ(list.entries[0].jumpValue, 1u);
    EXPECT_EQ(std::string(list.entries[0].text), std::string(63, 'x'));
}

TEST_F(PlaybackReplies, TextInPacketWithAndWithoutItsTrailingMask) {
    WireBytes line;
    // Position, channel mask, media id and time come first; the next line adds the header word,
    // sequence, word52 and a 64-byte text field.
    line.u32(1).u32(9).u32(1).u32(0x2).u64(5009).u16(2024).u8(3).u8(5).u8(10).u8(0).u8(4).u8(0);
    line.u32(0x7E000009).u16(1).u32(52).field("SALE 0001 COFFEE 2.50", 64);
    receive(0x20E, line);
    // Copying the first body makes the packets differ only in their last four bytes, so any
    // difference in the flags comes from the trailing mask.
    WireBytes withMask = line;
    withMask.u32(0x3);
    receive(0x20E, withMask);
    ASSERT_EQ(facade.textIns.size(), 2u);
    const TextInFrame& plain = facade.textIns[0];
    EXPECT_EQ(plain.channelMask().getFlags(), 2u);
    EXPECT_EQ(plain.mediaID(), 5009u);
    EXPECT_EQ(plain.dateTime(), DateTime(2024, 3, 5, 10, 0, 4, 0));
    EXPECT_EQ(plain.headerWord(), 0x7E000009u);
    EXPECT_EQ(plain.sequence(), 1);
    EXPECT_EQ(plain.word52(), 52u);
    EXPECT_STREQ(plain.text(), "SALE 0001 COFFEE 2.50");
    // The body has no field for this mask, and the frame is expected to report all 32 bits set.
    EXPECT_EQ(plain.secondMask().getFlags(), 0xFFFFFFFFu);
    // A missing trailing mask reads as 0 and does not cause a drop, while the second packet's 0x3
    // arrives as 3.
    EXPECT_EQ(plain.flags().getFlags(), 0u);
    EXPECT_EQ(facade.textIns[1].flags().getFlags(), 3u);
    EXPECT_EQ(facade.positions[0], MediaPosition(1, 9, 1));
}

TEST_F(PlaybackReplies, StorageListKeepsAtMost255CharactersOfAnId) {
    WireBytes body;
    // The parser must step over all 300 characters of the first id although it keeps 255. Moving
    // on by 255 alone would start the second entry 45 bytes too early, and REC-0 would not be
    // found.
    body.boolean(true).u32(2).u32(2).text(std::string(300, 'a')).u32(0).text("REC-0");
    receive(0x212, body);
    ASSERT_EQ(facade.storageLists.size(), 1u);
    const StorageList& list = facade.storageLists[0];
    EXPECT_TRUE(list.flag);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].storageType, 2u);
    EXPECT_EQ(std::string(list.entries[0].storageId), std::string(255, 'a'));
    EXPECT_STREQ(list.entries[1].storageId, "REC-0");
}

TEST_F(PlaybackReplies, StorageChangeIgnoresItsBodyAndPauseCarriesTheReason) {
    receive(0x213, WireBytes());
    // A change notice counts with an empty body and with four unrelated bytes alike, hence the
    // expected total of 2.
    receive(0x213, WireBytes().u32(0x12345678));
    receive(0x207, WireBytes().u32(3));
    EXPECT_EQ(facade.storageChanges, 2);
    EXPECT_EQ(facade.stops, (std::vector<uint32_t>{3}));
}

TEST_F(PlaybackReplies, EventCalendarAndAdditionalData) {
    WireBytes calendar;
    calendar.u32(1);
    date(calendar, 2024, 3, 7);
    receive(0x209, calendar);
    // One entry: section, speed pulse, vehicle and three sensor bytes. The sensor bytes are
    // signed, so 0xFF must read as -1 and not 255.
    receive(0x214, WireBytes().u32(1).u32(7).u32(120).u8(3).u8(0xFF).u8(0).u8(5));
    ASSERT_EQ(facade.eventCalendars.size(), 1u);
    EXPECT_EQ(*facade.eventCalendars[0].begin(), Date(2024, 3, 7));
    ASSERT_EQ(facade.additional.size(), 1u);
    const AdditionalDataEntry& entry = facade.additional[0][0];
    EXPECT_EQ(entry.section, 7u);
    EXPECT_EQ(entry.speedPulse, 120u);
    EXPECT_EQ(entry.vehicle, 3);
    EXPECT_EQ(entry.gSensorX, -1);
    EXPECT_EQ(entry.gSensorY, 0);
    EXPECT_EQ(entry.gSensorZ, 5);
}

// Types the client only sends, the unused one and types of other sessions go to the common handling.
TEST_F(PlaybackReplies, ClientOnlyTypesAreUnknownAndFinIsRead) {
    // 0x101 and 0x215 lie outside the 0x2xx types that the other tests deliver, next to gaps
    // inside that range; all must take the same route.
    for (uint16_t type : {0x206, 0x208, 0x20A, 0x20B, 0x20C, 0x20D, 0x210, 0x211, 0x101, 0x215}) {
        receive(type, WireBytes().u32(0));
    }
    // Comparing the whole list checks that each type is reported exactly once and in the order
    // received.
    EXPECT_EQ(facade.unknownTypes,
              (std::vector<uint16_t>{0x206, 0x208, 0x20A, 0x20B, 0x20C, 0x20D, 0x210, 0x211, 0x101, 0x215}));
    // Type 6 has its own callback, so it must land in fins and not among the unknown types. Its
    // body is a byte, a length-prefixed text and a 16-bit value.
    receive(6, WireBytes().u8(2).text("bye").u16(7));
    ASSERT_EQ(facade.fins.size(), 1u);
}
