#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "basekit/DateTime.h"
#include "protocol/util/PagePosition.h"
#include "vazava/MediaElement.h"
#include "vazava/TimelineElement.h"

class Storage;

// One frame to record: its kind, place in its group, channels, time and payload length.
struct Frame {
    uint16_t type = 0; // 0 video, 1 audio
    uint16_t sequence = 0;
    uint32_t mask = 1;
    DateTime time;
    uint32_t length = 100;
    uint32_t stream = 7;
};

// Records frames as the recorder does (media track, then timeline and table), keeping each stored
// frame's payload, media position and timeline position by media ID.
class RecordingWriter {
public:
    struct Stored {
        std::vector<uint8_t> payload;
        PagePosition media;
        PagePosition timeline;
    };

    explicit RecordingWriter(Storage& storage) : _storage(storage) {}

    // The timeline position; page 0 when the timeline refused the frame.
    PagePosition write(const Frame& frame);
    // count seconds from start, each a video group of frames (key frame first) followed by one audio frame.
    void writeGroups(const DateTime& start, uint32_t seconds, uint32_t framesPerSecond, uint32_t mask = 1,
                     uint32_t length = 100);

    // The payload of the media record at a position, read back through the page cache (following the
    // next link when it spills).
    static std::vector<uint8_t> readPayload(Storage& storage, const PagePosition& position, uint32_t length);
    static uint8_t patternByte(uint64_t id, uint32_t i) {
        return static_cast<uint8_t>(id * 131 + i * 7 + (i >> 9));
    }

    const std::map<uint64_t, Stored>& stored() const { return _stored; }

private:
    Storage& _storage;
    std::map<uint64_t, Stored> _stored;
};

// The timeline elements of a storage, first to last, read through the track list.
std::vector<TimelineElement> storedTimeline(Storage& storage);
