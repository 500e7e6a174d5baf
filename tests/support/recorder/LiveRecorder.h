#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/recorder/RecorderConnection.h"
#include "support/recorder/SendBody.h"
#include "support/recorder/TestStreams.h"
#include "support/recorder/WireBytes.h"

// The live side of the simulated recorder, written from the protocol's layouts: media packets from the
// test streams, the camera, event, PTZ, alarm and voice records, and the answers to the client's live
// requests.
namespace liverecorder {
// Media types of the 64-byte frame header.
constexpr uint16_t kVideo = 0;
constexpr uint16_t kAudio = 1;
constexpr uint16_t kTextIn = 3;
constexpr uint16_t kData = 4;

// One media packet (0x101). The header's lengths default to the sizes of payload and extension; a test
// may announce others to craft a broken packet.
struct Media {
    uint16_t type = kVideo;
    uint16_t sequence = 0;
    uint32_t headerWord = 0x11223344;
    uint32_t channelMask = 1;
    uint64_t mediaId = 1;
    uint16_t width = 64;
    uint16_t height = 48;
    uint32_t timeScale = 1000;
    uint64_t timeStamp = 0;
    uint32_t secondMask = 0;
    std::vector<uint8_t> payload;
    std::vector<uint8_t> extension;
    std::optional<uint32_t> payloadLength;
    std::optional<uint32_t> extensionLength;
};

// The extension that names the codec: one codec-description record (tag 2) of vendor, chip, codec and
// sub-type (none when null).
std::vector<uint8_t> codecExtension(const char vendor[4], const char chip[4], const char codec[4],
                                    const char* subType = nullptr);

// Picture frame of camera's stream of units (wrapping round), its place after the last key frame as the
// frame index, stamped frame x stampStep on a 1000 Hz scale, with the decoders' H.264 codes.
Media videoMedia(int32_t camera, const std::vector<VideoAccessUnit>& units, uint64_t frame, uint32_t stampStep);
// Sound frame of camera: 20 ms of the G.711 test tone, with its mu-law codes.
Media audioMedia(int32_t camera, uint64_t frame);

void sendMedia(RecorderConnection& connection, const Media& media);
// Access units first to first + count - 1 of the H.264 test stream (wrapping round) as camera's video,
// each with its place in its group of pictures as the frame index and the H.264 codec extension.
void sendVideo(RecorderConnection& connection, int32_t camera, size_t first, size_t count);
// count frames of the G.711 test audio as camera's audio, with a G.711 codec extension.
void sendAudio(RecorderConnection& connection, int32_t camera, size_t count);
void sendTextIn(RecorderConnection& connection, int32_t camera, const std::string& text);
void sendData(RecorderConnection& connection, int32_t camera, const std::vector<uint8_t>& data);

// A packet of the type with the body as it stands.
void sendPacket(RecorderConnection& connection, uint16_t type, const WireBytes& body);

// Bodies after the record type byte.
// CameraInfo of count cameras ("CAM n" titles, active, no covert, PTZ on even cameras, voice on odd ones);
// with ptzGroups the last three groups too (PTZ value 100 + n, model 7, text "PTZ n").
WireBytes cameraInfo(int32_t count, bool ptzGroups);
// The composite event in its long (53 bytes) or short (36 bytes) form.
WireBytes eventInfo(bool longForm, uint32_t motionMask, uint32_t sensorMask, uint32_t textInMask);
// A motion-type event: count, three bytes, mask and a time (16 bytes).
WireBytes maskEvent(uint32_t mask);

// Answers the client's live requests: an alarm command with the output's new state, a preset set with the
// camera's preset list, voice initiation with a voice ready, voice finish with a voice stop, and a
// recording-interval query with its result (other queries with error 7).
RecorderConnection::PacketHandler handler();
} // namespace liverecorder
