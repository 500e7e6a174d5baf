/*
 * Keeps a ring of bytes filled from a capture device. While running, the feeder thread calls pump
 * about every 10 ms, which copies the waiting frames in, moves _writePosition on and calls notify
 * when a set position was passed. The device has to be opened with create before start.
 */
#include "codec/audio/CaptureBuffer.h"

#include <algorithm>

namespace {
constexpr uint32_t FeedMs = 10;
}

CaptureBuffer::CaptureBuffer(CaptureDevice& device, int32_t size, int32_t blockAlign)
    : _device(device), _ring(static_cast<size_t>(size)), _blockAlign(blockAlign) {}

CaptureBuffer::~CaptureBuffer() {
    // The feeder must have ended before the device it reads from is closed.
    stop();
    if (_opened) {
        _device.close();
    }
}

bool CaptureBuffer::create(const std::string& deviceName, uint32_t frequency, int32_t alFormat) {
    // The device takes its capacity in frames, so the ring's bytes are divided by the frame size.
    _opened = _device.open(deviceName, frequency, alFormat, size() / _blockAlign);
    return _opened;
}

void CaptureBuffer::setNotificationPositions(const std::vector<int32_t>& positions,
                                             std::function<void()> notify) {
    MutexLock guard(_mutex);
    _positions = positions;
    _notify = std::move(notify);
}

void CaptureBuffer::start() {
    if (_running) {
        return;
    }
    _device.start();
    _feeder.start();
    _running = true;
}

void CaptureBuffer::stop() {
    if (!_running) {
        return;
    }
    _feeder.stop();
    _feeder.join();
    _device.stop();
    _running = false;
}

int32_t CaptureBuffer::readPosition() {
    MutexLock guard(_mutex);
    // This is the place up to which the feeder has written; a restart goes on from there.
    return _writePosition;
}

void CaptureBuffer::lock(int32_t offset, int32_t bytes, Part& first, Part& second) const {
    // A range past the end is split: in a ring of 1000 bytes, 300 bytes from offset 800 give 200
    // there and 100 from the start.
    const int32_t toEnd = size() - offset;
    first = {_ring.data() + offset, std::min(bytes, toEnd)};
    second = bytes > toEnd ? Part{_ring.data(), bytes - toEnd} : Part{};
}

bool CaptureBuffer::passes(int32_t position, int32_t offset, int32_t bytes) const {
    return position >= offset && position < offset + bytes;
}

void CaptureBuffer::pump() {
    bool passed = false;
    std::function<void()> notify;
    if (_ring.empty() || _blockAlign <= 0) {
        return;
    }
    {
        MutexLock guard(_mutex);
        for (int32_t frames = _device.availableFrames(); frames > 0;) {
            const int32_t room = (size() - _writePosition) / _blockAlign;
            // One read stops at the end of the ring; the loop goes on from its start with the
            // frames left.
            const int32_t chunk = std::min(frames, room);
            _device.read(_ring.data() + _writePosition, chunk);
            const int32_t bytes = chunk * _blockAlign;
            for (int32_t position : _positions) {
                // Tested before _writePosition moves, as the chunk begins at the old value.
                passed = passed || passes(position, _writePosition, bytes);
            }
            _writePosition = (_writePosition + bytes) % size();
            frames -= chunk;
        }
        notify = _notify;
    }
    // Called after the lock is released, so the callback can use readPosition, and once per pump
    // however many positions were passed.
    if (passed && notify) {
        notify();
    }
}

void CaptureBuffer::Feeder::runOnce() {
    _buffer.pump();
    Thread::sleep(FeedMs);
}
