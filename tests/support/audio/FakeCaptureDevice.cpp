/*
 * Plays the part of a sound capture device in a test: pushed bytes queue up and are read back from
 * the front as frames, while openings, starts, stops and closes are recorded for the test to look
 * up. One mutex guards the queue and the records, so a capturing thread and the test thread can
 * use the device together. The second half gathers the blocks a capture engine hands on and wakes
 * a test that waits for them.
 */
#include "support/audio/FakeCaptureDevice.h"

#include <AL/al.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>

bool FakeCaptureDevice::open(const std::string& name, uint32_t frequency, int32_t format,
                             int32_t bufferFrames) {
    std::lock_guard<std::mutex> guard(_mutex);
    // Recorded before the success check, so refused openings appear in openings() too.
    _openings.push_back({name, frequency, format, bufferFrames});
    if (!openSucceeds) {
        return false;
    }
    // Bytes per frame: 1 for 8-bit mono, 4 for 16-bit stereo, 2 for the rest.
    _frameBytes = format == AL_FORMAT_MONO8 ? 1 : format == AL_FORMAT_STEREO16 ? 4 : 2;
    _open = true;
    return true;
}

void FakeCaptureDevice::close() {
    std::lock_guard<std::mutex> guard(_mutex);
    // A close counts only when it ends a successful open, so a repeated close leaves closes() as
    // it was.
    if (_open) {
        ++_closes;
        _open = false;
    }
}

void FakeCaptureDevice::start() {
    std::lock_guard<std::mutex> guard(_mutex);
    ++_starts;
}

void FakeCaptureDevice::stop() {
    std::lock_guard<std::mutex> guard(_mutex);
    ++_stops;
}

int32_t FakeCaptureDevice::availableFrames() {
    std::lock_guard<std::mutex> guard(_mutex);
    // Whole frames only: 7 pending bytes at 4 bytes a frame give 1, and the other 3 wait for more.
    return static_cast<int32_t>(_pending.size()) / _frameBytes;
}

void FakeCaptureDevice::read(void* target, int32_t frames) {
    std::lock_guard<std::mutex> guard(_mutex);
    const size_t bytes = static_cast<size_t>(frames) * _frameBytes;
    // A failed ASSERT returns from the function, so a read beyond the pending bytes leaves the
    // target and the queue untouched.
    ASSERT_LE(bytes, _pending.size());
    std::memcpy(target, _pending.data(), bytes);
    _pending.erase(_pending.begin(), _pending.begin() + bytes);
}

void FakeCaptureDevice::push(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(_mutex);
    _pending.insert(_pending.end(), bytes.begin(), bytes.end());
}

std::vector<FakeCaptureDevice::Opening> FakeCaptureDevice::openings() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _openings;
}

int32_t FakeCaptureDevice::starts() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _starts;
}

int32_t FakeCaptureDevice::stops() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _stops;
}

int32_t FakeCaptureDevice::closes() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _closes;
}

int32_t FakeCaptureDevice::pendingBytes() {
    std::lock_guard<std::mutex> guard(_mutex);
    return static_cast<int32_t>(_pending.size());
}

std::vector<uint8_t> countingBytes(int32_t count, int32_t first) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) {
        // With first at 250 the bytes run 250, 0, 1.
        bytes.push_back(static_cast<uint8_t>((first + i) % 251));
    }
    return bytes;
}

void GrabbedBlocks::add(const uint8_t* data, int32_t bytes, int32_t blockLength, int32_t blockCount,
                        const CodecInfo* info) {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // The bytes are copied beside the raw pointer, so they stay readable after the caller
        // reuses its buffer; info is dereferenced and must not be null.
        _blocks.push_back({data, std::vector<uint8_t>(data, data + bytes), blockLength, blockCount, *info});
    }
    _added.notify_all();
}

std::vector<GrabbedBlocks::Block> GrabbedBlocks::waitFor(size_t count) {
    std::unique_lock<std::mutex> lock(_mutex);
    _added.wait_for(lock, std::chrono::seconds(2), [&] { return _blocks.size() >= count; });
    EXPECT_GE(_blocks.size(), count);
    // After a timeout there may be fewer blocks than asked; the minimum keeps the range inside the
    // vector.
    return std::vector<Block>(_blocks.begin(), _blocks.begin() + std::min(count, _blocks.size()));
}

size_t GrabbedBlocks::count() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _blocks.size();
}
