#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basekit/DateTime.h"
#include "codec/MediaFrame.h"

using Bytes = std::vector<uint8_t>;

// Runs a program (no shell); fails the test when it does not exit with 0.
void runProgram(const std::vector<std::string>& arguments);
// Runs a program (no shell) and answers what it wrote to its standard output.
std::string programOutput(const std::vector<std::string>& arguments);

// A coded test stream made by the ffmpeg tool, split into its frames by FFmpeg's demuxer, with FFmpeg's own
// decode of it beside.
struct TestVideo {
    std::string file;
    std::vector<Bytes> frames;
    int width = 0;
    int height = 0;
    // Decoded pictures one after another, in the stream's own pixel format (planar).
    Bytes reference;
    size_t pictureBytes = 0;

    const uint8_t* referencePicture(size_t index) const { return reference.data() + index * pictureBytes; }
};

struct VideoRecipe {
    int width = 64;
    int height = 48;
    int frames = 5;
    // ffmpeg's encoder options.
    std::vector<std::string> encoder = {"-c:v", "libx264", "-profile:v", "baseline", "-bf", "0", "-qp", "20"};
    // The raw stream format (demuxer) and the pixel format of the reference decode.
    std::string format = "h264";
    std::string pixelFormat = "yuv420p";
    // An extra video filter (a field of the source, say).
    std::string filter;
    std::string source = "testsrc2";
};

TestVideo makeVideo(const std::string& folder, const std::string& name, const VideoRecipe& recipe);

// H.264 Baseline of the moving test pattern, key frame every `gop` frames.
VideoRecipe h264Recipe(int width, int height, int frames, int gop = 25, int qp = 20);

// PSNR in dB over count samples; 100 for identical samples.
double psnr(const uint8_t* a, const uint8_t* b, size_t count);
// PSNR of a planar 4:2:0 picture given as three planes against a packed reference picture (Y, U, V).
double picturePsnr(const uint8_t* const planes[3], const uint8_t* reference, int width, int height);

// A video frame over the caller's payload bytes (which must outlive it).
MediaFrame videoFrame(const Bytes& payload, int width, int height, uint16_t sequence,
                      const DateTime& time = DateTime(2024, 1, 2, 3, 4, 5, 0));

// A unit of the Hr320 video framing: the 20-byte header, the coded data, zeros up to a multiple of 16 bytes.
// W2 carries the structure code, the decoder selector and the watermark strength.
Bytes hr320Unit(const Bytes& coded, bool twoUnits, int decoderSelector, int strength);
