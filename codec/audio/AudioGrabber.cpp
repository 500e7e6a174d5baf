/*
 * Runs microphone capture on a thread of its own. Starting opens the device and stores the request
 * on the caller's thread; from then on the Grabber thread starts the device, reads whole blocks,
 * passes them to the listener, and finally stops, drains and closes the device.
 */
#include "codec/audio/AudioGrabber.h"

#include <algorithm>

#include "codec/audio/CaptureFormat.h"
#include "codec/audio/IAudioGrabListener.h"

namespace {
constexpr uint32_t PollMs = 10;
}

AudioGrabber::AudioGrabber(IAudioGrabListener* listener)
    : AudioGrabber(listener, std::make_unique<OpenAlCaptureDevice>()) {}

AudioGrabber::AudioGrabber(IAudioGrabListener* listener, std::unique_ptr<CaptureDevice> device)
    : _grabber(std::make_unique<Grabber>(listener, std::move(device))) {}

AudioGrabber::~AudioGrabber() {
    stop();
}

bool AudioGrabber::start(int32_t sampleType, const CodecInfo& codecInfo, int32_t frequency,
                         int32_t blockLength) {
    // Waits for the old thread to end, so that neither the device nor the request fields, which
    // have no lock, are in use while they are set below.
    stop();
    CaptureDevice& device = _grabber->device();
    if (!device.isSupported()) {
        return false;
    }
    const CaptureFormat format = CaptureFormat::of(sampleType);
    const int32_t bytesPerFrame = format.blockAlign();
    // Dividing the buffer size keeps the check free of overflow: with 2 bytes per frame, up to
    // 96000 frames fit.
    if (blockLength <= 0 || frequency <= 0 || blockLength > WorkBufferSize / bytesPerFrame) {
        return false;
    }
    if (!device.open(device.defaultName(), static_cast<uint32_t>(frequency), format.alFormat,
                     blockLength * bytesPerFrame)) {
        return false;
    }
    _grabber->setRequest(blockLength, bytesPerFrame, codecInfo);
    _grabber->start();
    return true;
}

void AudioGrabber::stop() {
    _grabber->stop();
    _grabber->join();
}

AudioGrabber::Grabber::Grabber(IAudioGrabListener* listener, std::unique_ptr<CaptureDevice> device)
    : LoopingThread("AudioGrabber::Grabber", 0, 0), _device(std::move(device)), _workBuffer(WorkBufferSize),
      _listener(listener) {}

void AudioGrabber::Grabber::setRequest(int32_t blockLength, int32_t bytesPerFrame,
                                       const CodecInfo& codecInfo) {
    _blockLength = blockLength;
    _bytesPerFrame = bytesPerFrame;
    _codecInfo = codecInfo;
}

void AudioGrabber::Grabber::onStart() {
    _device->start();
}

void AudioGrabber::Grabber::runOnce() {
    // A partial block stays in the device until the rest has arrived. After a full block there is
    // no sleep, so a backlog is read without pauses.
    if (_device->availableFrames() < _blockLength) {
        Thread::sleep(PollMs);
        return;
    }
    _device->read(_workBuffer.data(), _blockLength);
    if (_listener) {
        // The listener gets the work buffer itself, which the next read overwrites.
        _listener->audioGrabbed(_workBuffer.data(), _blockLength, _bytesPerFrame, &_codecInfo);
    }
}

void AudioGrabber::Grabber::onStop() {
    _device->stop();
    // Frames left over are read away without reaching the listener, in pieces that fit the work
    // buffer: 100000 waiting frames of 2 bytes go as 96000 and then 4000.
    const int32_t chunk = WorkBufferSize / _bytesPerFrame;
    for (int32_t waiting = _device->availableFrames(); waiting > 0; waiting = _device->availableFrames()) {
        _device->read(_workBuffer.data(), std::min(waiting, chunk));
    }
    Thread::sleep(PollMs);
    _device->close();
}
