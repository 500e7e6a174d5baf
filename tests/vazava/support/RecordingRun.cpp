/*
 * Drives a Recorder through a scripted run of seconds and remembers the accepted video and audio
 * frames by media ID. For each second, record moves a fake clock and feeds three video and three
 * audio frames, with text and data after them unless the second waits; feed builds the payloads
 * and does the bookkeeping. Halfway through, the recorder is stopped and started again, and an
 * Exception ends the run early without reaching the caller.
 */
#include "support/RecordingRun.h"

#include <atomic>
#include <string>

#include "basekit/Exception.h"
#include "platform/sys/TickClock.h"
#include "vazava/EventElement.h"
#include "vazava/MediaElement.h"
#include "vazava/Storage.h"

namespace {
constexpr uint32_t FramesPerSecond = 3;
constexpr uint32_t EventKey = 7;
} // namespace

bool RecordingRun::feed(uint16_t type, uint16_t sequence, uint64_t ms, uint32_t kind, uint32_t argument,
                        uint32_t length) {
    std::vector<uint8_t>& bytes = _payloads.emplace_back(length);
    for (uint32_t i = 0; i < length; ++i) {
        // The content depends only on time, position and type, and wraps at 256: at 1000 ms byte 0
        // is 200 plus the type.
        bytes[i] = static_cast<uint8_t>(ms * 13 + i * 7 + type);
    }
    if (type == Recorder::TextIn) {
        const std::string line = "ITEM " + std::to_string(ms);
        bytes.assign(line.begin(), line.end());
        bytes.push_back(0);
    }
    MediaElement media;
    media.setMediaType(type);
    media.setSequence(sequence);
    media.setStreamID(1);
    media.setChannelMask(BitMask32(1));
    media.setSecondaryMask(BitMask32(1));
    media.setDateTime(DateTime(2024, 9, 1, 10, 0, 0, 0).addSeconds(static_cast<int64_t>(ms / 1000)));
    media.setClockRate(type == Recorder::Audio ? 8000 : 90000);
    media.setTimeStamp(type == Recorder::Audio ? ms * 8 : ms * 90);
    media.setPayloadLength(static_cast<uint32_t>(bytes.size()));
    media.setPayload(bytes.data());
    const bool accepted = _recorder.acceptMedia(media, kind, argument, true);
    // Rejected frames and those without an ID are left out; the last value marks pre-event frames.
    if (accepted && media.mediaID() != 0 && (type == Recorder::Video || type == Recorder::Audio)) {
        _fed[media.mediaID()] = {type, bytes, kind == Recorder::PreEvent};
        _lastFed = media.mediaID();
    }
    return accepted;
}

void RecordingRun::record(Storage& storage, bool overwrite) {
    // The recorder's threads read the clock while this loop moves it.
    std::atomic<uint64_t> ms = _start * 1000ull;
    platform::sys::setTickSource([&ms] { return static_cast<uint32_t>(ms.load() + 100000); });
    try {
        _recorder.start(&storage, 16, true);
        _recorder.setOverwriteMode(overwrite);
        _recorder.setPreEventSeconds(1);
        // ms is set afresh for each second because three steps of 333 give only 999, and the loss
        // would add up.
        for (uint32_t s = 0; s < _seconds; ++s, ms = (_start + s) * 1000ull) {
            // The settings are applied again after the restart, and _lastBeforeStop keeps the last
            // ID of the first half.
            if (s == _seconds / 2) {
                _recorder.stop();
                _lastBeforeStop = _lastFed;
                _recorder.start(&storage, 16, true);
                _recorder.setOverwriteMode(overwrite);
                _recorder.setPreEventSeconds(1);
            }
            // Every fourth second waits as pre-event recording; the next one's key frame triggers it.
            const bool waiting = _preEvent && s % 4 == 1;
            const bool trigger = _preEvent && s % 4 == 2;
            if (trigger) {
                // The event goes in ahead of the second's frames, under the same key that the
                // video frames carry.
                EventElement event;
                event.setType(2);
                event.setChannel(BitMask32(1));
                _recorder.acceptEvent(event, EventKey);
            }
            for (uint16_t i = 0; i < FramesPerSecond; ++i, ms += 1000 / FramesPerSecond) {
                const uint32_t kind = waiting ? Recorder::PreEvent
                                      : trigger && i == 0 ? Recorder::RecordAndTrigger
                                                          : Recorder::Record;
                // The first frame of a second has the full length, the others a third of it.
                feed(Recorder::Video, i, ms, kind, EventKey, _videoLength / (i == 0 ? 1 : 3));
                feed(Recorder::Audio, i, ms + 20, waiting ? Recorder::PreEvent : Recorder::Record, 0, 160);
            }
            if (!waiting) {
                feed(Recorder::TextIn, 0, ms + 40, Recorder::Record, 0, 0);
                feed(Recorder::Data, 0, ms + 60, Recorder::Record, 0, 96);
            }
        }
        _recorder.stop();
    } catch (const Exception&) {
        // The device failed: whatever was written stays as it is.
    }
    // Reached after a failure as well. The clock source refers to the local ms, so it must be
    // removed before this function returns.
    _recorder.clearPending();
    platform::sys::setTickSource(nullptr);
}
