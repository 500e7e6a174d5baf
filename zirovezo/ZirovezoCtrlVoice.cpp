// Talking to a recorder: the voice session's states between the VoiceTransmission property, the recorder's
// answers and the capture devices, and the captured sound encoded and sent to the selected tile's session.
#include "zirovezo/ZirovezoCtrlVoice.h"

#include <algorithm>
#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/FourCC.h"
#include "platform/ui/Window.h"
#include "protocol/VoiceCommand.h"
#include "protocol/live/LiveClient.h"
#include "zirovezo/CodeTables.h"
#include "zirovezo/FrameDecoder.h"
#include "zirovezo/VoiceCaptureDevice.h"

using platform::com::Variant;

namespace {

constexpr DISPID kLiveVoiceTransmissionReady = 0x19;
constexpr DISPID kLiveVoiceTransmissionStopped = 0x1A;
// Reasons the control itself gives with the stopped event: 5 when the property is switched off, 8
// when the session closes, 100 when capture cannot start. A stop sent by the recorder gets its
// number from voiceStopReason instead.
constexpr int32_t kStopFinish = 5;
constexpr int32_t kStopDisconnected = 8;
constexpr int32_t kStopNoCaptureDevice = 100;

const uint32_t kPcm = fourCC("pcm ");
const uint32_t kNvtVendor = fourCC("NVT.");

} // namespace

void ZirovezoCtrl::VoiceRoad::audioGrabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                                           const CodecInfo* codecInfo) {
    // grabbed takes the codec by reference, so a delivery without one is dropped here.
    if (codecInfo) grabbed(data, blockLength, blockCount, *codecInfo);
}

void ZirovezoCtrl::VoiceRoad::soundGrabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                                           const CodecInfo* codecInfo) {
    if (codecInfo) grabbed(data, blockLength, blockCount, *codecInfo);
}

// Runs on a capture engine's thread and does not take the voice mutex, which is why selectedTile
// is atomic. The sends share the one output buffer, so the two engines must not deliver at the
// same time.
void ZirovezoCtrl::VoiceRoad::grabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                                      const CodecInfo& codecInfo) {
    if (blockLength <= 0 || blockCount <= 0) return;
    try {
        const bool pcm = codecInfo.codec() == kPcm;
        IAudioEncoder* encoder = nullptr;
        // PCM goes out as it is. Another codec needs an encoder from the live decoder; without one
        // the whole delivery is dropped.
        if (!pcm) {
            if (control._liveDecoder) encoder = control._liveDecoder->adapter(0)->audioEncoder(codecInfo);
            if (!encoder) return;
        }
        const int32_t handle = control._liveSites.slotHandle(selectedTile.load());
        // Blocks of this vendor are not joined, so no encoder call spans two of them. Three blocks
        // of 320 bytes make three calls of 320 here, but one call of 960 in the branches below.
        if (codecInfo.vendor() == kNvtVendor) {
            // Block by block.
            for (int32_t i = 0; i < blockCount; ++i) {
                const uint8_t* block = data + static_cast<size_t>(i) * blockLength;
                if (pcm) {
                    sendVoice(handle, block, blockLength);
                } else {
                    encodeAndSend(handle, *encoder, block, blockLength);
                }
            }
        } else if (pcm) {
            sendVoice(handle, data, blockLength * blockCount);
        } else {
            encodeAndSend(handle, *encoder, data, blockLength * blockCount);
        }
    } catch (const Exception& exception) {
        // The exception ends this delivery only: its remaining blocks are dropped, and nothing is
        // thrown into the capture engine.
        debugPrintExceptionln(exception);
    }
}

// Cuts the data at kOutputSize: 120000 bytes go out as 50000, 50000 and 20000. The piece length is
// narrowed to 16 bits, so kOutputSize must not rise above 65535.
void ZirovezoCtrl::VoiceRoad::sendVoice(int32_t handle, const uint8_t* data, int32_t length) {
    for (int32_t offset = 0; offset < length; offset += kOutputSize) {
        const int32_t piece = std::min(kOutputSize, length - offset);
        std::memcpy(output, data + offset, static_cast<size_t>(piece));
        control._liveClient->sendVoiceCommand(handle, VoiceData(output, static_cast<uint16_t>(piece)));
    }
}

void ZirovezoCtrl::VoiceRoad::encodeAndSend(int32_t handle, IAudioEncoder& encoder, const uint8_t* data,
                                            int32_t length) {
    for (int32_t offset = 0; offset < length; offset += kOutputSize) {
        const int32_t piece = std::min(kOutputSize, length - offset);
        const int32_t written = encoder.encodeAudio(data + offset, piece, output, kOutputSize);
        // A result below 1 leaves nothing to send for this piece; the loop goes on with the next.
        if (written >= 1) {
            control._liveClient->sendVoiceCommand(handle, VoiceData(output, static_cast<uint16_t>(written)));
        }
    }
}

bool ZirovezoCtrl::VoiceRoad::startCapture(int32_t sampleType, int32_t rate, const CodecInfo& codecInfo,
                                           int32_t frameSize) {
    // The choice is fixed at construction, and the other engine is not tried when this one fails.
    if (openAlCapture) return grabber && grabber->start(sampleType, codecInfo, rate, frameSize);
    if (!directSound) return false;
    directSound->setFormat(rate, codecInfo, sampleType, frameSize);
    // A result of 1 from either call counts as failure, and a failed open skips the start.
    return directSound->open() != 1 && directSound->start(true) != 1;
}

