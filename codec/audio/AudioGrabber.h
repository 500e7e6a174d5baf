#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codec/CodecInfo.h"
#include "codec/audio/CaptureDevice.h"
#include "basekit/thread/LoopingThread.h"

class IAudioGrabListener;

// Captures the microphone over OpenAL capture and hands it on in blocks of blockLength sample frames.
class AudioGrabber {
public:
    static constexpr int32_t WorkBufferSize = 192000;

    explicit AudioGrabber(IAudioGrabListener* listener);
    // Over another capture device.
    AudioGrabber(IAudioGrabListener* listener, std::unique_ptr<CaptureDevice> device);
    AudioGrabber(const AudioGrabber&) = delete;
    AudioGrabber& operator=(const AudioGrabber&) = delete;
    virtual ~AudioGrabber();

    // Opens the default capture device and starts the thread. False, with nothing started, when the
    // current context's device cannot capture, the device cannot be opened, or a block would not fit the
    // work buffer. A capture that runs is stopped first.
    bool start(int32_t sampleType, const CodecInfo& codecInfo, int32_t frequency, int32_t blockLength);
    // Stops the thread and waits for it; the thread closes the device.
    void stop();

private:
    class Grabber : public LoopingThread {
    public:
        Grabber(IAudioGrabListener* listener, std::unique_ptr<CaptureDevice> device);

        CaptureDevice& device() { return *_device; }
        void setRequest(int32_t blockLength, int32_t bytesPerFrame, const CodecInfo& codecInfo);

    protected:
        void onStart() override;
        void runOnce() override;
        void onStop() override;

    private:
        std::unique_ptr<CaptureDevice> _device;
        std::vector<uint8_t> _workBuffer;
        IAudioGrabListener* _listener;
        int32_t _blockLength = 0;
        int32_t _bytesPerFrame = 0;
        CodecInfo _codecInfo;
    };

    std::unique_ptr<Grabber> _grabber;
};
