#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "support/recorder/RecorderConnection.h"

// The simulated recorder's zone side: it answers the privacy and motion zone queries with the
// information configured here, and streams the camera's H.264 once a video mask asks for it.
namespace zonerecorder {
struct PrivacyInfo {
    uint8_t maximum = 4;
    uint8_t cellWidth = 16;
    uint8_t cellHeight = 16;
    int16_t width = 704;
    int16_t height = 576;
    std::vector<std::array<uint16_t, 4>> zones;
    // The camera the answer names; negative: the queried one.
    int32_t camera = -1;
};

struct MotionInfo {
    uint16_t columns = 22;
    uint16_t rows = 18;
    std::vector<uint8_t> cells = std::vector<uint8_t>(22 * 18, 0);
    int32_t camera = -1;
};

struct Answers {
    std::mutex mutex;
    PrivacyInfo privacy;
    MotionInfo motion;
    // The picture size of the video sent after a video mask, and the number of frames.
    int width = 64;
    int height = 48;
    size_t frames = 3;
};

// The body of a privacy (0x116) or motion (0x113) information record for the camera.
std::vector<uint8_t> privacyInfoBody(const PrivacyInfo& info, uint8_t camera);
std::vector<uint8_t> motionInfoBody(const MotionInfo& info, uint8_t camera);

// The configured video for the cameras of the mask (lock the answers' mutex first).
void sendVideo(RecorderConnection& connection, uint32_t mask, const Answers& answers);

RecorderConnection::PacketHandler handler(std::shared_ptr<Answers> answers);
} // namespace zonerecorder