void ZirovezoCtrl::VoiceRoad::stopCapture(bool both) {
    // Engines that do not exist are skipped, so this may run before startVoiceRoad or after
    // stopVoiceRoad.
    if ((both || openAlCapture) && grabber) grabber->stop();
    if ((both || !openAlCapture) && directSound) {
        directSound->start(false);
        directSound->release();
    }
}

void ZirovezoCtrl::startVoiceRoad() {
    _voiceRoad->grabber = std::make_unique<AudioGrabber>(_voiceRoad.get(), makeVoiceCaptureDevice());
    _voiceRoad->directSound = std::make_unique<DirectSoundCapture>(_voiceRoad.get(), makeVoiceCaptureDevice());
    // Capture does not begin here; it waits for the recorder's answer in onLiveVoiceReady.
    _voiceRoad->selectedTile = _camera;
}

void ZirovezoCtrl::stopVoiceCapture() {
    // Leaves session and ready as they are, and fires no event.
    _voiceRoad->stopCapture(true);
}

void ZirovezoCtrl::stopVoiceRoad() {
    {
        // With the session cleared first, a late answer from the recorder no longer matches and
        // cannot start an engine that is about to go. The recorder gets no finish command and the
        // host no event.
        MutexLock guard(_voiceRoad->mutex);
        _voiceRoad->session = -1;
        _voiceRoad->ready = false;
    }
    _voiceRoad->grabber.reset();
    if (_voiceRoad->directSound) _voiceRoad->directSound->start(false);
    _voiceRoad->directSound.reset();
}

void ZirovezoCtrl::setVoiceTransmission(bool on) {
    VoiceRoad& voice = *_voiceRoad;
    MutexLock guard(voice.mutex);
    if (on) {
        // Switching on during a session changes nothing. Otherwise only the request goes out now;
        // capture starts when the recorder answers.
        if (voice.session != -1 || !_liveClient) return;
        voice.session = _liveSites.slotHandle(_camera);
        _liveClient->sendVoiceCommand(voice.session, VoiceInitiationCommand());
        return;
    }
    if (voice.session == -1) return;
    if (_liveClient) _liveClient->sendVoiceCommand(voice.session, VoiceFinishCommand());
    // Capture is stopped with the mutex held, so grabbed must stay free of that mutex: a stop that
    // waited for the capture thread would deadlock.
    voice.stopCapture(false);
    voice.ready = false;
    voice.session = -1;
    fire(kLiveVoiceTransmissionStopped, {Variant::i4(kStopFinish)});
}

void ZirovezoCtrl::onLiveVoiceReady(int32_t handle, platform::ui::LPARAM lParam) {
    // Taking the cell comes before every check, so the command is freed on the early returns too.
    const std::unique_ptr<VoiceReadyCommand> ready = platform::ui::takeCell<VoiceReadyCommand>(lParam);
    if (!ready) return;
    CodecInfo codecInfo(ready->code(0), ready->code(1), ready->code(2), ready->code(3), ready->code(4));
    VoiceRoad& voice = *_voiceRoad;
    MutexLock guard(voice.mutex);
    // Drops a repeated answer and one for a session that has since been ended or replaced.
    if (voice.ready || handle != voice.session) return;
    if (!voice.startCapture(ready->coding(), ready->sampleRate(), codecInfo,
                            static_cast<int32_t>(ready->parameter()))) {
        // The recorder has already agreed to the session, so it must be told that no sound will
        // come. ready was not set yet and needs no reset.
        if (_liveClient) _liveClient->sendVoiceCommand(voice.session, VoiceFinishCommand());
        voice.session = -1;
        fire(kLiveVoiceTransmissionStopped, {Variant::i4(kStopNoCaptureDevice)});
        return;
    }
    voice.ready = true;
    fire(kLiveVoiceTransmissionReady, {});
}

void ZirovezoCtrl::onLiveVoiceStopped(platform::ui::LPARAM lParam) {
    const std::unique_ptr<VoiceStoppedCommand> stopped = platform::ui::takeCell<VoiceStoppedCommand>(lParam);
    // The message carries no handle, so it is taken to concern the current session. A missing
    // command counts as reason 0.
    const int32_t reason = voiceStopReason(stopped ? stopped->reason() : 0);
    VoiceRoad& voice = *_voiceRoad;
    MutexLock guard(voice.mutex);
    if (voice.session == -1) return;
    voice.session = -1;
    voice.ready = false;
    voice.stopCapture(false);
    fire(kLiveVoiceTransmissionStopped, {Variant::i4(reason)});
}

void ZirovezoCtrl::voiceSessionClosed(int32_t handle) {
    VoiceRoad& voice = *_voiceRoad;
    MutexLock guard(voice.mutex);
    // The test for -1 keeps a closed handle of -1 from matching the idle state. No finish command
    // follows, as the session is gone.
    if (voice.session == -1 || handle != voice.session) return;
    voice.session = -1;
    voice.ready = false;
    voice.stopCapture(true);
    fire(kLiveVoiceTransmissionStopped, {Variant::i4(kStopDisconnected)});
}
