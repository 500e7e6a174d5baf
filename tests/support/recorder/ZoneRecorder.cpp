/*
 * Answers zone queries and video masks on the simulated recorder. handler() reads each packet
 * under the answers' mutex, then either streams frames through sendVideo or builds an information
 * body and sends it under the query's own packet type. The bodies depend on nothing but their
 * arguments, so a test can build the same bytes for itself.
 */
#include "support/recorder/ZoneRecorder.h"

#include "support/recorder/LiveRecorder.h"
#include "support/recorder/SendBody.h"
#include "support/recorder/TestStreams.h"

namespace zonerecorder {
namespace {
constexpr uint16_t kVideoMaskPacket = 0x103;
constexpr uint16_t kMotionPacket = 0x113;
constexpr uint16_t kPrivacyPacket = 0x116;
} // namespace

void sendVideo(RecorderConnection& connection, uint32_t mask, const Answers& answers) {
    const auto& units = teststreams::h264(answers.width, answers.height);
    for (int32_t camera = 0; camera < 32; ++camera) {
        if ((mask & (1u << camera)) == 0) {
            continue;
        }
        for (size_t n = 0; n < answers.frames; ++n) {
            // Starts over at the end of the stream: with 6 units, frame 7 is unit 1 again.
            const size_t index = n % units.size();
            liverecorder::Media media;
            // Counts from the last key frame: units 0 to 5 get 0, 1, 2, 0, 1, 2.
            media.sequence = static_cast<uint16_t>(index % teststreams::kKeyInterval);
            media.channelMask = 1u << camera;
            media.mediaId = index + 1;
            media.width = static_cast<uint16_t>(answers.width);
            media.height = static_cast<uint16_t>(answers.height);
            media.payload = units[index].bytes;
            media.extension = liverecorder::codecExtension("HiSi", "3531", "h264");
            liverecorder::sendMedia(connection, media);
        }
    }
}

// A head of 10 bytes, then 8 for each zone: two zones make 26. The count has one byte, which holds
// up to 255 zones.
std::vector<uint8_t> privacyInfoBody(const PrivacyInfo& info, uint8_t camera) {
    WireBytes body;
    body.u8(3).u8(info.camera < 0 ? camera : static_cast<uint32_t>(info.camera)).u8(info.maximum);
    body.u8(info.cellWidth).u8(info.cellHeight);
    body.u16(static_cast<uint16_t>(info.width)).u16(static_cast<uint16_t>(info.height));
    body.u8(static_cast<uint32_t>(info.zones.size()));
    for (const auto& zone : info.zones) {
        body.u16(zone[0]).u16(zone[1]).u16(zone[2]).u16(zone[3]);
    }
    return body.get();
}

std::vector<uint8_t> motionInfoBody(const MotionInfo& info, uint8_t camera) {
    WireBytes body;
    body.u8(3).u8(info.camera < 0 ? camera : static_cast<uint32_t>(info.camera)).zeros(3).u16(0).u16(0);
    body.u16(info.columns).u16(info.rows).bytes(info.cells);
    return body.get();
}

RecorderConnection::PacketHandler handler(std::shared_ptr<Answers> answers) {
    return [answers](RecorderConnection& connection, Packet& packet) {
        packet.prepareBody();
        // Held while sending too, so a change of the answers waits for the whole reply and cannot
        // show up halfway through one.
        std::lock_guard<std::mutex> guard(answers->mutex);
        if (packet.type() == kVideoMaskPacket && packet.remaining() >= 4) {
            sendVideo(connection, static_cast<uint32_t>(packet.getInt()), *answers);
            return;
        }
        // The size is checked first, so get() reads just what is there. A query that does not
        // begin with 1 gets no reply.
        if (packet.remaining() < 2 || packet.get() != 1) {
            return;
        }
        const uint8_t camera = packet.get();
        WireBytes body;
        if (packet.type() == kPrivacyPacket) {
            body.bytes(privacyInfoBody(answers->privacy, camera));
            sendBody(connection, kPrivacyPacket, body);
        } else if (packet.type() == kMotionPacket) {
            body.bytes(motionInfoBody(answers->motion, camera));
            sendBody(connection, kMotionPacket, body);
        }
    };
}
} // namespace zonerecorder
