/*
 * Feeds hand-built packet bodies straight to the live packet analyzer, without a socket, and
 * checks which callback of the recording facade each one reaches. WireBytes builds a body, receive
 * packs it and hands it over, and the facade notes the callback's name in calls and keeps some of
 * the values. A body that is cut short or declares more than it holds must reach no callback and
 * leave a debug line with the handle and the packet type. Since calls grows with each callback,
 * the table tests clear it before every case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "RecordingLiveFacade.h"
#include "protocol/PacketType.h"
#include "protocol/live/LivePacketType.h"
#include "protocol/session/SelectDispatcher.h"
#include "support/DebugCapture.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/SendBody.h"

namespace {
// No connection is made here; the number only has to reappear in the debug lines as handle[1042].
constexpr int32_t kHandle = 1042;

class LiveClientPacketAnalyzerTest : public ::testing::Test {
protected:
    // Hands the analyzer a packet of the type with the body, as the session would.
    void receive(uint16_t type, const WireBytes& body) {
        Packet packet;
        packBody(packet, type, body);
        // True is expected for dropped and unknown packets too, so a bad body is not reported to
        // the caller as a failure.
        EXPECT_TRUE(facade.analyzer.analyze(kHandle, packet, facade));
    }
    // The body of a media packet as the simulator writes it.
    static WireBytes mediaBody(const liverecorder::Media& media) {
        WireBytes header;
        header.u16(media.type).u16(media.sequence).u32(media.headerWord).u32(media.channelMask);
        // A set payloadLength replaces the true size in the header while the bytes that follow
        // stay the same. That is how a test makes a header that contradicts its body;
        // extensionLength works alike.
        header.u32(media.payloadLength.value_or(static_cast<uint32_t>(media.payload.size())))
            .u64(media.mediaId);
        header.u16(2024).u8(5).u8(17).u8(10).u8(20).u8(30).u8(0);
        header.u16(media.width)
            .u16(media.height)
            .u32(media.timeScale)
            .u64(media.timeStamp)
            .u32(media.secondMask);
        header.u32(media.extensionLength.value_or(static_cast<uint32_t>(media.extension.size())));
        // These bytes stand at offsets 56 to 59, so the 0x5A is the one that byte58() answers.
        header.u8(4).u8(3).u8(0x5A).u8(0).u32(0);
        return header.bytes(media.payload).bytes(media.extension);
    }

    SelectDispatcher dispatcher{4, "Test Dispatcher", 1, 2};
    RecordingLiveFacade facade{dispatcher};
};
} // namespace

TEST_F(LiveClientPacketAnalyzerTest, MediaFrameDataAreTheBytesAfterTheHeader) {
    liverecorder::Media media;
    media.type = liverecorder::kAudio;
    media.sequence = 7;
    // The header carries a mask, not a number: the single bit 5 is read back as channel 5.
    media.channelMask = 1u << 5;
    media.mediaId = 0x0102030405060708ull;
    // In an audio frame the width field carries the sample rate.
    media.width = 8000;
    media.timeStamp = 123456789;
    media.secondMask = 0x30;
    for (int i = 0; i < 100; ++i) {
        media.payload.push_back(static_cast<uint8_t>(i));
    }
    receive(LIVE_MESSAGE_MEDIA, mediaBody(media));
    ASSERT_EQ(std::vector<std::string>{"media"}, facade.calls);
    const MediaFrame& frame = facade.frame;
    EXPECT_EQ(AudioMedia, frame.mediaType());
    EXPECT_EQ(7, frame.sequence());
    // Not set above, so this is the default headerWord of Media; the time scale of 1000 below is a
    // default as well.
    EXPECT_EQ(0x11223344u, frame.streamID());
    EXPECT_EQ(5, frame.channel());
    EXPECT_EQ(100u, frame.payloadSize());
    EXPECT_EQ(0u, frame.extensionLength());
    EXPECT_EQ(0x0102030405060708ull, frame.mediaID());
    EXPECT_TRUE(frame.dateTime() == DateTime(2024, 5, 17, 10, 20, 30, 0));
    EXPECT_EQ(8000, frame.width());
    EXPECT_EQ(1000u, frame.timeScale());
    EXPECT_EQ(123456789u, frame.timeStamp());
    EXPECT_EQ(0x30u, frame.secondMask().getFlags());
    EXPECT_EQ(4, frame.aspectX());
    EXPECT_EQ(3, frame.aspectY());
    EXPECT_EQ(0x5A, frame.byte58());
    EXPECT_EQ(media.payload, facade.frameData);
}

TEST_F(LiveClientPacketAnalyzerTest, ExtensionFollowsThePayload) {
    liverecorder::Media media;
    // Three bytes put the extension at offset 67, so it must be found from the payload length and
    // not from an aligned position.
    media.payload = {1, 2, 3};
    media.extension = liverecorder::codecExtension("Dizv", "3531", "H264");
    receive(LIVE_MESSAGE_MEDIA, mediaBody(media));
    ASSERT_EQ(std::vector<std::string>{"media"}, facade.calls);
    CodecInfo codec;
    ASSERT_TRUE(facade.frame.codecInfo(codec));
    uint32_t expected = 0;
    // Copying the four letters gives the value in the machine's own byte order, which is how
    // codec() answers it.
    std::memcpy(&expected, "H264", 4);
    EXPECT_EQ(expected, codec.codec());
}

TEST_F(LiveClientPacketAnalyzerTest, MediaFramesThatDoNotFitAreDropped) {
    DebugCapture capture;
    const struct {
        const char* name;
        std::optional<uint32_t> payload;
        std::optional<uint32_t> extension;
    } cases[] = {
        {"payload past the body", 1000, std::nullopt},
        {"extension past the body", std::nullopt, 1000},
        {"sum overflows 32 bits", 0xFFFFFFF0u, 0x20},
        {"both at their limit", 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        liverecorder::Media media;
        media.payload = std::vector<uint8_t>(16, 0xAB);
        media.extension = std::vector<uint8_t>(8, 0xCD);
        media.payloadLength = c.payload;
        media.extensionLength = c.extension;
        receive(LIVE_MESSAGE_MEDIA, mediaBody(media));
    }
    // Holds 44 of the 64 header bytes, so not even the length fields can all be read.
    receive(LIVE_MESSAGE_MEDIA, WireBytes().u16(0).u16(0).zeros(40)); // a header cut short
    EXPECT_TRUE(facade.calls.empty());
    EXPECT_TRUE(
        capture.contains("handle[1042] live packet 0x101 dropped: payload and extension run past the body"))
        << capture.text();
}

TEST_F(LiveClientPacketAnalyzerTest, RecordsGoToTheirCallbacks) {
    const struct {
        uint16_t packet;
        // In the camera, event, PTZ, alarm, voice and zone packets the first byte selects the
        // record. A record type that is not handled is ignored without a callback, whereas a
        // packet type that is not handled, such as 0x109 or the mask packet, goes to "unknown".
        WireBytes body;
        const char* call; // null: no callback
    } cases[] = {
        {LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(1).append(liverecorder::cameraInfo(2, true)), "cameraInfo"},
        {LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(3).u8(1).u8(3), "cameraInfo"},
        {LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(7).u8(1).u32(0), "cameraInfo"},
        {LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(8).u8(1).u32(0), nullptr},
        {LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(0).u8(1).u32(0), nullptr},
        {LIVE_MESSAGE_EVENT, WireBytes().u8(1).append(liverecorder::eventInfo(true, 1, 2, 4)), "eventInfo"},
        {LIVE_MESSAGE_EVENT, WireBytes().u8(2).append(liverecorder::maskEvent(1)), "eventInfo"},
        {LIVE_MESSAGE_EVENT, WireBytes().u8(9).append(liverecorder::maskEvent(1)), "eventInfo"},
        {LIVE_MESSAGE_EVENT, WireBytes().u8(6).append(liverecorder::maskEvent(1)), nullptr},
        {LIVE_MESSAGE_EVENT, WireBytes().u8(7).append(liverecorder::maskEvent(1)), nullptr},
        {LIVE_MESSAGE_PTZ, WireBytes().u8(4).u8(0).u8(1).field("Gate", 16), "presetList"},
        {LIVE_MESSAGE_PTZ, WireBytes().u8(1).u8(0).u8(1).u8(0).u8(0), nullptr},
        {LIVE_MESSAGE_ALARM, WireBytes().u8(1).u8(0).zeros(3).field("A", 32), "alarm"},
        {LIVE_MESSAGE_ALARM, WireBytes().u8(3).u8(0).zeros(3).field("A", 32), nullptr},
        {LIVE_MESSAGE_VOICE, WireBytes().u8(4).zeros(28), "voiceReady"},
        {LIVE_MESSAGE_VOICE, WireBytes().u8(5).zeros(4), "voiceStopped"},
        {LIVE_MESSAGE_VOICE, WireBytes().u8(3).zeros(8), nullptr},
        {LIVE_MESSAGE_MOTION_ZONE, WireBytes().u8(3).zeros(4).u16(1).u16(1).u16(2).u16(2).zeros(4),
         "motionZone"},
        {LIVE_MESSAGE_MOTION_ZONE, WireBytes().u8(1).zeros(12), nullptr},
        {LIVE_MESSAGE_PRIVACY_ZONE, WireBytes().u8(3).zeros(4).u16(1).u16(1).u8(1).zeros(8), "privacyZone"},
        {COMMON_MESSAGE_FIN, WireBytes().u8(1).text("bye").u16(2), "fin"},
        {0x109, WireBytes().u32(0), "unknown"},
        {LIVE_MESSAGE_VIDEO_MASK, WireBytes().u32(0), "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packet);
        // Without this the names of earlier cases would stay in the list and the comparison with a
        // single name would fail.
        facade.calls.clear();
        receive(c.packet, c.body);
        EXPECT_EQ(c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}, facade.calls);
    }
}

TEST_F(LiveClientPacketAnalyzerTest, RecordsCutShortAreDroppedWithADebugLine) {
    DebugCapture capture;
    receive(LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(1).u8(9).zeros(20));
    receive(LIVE_MESSAGE_EVENT, WireBytes().u8(1).u8(2).zeros(6));
    receive(LIVE_MESSAGE_ALARM, WireBytes().u8(2).u8(3).zeros(10));
    // Announces 400 x 200 = 80000 blocks but brings only 100 bytes, too few even at one bit for
    // each block.
    receive(LIVE_MESSAGE_MOTION_ZONE, WireBytes().u8(3).zeros(4).u16(1).u16(1).u16(400).u16(200).zeros(100));
    // An empty body lacks even the byte that selects the record.
    receive(LIVE_MESSAGE_CAMERA_INFO, WireBytes());
    EXPECT_TRUE(facade.calls.empty());
    // Camera info, event, alarm and motion zone, in the order sent. Two camera packets share
    // 0x102, so for the empty one the proof is that calls stays empty.
    for (const char* type : {"0x102", "0x106", "0x107", "0x113"}) {
        EXPECT_TRUE(capture.contains(std::string("handle[1042] live packet ") + type + " dropped")) << type;
    }
}

TEST_F(LiveClientPacketAnalyzerTest, MotionGridOfTheLargestCountsIsDropped) {
    // 65535 x 65535 blocks overflow a 32-bit product; the packet carries no grid at all.
    DebugCapture capture;
    // The product is 4294836225, which a signed 32-bit int would hold as -131071. A size check on
    // that value would pass, so the product needs a wider type.
    receive(LIVE_MESSAGE_MOTION_ZONE, WireBytes().u8(3).zeros(4).u16(64).u16(48).u16(65535).u16(65535));
    EXPECT_TRUE(facade.calls.empty());
    EXPECT_TRUE(capture.contains("handle[1042] live packet 0x113 dropped")) << capture.text();
}

TEST_F(LiveClientPacketAnalyzerTest, QueryResultsByTypeAndError) {
    // The interval and channel mask that follow error and type in a successful answer, 20 bytes in
    // all. The failed answer in the first case ends after its interval.
    const WireBytes common =
        WireBytes().dateTime(2024, 5, 1, 0, 0, 0).dateTime(2024, 5, 2, 0, 0, 0).u32(0xFFFF);
    const struct {
        WireBytes body;
        const char* call;
    } cases[] = {
        {WireBytes().u32(7).u32(1).dateTime(2024, 5, 1, 0, 0, 0).dateTime(2024, 5, 2, 0, 0, 0),
         "queryFailed"},
        {WireBytes()
             .u32(0)
             .u32(0)
             .append(common)
             .u32(2)
             .u32(1)
             .u32(2)
             .dateTime(2024, 5, 1, 1, 0, 0)
             .u32(3)
             .u32(4)
             .dateTime(2024, 5, 1, 2, 0, 0),
         "eventList"},
        {WireBytes()
             .u32(0)
             .u32(1)
             .append(common)
             .u32(1)
             .dateTime(2024, 5, 1, 0, 0, 0)
             .dateTime(2024, 5, 2, 0, 0, 0),
         "recordingInterval"},
        {WireBytes().u32(0).u32(2).append(common).u32(0).u64(1000).u64(2000), "storageSpace"},
        {WireBytes()
             .u32(0)
             .u32(3)
             .append(common)
             .u32(0)
             .u32(9)
             .boolean(true)
             .u8(3)
             .u8(2)
             .u8(1)
             .u8(0)
             .u8(24)
             .u8(0)
             .u8(0)
             .u8(10)
             .u8(1)
             .u8(1)
             .u8(0)
             .u8(2)
             .u8(0)
             .u8(0),
         "timeZone"},
        {WireBytes().u32(0).u32(4).append(common).u32(0).dateTime(2024, 5, 3, 4, 5, 6), "rebootTime"},
    };
    for (const auto& c : cases) {
        facade.calls.clear();
        receive(LIVE_MESSAGE_QUERY_RESULT, c.body);
        EXPECT_EQ(std::vector<std::string>{c.call}, facade.calls);
    }
    // Read after all cases have run: the error comes from the first case and the entry count from
    // the event list, so the later callbacks must leave both as they are.
    EXPECT_EQ(7u, facade.errorCode);
    EXPECT_EQ(2u, facade.entries);
    EXPECT_FALSE(facade.startRuleValid); // hour 24 reads as the invalid time
}

TEST_F(LiveClientPacketAnalyzerTest, UnknownQueryTypeAndOversizedEventListAreDropped) {
    DebugCapture capture;
    const WireBytes common = WireBytes().zeros(16).u32(0xFFFF);
    receive(LIVE_MESSAGE_QUERY_RESULT, WireBytes().u32(0).u32(9).append(common).u32(0));
    // An entry takes 16 bytes, two words and a time. 0x10000000 entries make exactly 2^32 bytes,
    // which is 0 in 32 bits, while the 32 bytes present hold just two.
    receive(LIVE_MESSAGE_QUERY_RESULT, WireBytes().u32(0).u32(0).append(common).u32(0x10000000).zeros(32));
    EXPECT_TRUE(facade.calls.empty());
    EXPECT_TRUE(capture.contains("Unknown LiveQueryType: 9"));
    EXPECT_TRUE(capture.contains("handle[1042] live packet 0x112 dropped"));
}
