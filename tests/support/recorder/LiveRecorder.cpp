/*
 * Builds the packets a recorder sends while live and answers the client's live requests. Media
 * travels from videoMedia, audioMedia or a hand-filled Media through sendMedia, which puts the
 * header before payload and extension. The other builders return bodies for the caller to send.
 * The handler keeps no state between packets, so each reply depends on its request alone.
 */
#include "support/recorder/LiveRecorder.h"

#include "protocol/Packet.h"
#include "support/recorder/SendBody.h"
#include "support/recorder/TestStreams.h"

namespace liverecorder {
namespace {
constexpr uint16_t kMediaPacket = 0x101;
constexpr uint16_t kPtzPacket = 0x104;
constexpr uint16_t kAlarmPacket = 0x107;
constexpr uint16_t kVoicePacket = 0x10C;
constexpr uint16_t kQueryPacket = 0x111;
constexpr uint16_t kQueryResultPacket = 0x112;

// Writes the fixed 64 bytes before the payload: 24 up to the media id, 8 of date and time, 20 from
// width to second mask, 4 of extension length and 8 closing bytes. Lengths set in the Media win
// over the real sizes.
WireBytes mediaHeader(const Media& media) {
    WireBytes header;
    header.u16(media.type).u16(media.sequence).u32(media.headerWord).u32(media.channelMask);
    header.u32(media.payloadLength.value_or(static_cast<uint32_t>(media.payload.size())));
    header.u64(media.mediaId);
    header.u16(2024).u8(5).u8(17).u8(10).u8(20).u8(30).u8(0);
    header.u16(media.width).u16(media.height).u32(media.timeScale).u64(media.timeStamp).u32(media.secondMask);
    header.u32(media.extensionLength.value_or(static_cast<uint32_t>(media.extension.size())));
    header.u8(4).u8(3).u8(0x5A).u8(0).u32(0);
    return header;
}

// Camera 3 gives 0x8. The camera must be 0 to 31, since a larger shift of a 32-bit value is
// undefined.
uint32_t maskOf(int32_t camera) {
    return 1u << camera;
}

// A recording-interval query gets its interval (the one asked, camera mask 0xFFFF, the recorded span
// 2024-05-01 to 2024-05-17); any other query error 7.
void answerQuery(RecorderConnection& connection, Packet& query) {
    if (query.remaining() < 4) {
        return;
    }
    const auto type = static_cast<uint32_t>(query.getInt());
    WireBytes reply;
    // An interval query cut short of its 16 bytes also gets error 7; a body without even a type
    // gets no reply.
    if (type != 1 || query.remaining() < 16) {
        // The zeros fill the place the interval has in a good reply.
        reply.u32(7).u32(type).zeros(16);
    } else {
        std::vector<uint8_t> interval(16);
        query.getBytes(interval.data(), 16);
        reply.u32(0).u32(type).bytes(interval).u32(0xFFFF).u32(1);
        reply.dateTime(2024, 5, 1, 0, 0, 0).dateTime(2024, 5, 17, 23, 59, 59);
    }
    sendBody(connection, kQueryResultPacket, reply);
}
} // namespace

void sendPacket(RecorderConnection& connection, uint16_t type, const WireBytes& body) {
    sendBody(connection, type, body);
}

std::vector<uint8_t> codecExtension(const char vendor[4], const char chip[4], const char codec[4],
                                    const char* subType) {
    WireBytes extension;
    // The 20 matches the bytes that follow it: three codes of 4 and 8 for the sub-type, which are
    // written as zeros when there is none.
    extension.u16(0).u16(1).u16(2).u16(20).bytes(vendor, 4).bytes(chip, 4).bytes(codec, 4);
    if (subType) {
        extension.bytes(subType, 4).zeros(4);
    } else {
        extension.zeros(8);
    }
    return extension.get();
}

void sendMedia(RecorderConnection& connection, const Media& media) {
    WireBytes body = mediaHeader(media);
    body.bytes(media.payload).bytes(media.extension);
    sendBody(connection, kMediaPacket, body);
}

// Takes the unit at frame modulo the number of units, so units must not be empty, and walks back
// to its key frame. With 10 units, key frames at 0 and 5 and a step of 40, frame 17 takes unit 7
// with sequence 2, media id 18 and time stamp 680. Id and stamp keep rising when the stream wraps.
Media videoMedia(int32_t camera, const std::vector<VideoAccessUnit>& units, uint64_t frame, uint32_t stampStep) {
    const size_t index = static_cast<size_t>(frame % units.size());
    size_t key = index;
    while (key > 0 && !units[key].key) --key;
    Media media;
    media.type = kVideo;
    media.sequence = static_cast<uint16_t>(index - key);
    media.channelMask = maskOf(camera);
    media.mediaId = frame + 1;
    media.timeStamp = frame * stampStep;
    media.payload = units[index].bytes;
    media.extension = codecExtension("HiSi", "3531", "h264");
    return media;
}

Media audioMedia(int32_t camera, uint64_t frame) {
    const auto& audio = teststreams::g711();
    // Only whole frames count, so a shorter rest at the end of the tone is not used and the copy
    // below stays within the audio.
    const size_t frames = audio.size() / teststreams::kAudioFrameBytes;
    const size_t offset = static_cast<size_t>(frame % frames) * teststreams::kAudioFrameBytes;
    Media media;
    media.type = kAudio;
    media.channelMask = maskOf(camera);
    media.mediaId = frame + 1;
    // For sound the width field carries the sample rate.
    media.width = teststreams::kAudioRate;
    media.height = 0;
    // At 20 ms a frame on the 1000 Hz scale, frame 3 is stamped 60.
    media.timeStamp = frame * 20;
    media.payload.assign(audio.begin() + static_cast<long>(offset),
                         audio.begin() + static_cast<long>(offset + teststreams::kAudioFrameBytes));
    media.extension = codecExtension("HiSi", "3511", "g711", "pcmu");
    return media;
}

void sendVideo(RecorderConnection& connection, int32_t camera, size_t first, size_t count) {
    for (size_t n = 0; n < count; ++n) {
        // A step of 40 on the 1000 Hz scale makes 25 pictures a second.
        sendMedia(connection, videoMedia(camera, teststreams::h264(), first + n, 40));
    }
}

// Counts from frame 0 at each call, so a second call repeats the same ids and time stamps.
void sendAudio(RecorderConnection& connection, int32_t camera, size_t count) {
    for (size_t n = 0; n < count; ++n) {
        sendMedia(connection, audioMedia(camera, n));
    }
}

void sendTextIn(RecorderConnection& connection, int32_t camera, const std::string& text) {
    Media media;
    media.type = kTextIn;
    media.channelMask = maskOf(camera);
    media.payload.assign(text.begin(), text.end());
    sendMedia(connection, media);
}

void sendData(RecorderConnection& connection, int32_t camera, const std::vector<uint8_t>& data) {
    Media media;
    media.type = kData;
    media.channelMask = maskOf(camera);
    media.payload = data;
    sendMedia(connection, media);
}

// Writes group by group, not camera by camera: all titles first, then one value per camera for
// each further group. That makes 1 + 40 x count bytes, 161 for four cameras, and the PTZ groups
// add another 40 per camera. The count must fit in one byte.
WireBytes cameraInfo(int32_t count, bool ptzGroups) {
    WireBytes body;
    body.u8(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        body.field("CAM " + std::to_string(i), 32);
    }
    for (int32_t i = 0; i < count; ++i) {
        body.u8(1);
    }
    for (int32_t i = 0; i < count; ++i) {
        body.u8(1);
    }
    for (int32_t i = 0; i < count; ++i) {
        body.boolean(i % 2 == 0);
    }
    for (int32_t i = 0; i < count; ++i) {
        body.boolean(i % 2 == 1);
    }
    for (int32_t i = 0; i < count; ++i) {
        body.u8(static_cast<uint32_t>(i)).u8(0).u8(0).u8(0);
    }
    if (ptzGroups) {
        for (int32_t i = 0; i < count; ++i) {
            body.u32(static_cast<uint32_t>(100 + i));
        }
        for (int32_t i = 0; i < count; ++i) {
            body.u32(7);
        }
        for (int32_t i = 0; i < count; ++i) {
            body.field("PTZ " + std::to_string(i), 32);
        }
    }
    return body;
}

WireBytes maskEvent(uint32_t mask) {
    WireBytes body;
    body.u8(16).u8(0).u8(0).u8(0).u32(mask).dateTime(2024, 5, 17, 10, 20, 30);
    return body;
}

// Three mask records of 9 bytes and a last one of 9 make the short form's 36 bytes. The long form
// adds 8 bytes of time after the motion mask, and 8 of time with one flag at the end, giving 53.
WireBytes eventInfo(bool longForm, uint32_t motionMask, uint32_t sensorMask, uint32_t textInMask) {
    WireBytes body;
    body.u8(2).u8(16).u8(0).u8(0).u8(0).u32(motionMask);
    if (longForm) {
        body.dateTime(2024, 5, 17, 10, 20, 30);
    }
    body.u8(3).u8(8).u8(0).u8(0).u8(0).u32(sensorMask);
    body.u8(4).u8(4).u8(0).u8(0).u8(0).u32(textInMask);
    body.u8(5);
    for (int i = 0; i < 8; ++i) {
        body.boolean(i % 2 == 0);
    }
    if (longForm) {
        body.dateTime(2024, 5, 17, 10, 20, 31).boolean(true);
    }
    return body;
}

RecorderConnection::PacketHandler handler() {
    return [](RecorderConnection& connection, Packet& packet) {
        packet.prepareBody();
        // Handled before the type byte is taken, because a query begins with a 32-bit number
        // instead.
        if (packet.type() == kQueryPacket) {
            answerQuery(connection, packet);
            return;
        }
        if (packet.remaining() < 1) {
            return;
        }
        const uint8_t type = packet.get();
        switch (packet.type()) {
        case kAlarmPacket:
            // The four bytes are the output, one that is skipped, the wanted state and one left
            // unread.
            if (type == 1 && packet.remaining() >= 4) {
                const uint8_t output = packet.get();
                packet.get();
                const bool on = packet.get() != 0;
                WireBytes reply;
                reply.u8(1).u8(output).boolean(false).boolean(on).boolean(false).field(
                    "Alarm " + std::to_string(output), 32);
                sendBody(connection, kAlarmPacket, reply);
            }
            break;
        case kPtzPacket:
            // Looks at the byte after the camera without consuming it; only the value 1 is
            // answered. The 19 bytes are three single ones and the 16 of the name.
            if (type == 3 && packet.remaining() >= 19 && packet.getAt(packet.position() + 1) == 1) {
                const uint8_t camera = packet.get();
                packet.get();
                const uint8_t preset = packet.get();
                // One byte longer than the name, so that a name filling all 16 still ends in a
                // zero.
                char name[17] = {};
                packet.getBytes(name, 16);
                WireBytes reply;
                reply.u8(4).u8(camera).u8(16);
                for (uint8_t i = 0; i < 16; ++i) {
                    // Setting preset 2 to "Gate" lists Preset 0, Preset 1, Gate, Preset 3 and so
                    // on. Names from earlier requests are not kept, and a preset number of 16 or
                    // more leaves only default names.
                    reply.field(i == preset ? std::string(name) : "Preset " + std::to_string(i), 16);
                }
                sendBody(connection, kPtzPacket, reply);
            }
            break;
        case kVoicePacket:
            if (type == 1) {
                WireBytes reply;
                reply.u8(4)
                    .u8(1)
                    .u8(0)
                    .u8(0)
                    .u8(0)
                    .u32(64)
                    .bytes("Dizv", 4)
                    .bytes("3531", 4)
                    .bytes("G711", 4)
                    .zeros(8);
                sendBody(connection, kVoicePacket, reply);
            } else if (type == 2) {
                WireBytes reply;
                reply.u8(5).u8(1).u8(0).u8(0).u8(0);
                sendBody(connection, kVoicePacket, reply);
            }
            break;
        default:
            break;
        }
    };
}
} // namespace liverecorder
