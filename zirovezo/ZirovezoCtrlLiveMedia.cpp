// The live media path, on the live client's media dispatcher threads: the sequence check, decoding, pacing
// and drawing of each tile's pictures, the selected camera's sound, and text-in and data frames handed to
// the window.
#include <cstring>
#include <mutex>

#include "basekit/Buffer.h"
#include "basekit/DebugOutput.h"
#include "codec/CodecCodes.h"
#include "codec/DataFrame.h"
#include "codec/MediaFrame.h"
#include "codec/TextInFrame.h"
#include "codec/audio/AudioPlayer.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"
#include "protocol/RemoteAudioInfo.h"
#include "protocol/live/LiveClient.h"
#include "protocol/live/LiveMessages.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/screen/Screen.h"

namespace {

constexpr int32_t kSingleLayout = 0;
constexpr uint32_t kFastDecode = 20;
// The tighter tolerance applies only in the single layout and when decoding took 20 ms or less;
// otherwise holdFor gets the wider one.
constexpr int32_t kSingleTolerance = -5;
constexpr int32_t kOtherTolerance = -1000;
// In milliseconds. countFrame goes on collecting while the window is at most this long, so a
// report covers at least 5000 ms.
constexpr uint32_t kStatisticsWindow = 4999;
// A data frame's record: two words, a byte, three codes and 84 bytes of text.
constexpr uint32_t kDataRecordSize = 96;
constexpr int32_t kRemoteAudioInfo = 17;
constexpr int32_t kLittleEndian = 2;
// Aspect codes of tag 12.
constexpr uint8_t kAspect4x3 = 7;
constexpr uint8_t kAspect16x9 = 27;

// The rows of a decoded picture's planes; U and V share one stride.
DrawingContext::PlaneRows planeRows(const FrameDecoder::Picture& picture) {
    return DrawingContext::PlaneRows{picture.strides[0], picture.strides[1], picture.owner};
}

// A tile of a sixteenth of the screen or less shows no difference without the decoder's loop filter (the
// zoomed marked tile shows its picture large). Called under the screen's lock, which layout changes take.
bool shownSmall(Screen& screen, int32_t tile) {
    const CameraLayer* layer = screen.getLayer(tile);
    const DrawingContext* context = screen.getDrawingContext();
    // False means the decoder keeps its loop filter, which is the choice when the layer or context
    // is missing.
    if (!layer || !context || (screen.isZoomed() && screen.getMarkedIndex() == tile)) return false;
    const platform::gfx::Rect rect = layer->getRect();
    const platform::gfx::CSize size = context->getSize();
    // On a 1920 x 1080 screen a 480 x 270 tile gives 129600 * 16 = 2073600, exactly the screen's
    // area, and counts as small. A 640 x 360 tile gives 3686400 and does not. The first factor is
    // widened so that the product is worked out in 64 bits.
    return int64_t{rect.width} * rect.height * 16 <= int64_t{size.cx} * size.cy;
}

bool isOneOf(uint32_t code, std::initializer_list<uint32_t> codes) {
    for (uint32_t each : codes) {
        if (each == code) return true;
    }
    return false;
}

} // namespace

// One frame serves each tile that shows its camera, and each of those tiles decodes it separately.
// Frames beyond the screen's limits are dropped before any decoding.
void ZirovezoCtrl::liveVideoFrame(int32_t handle, const MediaFrame& frame, bool) {
    if (!_screen || !_frameStates || !_liveDecoder) return;
    if (frame.width() > DrawingContext::kMaxImageWidth || frame.height() > DrawingContext::kMaxImageHeight) {
        debugPrint("live frame of %d x %d dropped: larger than the screen shows\n", frame.width(), frame.height());
        return;
    }
    const int32_t camera = frame.channel();
    const uint64_t tiles = _liveSites.slotsOfCamera(handle, camera);
    for (int32_t t = 0; t < _screen->getCameraCount() && t < SiteTable::kSlotCount; ++t) {
        if (tiles & (uint64_t{1} << t)) drawLiveFrame(handle, frame, t, camera);
    }
}

