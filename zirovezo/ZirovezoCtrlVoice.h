#pragma once

#include <atomic>
#include <memory>

#include "basekit/thread/Mutex.h"
#include "codec/audio/AudioGrabber.h"
#include "codec/audio/DirectSoundCapture.h"
#include "codec/audio/IAudioGrabListener.h"
#include "codec/audio/ICaptureSoundGrabListener.h"
#include "zirovezo/ZirovezoCtrl.h"

// What the control keeps for talking to a recorder: the voice session and its ready flag under the voice
// mutex, the capture device chosen when the control was made, and the two capture engines, whose threads
// hand the captured blocks here.
struct ZirovezoCtrl::VoiceRoad : IAudioGrabListener, ICaptureSoundGrabListener {
    static constexpr int32_t kOutputSize = 50000;

    VoiceRoad(ZirovezoCtrl& control, bool openAlCapture) : control(control), openAlCapture(openAlCapture) {}

    void audioGrabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                      const CodecInfo* codecInfo) override;
    void soundGrabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                      const CodecInfo* codecInfo) override;
    // Encodes and sends captured blocks to the selected tile's session (the capture thread).
    void grabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount, const CodecInfo& codecInfo);
    // Sends bytes as VoiceData of at most kOutputSize bytes each.
    void sendVoice(int32_t handle, const uint8_t* data, int32_t length);
    // Encodes PCM in runs whose input fits the output buffer, and sends what comes out.
    void encodeAndSend(int32_t handle, IAudioEncoder& encoder, const uint8_t* data, int32_t length);

    // Starts the chosen capture device; false when it cannot capture.
    bool startCapture(int32_t sampleType, int32_t rate, const CodecInfo& codecInfo, int32_t frameSize);
    // Stops the chosen capture device, or both.
    void stopCapture(bool both);

    ZirovezoCtrl& control;
    // True: OpenAL capture through the grabber; false: the DirectSound capture.
    const bool openAlCapture;
    Mutex mutex;
    int32_t session = -1;
    bool ready = false;
    // The selected tile, read by the capture thread.
    std::atomic<int32_t> selectedTile{0};
    std::unique_ptr<AudioGrabber> grabber;
    std::unique_ptr<DirectSoundCapture> directSound;
    uint8_t output[kOutputSize];
};
