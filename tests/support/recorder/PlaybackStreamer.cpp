/*
 * Plays back recorded frames and text-in lines to one client from a single worker thread. The
 * calls start, pause and hold only change state under the mutex and wake the thread, which does
 * the sending in run() with the mutex released. After every send it compares its own copy of the
 * job number with the current one, which is how it notices that a newer job has taken over. The
 * connection and the recording are held by reference and must outlive the streamer.
 */
#include "support/recorder/PlaybackStreamer.h"

#include <chrono>

#include "support/recorder/LiveRecorder.h"

namespace {
constexpr uint16_t kMediaPacket = 0x205;
constexpr uint16_t kPausePacket = 0x207;
constexpr uint16_t kTextInPacket = 0x20E;

// Eight bytes with the padding at the end: 2024-03-05 10:00:00 goes out as 2024 in two bytes, then
// 3, 5, 10, 0, 0 and the zero.
WireBytes& dateTimePadLast(WireBytes& bytes, const DateTime& time) {
    return bytes.u16(static_cast<uint32_t>(time.getYear()))
        .u8(static_cast<uint32_t>(time.getMonth()))
        .u8(static_cast<uint32_t>(time.getDay()))
        .u8(static_cast<uint32_t>(time.getHour()))
        .u8(static_cast<uint32_t>(time.getMinute()))
        .u8(static_cast<uint32_t>(time.getSecond()))
        .u8(0);
}

WireBytes& position(WireBytes& bytes, const playbackrecording::StoredFrame& frame) {
    return bytes.u32(frame.section).u32(frame.index).u32(static_cast<uint32_t>(frame.camera));
}
} // namespace

PlaybackStreamer::PlaybackStreamer(RecorderConnection& connection,
                                   const playbackrecording::Recording& recording)
    : _connection(connection), _recording(recording) {
    _thread = std::thread([this] { run(); });
}

PlaybackStreamer::~PlaybackStreamer() {
    {
        // The flag is set under the mutex so that the thread cannot miss the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard<std::mutex> guard(_mutex);
        _quit = true;
    }
    _changed.notify_all();
    _thread.join();
}

void PlaybackStreamer::start(std::vector<Item> items, uint32_t paceMs, uint32_t cursor, uint32_t endReason) {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _items = std::move(items);
        _endReason = endReason;
        _paceMs = paceMs;
        _lastIndex = cursor;
        // The new number makes the loop of the old job stop after the item it is sending. If that
        // job had been paused but not yet ended, its notice is dropped too.
        ++_job;
        _busy = true;
        _paused = false;
    }
    _changed.notify_all();
}

bool PlaybackStreamer::pause(uint32_t cursor) {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if (!_busy) {
            return false;
        }
        _paused = true;
        // A cursor of 0 means the client gave no position, so the last frame sent stays the place
        // to go on from.
        if (cursor != 0) {
            _lastIndex = cursor;
        }
    }
    _changed.notify_all();
    return true;
}

void PlaybackStreamer::setInterruption(Interruption interruption, uint32_t afterFrames) {
    // No wake-up is needed: run() looks at the interruption when it picks up a job.
    std::lock_guard<std::mutex> lock(_mutex);
    _interruption = interruption;
    _interruptAfter = afterFrames;
}

void PlaybackStreamer::hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _held = held;
    }
    _changed.notify_all();
}

