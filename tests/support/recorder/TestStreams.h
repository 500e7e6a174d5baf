#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One access unit of the H.264 test stream, start codes included.
struct VideoAccessUnit {
    std::vector<uint8_t> bytes;
    bool key = false;
};

// Small media that FFmpeg encodes the first time a test asks for it, kept for the rest of the program.
namespace teststreams {
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kVideoFrames = 6;
constexpr int kKeyInterval = 3;
constexpr int kAudioRate = 8000;
constexpr size_t kAudioFrameBytes = 160; // 20 ms of G.711

// 64 x 48 H.264, 6 frames, a key frame every 3, no B-frames.
const std::vector<VideoAccessUnit>& h264();
// The same stream at another picture size, made once per size.
const std::vector<VideoAccessUnit>& h264(int width, int height);
// The same at another size, length and key-frame interval, made anew at each call.
std::vector<VideoAccessUnit> h264(int width, int height, int frames, int keyInterval);
// A moving test picture of the size at a constant bit rate (bits per second), made anew at each call.
std::vector<VideoAccessUnit> movingH264(int width, int height, int frames, int keyInterval, int bitRate);
// 64 x 48 H.264 of one flat colour (0xRRGGBB), made like h264() and kept per colour.
const std::vector<VideoAccessUnit>& colourH264(uint32_t rgb);
// 0.2 s of a 440 Hz tone at 8 kHz as G.711 mu-law.
const std::vector<uint8_t>& g711();
// A 64 x 48 JPEG picture.
const std::vector<uint8_t>& jpeg();

// Runs the program with its arguments and its output discarded; true when it ends with status 0.
bool run(const std::vector<std::string>& arguments);
// As run, and the program's standard output.
bool run(const std::vector<std::string>& arguments, std::string& output);
} // namespace teststreams
