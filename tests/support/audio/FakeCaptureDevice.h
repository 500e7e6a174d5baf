#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "codec/CodecInfo.h"
#include "codec/audio/CaptureDevice.h"

// A capture device that captures what the test pushes into it, and remembers how it was used.
class FakeCaptureDevice : public CaptureDevice {
public:
    struct Opening {
        std::string name;
        uint32_t frequency;
        int32_t format;
        int32_t bufferFrames;
    };

    bool supported = true;
    bool openSucceeds = true;
    std::string defaultDevice = "Fake Microphone";
    std::vector<std::string> deviceNames = {"Fake Microphone"};

    bool isSupported() override { return supported; }
    std::string defaultName() override { return defaultDevice; }
    std::vector<std::string> names() override { return deviceNames; }
    bool open(const std::string& name, uint32_t frequency, int32_t format, int32_t bufferFrames) override;
    void close() override;
    void start() override;
    void stop() override;
    int32_t availableFrames() override;
    void read(void* target, int32_t frames) override;

    // Bytes that the device captures at once.
    void push(const std::vector<uint8_t>& bytes);
    std::vector<Opening> openings();
    int32_t starts();
    int32_t stops();
    int32_t closes();
    int32_t pendingBytes();

private:
    std::mutex _mutex;
    std::vector<uint8_t> _pending;
    std::vector<Opening> _openings;
    int32_t _frameBytes = 1;
    int32_t _starts = 0;
    int32_t _stops = 0;
    int32_t _closes = 0;
    bool _open = false;
};

// Bytes 0, 1, 2, ... from first on, wrapping at 251.
std::vector<uint8_t> countingBytes(int32_t count, int32_t first = 0);

// The blocks a capture engine hands on, waited for by the test.
class GrabbedBlocks {
public:
    struct Block {
        const uint8_t* data;
        std::vector<uint8_t> bytes;
        int32_t blockLength;
        int32_t blockCount;
        CodecInfo codecInfo;
    };

    void add(const uint8_t* data, int32_t bytes, int32_t blockLength, int32_t blockCount,
             const CodecInfo* info);
    // The first count blocks, once that many have come (within two seconds).
    std::vector<Block> waitFor(size_t count);
    size_t count();

private:
    std::mutex _mutex;
    std::condition_variable _added;
    std::vector<Block> _blocks;
};
