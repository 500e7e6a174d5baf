// The bytes of every playback request as the analyzer builds it.
#include <gtest/gtest.h>

#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/Interval.h"
#include "protocol/Packet.h"
#include "protocol/playback/EventListRequest.h"
#include "protocol/playback/MediaPosition.h"
#include "protocol/playback/PlayRequest.h"
#include "protocol/playback/PlaybackClientPacketAnalyzer.h"
#include "support/recorder/WireBytes.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The whole packet as it goes out: header and padded body.
Bytes wire(Packet& packet) {
    // Copies from the packet's position onward, so a comparison with a full header holds when the
    // builder leaves the position at the header's first byte. The copy stays valid whatever
    // happens to the packet later.
    return Bytes(packet.positionPointer(), packet.positionPointer() + packet.remaining());
}

// The header for the type and the body padded to 4 bytes, then the body.
Bytes expected(uint16_t type, const WireBytes& body) {
    // The body is a const reference, so the padding goes onto a copy.
    WireBytes padded = body;
    // A 9-byte body gets three zeros and becomes 12; a body already at a multiple of 4, or an
    // empty one, gets none.
    while (padded.size() % 4 != 0) {
        padded.u8(0);
    }
    WireBytes packet;
    // The length field is taken after padding and leaves out the 8 header bytes: for that 9-byte
    // body it reads 12 and the packet is 20 bytes long.
    packet.u16(0x0617).u16(type).u32(static_cast<uint32_t>(padded.size())).append(padded);
    return packet.get();
}

const Interval kDay{DateTime(2024, 3, 5, 0, 0, 0, 0), DateTime(2024, 3, 5, 23, 59, 59, 0)};

// Spells out the same two moments as kDay by hand, so the expected bytes do not depend on Interval
// or DateTime. Change both together.
WireBytes dayInterval() {
    return WireBytes().dateTime(2024, 3, 5, 0, 0, 0).dateTime(2024, 3, 5, 23, 59, 59);
}

// GoogleTest makes a new fixture object for each test, so no test sees bytes or analyzer state
// left by another.
class PlaybackRequestBytes : public ::testing::Test {
protected:
    PlaybackClientPacketAnalyzer analyzer;
    Packet packet;
};
} // namespace

TEST_F(PlaybackRequestBytes, RecordingCalendarOverTheWholeSearchWindow) {
    // The calendar builder reports success through its result, and a refusal of either boundary
    // date would end the test here.
    ASSERT_TRUE(analyzer.buildRecordingCalendarRequest(packet, Date(1900, 1, 1), Date(2100, 12, 31)));
    const Bytes bytes = wire(packet);
    ASSERT_EQ(bytes.size(), 16u);
    // Written out as literal bytes instead of through expected(), which pins the byte order
    // independently of WireBytes. After type 0x0201 and length 8 come 0x076C = 1900, month 1, day
    // 1, then 0x0834 = 2100, month 12, day 31.
    EXPECT_EQ(bytes, (Bytes{0x06, 0x17, 0x02, 0x01, 0x00, 0x00, 0x00, 0x08, 0x07, 0x6C, 0x01, 0x01, 0x08,
                            0x34, 0x0C, 0x1F}));
}

TEST_F(PlaybackRequestBytes, SectionListPutsTheMaskBeforeTheInterval) {
    analyzer.buildSectionListRequest(packet, kDay, BitMask32(3));
    const Bytes bytes = wire(packet);
    // Must stop the test on a short packet, because the iterators below would otherwise run past
    // the end.
    ASSERT_GE(bytes.size(), 12u);
    // Offset 8 is the first body byte after the header. The time table request (0x202) has the
    // opposite order, interval first and mask last.
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 12), (Bytes{0, 0, 0, 3}));
    EXPECT_EQ(bytes, expected(0x204, WireBytes().u32(3).append(dayInterval())));
}

TEST_F(PlaybackRequestBytes, JumpsToAnEventAndToAPositionShareATypeAndDifferInTheirTail) {
    const MediaPosition position(1, 2, 3);
    // Each byte of the 64-bit value differs, so swapped halves or a reversed byte order would
    // show.
    analyzer.buildJumpToPositionRequest(packet, position, 0x1122334455667788ull);
    const Bytes toPosition = wire(packet);
    Packet second;
    analyzer.buildJumpToEventRequest(second, position, BitMask32(0x10));
    const Bytes toEvent = wire(second);
    EXPECT_EQ(toPosition, expected(0x20B, WireBytes().u32(1).u32(2).u32(3).u64(0x1122334455667788ull)));
    // The event form keeps the 64-bit slot but fills it with zero, then adds the channel mask: 12
    // + 8 + 4 = 24 body bytes against 20 for the position form.
    EXPECT_EQ(toEvent, expected(0x20B, WireBytes().u32(1).u32(2).u32(3).u64(0).u32(0x10)));
    EXPECT_EQ(toEvent.size(), toPosition.size() + 4);
}