// Takes one picture through the sequence check, decoding, pacing, scaling and drawing for one
// tile. The tile's serving lock is taken first and the screen's lock only near the end; new code
// must keep that order.
void ZirovezoCtrl::drawLiveFrame(int32_t handle, const MediaFrame& frame, int32_t tile, int32_t camera) {
    FrameState& state = (*_frameStates)[static_cast<size_t>(tile)];
    // Held to the end of the method, pacing included, so that one tile's pictures are served one
    // at a time. Other tiles have locks of their own and go on.
    MutexLock serving(state.servingMutex());
    const CameraLayer* layer = _screen->getLayer(tile);
    // A picture for a hidden tile, or for one not yet Receiving, is not decoded. The state is
    // reset because the pictures skipped here would otherwise look like a gap once the tile is
    // shown again.
    if (!layer || !layer->isVisible() || layer->getConnectionState() != CameraLayer::Receiving) {
        state.reset();
        return;
    }
    // Happens before the sequence check, so the selected tile's sound catches up even when the
    // picture itself is then passed over.
    if (tile == _camera && _audioPlayer) _audioPlayer->dropBacklog();
    switch (state.check(frame.sequence())) {
    case FrameState::Check::Waiting: return;
    case FrameState::Check::Gap: debugPrint("frame sequence is wrong!!!!!\n"); return;
    case FrameState::Check::Accepted: break;
    }
    const uint32_t before = platform::sys::getTickCount();
    FrameDecoder::Picture picture;
    // The small flag was set while the previous picture was drawn, so a change of layout reaches
    // the decoder one picture later.
    const bool decoded = _liveDecoder->decodePicture(tile, frame, picture, state.shownSmall());
    const uint32_t after = platform::sys::getTickCount();
    if (!decoded) {
        // Later pictures can depend on the one that failed, so the tile resynchronises instead of
        // carrying on with the next in sequence.
        state.resynchronise();
        return;
    }
    // While the window is being moved or sized, only pictures with sequence 0 are drawn. The test
    // stands after the decoding, so the decoder has still seen the pictures left out.
    if (_windowMovingSizing && frame.sequence() != 0) return;
    // A frame without a presentation time is drawn at once.
    if (const auto presentation = presentationTime(frame)) {
        const bool fast = _layout == kSingleLayout && platform::sys::ticksSince(before, after) <= kFastDecode;
        // The hold is worked out under the tile's lock and slept after it, so the window's thread never waits
        // for it.
        const uint32_t hold = state.holdFor(*presentation, after, fast ? kSingleTolerance : kOtherTolerance);
        if (hold > 0) pace(hold);
    }
    // The tile may have been given another camera or site during the hold. The table is asked
    // again so that the old camera's picture does not land in it.
    if ((_liveSites.slotsOfCamera(handle, camera) & (uint64_t{1} << tile)) == 0) return;
    // Scaled into its tile before the screen's lock is taken, so that tiles scale at once and no pixels are
    // scaled under the lock.
    scalePicture(tile, frame, picture, false);
    {
        std::lock_guard<Mutex> guard(_screen->mutex());
        // For the next picture's decode: the screen's lock is taken here anyway.
        state.setShownSmall(shownSmall(*_screen, tile));
        _screen->setDateTime(tile, frame.dateTime());
        drawPicture(tile, frame, picture, false);
    }
    // Only pictures that reached the screen's draw step are counted; those dropped on the way are
    // not.
    countFrame(_liveStatisticsMutex, _liveStatistics, frame);
}

// Gives 0 and 0 when the aspect ratio is not kept. Otherwise the frame's own values count, with 4
// and 3 standing in for zeros, and a known code in the extension overrides them: code 27 gives 16
// and 9. An unknown code changes nothing.
void ZirovezoCtrl::pictureAspect(const MediaFrame& frame, bool aspectCode, int32_t& aspectX, int32_t& aspectY) const {
    aspectX = 0;
    aspectY = 0;
    if (!_aspectRatio) return;
    aspectX = frame.aspectX() ? frame.aspectX() : 4;
    aspectY = frame.aspectY() ? frame.aspectY() : 3;
    uint16_t length = 0;
    const uint8_t* code = nullptr;
    if (aspectCode && frame.findExtension(AspectCodeTag, length, code) && code) {
        if (code[0] == kAspect4x3) aspectX = 4, aspectY = 3;
        if (code[0] == kAspect16x9) aspectX = 16, aspectY = 9;
    }
}

