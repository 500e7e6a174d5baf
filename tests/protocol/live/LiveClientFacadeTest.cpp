/*
 * Sends requests through a facade with a real loopback connection to a simulated recorder and
 * compares the bodies that arrive there byte for byte. SetUp opens the facade, connects and pumps
 * until the handle is CONNECTED, so a test starts with a usable handle and the recorder's end of
 * the same connection. Bodies are read back with bodyOf, which waits, since a sent packet reaches
 * the recorder some time after the call returns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "LiveFixture.h"
#include "RecordingLiveFacade.h"
#include "protocol/facade/ConnectionInfo.h"
#include "protocol/live/LivePacketType.h"
#include "protocol/session/SelectDispatcher.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/RecorderSimulator.h"

namespace {
class LiveClientFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        facade.open();
        handle = facade.connect(ConnectionInfo("127.0.0.1", recorder.port(), "admin", "1234", 0, 0), nullptr);
        ASSERT_NE(-1, handle);
        ASSERT_TRUE(pumpUntil([&] { return facade.connectionState(handle) == ConnectionState::CONNECTED; }));
        connection = recorder.connection(0);
        ASSERT_NE(nullptr, connection);
    }

    // The body of the only packet of the type that the recorder received.
    std::vector<uint8_t> bodyOf(uint16_t type) {
        // EXPECT does not leave the method, so after a failed wait the loop still runs and an
        // empty body goes back, which fails the caller's comparison as well.
        EXPECT_TRUE(connection->waitForPackets(type, 1));
        for (const ReceivedPacket& packet : connection->received()) {
            if (packet.type == type) {
                return packet.body;
            }
        }
        return {};
    }

    RecorderSimulator recorder;
    SelectDispatcher dispatcher{4, "Live Dispatcher", 1, 2};
    // Built from the dispatcher, so it must stay declared after it; members are destroyed in
    // reverse order and the facade goes first.
    RecordingLiveFacade facade{dispatcher};
    int32_t handle = -1;
    RecorderConnection* connection = nullptr;
};
} // namespace

TEST_F(LiveClientFacadeTest, ChannelMasksAreOneWord) {
    facade.sendVideoChannelMask(handle, BitMask32(0x05));
    // Sets the lowest and the highest bit, which shows that all 32 bits travel and that the high
    // byte goes first.
    facade.sendAudioChannelMask(handle, BitMask32(0x80000001u));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0x00, 0x05}), bodyOf(LIVE_MESSAGE_VIDEO_MASK));
    EXPECT_EQ((std::vector<uint8_t>{0x80, 0x00, 0x00, 0x01}), bodyOf(LIVE_MESSAGE_AUDIO_MASK));
}

TEST_F(LiveClientFacadeTest, QueryIsTypeIntervalAndMask) {
    const Interval day(DateTime(2024, 5, 17, 0, 0, 0, 0), DateTime(2024, 5, 18, 0, 0, 0, 0));
    facade.sendQuery(handle, LIVE_QUERY_RECORDING_INTERVAL, day, BitMask32(0xFFFF));
    // Four bytes of type, two times of eight bytes and four bytes of mask make 24. The year takes
    // two bytes, high byte first: 0x07E8 is 2024.
    EXPECT_EQ((std::vector<uint8_t>{0,    0,    0, 1,  0x07, 0xE8, 5, 17, 0, 0, 0,    0,
                                    0x07, 0xE8, 5, 18, 0,    0,    0, 0,  0, 0, 0xFF, 0xFF}),
              bodyOf(LIVE_MESSAGE_QUERY));
}

TEST_F(LiveClientFacadeTest, CommandsTravelWithTheirTypeByte) {
    facade.sendPtzCommand(handle, CameraPtzCommand(2, PTZ_ZOOM_IN, PTZ_CONTINUOUS));
    const uint8_t voice[] = {0xD5, 0x55};
    facade.sendVoiceCommand(handle, VoiceData(voice, 2));
    facade.sendAlarmCommand(handle, AlarmCommand(1, true));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, PTZ_ZOOM_IN, PTZ_CONTINUOUS, 0, 0, 0, 0}),
              bodyOf(LIVE_MESSAGE_PTZ));
    // The 0, 2 matches the two voice bytes given. Type, length, six zeros and data make 11 bytes,
    // and a last zero fills up to 12.
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 2, 0, 0, 0, 0, 0, 0, 0xD5, 0x55, 0}), bodyOf(LIVE_MESSAGE_VOICE));
    std::vector<uint8_t> alarm{1, 1, 0, 0xFF, 0};
    alarm.resize(40, 0);
    EXPECT_EQ(alarm, bodyOf(LIVE_MESSAGE_ALARM));
}

TEST_F(LiveClientFacadeTest, RequestsOnAnUnknownHandleThrow) {
    // The fixture makes a single connection, so a number 100 higher belongs to none.
    const int32_t unknown = handle + 100;
    const Interval day(DateTime(2024, 5, 17, 0, 0, 0, 0), DateTime(2024, 5, 18, 0, 0, 0, 0));
    const std::function<void()> requests[] = {
        [&] { facade.sendVideoChannelMask(unknown, BitMask32(1)); },
        [&] { facade.sendAudioChannelMask(unknown, BitMask32(1)); },
        [&] { facade.sendPtzCommand(unknown, CameraPtzCommand(0, PTZ_UP, PTZ_ONE_STEP)); },
        [&] { facade.sendAlarmCommand(unknown, AlarmCommand(0, true)); },
        [&] { facade.sendVoiceCommand(unknown, VoiceInitiationCommand()); },
        [&] { facade.sendQuery(unknown, LIVE_QUERY_EVENT_LIST, day, BitMask32(1)); },
    };
    for (const auto& request : requests) {
        EXPECT_THROW(request(), InvalidSessionHandleException);
    }
    // The facade stays usable.
    facade.sendVideoChannelMask(handle, BitMask32(1));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 1}), bodyOf(LIVE_MESSAGE_VIDEO_MASK));
}
