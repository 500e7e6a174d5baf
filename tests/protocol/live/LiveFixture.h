/*
 * Collects what a live client delivers through its three outlets. LiveWindow turns each window
 * message into a LiveMessage, taking over the object whose cell travels in lParam. TestSiteTable
 * answers tile lookups from what show() was told. RecordingListener funnels the four frame
 * callbacks into keep(), which stores a deep copy, wakes waiters and then blocks while the
 * listener is held. The table and the listener each guard their state with one mutex and hand out
 * values or copies, never references.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "basekit/BitMask32.h"
#include "codec/CodecInfo.h"
#include "codec/MediaFrame.h"
#include "platform/ui/Window.h"
#include "protocol/AlarmCommand.h"
#include "protocol/CameraInfo.h"
#include "protocol/EventInfo.h"
#include "protocol/FinOption.h"
#include "protocol/PtzCommand.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/VoiceCommand.h"
#include "protocol/live/ILiveListener.h"
#include "protocol/live/ILiveSiteTable.h"
#include "protocol/live/LiveMessages.h"
#include "support/ui/MessageLog.h"

using platform::ui::LPARAM;
using platform::ui::LRESULT;
using platform::ui::WPARAM;

// A message the live window handled.
struct LiveMessage {
    uint32_t message;
    WPARAM wParam;
    // Kept as a plain number. For a cell message the object has already been taken out, so it must
    // not be taken again through this value.
    LPARAM lParam;
    // Null for WM_LIVE_FEATURES and for messages without a case of their own.
    std::shared_ptr<INetStruct> record; // the cell's object
    uint32_t features = 0;              // of WM_LIVE_FEATURES
};

// The control's window as the live client sees it: it takes every cell back and keeps what arrived.
class LiveWindow : public MessageLogWindow<LiveMessage> {
public:
    using Message = LiveMessage;

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        Message entry{message, wParam, lParam, nullptr};
        // The lParam says nothing about its type, so the message number alone decides which type
        // the cell is taken back as. A new message that carries a cell needs a case here, or its
        // object is never taken.
        switch (message) {
        case WM_LIVE_FIN:
            entry.record = platform::ui::takeCell<FinOption>(lParam);
            break;
        case WM_LIVE_SYSTEM_INFO:
            entry.record = platform::ui::takeCell<RemoteSystemInfo>(lParam);
            break;
        case WM_LIVE_CAMERA_INFO:
            entry.record = platform::ui::takeCell<ICameraInfo>(lParam);
            break;
        case WM_LIVE_EVENT_INFO:
            entry.record = platform::ui::takeCell<INetEventInfo>(lParam);
            break;
        case WM_LIVE_PTZ_PRESET_LIST:
            entry.record = platform::ui::takeCell<CameraPtzPresetListCommand>(lParam);
            break;
        case WM_LIVE_ALARM:
            entry.record = platform::ui::takeCell<IAlarmCommand>(lParam);
            break;
        case WM_LIVE_VOICE_READY:
            entry.record = platform::ui::takeCell<VoiceReadyCommand>(lParam);
            break;
        case WM_LIVE_VOICE_STOPPED:
            entry.record = platform::ui::takeCell<VoiceStoppedCommand>(lParam);
            break;
        case WM_LIVE_FEATURES: {
            // The mask is freed at the end of this block, so only its flags go into the log entry.
            // The braces are required because a jump to default may not skip an initialised
            // variable.
            const std::unique_ptr<BitMask32> mask = platform::ui::takeCell<BitMask32>(lParam);
            entry.features = mask->getFlags();
            break;
        }
        default:
            break;
        }
        keep(entry);
        return 0;
    }
};

// The screen tiles of the connections' cameras.
class TestSiteTable : public ILiveSiteTable {
public:
    // Tiles add up and are never removed: showing a camera on tiles 0 and 5 gives 1 | 32 = 33. The
    // tile must be 0 to 63, the width of the shifted value.
    void show(int32_t handle, int32_t camera, int32_t tile) {
        std::lock_guard<std::mutex> guard(_mutex);
        _tiles[{handle, camera}] |= uint64_t{1} << tile;
    }
    uint64_t slotsOfCamera(int32_t handle, int32_t camera) override {
        std::lock_guard<std::mutex> guard(_mutex);
        // Uses find rather than the index operator, so asking about an unknown pair returns 0
        // without adding an entry.
        const auto found = _tiles.find({handle, camera});
        return found == _tiles.end() ? 0 : found->second;
    }

private:
    std::mutex _mutex;
    std::map<std::pair<int32_t, int32_t>, uint64_t> _tiles;
};

// Keeps a copy of every frame the media dispatchers hand over. A held listener blocks in each call until
// it is released.
class RecordingListener : public ILiveListener {
public:
    struct Frame {
        int32_t handle;
        uint16_t type;
        int32_t channel;
        uint16_t sequence;
        // Owned bytes, so the record outlives the buffer the frame pointed to.
        std::vector<uint8_t> payload;
        // Result of codecInfo(); look at codec only when this is true.
        bool hasCodec;
        CodecInfo codec;
        uint16_t width;
        bool flag;
    };

    void liveAudioFrame(int32_t handle, const MediaFrame& frame) override { keep(handle, frame); }
    void liveVideoFrame(int32_t handle, const MediaFrame& frame, bool flag) override {
        keep(handle, frame, flag);
    }
    void liveTextIn(int32_t handle, const MediaFrame& frame) override { keep(handle, frame); }
    void liveData(int32_t handle, const MediaFrame& frame) override { keep(handle, frame); }
    // Goes into its own list without a notify and without the hold, so waitForFrames() does not
    // see it and a held listener does not block it.
    void liveAudioStopped(int32_t handle, const BitMask32& mask) override {
        std::lock_guard<std::mutex> guard(_mutex);
        _audioStopped.emplace_back(handle, mask.getFlags());
    }
    std::vector<std::pair<int32_t, uint32_t>> audioStopped() {
        std::lock_guard<std::mutex> guard(_mutex);
        return _audioStopped;
    }

    std::vector<Frame> frames() {
        std::lock_guard<std::mutex> guard(_mutex);
        return _frames;
    }
    // Filters the snapshot from frames(), which does the locking. Taking _mutex here as well would
    // deadlock, since it is not recursive.
    std::vector<Frame> framesOf(uint16_t type) {
        std::vector<Frame> out;
        for (const Frame& frame : frames()) {
            if (frame.type == type) {
                out.push_back(frame);
            }
        }
        return out;
    }
    // Counts frames of all types since construction, as nothing clears the list: after three
    // frames, waiting for two more means passing 5. Returns false if the timeout passes first. A
    // frame whose callback is being held already counts.
    bool waitForFrames(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> guard(_mutex);
        return _changed.wait_for(guard, timeout, [&] { return _frames.size() >= n; });
    }
    void hold() {
        std::lock_guard<std::mutex> guard(_mutex);
        _held = true;
    }
    // Wakes all waiters, because held callbacks and waitForFrames() share one condition and a
    // single wake-up could go to the wrong one. Call it before joining a thread that is blocked in
    // a callback.
    void release() {
        std::lock_guard<std::mutex> guard(_mutex);
        _held = false;
        _changed.notify_all();
    }

private:
    void keep(int32_t handle, const MediaFrame& frame, bool flag = false) {
        Frame copy{handle,
                   frame.mediaType(),
                   frame.channel(),
                   frame.sequence(),
                   std::vector<uint8_t>(frame.payload(), frame.payload() + frame.payloadSize()),
                   false,
                   CodecInfo(),
                   frame.width(),
                   flag};
        // The copy is completed before the lock is taken, so readers are not held up while the
        // bytes are copied.
        copy.hasCodec = frame.codecInfo(copy.codec);
        std::unique_lock<std::mutex> guard(_mutex);
        _frames.push_back(copy);
        _changed.notify_all();
        // The frame is stored and announced before this wait, so a test can see that a callback is
        // being held. Waiting gives up the mutex, which lets release() and the readers in; when
        // not held it returns at once.
        _changed.wait(guard, [&] { return !_held; });
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Frame> _frames;
    bool _held = false;
    std::vector<std::pair<int32_t, uint32_t>> _audioStopped;
};
