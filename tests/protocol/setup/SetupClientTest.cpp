/*
 * Runs a SetupClient against a simulated recorder and watches both ends: the packets the recorder
 * received and the messages the client's window got. The fixture wires dispatcher, window and
 * client together, and connect() must succeed before a test uses the recorder's connection.
 * Transfers are driven from window.onMessage, where a send completion triggers the next chunk.
 * Window messages are handled while the test waits or pumps, so a test that stops pumping can hold
 * up the dispatcher's worker on purpose.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "protocol/PacketType.h"
#include "protocol/facade/ConnectionInfo.h"
#include "protocol/session/CloseReason.h"
#include "protocol/session/SelectDispatcher.h"
#include "protocol/session/SendQueueOverflowException.h"
#include "protocol/setup/SetupClient.h"
#include "protocol/setup/SetupPacketType.h"
#include "support/DebugCapture.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/SetupRecorder.h"
#include "support/recorder/TestStreams.h"

namespace {
constexpr int32_t kUpgradeChunk = 65536;
constexpr int32_t kImportChunk = 262144;

std::vector<uint8_t> patterned(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // i * 7 alone would repeat every 256 bytes, and a chunk stored at the wrong offset could
        // go unnoticed. The second term shifts the pattern: byte 0 is 0, while byte 65536, the
        // start of the second upload chunk, is 261 cut to 5.
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

class SetupClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        behaviour = std::make_shared<setuprecorder::Behaviour>();
        // The handler is given the same Behaviour object the fixture keeps, so a test can set the
        // recorder's answers after this, before it connects.
        recorder.setPacketHandler(setuprecorder::handler(behaviour));
        client.open();
    }
    void TearDown() override { client.close(); }

    // Logs in and returns the session handle. It picks the recorder's first connection, so it
    // suits one call per test; until then connection is null and bodiesOf() must not be used.
    int32_t connect() {
        const int32_t handle =
            client.connect(ConnectionInfo("127.0.0.1", recorder.port(), "admin", "1234", 0, 0), nullptr);
        EXPECT_NE(-1, handle);
        // EXPECT instead of ASSERT, because ASSERT needs a function returning void.
        EXPECT_TRUE(window.waitFor(WM_SETUP_LOGGED_IN));
        EXPECT_TRUE(client.isLoggedIn());
        connection = recorder.connection(0);
        return handle;
    }

    // Takes what has arrived so far, in order of arrival, without waiting. Wait for the last
    // expected packet first, or the list may be short.
    std::vector<std::vector<uint8_t>> bodiesOf(uint16_t type) {
        std::vector<std::vector<uint8_t>> bodies;
        for (const ReceivedPacket& packet : connection->received()) {
            if (packet.type == type) {
                bodies.push_back(packet.body);
            }
        }
        return bodies;
    }

    // Leaves the dispatcher's worker waiting in a sent message that nobody serves, so that nothing queued
    // goes out, and fills the session's send lane with upload chunks.
    void fillTheSendLane() {
        setuprecorder::sendScreenInfo(*connection, 800, 600);
        // Gives the worker time to reach the window with the screen info; until it is stuck there,
        // it could still send chunks as fast as they are queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Large chunks first, then packets as small as the upload's info and done steps.
        const std::vector<char> chunk(kUpgradeChunk, 'x');
        // Each size is queued until the first overflow. After the 65536-byte chunks no longer fit
        // there may be room for smaller ones, and after 1024 still for a packet without data, so
        // the passes close ever smaller gaps. The limit of 2048 keeps a lane that never fills from
        // looping forever.
        for (const int32_t size : {kUpgradeChunk, 1024, 0}) {
            bool full = false;
            for (int32_t i = 0; i < 2048 && !full; ++i) {
                try {
                    // The qualified name selects the SetupClientFacade version, which takes a
                    // session handle, and not the client's own upload step, which keeps retrying
                    // on a full lane.
                    client.SetupClientFacade::sendUpgradePackage(client.sessionHandle(), i, chunk.data(),
                                                                 size);
                } catch (const SendQueueOverflowException&) {
                    full = true;
                }
            }
            ASSERT_TRUE(full) << "the send lane never filled";
        }
    }

    RecorderSimulator recorder;
    std::shared_ptr<setuprecorder::Behaviour> behaviour;
    // Declared before window and client, and so destroyed after them; the client is built on both
    // of the others and goes first.
    SelectDispatcher dispatcher{64, "Setup Dispatcher", 1, 2};
    SetupWindow window;
    SetupClient client{dispatcher, window.handle()};
    RecorderConnection* connection = nullptr;
};
} // namespace

TEST_F(SetupClientTest, HelloAnnouncesTheSetupFeatures) {
    connect();
    const auto hellos = bodiesOf(COMMON_MESSAGE_HELLO);
    ASSERT_EQ(1u, hellos.size());
    // After the eight opening bytes, each feature is an id byte, a 16-bit length and that many
    // bytes. Feature 15, for example, announces 19: 2 + 8 + 4 + 4 + 1.
    WireBytes expected;
    expected.bytes("PSNP", 4).u8(1).u8(0).u8(1).u8(1);
    expected.u8(13).u16(0);
    expected.u8(15).u16(19).u16(1).u64(0).u32(0).u32(0).u8(0);
    expected.u8(20).u16(8).zeros(8);
    expected.u8(24).u16(0);
    expected.u8(25).u16(4).u32(0x1F);
    std::vector<uint8_t> padded = expected.get();
    // Rounds up to a multiple of four: the 54 bytes written above become 56 with two zeros.
    padded.resize((padded.size() + 3) / 4 * 4, 0);
    EXPECT_EQ(padded, hellos[0]);
}

TEST_F(SetupClientTest, InputAndTitlesGoOutExactly) {
    connect();
    client.sendNetworkInput(NetworkInput::keyboard(0, NetworkInput::KEY_LEFT, 0));
    client.sendNetworkInput(NetworkInput::mouse(2, 1, 10, 20));
    NetworkInput other;
    other.kind = 3;
    client.sendNetworkInput(other);
    TitleInfo titles;
    titles.setTitle(0, "Front");
    // Eight characters more than a title field holds; the expected bytes below keep 32 and no
    // terminator.
    titles.setTitle(15, std::string(40, 'Z').c_str());
    client.sendTitleInfo(titles);
    // Titles are sent last, so their arrival is the sign that the three inputs have arrived as
    // well.
    ASSERT_TRUE(connection->waitForPackets(SETUP_MESSAGE_TITLE_INFO, 1));
    // The first byte is the kind, 1 for keyboard and 2 for mouse. The mouse position 10, 20 fills
    // the last four bytes as two big-endian 16-bit numbers, and the unknown kind sends an empty
    // body.
    EXPECT_EQ(
        (std::vector<std::vector<uint8_t>>{{1, 0, 0, 0, 0, 7, 0, 0}, {2, 2, 1, 0, 0, 0x0A, 0, 0x14}, {}}),
        bodiesOf(SETUP_MESSAGE_NETWORK_INPUT));
    WireBytes title;
    // Four zero bytes, then sixteen fields of 32 bytes: the first title, fourteen empty ones and
    // the cut one, 516 bytes in all.
    title.zeros(4).field("Front", 32);
    for (int i = 1; i < 15; ++i) {
        title.zeros(32);
    }
    title.field(std::string(32, 'Z'), 32);
    EXPECT_EQ(title.get(), bodiesOf(SETUP_MESSAGE_TITLE_INFO)[0]);
}

// Never connects, so there is no recorder connection to inspect; the debug output shows that the
// calls were noticed, and the handle stays -1.
TEST_F(SetupClientTest, SendsBeforeLoginDoNothing) {
    DebugCapture capture;
    TitleInfo titles;
    client.sendTitleInfo(titles);
    client.sendNetworkInput(NetworkInput::keyboard(0, NetworkInput::KEY_ENTER, 0));
    client.sendUpgradePackageInfo(12, 1000);
    client.sendFileTransferFeedBack(1000, FILE_TRANSFER_COMPLETED);
    EXPECT_TRUE(capture.contains("SetupClient::sendTitleInfo"));
    EXPECT_TRUE(capture.contains("SetupClient::sendUpgradePackageInfo"));
    EXPECT_EQ(-1, client.sessionHandle());
    EXPECT_FALSE(client.isLoggedIn());
}

TEST_F(SetupClientTest, ScreenAndRecordsReachTheWindow) {
    const int32_t handle = connect();
    ASSERT_TRUE(window.waitFor(WM_SETUP_SYSTEM_INFO));
    EXPECT_EQ(8, window.systemInfo->cameraCount());
    setuprecorder::sendScreenInfo(*connection, 800, 600);
    setuprecorder::sendScreenImage(*connection, 16, 32, teststreams::jpeg());
    setuprecorder::sendTitleInfo(*connection, {"Lobby", std::string(32, 'T')});
    setuprecorder::sendUpgradeReady(*connection, 2, "PKG-A", 44);
    // A 32-bit camera number comes first, then four 16-bit values; the privacy zone has a second
    // 32-bit number in between.
    sendBody(*connection, SETUP_MESSAGE_MOTION_ZONE_READY, WireBytes().u32(3).u16(1).u16(2).u16(3).u16(4));
    sendBody(*connection, SETUP_MESSAGE_PRIVACY_ZONE_READY,
             WireBytes().u32(4).u32(9).u16(5).u16(6).u16(7).u16(8));
    // Messages without a body must still reach the window, carrying the session handle in wParam.
    sendBody(*connection, SETUP_MESSAGE_303, WireBytes());
    sendBody(*connection, SETUP_MESSAGE_304, WireBytes());
    // Sent after all the others, so once it shows up in the window the earlier messages can be
    // checked without further waits.
    sendBody(*connection, COMMON_MESSAGE_FIN, WireBytes().u8(1).text("bye").u16(0));
    ASSERT_TRUE(window.waitFor(WM_SETUP_FIN));
    EXPECT_EQ(800u, window.screenInfo.words[4]);
    EXPECT_EQ(600u, window.screenInfo.words[5]);
    EXPECT_EQ(16u, window.screenImage.x);
    EXPECT_EQ(32u, window.screenImage.y);
    EXPECT_STREQ("jpeg", window.screenImage.text);
    EXPECT_EQ(teststreams::jpeg(), window.screenPicture);
    EXPECT_STREQ("Lobby", window.titles.titles[0]);
    EXPECT_EQ(std::string(32, 'T'), window.titles.titles[1]);
    EXPECT_EQ(4, window.titles.bytes[3]);
    EXPECT_EQ(2u, window.upgradeReady.byteOrder);
    EXPECT_STREQ("PKG-A", window.upgradeReady.code);
    EXPECT_EQ(44u, window.upgradeReady.infoLength);
    EXPECT_EQ(0xCAFEu, window.upgradeReady.last);
    EXPECT_EQ(3u, window.motionZone.camera);
    EXPECT_EQ(4, window.motionZone.values[3]);
    EXPECT_EQ(9u, window.privacyZone.second);
    EXPECT_EQ(8, window.privacyZone.values[3]);
    EXPECT_EQ(1u, window.count(WM_SETUP_MESSAGE_303));
    EXPECT_EQ(1u, window.count(WM_SETUP_MESSAGE_304));
    EXPECT_EQ(static_cast<WPARAM>(handle), window.last(WM_SETUP_MESSAGE_303)->wParam);
    EXPECT_EQ(0u, window.last(WM_SETUP_FIN)->wParam);
}

TEST_F(SetupClientTest, PackageCodeIsKeptToElevenCharacters) {
    connect();
    setuprecorder::sendUpgradeReady(*connection, 1, "ABCDEFGHIJKLMNOP", 77);
    ASSERT_TRUE(window.waitFor(WM_SETUP_UPGRADE_READY));
    EXPECT_STREQ("ABCDEFGHIJK", window.upgradeReady.code);
    // The length keeps the 16 sent, not the 11 kept. The info length follows the text in the
    // packet, so reading it right as 77 shows that the reader stepped over the whole text and not
    // just the stored part.
    EXPECT_EQ(16u, window.upgradeReady.codeLength);
    EXPECT_EQ(77u, window.upgradeReady.infoLength);
}

TEST_F(SetupClientTest, ChunksLongerThanTheirPacketAreDropped) {
    connect();
    DebugCapture capture;
    // Each of these three packets claims more than it holds: 5000 bytes with 100 present, then
    // 9999 and 1000 with 8 present. Copying by the claimed length would read past the packet.
    sendBody(*connection, SETUP_MESSAGE_FILE_TRANSFER_CONTINUE, WireBytes().u32(5000).u32(1).zeros(100));
    sendBody(*connection, SETUP_MESSAGE_SCREEN_IMAGE, WireBytes().u32(0).u32(0).text("x").u32(9999).zeros(8));
    sendBody(*connection, SETUP_MESSAGE_UPGRADE_READY, WireBytes().u32(2).u32(1000).zeros(8));
    // A well-formed chunk goes last. Its arrival shows that the session survived the bad packets
    // and that they were dealt with before the counts are checked.
    setuprecorder::sendChunk(*connection, {1, 2, 3}, 7);
    ASSERT_TRUE(window.waitFor(WM_SETUP_FILE_TRANSFER_DATA));
    EXPECT_EQ(1u, window.count(WM_SETUP_FILE_TRANSFER_DATA));
    EXPECT_EQ(0u, window.count(WM_SETUP_SCREEN_IMAGE));
    EXPECT_EQ(0u, window.count(WM_SETUP_UPGRADE_READY));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), window.received);
    EXPECT_EQ(std::vector<uint32_t>{7}, window.lastChunkFlags); // any non-zero last counts
    for (const char* type : {"0x402", "0x305", "0x309"}) {
        EXPECT_TRUE(capture.contains(std::string("setup packet ") + type + " dropped")) << type;
    }
}

TEST_F(SetupClientTest, UploadIsPacedBySendCompletionsAndEndsWithItsResult) {
    const std::vector<uint8_t> package = patterned(200000);
    // Index of the next chunk to send; -1 once the last one is queued, so that later completions
    // send nothing more.
    int32_t next = 0;
    size_t completionsWhenDone = 0;
    // The upload as a chain of messages: the ready message triggers the info, its completion
    // triggers chunk 0, and each further completion the next chunk. For 200000 bytes the offsets
    // are 0, 65536, 131072 and 196608, and the last chunk has 3392 bytes.
    window.onMessage = [&](const SetupWindow::Message& message) {
        if (message.message == WM_SETUP_UPGRADE_READY) {
            client.sendUpgradePackageInfo(static_cast<int32_t>(window.upgradeReady.infoLength),
                                          static_cast<int32_t>(package.size()));
        } else if (message.message == WM_SETUP_SEND_COMPLETED && next >= 0) {
            const int32_t offset = next * kUpgradeChunk;
            const int32_t length =
                std::min<int32_t>(kUpgradeChunk, static_cast<int32_t>(package.size()) - offset);
            client.sendUpgradePackage(next, reinterpret_cast<const char*>(package.data()) + offset, length);
            if (offset + length == static_cast<int32_t>(package.size())) {
                // Queued straight after the last chunk, without waiting for that chunk's
                // completion.
                client.sendUpgradePackageDone(next, static_cast<int32_t>(package.size()));
                // Noted now, because the completions of the last chunk and of this done packet
                // would still raise the count.
                completionsWhenDone = window.count(WM_SETUP_SEND_COMPLETED);
                next = -1;
            } else {
                ++next;
            }
        }
    };
    connect();
    setuprecorder::sendUpgradeReady(*connection, 2, "PKG-A", 44);
    ASSERT_TRUE(window.waitFor(WM_SETUP_UPGRADE_SUCCEEDED));
    EXPECT_EQ(0, window.last(WM_SETUP_UPGRADE_SUCCEEDED)->lParam);
    // Both numbers are big-endian: the info length 44 from the ready message, then 200000, which
    // is 0x00030D40.
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0, 0, 0, 44, 0, 3, 0x0D, 0x40}}),
              bodiesOf(SETUP_MESSAGE_UPGRADE_PACKAGE_INFO));
    const auto chunks = bodiesOf(SETUP_MESSAGE_UPGRADE_PACKAGE);
    ASSERT_EQ(4u, chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        // Byte 3 is the low byte of the big-endian chunk index; the index and the length together
        // make up the 8 bytes allowed for below.
        EXPECT_EQ(static_cast<uint8_t>(i), chunks[i][3]);
        EXPECT_LE(chunks[i].size(), 8u + kUpgradeChunk);
    }
    EXPECT_EQ(package, setuprecorder::uploadedPackage(*connection));
    // Done carries the index of the last chunk, 3, and not the number of chunks.
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0, 0, 0, 3, 0, 3, 0x0D, 0x40}}),
              bodiesOf(SETUP_MESSAGE_UPGRADE_PACKAGE_DONE));
    // One chunk per completion: the info and each chunk went out before the next one was queued.
    EXPECT_EQ(4u, completionsWhenDone);
}

TEST_F(SetupClientTest, FailedUpgradeCarriesResultAndError) {
    behaviour->upgradeResult = 5;
    behaviour->upgradeError = 7;
    connect();
    // No chunks are sent first: the recorder answers the done packet with whatever result the
    // behaviour holds.
    client.sendUpgradePackageDone(0, 10);
    ASSERT_TRUE(window.waitFor(WM_SETUP_UPGRADE_FAILED));
    // One lParam carries both numbers: the error 7 in the upper 16 bits, the result 5 in the
    // lower.
    EXPECT_EQ(0x00070005, window.last(WM_SETUP_UPGRADE_FAILED)->lParam);
    EXPECT_EQ(0u, window.count(WM_SETUP_UPGRADE_SUCCEEDED));
}

TEST_F(SetupClientTest, ExportRequestsAndTheReceivedFile) {
    behaviour->exportFile = patterned(3500);
    window.onMessage = [&](const SetupWindow::Message& message) {
        // Only request 101 is answered with a get, so the recorder sends the file once even though
        // 102 reaches the window too.
        if (message.message == WM_SETUP_EXPORT_REQUEST && message.lParam == 101) {
            client.SetupClientFacade::sendFileTransferGet(static_cast<int32_t>(message.wParam),
                                                          FILE_TRANSFER_SETUP, "setup.dat");
        } else if (message.message == WM_SETUP_FILE_TRANSFER_DATA && window.lastChunkFlags.back() != 0) {
            client.sendFileTransferFeedBack(static_cast<int32_t>(message.wParam), FILE_TRANSFER_COMPLETED);
        }
    };
    connect();
    setuprecorder::sendWord(*connection, SETUP_MESSAGE_EXPORT_REQUEST, 100);
    setuprecorder::sendWord(*connection, SETUP_MESSAGE_EXPORT_REQUEST, 102);
    setuprecorder::sendWord(*connection, SETUP_MESSAGE_EXPORT_REQUEST, 101);
    // Pumps instead of just waiting: the handlers above run from the window's messages, and
    // without them no get or feedback would ever be sent.
    ASSERT_TRUE(
        pumpUntil([&] { return connection->receivedCount(SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK) == 1; }));
    std::vector<LPARAM> requests;
    for (const auto& message : window.messages) {
        if (message.message == WM_SETUP_EXPORT_REQUEST) {
            requests.push_back(message.lParam);
        }
    }
    // Request 100 was sent first but never shows up in the window; the other two keep their order.
    EXPECT_EQ((std::vector<LPARAM>{102, 101}), requests);
    EXPECT_EQ(behaviour->exportFile, window.received);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 1}), window.lastChunkFlags);
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{WireBytes().u32(0).text("setup.dat").get()}),
              bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_GET));
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0, 0, 0, 0}}),
              bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK));
}

// 600000 bytes go out as two chunks of 262144 and one of 75712. The completion of the start packet
// releases the first chunk, and the completion of the last chunk releases the feedback.
TEST_F(SetupClientTest, ImportSendsOneChunkPerCompletion) {
    const std::vector<uint8_t> file = patterned(600000);
    size_t sent = 0;
    bool sending = false;
    window.onMessage = [&](const SetupWindow::Message& message) {
        const auto handle = static_cast<int32_t>(message.wParam);
        if (message.message == WM_SETUP_FILE_TRANSFER_GET) {
            client.SetupClientFacade::sendFileTransferStart(handle, static_cast<int32_t>(message.lParam),
                                                            "logo.jpg");
            // Completions before the start packet belong to no transfer and are ignored while this
            // is false.
            sending = true;
        } else if (message.message == WM_SETUP_SEND_COMPLETED && sending) {
            if (sent == file.size()) {
                client.sendFileTransferFeedBack(handle, FILE_TRANSFER_COMPLETED);
                // Cleared so that the feedback's own completion does not send a second feedback.
                sending = false;
                return;
            }
            FileTransferData chunk;
            chunk.length = static_cast<uint32_t>(std::min<size_t>(kImportChunk, file.size() - sent));
            // Points into file and copies nothing; file outlives the whole transfer.
            chunk.data = file.data() + sent;
            sent += chunk.length;
            // sent already includes this chunk, so the comparison is true for the final one only.
            chunk.last = sent == file.size() ? 1 : 0;
            client.SetupClientFacade::sendFileTransferContinue(handle, &chunk);
        } else if (message.message == WM_SETUP_FILE_TRANSFER_FEEDBACK) {
            sending = false;
        }
    };
    connect();
    setuprecorder::sendWord(*connection, SETUP_MESSAGE_FILE_TRANSFER_GET, FILE_TRANSFER_SIGNAGE_PICTURE);
    ASSERT_TRUE(
        pumpUntil([&] { return connection->receivedCount(SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK) == 1; }));
    EXPECT_EQ(FILE_TRANSFER_SIGNAGE_PICTURE,
              static_cast<uint32_t>(window.last(WM_SETUP_FILE_TRANSFER_GET)->lParam));
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{WireBytes().u32(3).text("logo.jpg").zeros(1).get()}),
              bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_START));
    const auto chunks = bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_CONTINUE);
    ASSERT_EQ(3u, chunks.size());
    // The chunk length 262144 is 0x00040000, followed by a last flag of zero; in the final chunk
    // that flag's low byte, at index 7, is 1.
    EXPECT_EQ((std::vector<uint8_t>{0, 4, 0, 0, 0, 0, 0, 0}),
              std::vector<uint8_t>(chunks[0].begin(), chunks[0].begin() + 8));
    EXPECT_EQ(1, chunks[2][7]);
    EXPECT_EQ(file, setuprecorder::importedFile(*connection));

    // The recorder's own feedback ends a transfer on the client's side.
    setuprecorder::sendWord(*connection, SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK, 4);
    ASSERT_TRUE(window.waitFor(WM_SETUP_FILE_TRANSFER_FEEDBACK));
    EXPECT_EQ(4, window.last(WM_SETUP_FILE_TRANSFER_FEEDBACK)->lParam);
}

TEST_F(SetupClientTest, UploadStepsGiveUpAfterTheirRetryTime) {
    OffsetTickClock clock;
    connect();
    fillTheSendLane();
    int32_t pauses = 0;
    // Replaces the real pause between retries with a clock step, so that the long retry times pass
    // in moments. The messages are not pumped here either, so the worker stays stuck and the lane
    // stays full.
    client.setRetryPause([&] {
        ++pauses;
        clock.advance(SetupClient::kRetryPauseMs);
    });
    const uint32_t start = clock.now();
    try {
        client.sendUpgradePackageInfo(44, 1000);
        FAIL() << "no overflow";
    } catch (const SendQueueOverflowException& exception) {
        EXPECT_STREQ(".\\network\\SetupClient", exception.getFile());
    }
    // The info step gives up after 10 seconds: 100 pauses of 100 ms. The 500 ms on top allow a few
    // extra rounds.
    EXPECT_GE(platform::sys::ticksSince(start, clock.now()), 10000u);
    EXPECT_LT(platform::sys::ticksSince(start, clock.now()), 10500u);
    EXPECT_GE(pauses, 100);

    const uint32_t chunkStart = clock.now();
    const std::vector<char> chunk(kUpgradeChunk, 'y');
    EXPECT_THROW(client.sendUpgradePackage(99, chunk.data(), kUpgradeChunk), SendQueueOverflowException);
    // A chunk is retried for 60 seconds, six times as long as the info step.
    EXPECT_GE(platform::sys::ticksSince(chunkStart, clock.now()), 60000u);
    EXPECT_LT(platform::sys::ticksSince(chunkStart, clock.now()), 60500u);
}

TEST_F(SetupClientTest, UploadRetrySucceedsOnceTheLaneDrains) {
    OffsetTickClock clock;
    connect();
    fillTheSendLane();
    int32_t pauses = 0;
    client.setRetryPause([&] {
        ++pauses;
        clock.advance(SetupClient::kRetryPauseMs);
        // True for one pause only, so the lane is released once, after enough failed tries to
        // prove that the step was really retrying.
        if (pauses == 30) {
            // Three seconds on, the window serves the waiting message and the worker drains the lane.
            pumpUntil([&] { return window.count(WM_SETUP_SCREEN_INFO) == 1; });
            // Real time, unlike the clock steps: the worker thread needs it to send what is queued
            // before the next try.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    client.sendUpgradePackageDone(63, 1000);
    EXPECT_GE(pauses, 30);
    ASSERT_TRUE(connection->waitForPackets(SETUP_MESSAGE_UPGRADE_PACKAGE_DONE, 1));
}

TEST_F(SetupClientTest, DisconnectReportsTheSessionsOwnCode) {
    const int32_t handle = connect();
    client.disconnect();
    ASSERT_TRUE(window.waitFor(WM_SETUP_CLOSED));
    EXPECT_EQ(static_cast<WPARAM>(handle), window.last(WM_SETUP_CLOSED)->wParam);
    EXPECT_EQ(CLOSE_NONE, window.last(WM_SETUP_CLOSED)->lParam);
    EXPECT_FALSE(client.isLoggedIn());
    // Pumped for separately, since the handle may be given up later than the closed message
    // arrives.
    ASSERT_TRUE(pumpUntil([&] { return client.sessionHandle() == -1; }));
}

TEST_F(SetupClientTest, RecorderWithoutProfilesIsRefused) {
    RecorderConfig config;
    config.profiles = false;
    recorder.setConfig(config);
    // Connects directly, because the fixture's connect() expects a login and this one must be
    // refused.
    client.connect(ConnectionInfo("127.0.0.1", recorder.port(), "admin", "1234", 0, 0), nullptr);
    ASSERT_TRUE(window.waitFor(WM_SETUP_CLOSED));
    EXPECT_EQ(CLOSE_INVALID_PROFILE, window.last(WM_SETUP_CLOSED)->lParam);
    EXPECT_EQ(0u, window.count(WM_SETUP_LOGGED_IN));
}

TEST_F(SetupClientTest, WithoutWebSetupOptionNothingIsPosted) {
    connect();
    ASSERT_TRUE(window.waitFor(WM_SETUP_SYSTEM_INFO));
    // Serves as a marker: once this later message is in the window, a web setup message from the
    // login would have been there already.
    setuprecorder::sendWord(*connection, SETUP_MESSAGE_FILE_TRANSFER_START, 1);
    ASSERT_TRUE(window.waitFor(WM_SETUP_FILE_TRANSFER_START));
    EXPECT_EQ(0u, window.count(WM_SETUP_WEB_SETUP));
    EXPECT_EQ("", client.webSetupText());
}

TEST_F(SetupClientTest, WebSetupAndSignageOptionsReachTheWindow) {
    RecorderConfig config;
    const std::string address = "http://10.0.0.5/setup";
    // The options must be in place before connecting, as the window is told about them once the
    // client is logged in.
    config.rawOptions = {setuprecorder::webSetupOption(address), setuprecorder::signageOption()};
    recorder.setConfig(config);
    const int32_t handle = connect();
    ASSERT_TRUE(window.waitFor(WM_SETUP_WEB_SETUP));
    ASSERT_TRUE(window.waitFor(WM_SETUP_SIGNAGE_IMPORT));
    EXPECT_EQ(static_cast<WPARAM>(handle), window.last(WM_SETUP_WEB_SETUP)->wParam);
    EXPECT_EQ(address, client.webSetupText());
    ASSERT_NE(nullptr, window.signage);
    EXPECT_EQ(2, window.signage->format());
    // The option has a size limit of its own, 5000000, apart from the 4000000 allowed for its one
    // media type; both must survive the transfer.
    EXPECT_EQ(5000000u, window.signage->sizeLimit());
    EXPECT_EQ(1920u, window.signage->maxWidth());
    EXPECT_EQ(1080u, window.signage->maxHeight());
    ASSERT_EQ(1u, window.signage->types().types().size());
    EXPECT_STREQ("image/jpeg", window.signage->types().types()[0].mediaType());
    EXPECT_EQ(4000000u, window.signage->types().types()[0].maxFileSize());
}