void ZirovezoCtrl::scalePicture(int32_t tile, const MediaFrame& frame, const FrameDecoder::Picture& picture,
                                bool aspectCode) {
    // A hardware picture stays on its surface and is handed over whole in drawPicture, so there
    // are no planes to scale here.
    if (picture.hardware && picture.surface) return;
    // YV12 is set beforehand and holds if getFormatCode leaves the variable alone.
    uint32_t format = CodecCodes::FormatYV12;
    frame.getFormatCode(format);
    if (format != CodecCodes::FormatYV12 && format != CodecCodes::FormatYV16) return;
    int32_t aspectX = 0;
    int32_t aspectY = 0;
    pictureAspect(frame, aspectCode, aspectX, aspectY);
    _screen->scalePicture(tile, picture.planes[0], picture.planes[1], picture.planes[2], frame.width(), frame.height(),
                          aspectX, aspectY,
                          format == CodecCodes::FormatYV12 ? DrawingContext::ImagePixelFormatYV12
                                                           : DrawingContext::ImagePixelFormatYV16,
                          planeRows(picture));
}

// Called with the screen's lock held, after scalePicture got the same picture and aspectCode. Both
// take their ratio from pictureAspect, so the scaled and the drawn picture agree. A software
// picture in another format than YV12 or YV16 draws nothing.
void ZirovezoCtrl::drawPicture(int32_t tile, const MediaFrame& frame, const FrameDecoder::Picture& picture,
                               bool aspectCode) {
    int32_t aspectX = 0;
    int32_t aspectY = 0;
    pictureAspect(frame, aspectCode, aspectX, aspectY);
    uint32_t format = CodecCodes::FormatYV12;
    frame.getFormatCode(format);
    if (picture.hardware && picture.surface) {
        _screen->drawHardwareFrame(tile, reinterpret_cast<uintptr_t>(picture.surface), frame.width(), frame.height(),
                                   aspectX, aspectY);
    } else if (format == CodecCodes::FormatYV12) {
        _screen->drawYV12(tile, picture.planes[0], picture.planes[1], picture.planes[2], frame.width(), frame.height(),
                          aspectX, aspectY, planeRows(picture));
    } else if (format == CodecCodes::FormatYV16) {
        _screen->drawYV16(tile, picture.planes[0], picture.planes[1], picture.planes[2], frame.width(), frame.height(),
                          aspectX, aspectY, planeRows(picture));
    }
}

void ZirovezoCtrl::pace(uint32_t milliseconds) {
    // Waiting on this object instead of sleeping lets another thread end the hold early.
    _livePacingStop.waitFor(milliseconds);
}

// The mutex and the statistics come in as a pair, so the caller must pass the lock that guards
// exactly these statistics.
void ZirovezoCtrl::countFrame(Mutex& mutex, Profiler& statistics, const MediaFrame& frame) {
    MutexLock guard(mutex);
    // The clock restarts with the first frame of a window, so idle time before it does not lower
    // the rates.
    if (statistics.count() == 0) statistics.reset();
    statistics.add(frame.dataSize());
    const uint32_t window = statistics.elapsed();
    if (window <= kStatisticsWindow) return;
    if (_trace) {
        // The window is in milliseconds and the amounts in bytes. With 150 frames and 2500000
        // bytes in 5000 ms, this prints 30.0 fps and 4.0 Mbps.
        debugPrint("%.1fKB (%.1fkB~%.1fKB), %.1ffps, %.1fMbps\r\n", statistics.averageAmount() / 1000.0,
                   statistics.minAmount() / 1000.0, statistics.maxAmount() / 1000.0,
                   statistics.count() * 1000.0 / window, statistics.total() * 8.0 / window / 1000.0);
    }
    statistics.reset();
}

// The recorder's own audio option decides when it names a codec. Without it the rate follows from
// the model in the frame: three models play at 32000 with exactly two cameras and at 16000
// otherwise, also when the count is still 0 because it is unknown. Models not listed get 8000.
int32_t ZirovezoCtrl::soundRate(const RemoteAudioInfo* option, const MediaFrame& frame, int32_t cameraCount) {
    if (option && option->codec() != 0) return static_cast<int32_t>(option->sampleRate());
    CodecInfo info;
    frame.codecInfo(info);
    using C = CodecCodes;
    const uint32_t chip = info.model();
    if (chip == C::Model816x) return 16000;
    if (isOneOf(chip, {C::Model3531, C::Model353a, C::Model353d})) return cameraCount == 2 ? 32000 : 16000;
    return 8000;
}

