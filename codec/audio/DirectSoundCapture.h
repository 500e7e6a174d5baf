#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "basekit/thread/Thread.h"
#include "codec/CodecInfo.h"
#include "codec/audio/CaptureBuffer.h"
#include "codec/audio/CaptureDevice.h"

class ICaptureSoundGrabListener;

// Captures the microphone into a looping capture buffer of 16 notifications and hands on every whole
// number of notifications captured, on a worker thread. Kept over OpenAL capture (CaptureBuffer).
class DirectSoundCapture {
public:
    static constexpr int32_t NotificationCount = 16;
    static constexpr size_t MaxDevices = 20;

    // The capture request in wave-format terms.
    struct WaveFormat {
        int32_t channels = 0;
        int32_t frequency = 0;
        int32_t averageBytesPerSecond = 0;
        int32_t blockAlign = 0;
        int32_t bitsPerSample = 0;
        int32_t alFormat = 0;
    };

    explicit DirectSoundCapture(ICaptureSoundGrabListener* listener);
    // Over another capture device.
    DirectSoundCapture(ICaptureSoundGrabListener* listener, std::unique_ptr<CaptureDevice> device);
    DirectSoundCapture(const DirectSoundCapture&) = delete;
    DirectSoundCapture& operator=(const DirectSoundCapture&) = delete;
    virtual ~DirectSoundCapture();

    // blockLength is the number of bytes per notification (rounded down to whole sample frames).
    void setFormat(int32_t frequency, const CodecInfo& codecInfo, int32_t sampleType, int32_t blockLength);
    // Lists the capture devices (at most 20) and chooses the first one unless one is chosen: 0, or 1 when
    // there is none. Ends a capture that runs.
    int32_t open();
    // true: creates the buffer and starts capturing and the worker (0, or 1 on failure). false: stops them
    // (0, also when nothing runs; 1 when no device is chosen).
    int32_t start(bool on);
    // Releases the buffer and forgets the chosen device.
    void release();

    int32_t notificationSize() const { return _notificationSize; }
    int32_t bufferSize() const { return _bufferSize; }
    const int32_t* notificationPositions() const { return _notificationPositions; }
    const WaveFormat& waveFormat() const { return _waveFormat; }

private:
    class Worker : public Thread {
    public:
        explicit Worker(DirectSoundCapture& capture)
            : Thread("DirectSoundCapture", 0, 0), _capture(capture) {}
        void run() override { _capture.work(); }

    private:
        DirectSoundCapture& _capture;
    };

    int32_t startCapture();
    int32_t stopCapture();
    void stopWorker();
    void work();
    // Hands on the whole notifications captured since the last call: 0, or 1 when there is nothing.
    int32_t readCaptured();
    void notify();

    std::unique_ptr<CaptureDevice> _device;
    bool _deviceCreated = false;
    std::unique_ptr<CaptureBuffer> _buffer;
    WaveFormat _waveFormat;
    int32_t _notificationPositions[NotificationCount] = {};
    int32_t _bufferSize = 0;
    int32_t _nextOffset = 0;
    int32_t _notificationSize = 0;
    int32_t _blockLength = 0;
    CodecInfo _codecInfo;
    ICaptureSoundGrabListener* _listener;
    std::unique_ptr<Worker> _worker;
    // The notification and the stop events, both auto-reset.
    std::mutex _signalMutex;
    std::condition_variable _signalled;
    bool _notified = false;
    bool _stopSignalled = false;

    // One capture at a time in the process.
    static std::vector<std::string> _devices;
    static std::string _chosenDevice;
};
