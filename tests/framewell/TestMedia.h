#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/media/StreamPackets.h"

using Bytes = std::vector<uint8_t>;

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

// Runs a program (no shell) and answers its standard output; fails the test on a non-zero exit.
std::string run(const std::vector<std::string>& arguments);

// A coded test stream made by the ffmpeg tool, split into its frames.
struct TestStream {
    std::filesystem::path file;
    std::vector<Bytes> packets;
    int width = 0, height = 0;
};

enum class Codec { H264, Hevc, Mpeg4, Mjpeg };

// `frames` pictures of a moving test pattern (or of `rawRgbInput`, an rgb24 file of that size).
TestStream makeStream(const TempDir& dir, Codec codec, int width, int height, int frames,
                      const std::filesystem::path& rawRgbInput = {});

// FFmpeg's own decode of a stream, scaled to width x height in `pixelFormat` with `swsFlags`;
// all pictures one after the other.
Bytes referenceDecode(const TempDir& dir, const std::filesystem::path& stream, const char* pixelFormat,
                      int width, int height, const char* swsFlags = "fast_bilinear");
// Planar 4:2:0 pictures as packed YUYV 4:2:2, each chroma row serving two picture rows.
Bytes yuv420ToYuyv(const Bytes& planar, int width, int height);
// `frames` raw YUYV 4:2:2 pictures of the moving test pattern.
Bytes yuyvPictures(const TempDir& dir, int width, int height, int frames);

// A buffer whose last byte is followed by a page that cannot be touched.
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::size_t size);
    GuardedBuffer(const Bytes& content);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    uint8_t* data() const { return _data; }
    std::size_t size() const { return _size; }
    Bytes bytes() const { return Bytes(_data, _data + _size); }

private:
    std::size_t _size, _mapped;
    uint8_t* _base;
    uint8_t* _data;
};

Bytes readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const Bytes& data);

// PSNR in dB of the samples a[offset + k*step] against b (k < count); 100 for identical samples.
double psnr(const uint8_t* a, const uint8_t* b, std::size_t count, std::size_t step = 1,
            std::size_t offset = 0);

// The lowest PSNR over the planes or components of one picture of a decode layout code.
double worstComponentPsnr(int layout, const uint8_t* a, const uint8_t* b, int width, int height);
// Bytes of one tightly packed picture of a decode layout code.
std::size_t layoutBytes(int layout, int width, int height);
// The ffmpeg name of what `decode` writes for a layout code.
const char* layoutPixelFormat(int layout);