int32_t ZirovezoCtrl::liveCameraCount(int32_t handle) {
    // The live recorder's own camera count decides, not the playback recorder's.
    MutexLock guard(_liveSystemMutex);
    // The window's thread fills and erases this map while the media threads read it, hence the
    // lock. A recorder whose system information has not come yet gives 0.
    const auto found = _liveCameraCounts.find(handle);
    return found != _liveCameraCounts.end() ? found->second : 0;
}

void ZirovezoCtrl::liveAudioFrame(int32_t handle, const MediaFrame& frame) {
    if (!_liveDecoder || !_audioPlayer || !_liveClient) return;
    // A missing option, or one of another type, gives null here, and soundRate then goes by the
    // model.
    const auto* option = dynamic_cast<const RemoteAudioInfo*>(_liveClient->syncOption(handle, kRemoteAudioInfo));
    const uint8_t* samples = nullptr;
    int32_t length = 0;
    if (!_liveDecoder->decodeSound(option, frame.channel(), frame, samples, length)) return;
    _audioPlayer->play(samples, length, soundRate(option, frame, liveCameraCount(handle)));
}

void ZirovezoCtrl::liveTextIn(int32_t handle, const MediaFrame& frame) {
    // The frame is only borrowed for this call, while the window handles the text later on its own
    // thread. The copy is therefore complete and its ownership goes with the message.
    auto copy = std::make_unique<TextInFrame>();
    copy->setChannelMask(frame.channelMask());
    copy->setMediaID(frame.mediaID());
    copy->setDateTime(frame.dateTime());
    copy->setSequence(frame.sequence());
    copy->setHeaderWord(frame.streamID());
    copy->setType(TextInMedia);
    // In a text-in frame the height and width fields carry the start and end marks of a
    // transaction, not a size.
    copy->setTransactionStart(frame.height() != 0);
    copy->setTransactionEnd(frame.width() != 0);
    char text[TextInFrame::TextSize] = {};
    // At most TextSize - 1 bytes are copied into the zeroed array, so the text keeps its closing
    // zero whatever the payload's length.
    std::memcpy(text, frame.payload(), std::min<size_t>(frame.payloadSize(), TextInFrame::TextSize - 1));
    copy->setText(text);
    if (_window) platform::ui::postCell(_window->getSafeHwnd(), WM_LIVE_TEXT_IN, static_cast<uintptr_t>(handle),
                                        std::move(copy));
}

void ZirovezoCtrl::liveData(int32_t handle, const MediaFrame& frame) {
    // The reads below take a fixed 96 bytes: 4 for the first word, 1 for the byte, 3 for the
    // codes, 4 for the second word and 84 for the text. A shorter payload would be read past its
    // end.
    if (frame.payloadSize() < kDataRecordSize) {
        debugPrint("handle[%d] data frame of %u bytes dropped: shorter than its record\n", handle, frame.payloadSize());
        return;
    }
    auto copy = std::make_unique<DataFrame>();
    copy->setMediaID(frame.mediaID());
    copy->setSequence(frame.sequence());
    copy->setStreamID(frame.streamID());
    copy->setDateTime(frame.dateTime());
    copy->setChannelMask(frame.channelMask());
    // The record is little-endian and is read strictly in order, each read moving the position on.
    // The setters may be rearranged, but not the reads.
    Buffer payload(const_cast<uint8_t*>(frame.payload()), static_cast<int32_t>(kDataRecordSize), kLittleEndian);
    copy->setDataWordA(static_cast<uint32_t>(payload.getInt32()));
    copy->setDataByte(static_cast<uint8_t>(payload.getInt8()));
    uint32_t codes[3];
    for (uint32_t& code : codes) code = static_cast<uint8_t>(payload.getInt8());
    copy->setCodes(codes);
    copy->setDataWordB(static_cast<uint32_t>(payload.getInt32()));
    // One byte more than the text field, so a text that fills all 84 bytes still ends in a zero.
    char text[DataFrame::TextSize + 1] = {};
    std::memcpy(text, payload.advance(DataFrame::TextSize), DataFrame::TextSize);
    copy->setText(text);
    if (_window) platform::ui::postCell(_window->getSafeHwnd(), WM_LIVE_DATA, static_cast<uintptr_t>(handle),
                                        std::move(copy));
}

void ZirovezoCtrl::liveAudioStopped(int32_t, const BitMask32&) {
    // There is one player for all sessions, so the handle and the mask make no difference here.
    if (_audioPlayer) _audioPlayer->stop();
}
