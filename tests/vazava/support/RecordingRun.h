#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "vazava/Recorder.h"

class Storage;

// A recording fed through the recorder as a recorder's channel would: video groups with audio, text-in
// and data frames, events, a pre-event window with its trigger, and one stop midway. It keeps what it
// handed over, so that a test can tell what a storage must still hold after a crash.
class RecordingRun {
public:
    struct Fed {
        uint16_t type;
        std::vector<uint8_t> bytes;
        bool preEvent;
    };

    // The run covers seconds from its start second on; without pre-event recording every second records.
    explicit RecordingRun(uint32_t seconds, uint32_t start = 0, bool preEvent = true, uint32_t videoLength = 20000)
        : _seconds(seconds), _start(start), _preEvent(preEvent), _videoLength(videoLength) {}

    // Feeds the whole run; an exception of the storage ends it (the machine stops there).
    void record(Storage& storage, bool overwrite);

    // Video and audio frames by media ID.
    const std::map<uint64_t, Fed>& fed() const { return _fed; }
    // The last media ID handed over before the stop midway completed; 0 when it did not.
    uint64_t lastBeforeStop() const { return _lastBeforeStop; }

private:
    bool feed(uint16_t type, uint16_t sequence, uint64_t ms, uint32_t kind, uint32_t argument, uint32_t length);

    uint32_t _seconds;
    uint32_t _start;
    bool _preEvent;
    uint32_t _videoLength;
    Recorder _recorder;
    std::map<uint64_t, Fed> _fed;
    std::list<std::vector<uint8_t>> _payloads;
    uint64_t _lastBeforeStop = 0;
    uint64_t _lastFed = 0;
};
