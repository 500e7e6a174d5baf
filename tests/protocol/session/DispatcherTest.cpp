/*
 * Runs a started dispatcher with its sessions, mostly against a RecorderSimulator on the loopback
 * address. A session is registered to get a channel, then attached and connected; from there the
 * dispatcher's worker moves its bytes and reports logins, packets and closes to the facade. The
 * tests therefore wait on the facade before they read its lists. The lane tests register a session
 * without connecting it, so that what it queues stays queued.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "ClientHarness.h"
#include "protocol/PacketType.h"
#include "protocol/session/CloseReason.h"
#include "protocol/session/SendQueueOverflowException.h"
#include "support/DebugCapture.h"
#include "support/net/ClosedPort.h"
#include "support/recorder/RecorderSimulator.h"

namespace {
// Fills the body with one repeated byte. end(true) pads it to a multiple of four, so a receiver
// sees 40 bytes for a bodySize of 37.
void fillPacket(Packet& packet, uint16_t type, int32_t bodySize, uint8_t fill) {
    packet.begin(type);
    for (int32_t i = 0; i < bodySize; ++i) {
        packet.put(fill);
    }
    packet.end(true);
}
} // namespace

TEST(DispatcherTest, OneWorkerServesSixtyFourSessionsAndStopEndsEachOnce) {
    RecorderSimulator recorder;
    ClientHarness client(64);
    for (int32_t i = 0; i < 64; ++i) {
        ASSERT_TRUE(client.connect(i, recorder.port()));
    }
    ASSERT_TRUE(client.facade.waitForLogin(64));
    // Just the total is awaited below, so it does not matter which session connection i belongs
    // to.
    for (size_t i = 0; i < 64; ++i) {
        Packet packet;
        fillPacket(packet, 0x0101, 100, static_cast<uint8_t>(i));
        recorder.connection(i)->send(packet);
    }
    ASSERT_TRUE(client.facade.waitForPackets(64));
    client.dispatcher.stop();
    // stop has returned: every session has had its one end, on the worker.
    ASSERT_EQ(64u, client.facade.closed.size());
    // 64 entries alone could hide a session that ended twice beside one that did not end; the set
    // counts distinct sessions.
    std::set<CommonSession*> ended;
    for (const auto& entry : client.facade.closed) {
        EXPECT_EQ(CLOSE_DISPATCHER_STOPPED, entry.reason);
        EXPECT_EQ("Test Dispatcher", entry.thread);
        ended.insert(entry.session);
    }
    EXPECT_EQ(64u, ended.size());

    // A stopped dispatcher starts again, with every channel free.
    client.dispatcher.start();
    ASSERT_TRUE(client.connect(0, recorder.port()));
    // The facade goes on counting over the restart: 64 logins from the first run and this one.
    EXPECT_TRUE(client.facade.waitForLogin(65));
}

TEST(DispatcherTest, SixtyFifthRegistrationIsRefused) {
    ClientHarness client(65, 64);
    for (int32_t i = 0; i < 64; ++i) {
        // Registering is enough to take a channel; no connect is needed to fill the dispatcher.
        ASSERT_TRUE(client.dispatcher.registerSession(client.session(i)));
    }
    DebugCapture capture;
    EXPECT_FALSE(client.dispatcher.registerSession(client.session(64)));
    EXPECT_TRUE(capture.contains("socket is NULL. it needs to increase Dispatchers connection count..\n"));
}

TEST(DispatcherTest, RefusedConnectFailsAndTheChannelIsReused) {
    RecorderSimulator recorder;
    ClientHarness client(1, 1);
    // True although nobody listens: connect just starts the attempt, and the refusal comes later
    // as a close.
    ASSERT_TRUE(client.connect(0, closedPort()));
    ASSERT_TRUE(client.facade.waitForClose());
    EXPECT_EQ(std::vector<int32_t>{CLOSE_CONNECTION_REFUSED}, client.facade.reasonsOf(client.session(0)));
    EXPECT_TRUE(client.facade.connected.empty());
    ASSERT_TRUE(client.connectWhenFree(0, recorder.port())); // the only channel is free again
    EXPECT_TRUE(client.facade.waitForLogin());
}

TEST(DispatcherTest, PeerCloseComesAfterItsLastPackets) {
    RecorderSimulator recorder;
    ClientHarness client;
    ASSERT_TRUE(client.connect(0, recorder.port()));
    ASSERT_TRUE(client.facade.waitForLogin());
    RecorderConnection* connection = recorder.connection(0);
    for (uint8_t i = 0; i < 3; ++i) {
        Packet packet;
        fillPacket(packet, 0x0110 + i, 5000, i);
        connection->send(packet);
    }
    connection->close();
    // Only the close is waited for. The three packets must be there by then, which shows that the
    // session was given the received data before its end.
    ASSERT_TRUE(client.facade.waitForClose());
    ASSERT_EQ(3u, client.facade.dispatched.size());
    EXPECT_EQ(0x0112, client.facade.dispatched[2].type);
    EXPECT_EQ(std::vector<int32_t>{CLOSE_PEER_CLOSED}, client.facade.reasonsOf(client.session(0)));
}

TEST(DispatcherTest, MidPacketCloseAndSingleBytePacketsAfterLogin) {
    RecorderSimulator recorder;
    ClientHarness client;
    ASSERT_TRUE(client.connect(0, recorder.port()));
    ASSERT_TRUE(client.facade.waitForLogin());
    Packet split;
    fillPacket(split, 0x0120, 37, 0x37);
    recorder.connection(0)->send(split, SendMode::SINGLE_BYTES);
    ASSERT_TRUE(client.facade.waitForPackets(1));
    // The last three of the 40 bytes are padding and are left out of the comparison.
    EXPECT_EQ(std::vector<uint8_t>(37, 0x37),
              std::vector<uint8_t>(client.facade.dispatched[0].body.begin(),
                                   client.facade.dispatched[0].body.begin() + 37));
    Packet half;
    fillPacket(half, 0x0121, 4000, 0x21);
    recorder.connection(0)->send(half, SendMode::CLOSE_MIDWAY);
    ASSERT_TRUE(client.facade.waitForClose());
    EXPECT_EQ(1u, client.facade.dispatched.size()); // the half packet is never handed on
    EXPECT_EQ(std::vector<int32_t>{CLOSE_PEER_CLOSED}, client.facade.reasonsOf(client.session(0)));
}

TEST(DispatcherTest, OversizedLengthAfterLoginClosesWithInvalidHeader) {
    RecorderSimulator recorder;
    ClientHarness client;
    ASSERT_TRUE(client.connect(0, recorder.port()));
    ASSERT_TRUE(client.facade.waitForLogin());
    Packet packet;
    fillPacket(packet, 0x0130, 64, 1);
    recorder.connection(0)->send(packet, SendMode::OVERSIZED_LENGTH);
    ASSERT_TRUE(client.facade.waitForClose());
    // The length in the header is refused as it stands, so the session closes without handing the
    // packet on.
    EXPECT_EQ(std::vector<int32_t>{CLOSE_INVALID_HEADER}, client.facade.reasonsOf(client.session(0)));
    EXPECT_TRUE(client.facade.dispatched.empty());
}

TEST(DispatcherTest, RequestsFromAnotherThreadAreQueuedAndSentInOrder) {
    RecorderSimulator recorder;
    ClientHarness client;
    ASSERT_TRUE(client.connect(0, recorder.port()));
    ASSERT_TRUE(client.facade.waitForLogin());
    std::thread sender([&] {
        // 200 packets stay below the 1024 that the normal lane holds, so no send overflows even if
        // the worker is slow to drain it.
        for (int32_t i = 0; i < 200; ++i) {
            Packet packet;
            fillPacket(packet, 0x0140, i, static_cast<uint8_t>(i));
            client.session(0).sendPacket(packet, PRIORITY_NORMAL);
        }
    });
    sender.join();
    RecorderConnection* connection = recorder.connection(0);
    ASSERT_TRUE(connection->waitForPackets(0x0140, 200));
    int32_t i = 0;
    for (const ReceivedPacket& packet : connection->received()) {
        // The recorder's list also holds the packets of the login, such as the login request, and
        // these are passed over.
        if (packet.type == 0x0140) {
            // Packet i was sent with i body bytes and arrives rounded up to four: 5 gives (5 + 3)
            // / 4 * 4 = 8. Size and fill both follow i, so a swapped or lost packet shows.
            ASSERT_EQ(static_cast<size_t>((i + 3) / 4 * 4), packet.body.size());
            // Packet 0 has an empty body, so there is no first byte to look at.
            if (i > 0) {
                EXPECT_EQ(static_cast<uint8_t>(i), packet.body[0]);
            }
            ++i;
        }
    }
    // The completions are reported on the worker and may come after the recorder has the bytes,
    // hence the wait. The session's own hello and login request are not in this count.
    EXPECT_TRUE(client.facade.waitUntil([&] { return client.facade.sendsCompleted.load() == 200; }));
}

TEST(DispatcherTest, CloseFromAnotherThreadEndsTheSessionOnce) {
    RecorderSimulator recorder;
    ClientHarness client(16);
    for (int32_t i = 0; i < 16; ++i) {
        ASSERT_TRUE(client.connect(i, recorder.port()));
    }
    ASSERT_TRUE(client.facade.waitForLogin(16));
    // Half of them are closed by the recorder at the same time.
    std::thread recorderSide([&] {
        // The even connections are closed here while the loop below closes all sessions. The check
        // of the reasons relies on connection i belonging to session i.
        for (size_t i = 0; i < 16; i += 2) {
            recorder.connection(i)->close();
        }
    });
    for (int32_t i = 0; i < 16; ++i) {
        client.session(i).close(CLOSE_NONE);
    }
    recorderSide.join();
    ASSERT_TRUE(client.facade.waitForClose(16));
    for (int32_t i = 0; i < 16; ++i) {
        const std::vector<int32_t> reasons = client.facade.reasonsOf(client.session(i));
        ASSERT_EQ(1u, reasons.size()) << i;
        // Whichever close comes first gives the reason. An even session may end by either side, an
        // odd one just by its own close.
        EXPECT_TRUE(reasons[0] == CLOSE_NONE ||
                    (i % 2 == 0 && (reasons[0] == CLOSE_PEER_CLOSED || reasons[0] == CLOSE_RESET_BY_PEER)))
            << i << ": " << reasons[0];
        EXPECT_TRUE(recorder.connection(static_cast<size_t>(i))->waitForPeerClose());
    }
    // A disconnected session ignores a further close.
    client.session(1).close(CLOSE_NONE);
    EXPECT_EQ(16u, client.facade.closed.size());
}

TEST(DispatcherTest, LaneLimitsThrowOverflowAndKeepTheConnection) {
    ClientHarness client(1, 1);
    // Registered and attached but not connected: nothing drains the lanes, so each accepted send
    // keeps its place and the limits are met at exact counts.
    ASSERT_TRUE(client.dispatcher.registerSession(client.session(0)));
    client.session(0).attach(0);
    ClientSession& session = client.session(0);
    const uint8_t byte = 1;
    const void* piece = &byte;
    const int32_t one = 1;
    for (int32_t i = 0; i < 1024; ++i) {
        // The last argument is the record limit of this send; with 0 the lane's own bound of 1024
        // records applies.
        session.sendPacket(&piece, &one, 1, PRIORITY_NORMAL, 0);
    }
    EXPECT_THROW(session.sendPacket(&piece, &one, 1, PRIORITY_NORMAL, 0), SendQueueOverflowException);
    // The urgent lane takes 8188 bytes at most, and a record limit stops a lane early.
    std::vector<uint8_t> urgent(8189);
    const void* big = urgent.data();
    const int32_t tooLong = 8189;
    const int32_t largest = 8188;
    // The normal lane is full by now, yet the urgent lane still takes data: the two are counted
    // apart. The refused 8189 bytes leave nothing behind, or the 8188 after them would not fit.
    EXPECT_THROW(session.sendPacket(&big, &tooLong, 1, PRIORITY_URGENT, 0), SendQueueOverflowException);
    session.sendPacket(&big, &largest, 1, PRIORITY_URGENT, 0);
    // With 8188 bytes queued, a single byte more is over the limit.
    EXPECT_THROW(session.sendPacket(&piece, &one, 1, PRIORITY_URGENT, 0), SendQueueOverflowException);
}

TEST(DispatcherTest, RecordLimitRefusesTheNormalLaneEarly) {
    ClientHarness client(1, 1);
    ASSERT_TRUE(client.dispatcher.registerSession(client.session(0)));
    const uint8_t byte = 1;
    const void* piece = &byte;
    const int32_t one = 1;
    client.session(0).sendPacket(&piece, &one, 1, PRIORITY_NORMAL, 2);
    client.session(0).sendPacket(&piece, &one, 1, PRIORITY_NORMAL, 2);
    // Two records are queued and the limit is 2, so the third is refused far below the lane's own
    // bound.
    EXPECT_THROW(client.session(0).sendPacket(&piece, &one, 1, PRIORITY_NORMAL, 2),
                 SendQueueOverflowException);
    // The limit belongs to the call and not to the lane: without one, the same lane takes the
    // record.
    client.session(0).sendPacket(&piece, &one, 1, PRIORITY_NORMAL, 0);
}

TEST(DispatcherTest, CloseReasonsOfSocketErrors) {
    const struct {
        int32_t error;
        int32_t reason;
    } cases[] = {{10013, 103}, {10049, 105}, {10051, 105}, {10050, 104}, {10054, 109},
                 {10060, 110}, {10061, 111}, {10064, 106}, {10065, 107}, {10093, 101},
                 {11001, 108}, {10035, 0},   {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.reason, reasonOfSocketError(c.error)) << c.error;
    }
}
