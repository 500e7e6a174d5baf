/*
 * Checks how a session cuts a byte stream back into packets, without a socket or a second thread.
 * Scripted chunks go from ScriptedChannel into a ReceiveBuffer, and deliver() then gives the
 * session its turn through dataReceived(). Complete packets end up in RecordingSession's list,
 * while closes, queued replies and the idle timer are read from the FakeContext. Buffer, session
 * and context live for a whole test, so bytes left over from one delivery are the start of the
 * next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "FakeContext.h"
#include "ScriptedChannel.h"
#include "basekit/socket/SocketChannel.h"
#include "protocol/PacketAnalyzer.h"
#include "protocol/PacketType.h"
#include "protocol/session/CloseReason.h"
#include "protocol/session/CommonSession.h"
#include "protocol/session/ReceiveBuffer.h"
#include "support/DebugCapture.h"

namespace {
// A packet as it was sent or received; the defaulted comparison covers type and body, so whole
// lists can be compared with ==.
struct Received {
    uint16_t type;
    std::vector<uint8_t> body;
    bool operator==(const Received&) const = default;
};

// Keeps a copy of each packet the base class hands on, so a packet missing from the list was
// handled or dropped before packetReceived().
class RecordingSession : public CommonSession {
public:
    // The same number is the largest body LargestBodyIsAcceptedAndOneMoreByteClosesBeforeTheBody
    // expects to pass.
    RecordingSession() : CommonSession(nullptr, 1048576) {}

    void connectCompleted() override {}
    void connectFailed(int32_t) override {}
    void connectionClosed(int32_t) override {}
    void sendCompleted() override {}

    std::vector<Received> packets;
    // Stays set after the throw, so every later packet would throw too.
    bool throwOnNext = false;

protected:
    void packetReceived(Packet& packet) override {
        if (throwOnNext) {
            throw std::runtime_error("unreadable");
        }
        // The body has to be prepared before its position and remaining length are read. The bytes
        // are then copied, so the record does not depend on the packet after this call.
        packet.prepareBody();
        packets.push_back(
            {packet.type(),
             std::vector<uint8_t>(packet.positionPointer(), packet.positionPointer() + packet.remaining())});
    }
    void onAttached() override {}
    void onDetached() override {}
    PacketAnalyzer& packetAnalyzer() override { return _analyzer; }

private:
    PacketAnalyzer _analyzer;
};

class ReassemblyTest : public ::testing::Test {
protected:
    // The session gets its context before it is attached; DetachedSessionDropsWhatArrives undoes
    // the attach.
    void SetUp() override {
        session.setContext(&context);
        session.attach(0);
    }
    // Delivers every scripted chunk as the worker would: one receive, then the session's turn.
    void deliver() {
        // A chunk larger than the buffer's free room takes several rounds, since the channel keeps
        // the rest for the next receive.
        while (!channel.empty()) {
            const int32_t n = buffer.fillFrom(channel);
            // Also keeps the loop from spinning for ever when a receive takes nothing. It leaves
            // deliver() only; the test goes on.
            ASSERT_GT(n, 0);
            session.dataReceived(buffer, n);
        }
    }

    // Members are destroyed in reverse order, so the session goes first, while the context whose
    // address it holds still exists.
    ScriptedChannel channel;
    ReceiveBuffer buffer;
    FakeContext context;
    RecordingSession session;
};
} // namespace

// Sends one stream of 300 packets four times, cut differently each time, and expects the same
// list. The fixed seed makes a failure repeatable.
TEST_F(ReassemblyTest, AnyChunkingYieldsThePacketsInOrder) {
    std::mt19937 random(20240611);
    std::vector<Received> sent;
    std::vector<uint8_t> stream;
    for (int i = 0; i < 300; ++i) {
        // Packets 0, 50, 100 and so on, six in all, have 70000 bytes; the others have 0 to 2999,
        // so empty bodies can occur too.
        const size_t length = i % 50 == 0 ? 70000 : random() % 3000; // some packets beyond the first capacity
        Received packet{static_cast<uint16_t>(0x100 + random() % 0x300), std::vector<uint8_t>(length)};
        for (auto& byte : packet.body) {
            byte = static_cast<uint8_t>(random());
        }
        const std::vector<uint8_t> bytes = wire(packet.type, packet.body);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        // The wire bytes are taken before the packet is moved from.
        sent.push_back(std::move(packet));
    }
    for (size_t maxChunk : {size_t{1}, size_t{7}, size_t{4096}, size_t{200000}}) {
        session.packets.clear();
        for (size_t at = 0; at < stream.size();) {
            // Chunks have 1 to maxChunk bytes, cut off at the end of the stream. With maxChunk 1
            // every byte arrives alone; with 200000 one chunk can hold many packets.
            const size_t n = std::min(stream.size() - at, 1 + random() % maxChunk);
            channel.push(std::vector<uint8_t>(stream.begin() + static_cast<long>(at),
                                              stream.begin() + static_cast<long>(at + n)));
            at += n;
        }
        deliver();
        ASSERT_EQ(sent.size(), session.packets.size()) << maxChunk;
        EXPECT_TRUE(sent == session.packets) << maxChunk;
        // Nothing may be left over, because the next round starts in the same buffer at a packet
        // boundary.
        EXPECT_EQ(0, buffer.count());
    }
}

TEST_F(ReassemblyTest, TwoPacketsAndHalfOfAThirdInOneReceive) {
    std::vector<uint8_t> chunk = wire(0x101, {1, 2, 3, 4});
    const std::vector<uint8_t> second = wire(0x102, {});
    const std::vector<uint8_t> third = wire(0x103, {9, 9, 9, 9, 9, 9, 9, 9});
    chunk.insert(chunk.end(), second.begin(), second.end());
    // The chunk has 12 + 8 + 10 = 30 bytes: two whole packets and the third's 8-byte header with 2
    // of its 8 body bytes. The 10 bytes must stay in the buffer until the rest comes.
    chunk.insert(chunk.end(), third.begin(), third.begin() + 10);
    channel.push(chunk);
    deliver();
    ASSERT_EQ(2u, session.packets.size());
    EXPECT_EQ(0x101, session.packets[0].type);
    EXPECT_EQ(0x102, session.packets[1].type);
    EXPECT_EQ(10, buffer.count());
    channel.push(std::vector<uint8_t>(third.begin() + 10, third.end()));
    deliver();
    ASSERT_EQ(3u, session.packets.size());
    EXPECT_EQ((Received{0x103, {9, 9, 9, 9, 9, 9, 9, 9}}), session.packets[2]);
}

TEST_F(ReassemblyTest, NothingIsHandledUntilTheHeaderIsWhole) {
    const std::vector<uint8_t> packet = wire(0x201, {});
    // Five of the eight header bytes: type and magic are there, but the length is not complete.
    channel.push(std::vector<uint8_t>(packet.begin(), packet.begin() + 5));
    deliver();
    EXPECT_TRUE(session.packets.empty());
    channel.push(std::vector<uint8_t>(packet.begin() + 5, packet.end()));
    deliver();
    EXPECT_EQ(1u, session.packets.size());
    EXPECT_TRUE(context.idleTimer); // a packet without a body does not disarm it
}

TEST_F(ReassemblyTest, LargestBodyIsAcceptedAndOneMoreByteClosesBeforeTheBody) {
    std::vector<uint8_t> largest = wire(0x301, std::vector<uint8_t>(1048576, 0x33));
    channel.push(largest);
    deliver();
    ASSERT_EQ(1u, session.packets.size());
    EXPECT_EQ(1048576u, session.packets[0].body.size());
    EXPECT_GE(buffer.capacity(), 1048576 + 8);
    // Unlike the packet without a body in NothingIsHandledUntilTheHeaderIsWhole, one with a body
    // leaves the timer disarmed.
    EXPECT_FALSE(context.idleTimer);
    EXPECT_TRUE(context.closeReasons.empty());

    DebugCapture capture;
    std::vector<uint8_t> header = wire(0x301, {});
    header[4] = 0x00, header[5] = 0x10, header[6] = 0x00, header[7] = 0x01; // 1048577
    // Only one byte of the announced body follows, so the close must come from the length field
    // alone and not after waiting for the body.
    header.push_back(0xAA);
    channel.push(header);
    deliver();
    EXPECT_EQ(std::vector<int32_t>{CLOSE_INVALID_HEADER}, context.closeReasons);
    EXPECT_TRUE(capture.contains("Invalid Packet Header"));
    EXPECT_EQ(1u, session.packets.size());
}

TEST_F(ReassemblyTest, BadMagicClosesWithInvalidHeader) {
    std::vector<uint8_t> bad = wire(0x101, {1, 2, 3, 4});
    // Only the first two bytes change places; type, length and body remain valid, so the magic
    // alone causes the close.
    std::swap(bad[0], bad[1]);
    channel.push(bad);
    deliver();
    EXPECT_EQ(std::vector<int32_t>{CLOSE_INVALID_HEADER}, context.closeReasons);
    EXPECT_TRUE(session.packets.empty());
}

TEST_F(ReassemblyTest, AliveRequestIsAnsweredUrgentlyAndNeverHandedOn) {
    channel.push(wire(COMMON_MESSAGE_ALIVE_CHECK, {0, 0, 0, 0}));
    channel.push(wire(COMMON_MESSAGE_ALIVE_CHECK, {0xFF, 0, 0, 0}));
    channel.push(wire(COMMON_MESSAGE_ALIVE_CHECK, {}));
    deliver();
    EXPECT_TRUE(session.packets.empty());
    // Three alive checks go in and a single reply comes out. It is queued at priority 0, the lane
    // that overtakes normal packets.
    ASSERT_EQ(1u, context.queued.size());
    EXPECT_EQ(0, context.queued[0].priority);
    EXPECT_EQ(wire(COMMON_MESSAGE_ALIVE_CHECK, {0xFF, 0, 0, 0}), context.queued[0].bytes);
}

TEST_F(ReassemblyTest, UnreadablePacketClosesTheSessionOnly) {
    session.setState(ConnectionState::CONNECTED);
    // An exception that got out of dataReceived() would fail the test; it has to be turned into a
    // close reason instead.
    session.throwOnNext = true;
    channel.push(wire(0x105, {1, 2, 3, 4}));
    deliver();
    EXPECT_EQ(std::vector<int32_t>{CLOSE_INVALID_HEADER}, context.closeReasons);
    session.setState(ConnectionState::DISCONNECTED);
}

TEST_F(ReassemblyTest, DetachedSessionDropsWhatArrives) {
    session.detach();
    channel.push(wire(0x101, {1, 2, 3, 4}));
    deliver();
    EXPECT_TRUE(session.packets.empty());
    // The bytes must be consumed although nobody gets them, or they would pile up in the buffer.
    EXPECT_EQ(0, buffer.count());
}
