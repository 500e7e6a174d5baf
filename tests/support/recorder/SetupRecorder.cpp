/*
 * Plays the setup side of a recorder over a RecorderConnection: it builds message bodies with
 * WireBytes, sends them through sendBody, and puts files back together from the packets the client
 * sent. handler() answers upgrade and export requests from a Behaviour shared with the test, while
 * the send functions let the test push messages unasked. File data travels both ways in chunks of
 * two words followed by the data.
 */
#include "support/recorder/SetupRecorder.h"

#include <algorithm>
#include <map>

#include "protocol/Packet.h"
#include "support/recorder/SendBody.h"

namespace setuprecorder {
namespace {
constexpr uint16_t kScreenImage = 0x305;
constexpr uint16_t kScreenInfo = 0x307;
constexpr uint16_t kUpgradeReady = 0x309;
constexpr uint16_t kUpgradePackage = 0x30B;
constexpr uint16_t kUpgradeDone = 0x30C;
constexpr uint16_t kUpgradeResult = 0x30D;
constexpr uint16_t kTitleInfo = 0x30E;
constexpr uint16_t kFileGet = 0x400;
constexpr uint16_t kFileContinue = 0x402;

// Reads a big-endian word, so 00 00 01 02 gives 258. The caller must have checked that four bytes
// exist from offset on; the casts keep a high first byte from overflowing int in the shift.
uint32_t wordAt(const std::vector<uint8_t>& body, size_t offset) {
    return static_cast<uint32_t>(body[offset]) << 24 | static_cast<uint32_t>(body[offset + 1]) << 16 |
           static_cast<uint32_t>(body[offset + 2]) << 8 | body[offset + 3];
}

void sendExport(RecorderConnection& connection, const Behaviour& behaviour) {
    const std::vector<uint8_t>& file = behaviour.exportFile;
    size_t offset = 0;
    // Runs at least once, so an empty file still sends one empty chunk flagged as last. With 2500
    // bytes and chunks of 1000 it sends 1000, 1000 and 500, the flag set when offset reaches 2500.
    // exportChunk must be above 0 for offset to move.
    do {
        const size_t n = std::min(behaviour.exportChunk, file.size() - offset);
        const std::vector<uint8_t> chunk(file.begin() + static_cast<long>(offset),
                                         file.begin() + static_cast<long>(offset + n));
        offset += n;
        sendChunk(connection, chunk, offset == file.size() ? 1 : 0);
    } while (offset < file.size());
}
} // namespace

RecorderConnection::PacketHandler handler(std::shared_ptr<Behaviour> behaviour) {
    // The captured pointer keeps the Behaviour alive, and its fields are read at each request, so
    // later changes count.
    return [behaviour](RecorderConnection& connection, Packet& packet) {
        if (packet.type() == kUpgradeDone) {
            sendBody(connection, kUpgradeResult,
                     WireBytes().u32(behaviour->upgradeResult).u32(behaviour->upgradeError));
        } else if (packet.type() == kFileGet) {
            sendExport(connection, *behaviour);
        }
    };
}

std::vector<uint8_t> webSetupOption(const std::string& address) {
    WireBytes option;
    option.u8(26).u16(static_cast<uint32_t>(address.size() + 3)).text(address);
    return option.get();
}

std::vector<uint8_t> signageOption() {
    WireBytes body;
    body.u16(2).u64(5000000).u32(1920).u32(1080).u8(1).text("image/jpeg").u64(4000000).text("jpg");
    WireBytes option;
    // The body is built first because its size goes in front of it.
    option.u8(15).u16(static_cast<uint32_t>(body.size())).append(body);
    return option.get();
}

void sendScreenInfo(RecorderConnection& connection, uint32_t width, uint32_t height) {
    sendBody(connection, kScreenInfo, WireBytes().u32(1).u32(2).u32(3).u32(4).u32(width).u32(height));
}

void sendScreenImage(RecorderConnection& connection, uint32_t x, uint32_t y,
                     const std::vector<uint8_t>& picture) {
    sendBody(
        connection, kScreenImage,
        WireBytes().u32(x).u32(y).text("jpeg").u32(static_cast<uint32_t>(picture.size())).bytes(picture));
}

void sendUpgradeReady(RecorderConnection& connection, uint32_t byteOrder, const std::string& code,
                      uint32_t infoLength) {
    sendBody(connection, kUpgradeReady,
             WireBytes()
                 .u32(byteOrder)
                 .u32(static_cast<uint32_t>(code.size()))
                 .bytes(code.data(), code.size())
                 .u32(infoLength)
                 .u32(0xCAFE));
}

void sendTitleInfo(RecorderConnection& connection, const std::vector<std::string>& titles) {
    WireBytes body;
    body.u8(1).u8(2).u8(3).u8(4);
    // Always 16 fields: missing titles become empty ones, and titles past the sixteenth are not
    // sent.
    for (size_t i = 0; i < 16; ++i) {
        body.field(i < titles.size() ? titles[i] : std::string(), 32);
    }
    sendBody(connection, kTitleInfo, body);
}

void sendWord(RecorderConnection& connection, uint16_t type, uint32_t value) {
    sendBody(connection, type, WireBytes().u32(value));
}

void sendChunk(RecorderConnection& connection, const std::vector<uint8_t>& data, uint32_t last) {
    sendBody(connection, kFileContinue,
             WireBytes().u32(static_cast<uint32_t>(data.size())).u32(last).bytes(data));
}

std::vector<uint8_t> uploadedPackage(RecorderConnection& connection) {
    std::map<uint32_t, std::vector<uint8_t>> chunks;
    for (const ReceivedPacket& packet : connection.received()) {
        if (packet.type == kUpgradePackage && packet.body.size() >= 8) {
            const uint32_t length = wordAt(packet.body, 4);
            // Word 0 is the index and word 1 the data length, which leaves out any padding behind
            // the data. The map sorts chunks that arrive as 2, 0, 1, and a repeated index replaces
            // the earlier chunk.
            chunks[wordAt(packet.body, 0)].assign(packet.body.begin() + 8, packet.body.begin() + 8 + length);
        }
    }
    std::vector<uint8_t> package;
    for (const auto& entry : chunks) {
        package.insert(package.end(), entry.second.begin(), entry.second.end());
    }
    return package;
}

std::vector<uint8_t> importedFile(RecorderConnection& connection) {
    std::vector<uint8_t> file;
    for (const ReceivedPacket& packet : connection.received()) {
        if (packet.type == kFileContinue && packet.body.size() >= 8) {
            // Here word 0 is the length and there is no index, so chunks are joined in order of
            // arrival; the last flag in word 1 is not looked at.
            const uint32_t length = wordAt(packet.body, 0);
            file.insert(file.end(), packet.body.begin() + 8, packet.body.begin() + 8 + length);
        }
    }
    return file;
}
} // namespace setuprecorder
