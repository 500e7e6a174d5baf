/*
 * Logs a setup client in to a simulated recorder on the local host and lets a test inspect the
 * packets the recorder received. SetUp prepares the recorder and opens the client, but each test
 * calls connect() itself. The packet helpers read the connection that connect() stored, so they
 * must come after it. Two free functions read a big-endian word and make test data.
 */
#include "UploadFixture.h"

void UploadFixture::SetUp() {
    RecorderConfig config;
    // The same password is used for the login in connect(), so the two must agree.
    config.password = kPassword;
    recorder.setConfig(config);
    behaviour = std::make_shared<setuprecorder::Behaviour>();
    recorder.setPacketHandler(setuprecorder::handler(behaviour));
    client.open();
}

void UploadFixture::TearDown() {
    client.close();
}

void UploadFixture::connect() {
    ASSERT_NE(
        -1, client.connect(ConnectionInfo("127.0.0.1", recorder.port(), "admin", kPassword, 0, 0), nullptr));
    ASSERT_TRUE(window.waitFor(WM_SETUP_LOGGED_IN));
    ASSERT_TRUE(client.isLoggedIn());
    // The index moves on with each login, so a second connect() follows connection 1 and the
    // helpers no longer look at connection 0.
    connection = recorder.connection(connections++);
    ASSERT_NE(nullptr, connection);
}

std::vector<std::vector<uint8_t>> UploadFixture::bodiesOf(uint16_t type) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const ReceivedPacket& packet : connection->received()) {
        if (packet.type == type) {
            bodies.push_back(packet.body);
        }
    }
    return bodies;
}

bool UploadFixture::waitForPackets(uint16_t type, size_t count) {
    return pumpUntil([&] { return connection->receivedCount(type) >= count; }, std::chrono::seconds(20));
}

uint32_t bigEndianWord(const std::vector<uint8_t>& body, size_t offset) {
    // at() throws on a body that is too short, instead of reading past its end.
    return static_cast<uint32_t>(body.at(offset)) << 24 | static_cast<uint32_t>(body.at(offset + 1)) << 16 |
           static_cast<uint32_t>(body.at(offset + 2)) << 8 | body.at(offset + 3);
}

std::vector<uint8_t> patternedBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // i * 7 alone repeats every 256 bytes. The i / 251 term shifts each repeat: byte 0 is
        // seed, byte 256 is seed + 1, so misplaced blocks show up in a comparison.
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + seed);
    }
    return bytes;
}