// Every other request, field by field in wire order.
TEST_F(PlaybackRequestBytes, EveryRequestInWireOrder) {
    const MediaPosition position(7, 8, 9);
    const DateTime noon(2024, 3, 5, 12, 0, 0, 0);
    struct Case {
        const char* name;
        // Held as a function so that the loop can run each build on a packet of its own. The
        // lambdas capture the test's locals by reference and must run before the test returns.
        std::function<void(Packet&)> build;
        Bytes bytes;
    };
    // Argument order and wire order can differ: the event list continue call takes 20 and then
    // true, but the boolean goes out first.
    const std::vector<Case> cases = {
        {"time table", [&](Packet& p) { analyzer.buildRecordingTimeTableRequest(p, kDay, BitMask32(0xF)); },
         expected(0x202, dayInterval().u32(0xF))},
        {"play",
         [&](Packet& p) { analyzer.buildPlayRequest(p, PlayRequest(1, kDay, BitMask32(5), 2, 4, 3)); },
         expected(0x206, WireBytes().u32(1).append(dayInterval()).u32(5).u32(2).u32(4).u32(3))},
        {"pause", [&](Packet& p) { analyzer.buildPauseRequest(p, position); },
         expected(0x207, WireBytes().u32(7).u32(8).u32(9))},
        {"event calendar",
         [&](Packet& p) { analyzer.buildEventCalendarRequest(p, Date(2024, 3, 1), Date(2024, 3, 31), true); },
         expected(0x209, WireBytes().u16(2024).u8(3).u8(1).u16(2024).u8(3).u8(31).boolean(true))},
        {"event list",
         [&](Packet& p) {
             analyzer.buildEventListRequest(p, EventListRequest(kDay, BitMask32(1), 0x7F, 50));
         },
         expected(0x203, dayInterval().u32(1).u32(0x7F).u32(50))},
        {"event list continue", [&](Packet& p) { analyzer.buildEventListContinueRequest(p, 20, true); },
         expected(0x20A, WireBytes().boolean(true).u32(20))},
        {"jump to near position",
         [&](Packet& p) { analyzer.buildJumpToNearPositionRequest(p, position, noon, 1, BitMask32(6)); },
         expected(0x20C, WireBytes().u32(7).u32(8).u32(9).dateTime(2024, 3, 5, 12, 0, 0).u32(1).u32(6))},
        {"playback interval", [&](Packet& p) { analyzer.buildPlaybackIntervalRequest(p, kDay); },
         expected(0x20D, dayInterval())},
        {"text-in list",
         [&](Packet& p) {
             // The 30 is the last argument but follows the interval directly on the wire; then
             // come the number of texts (2), the texts themselves and the boolean.
             analyzer.buildTextInListRequest(p, kDay, {"SALE", "tea"}, true, 30);
         },
         expected(0x20F, dayInterval().u32(30).u32(2).text("SALE").text("tea").boolean(true))},
        {"text-in list continue", [&](Packet& p) { analyzer.buildTextInListContinueRequest(p, 30, false); },
         expected(0x210, WireBytes().boolean(false).u32(30))},
        {"jump to media id", [&](Packet& p) { analyzer.buildJumpToMediaIdRequest(p, 1, 5003, BitMask32(2)); },
         expected(0x211, WireBytes().u32(1).u64(5003).u32(2))},
        {"storage list", [&](Packet& p) { analyzer.buildStorageListRequest(p, false); },
         expected(0x212, WireBytes().boolean(false))},
        {"storage change", [&](Packet& p) { analyzer.buildStorageChangeRequest(p, "REC-0"); },
         expected(0x213, WireBytes().text("REC-0"))},
        {"additional data", [&](Packet& p) { analyzer.buildAdditionalDataRequest(p, kDay, 5, -1); },
         expected(0x214, dayInterval().u32(5).u32(0xFFFFFFFF))},
    };
    for (const Case& test : cases) {
        Packet built;
        test.build(built);
        // An expectation, not an assertion, so one wrong request does not hide the rows after it;
        // the name tells which row failed.
        EXPECT_EQ(wire(built), test.bytes) << test.name;
    }
}

TEST_F(PlaybackRequestBytes, AFreshPlayRequestIsZeroAndNull) {
    const PlayRequest fresh;
    analyzer.buildPlayRequest(packet, fresh);
    const Bytes bytes = wire(packet);
    // Checked first because the slices below need a body of full length.
    ASSERT_EQ(bytes.size(), 8u + PlayRequest::kSize);
    // Play type, then (after the interval) channels, direction, argument and streams are all zero.
    const Bytes body(bytes.begin() + 8, bytes.end());
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 4), (Bytes{0, 0, 0, 0}));
    // Offset 20 is 4 bytes of play type plus 16 of interval. The 16 bytes left are four 32-bit
    // fields, so the body has to be 36 bytes in all.
    EXPECT_EQ(Bytes(body.begin() + 20, body.end()), Bytes(16, 0));
}
