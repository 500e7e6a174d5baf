// The playback media path, on the playback client's media dispatcher threads: the key-frame wait, covert
// marks, decoding, pacing by the media syncher and drawing of each camera's pictures with their titles, the
// play-start preview, the selected camera's sound, and GPS sentences of pictures and data frames.
#include <cstring>
#include <mutex>

#include "basekit/thread/Thread.h"
#include "codec/MediaFrame.h"
#include "codec/MediaSyncher.h"
#include "codec/audio/AudioPlayer.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/TickClock.h"
#include "protocol/playback/PlaybackClient.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/PlaybackRules.h"
#include "zirovezo/screen/Screen.h"

using platform::com::Variant;

namespace {

// The second id follows from the first and is 0x10E; the third is set on its own.
enum MediaEvent : DISPID { kPlaybackPlayStarted = 0x10D, kPlaybackGPSSentenceReceived, kPlaybackCameraTitleChanged = 0x112 };

constexpr int32_t kTitleLength = 32;
// Bounds the wait before a picture: a hold of 1 to 2999 ms is slept through, while zero, a
// negative or a longer one draws at once.
constexpr int32_t kMaxPaceMs = 2999;
constexpr int32_t kFewFreeBuffers = 10;
constexpr uint32_t kFullPlayerPause = 50;
// A data frame's text follows two words, a byte and three codes.
constexpr uint32_t kDataTextOffset = 12;
constexpr uint32_t kDataTextLength = 84;

// The frame's time in microseconds: the scale's whole microseconds per tick, times the stamp.
uint64_t frameMicroseconds(const MediaFrame& frame) {
    // With a scale of 1000 ticks a second, one tick is 1000 microseconds, so stamp 5000 becomes
    // 5000000. A scale of 0 gives 0 instead of a division by zero.
    return frame.timeScale() ? frame.timeStamp() * (1000000u / frame.timeScale()) : 0;
}

} // namespace

// The cut counts wide characters after the conversion, not bytes of the UTF-8 title.
std::wstring ZirovezoCtrl::frameTitle(const MediaFrame& frame) const {
    std::wstring title = platform::sys::utf8ToWide(frame.cameraTitle());
    if (title.size() > kTitleLength) title.resize(kTitleLength);
    return title;
}

// A camera may stand on several tiles, but its pictures go to the lowest one. Frames of a camera
// that no tile shows, or whose tile lies beyond the screen's count, are dropped before any
// decoding.
void ZirovezoCtrl::playbackVideoFrame(int32_t handle, bool show, int32_t speed, const MediaFrame& frame) {
    if (!_screen || !_frameStates || !_playbackDecoder) return;
    const int32_t camera = frame.channel();
    const uint64_t tiles = _playbackSites.slotsOfCamera(handle, camera);
    if (tiles == 0) return;
    const int32_t tile = __builtin_ctzll(tiles);
    if (tile >= _screen->getCameraCount()) return;
    drawPlaybackFrame(handle, tile, camera, show, speed, frame);
}

// Takes one frame from the key-frame wait through decoding to the screen. A frame that is not to
// be shown is still decoded, since later frames may build on it, but it changes nothing on the
// tile except the title. Each early return also skips the statistics at the end, so frames that
// failed to decode are not counted there.
void ZirovezoCtrl::drawPlaybackFrame(int32_t handle, int32_t tile, int32_t camera, bool show, int32_t speed,
                                     const MediaFrame& frame) {
    FrameState& state = (*_frameStates)[static_cast<size_t>(tile)];
    const CameraLayer* layer = _screen->getLayer(tile);
    if (!layer || !layer->isVisible() || layer->getConnectionState() != CameraLayer::Receiving) {
        // The wait starts afresh for a tile that is hidden or not receiving, so what was decoded
        // earlier does not count when it shows again.
        state.reset();
        return;
    }
    if (!state.passes(frame.isKeyFrame())) return;
    const std::shared_ptr<CodecAdapter> adapter = _playbackDecoder->adapter(camera);
    if (!adapter || !adapter->videoDecoder(FrameDecoder::videoCodecInfo(frame))) return;
    if (frame.isKeyFrame()) {
        if (const std::optional<uint32_t> mark = covertMark(frame)) {
            // The exchange stores the new mark and tells whether it differs, so the screen's mutex
            // is taken just for a change and not for every key frame.
            if (_covertMarks[static_cast<size_t>(tile)].exchange(*mark) != *mark) {
                std::lock_guard<Mutex> guard(_screen->mutex());
                _screen->setCovertLevel(static_cast<int32_t>(*mark), tile);
            }
        }
    }
    FrameDecoder::Picture picture;
    if (!_playbackDecoder->decodePicture(camera, frame, picture)) {
        // The tile's state learns of the failure, so the frames that follow are not taken as a
        // continuation of a picture that is missing.
        state.resynchronise();
        return;
    }
    // Asked again under the screen's mutex, because the tile may have been given to another camera
    // while this frame was decoded or held back. Tiles 0x8 shifted by tile 3 give 1, so the
    // picture still belongs there.
    const auto showsCamera = [&] { return (_playbackSites.slotsOfCamera(handle, camera) >> tile) & 1u; };
    const std::wstring title = frameTitle(frame);
    bool titleChanged = false;
    if (!show) {
        if (frame.hasExtension(CameraTitleTag) && title != _screen->getTitle(tile)) {
            {
                std::lock_guard<Mutex> guard(_screen->mutex());
                if (showsCamera()) _screen->setTitle(title, tile);
            }
            titleChanged = true;
        }
    } else {
        const uint64_t time = frameMicroseconds(frame);
        const int32_t hold = MediaSyncher::instance()->delayFor(platform::sys::getTickCount(), time, speed);
        // The wait comes before the mutex is taken; held through it, the mutex would block the
        // drawing of other tiles for up to three seconds.
        if (hold >= 1 && hold <= kMaxPaceMs) pace(static_cast<uint32_t>(hold));
        {
            std::lock_guard<Mutex> guard(_screen->mutex());
            if (showsCamera()) {
                if (frame.hasExtension(CameraTitleTag) && title != _screen->getTitle(tile)) {
                    _screen->setTitle(title, tile);
                    titleChanged = true;
                }
                _screen->setDateTime(tile, frame.dateTime());
                drawPicture(tile, frame, picture, true);
            }
        }
    }
    if (titleChanged) postEvent(kPlaybackCameraTitleChanged, {Variant::i2(static_cast<int16_t>(tile)), Variant::text(title)});
    if (show) {
        takePlayStart(frame, picture);
        // Remembers that the tile carries a playback picture. playbackStateChanged takes these
        // bits after a jump and resets just those tiles.
        _shownPictures |= uint64_t{1} << tile;
        MediaSyncher::instance()->setVideoClock(platform::sys::getTickCount(), frameMicroseconds(frame));
    }
    PlaybackClient* client = _playbackClient;
    // During a jump, frames that are not shown still report their position; in other play they do
    // not.
    const bool jumping = client && client->currentRequest().playType == PlayRequest::JUMP;
    if ((show || jumping) && frame.hasExtension(GpsSentenceTag)) {
        postEvent(kPlaybackGPSSentenceReceived, {Variant::text(L""), Variant::text(L""), Variant::text(L""),
                                                 Variant::i2(static_cast<int16_t>(camera)),
                                                 Variant::text(platform::sys::ansiToWide(frame.extensionText6()))});
    }
    countFrame(_playbackStatisticsMutex, _playbackStatistics, frame);
}