void PlaybackStreamer::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _quit || _busy; });
        if (_quit) {
            return;
        }
        const uint64_t job = _job;
        // The job works on its own copy, because start may replace the shared list while a send
        // has the mutex released.
        const std::vector<Item> items = _items;
        const uint32_t pace = _paceMs;
        const uint32_t endReason = _endReason;
        const Interruption interruption = pace > 0 ? _interruption : Interruption::NONE;
        uint32_t sent = 0;
        size_t next = 0;
        while (!_quit && _job == job && !_paused && next < items.size()) {
            // A pause, a newer job or the shutdown also ends a hold, so a paused job gives its
            // notice even while held.
            _changed.wait(lock, [&] { return _quit || _job != job || _paused || !_held; });
            if (_quit || _job != job || _paused) {
                break;
            }
            const Item item = items[next++];
            // A send can block on a slow client; without the mutex, pause and start still get
            // through meanwhile.
            lock.unlock();
            if (item.frame) {
                sendFrame(_connection, *item.frame);
            } else if (item.textIn) {
                sendTextIn(_connection, *item.textIn, _recording);
            }
            lock.lock();
            // After a pause the client's position, which the pause carried, is where a play goes on.
            if (item.frame && _job == job && !_paused) {
                _lastIndex = item.frame->index;
            }
            // Only frames count, not text-in lines: with a limit of 3 the third frame goes out and
            // then the interruption strikes.
            if (item.frame && interruption != Interruption::NONE && ++sent == _interruptAfter) {
                if (interruption == Interruption::LINK_DROP) {
                    lock.unlock();
                    _connection.close();
                    lock.lock();
                    // An idle state without a notice: the check after the loop skips the stop
                    // packet, and a later pause returns false.
                    _busy = false;
                    break;
                }
                // The stall has no time limit. Whatever ends it also satisfies the pacing wait
                // below, which then returns at once.
                _changed.wait(lock, [&] { return _quit || _job != job || _paused; });
            }
            if (pace > 0) {
                _changed.wait_for(lock, std::chrono::milliseconds(pace),
                                  [&] { return _quit || _job != job || _paused; });
            }
        }
        if (_quit) {
            return;
        }
        if (_job != job || !_busy) {
            continue; // replaced by a newer job, or the link dropped: no notice
        }
        const uint32_t reason = _paused ? kPaused : endReason;
        // Cleared before the mutex is released, so that a start arriving while the notice is being
        // sent is not wiped out and runs next.
        _busy = false;
        _paused = false;
        lock.unlock();
        sendStop(_connection, reason);
        lock.lock();
    }
}

void PlaybackStreamer::sendFrame(RecorderConnection& connection,
                                 const playbackrecording::StoredFrame& frame) {
    WireBytes body;
    body.boolean(frame.shown);
    position(body, frame);
    // The stream id changes with the section (section 2 gives 0x51000002), and the camera goes as
    // a mask bit (camera 2 gives 4).
    body.u16(frame.type).u16(frame.sequence).u32(0x51000000u + frame.section).u32(1u << frame.camera);
    body.u32(static_cast<uint32_t>(frame.payload.size()));
    body.u64(frame.mediaId);
    dateTimePadLast(body, frame.time);
    const bool audio = frame.type == playbackrecording::kAudio;
    // Sound uses the two picture size fields differently: 8000 in place of the width and 0 in
    // place of the height.
    body.u16(audio ? 8000 : frame.width).u16(audio ? 0 : frame.height).u32(frame.timeScale);
    body.u64(frame.timeStamp).u32(frame.secondMask);
    body.u32(static_cast<uint32_t>(frame.extension.size()));
    body.u8(4).u8(3).u8(0).u8(0).u32(0);
    // Both blocks come last, payload first; their sizes stand in the fields above, so the order
    // has to match.
    body.bytes(frame.payload).bytes(frame.extension);
    liverecorder::sendPacket(connection, kMediaPacket, body);
}

void PlaybackStreamer::sendTextIn(RecorderConnection& connection, const playbackrecording::TextInLine& line,
                                  const playbackrecording::Recording& recording) {
    WireBytes body;
    const playbackrecording::StoredFrame* frame = recording.frameAt(line.frameIndex);
    // A line whose frame index is not in the recording is still sent, with section 0.
    body.u32(frame ? frame->section : 0).u32(line.frameIndex).u32(static_cast<uint32_t>(line.camera));
    body.u32(1u << line.camera).u64(line.mediaId);
    dateTimePadLast(body, line.time);
    body.u32(0x7E000000u + line.frameIndex).u16(1).u32(52);
    body.field(line.text, 64);
    body.u32(3); // the line starts and ends its transaction
    liverecorder::sendPacket(connection, kTextInPacket, body);
}

void PlaybackStreamer::sendStop(RecorderConnection& connection, uint32_t reason) {
    liverecorder::sendPacket(connection, kPausePacket, WireBytes().u32(reason));
}
