#pragma once

#include <AL/alc.h>
#include <cstdint>
#include <string>
#include <vector>

// The capture calls that the audio engines make: one capture device, opened by name for a format.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;

    // Whether the output device of the current context offers capture.
    virtual bool isSupported() = 0;
    virtual std::string defaultName() = 0;
    virtual std::vector<std::string> names() = 0;
    // Opens the named device at the frequency in an OpenAL format, with room for bufferFrames sample frames.
    virtual bool open(const std::string& name, uint32_t frequency, int32_t format, int32_t bufferFrames) = 0;
    virtual void close() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Sample frames captured and not read yet.
    virtual int32_t availableFrames() = 0;
    // Reads frames sample frames, no more than are available.
    virtual void read(void* target, int32_t frames) = 0;
};

// OpenAL capture.
class OpenAlCaptureDevice : public CaptureDevice {
public:
    OpenAlCaptureDevice() = default;
    OpenAlCaptureDevice(const OpenAlCaptureDevice&) = delete;
    OpenAlCaptureDevice& operator=(const OpenAlCaptureDevice&) = delete;
    ~OpenAlCaptureDevice() override { close(); }

    // The current context's device reports "ALC_EXT_CAPTURE".
    bool isSupported() override;
    std::string defaultName() override;
    std::vector<std::string> names() override;
    bool open(const std::string& name, uint32_t frequency, int32_t format, int32_t bufferFrames) override;
    void close() override;
    void start() override;
    void stop() override;
    int32_t availableFrames() override;
    void read(void* target, int32_t frames) override;

private:
    ALCdevice* _device = nullptr;
};
