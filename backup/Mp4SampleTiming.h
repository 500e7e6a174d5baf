#pragma once

#include <cstdint>

#include "backup/Mp4SampleTables.h"

// The durations of a track's samples from their time stamps, each appended to the time-to-sample table
// as the duration of the sample before. Stamps of a time scale up to 1000 are the media's units; above,
// the media counts milliseconds, and the durations' running sum follows the stamps to the nearest
// millisecond. In both: an equal stamp lasts 1, a stamp behind the previous repeats the previous duration,
// a step beyond 2 s lasts 1 s; a frame without a time scale repeats the previous duration.
class Mp4SampleTiming {
public:
    void reset() { *this = Mp4SampleTiming(); }
    void addSample(uint64_t stamp, uint32_t timeScale, TimeToSampleBox& table);
    // The last sample lasts as long as the one before (a lone sample 1 unit), so that the media's duration
    // holds it.
    void finish(TimeToSampleBox& table);

    uint32_t mediaTimeScale() const { return _mediaTimeScale; }
    // In media units.
    uint64_t duration() const { return _duration; }

private:
    static constexpr uint32_t kMillisecondScale = 1000;

    void append(uint64_t delta, TimeToSampleBox& table);

    bool _started = false;
    uint64_t _previousStamp = 0;
    uint64_t _previousDelta = 0;
    uint64_t _duration = 0;
    // Where the milliseconds are counted from: a stamp and the running sum at it.
    uint64_t _anchorStamp = 0;
    uint64_t _anchorSum = 0;
    uint32_t _mediaTimeScale = kMillisecondScale;
};