// The first picture shown after a change of state fires the play-start event. The swap empties the
// member under its mutex, so one record gives one event, and the preview is made after the mutex
// is released.
void ZirovezoCtrl::takePlayStart(const MediaFrame& frame, const FrameDecoder::Picture& picture) {
    std::unique_ptr<PlayStart> record;
    {
        MutexLock guard(_playStartMutex);
        record.swap(_playStart);
    }
    if (!record) return;
    IStream* preview = nullptr;
    if (!picture.hardware) {
        preview = frameToJpegStream(frame, picture.planes[0], picture.planes[1], picture.planes[2], _previewArea,
                                    picture.strides[0], picture.strides[1]);
    } else if (_screen) {
        // A hardware or MJPEG picture: the drawing context writes its own picture, which it never does.
        std::string error;
        preview = makeImageStream(error, _previewArea, _screen->getDrawingContext(), frame.width(), frame.height(), true);
    }
    const Variant stream = Variant::dispatch(reinterpret_cast<IDispatch*>(static_cast<IUnknown*>(preview)));
    if (preview) preview->Release();
    postEvent(kPlaybackPlayStarted, {Variant::text(record->siteName), Variant::text(record->address),
                                     Variant::text(record->siteId), Variant::i4(playTypeOfKind(record->kind)), stream});
}

// Plays the sound of the camera on the selected tile. A frame with shared audio names its cameras
// by mask, where camera 5 is bit 5; any other frame must come from the camera itself.
void ZirovezoCtrl::playbackAudioFrame(int32_t, const MediaFrame& frame) {
    const int32_t camera = _playbackSites.slotCamera(_camera);
    const bool selected = camera != -1 && (frame.hasExtension(SharedAudioTag) ? frame.secondMask().test(camera % 32)
                                                                               : frame.channel() == camera);
    PlaybackClient* client = _playbackClient;
    if (selected && client && _playbackDecoder && _audioPlayer) {
        const RemoteAudioInfo* option = client->remoteAudioInfo();
        const uint8_t* samples = nullptr;
        int32_t length = 0;
        if (_playbackDecoder->decodeSound(option, camera, frame, samples, length)) {
            // With fewer than 10 buffers free, this thread pauses 50 ms so the player can use up
            // some of its queue.
            if (_audioPlayer->freeBufferCount() < kFewFreeBuffers) pace(kFullPlayerPause);
            _audioPlayer->play(samples, length, soundRate(option, frame, client->systemInfo().cameraCount()));
        }
    }
    // Runs for frames that were not played as well, so the clock follows the stream and not the
    // selection.
    MediaSyncher::instance()->setAudioClock(platform::sys::getTickCount(), frameMicroseconds(frame));
}

void ZirovezoCtrl::playbackData(int32_t, bool show, int32_t, const MediaFrame& frame) {
    // At least 13 bytes are required. The check must precede the subtraction below, which is
    // unsigned and would wrap for a shorter payload.
    if (!show || frame.payloadSize() < kDataTextOffset + 1 || !frame.payload()) return;
    const uint32_t length = std::min(kDataTextLength, frame.payloadSize() - kDataTextOffset);
    const char* text = reinterpret_cast<const char*>(frame.payload() + kDataTextOffset);
    // The text need not end in a zero, so the search for one is bounded: a payload of 50 bytes is
    // read for at most 38, a longer one for at most 84.
    const std::string sentence(text, strnlen(text, length));
    if (sentence.empty()) return;
    postEvent(kPlaybackGPSSentenceReceived, {Variant::text(L""), Variant::text(L""), Variant::text(L""),
                                             Variant::i2(static_cast<int16_t>(frame.channel())),
                                             Variant::text(platform::sys::ansiToWide(sentence))});
}

void ZirovezoCtrl::playbackAudioStopped(int32_t, const BitMask32&) {
    if (_audioPlayer) _audioPlayer->stop();
}
