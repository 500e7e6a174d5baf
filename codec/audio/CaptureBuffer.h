#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "basekit/thread/Mutex.h"
#include "codec/audio/CaptureDevice.h"
#include "basekit/thread/LoopingThread.h"

// A looping capture buffer with notification positions, kept over a capture device: while it runs, a
// feeder thread moves what the device captured into the ring every 10 ms and signals each notification
// position that the capture passes.
class CaptureBuffer {
public:
    // A locked region of the ring.
    struct Part {
        const uint8_t* data = nullptr;
        int32_t bytes = 0;
    };

    // The ring holds size bytes of frames of blockAlign bytes.
    CaptureBuffer(CaptureDevice& device, int32_t size, int32_t blockAlign);
    CaptureBuffer(const CaptureBuffer&) = delete;
    CaptureBuffer& operator=(const CaptureBuffer&) = delete;
    ~CaptureBuffer();

    // Opens the device for the buffer; false when it cannot be opened.
    bool create(const std::string& deviceName, uint32_t frequency, int32_t alFormat);
    // Offsets whose capture calls notify.
    void setNotificationPositions(const std::vector<int32_t>& positions, std::function<void()> notify);
    // Starts capturing, looping over the ring.
    void start();
    void stop();
    // The offset up to which captured data can be read.
    int32_t readPosition();
    // bytes from offset: a second part when the region wraps round the end of the ring.
    void lock(int32_t offset, int32_t bytes, Part& first, Part& second) const;
    int32_t size() const { return static_cast<int32_t>(_ring.size()); }
    // Moves what the device captured into the ring and signals the positions passed.
    void pump();

private:
    class Feeder : public LoopingThread {
    public:
        explicit Feeder(CaptureBuffer& buffer)
            : LoopingThread("CaptureBuffer::Feeder", 0, 0), _buffer(buffer) {}

    protected:
        void runOnce() override;

    private:
        CaptureBuffer& _buffer;
    };

    // Whether a write of bytes at offset covers the position.
    bool passes(int32_t position, int32_t offset, int32_t bytes) const;

    CaptureDevice& _device;
    std::vector<uint8_t> _ring;
    int32_t _blockAlign;
    Mutex _mutex;
    int32_t _writePosition = 0;
    std::vector<int32_t> _positions;
    std::function<void()> _notify;
    bool _opened = false;
    bool _running = false;
    Feeder _feeder{*this};
};
