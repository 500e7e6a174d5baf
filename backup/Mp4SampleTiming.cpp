/*
 * Turns time stamps into run-length coded sample durations. A sample's duration is known only when
 * the next stamp arrives, so addSample always appends the duration of the sample before, and
 * finish must be called once after the last one.
 */
#include "backup/Mp4SampleTiming.h"

void Mp4SampleTiming::append(uint64_t delta, TimeToSampleBox& table) {
    // Equal neighbours share one entry: durations 40, 40, 40, 80 become (3, 40) and (1, 80).
    if (!table.entries.empty() && table.entries.back()[1] == delta && delta <= 0xFFFFFFFFull) {
        ++table.entries.back()[0];
    } else {
        table.entries.push_back({1, delta});
    }
    _previousDelta = delta;
    _duration += delta;
}

void Mp4SampleTiming::addSample(uint64_t stamp, uint32_t timeScale, TimeToSampleBox& table) {
    if (timeScale != 0) {
        _mediaTimeScale = timeScale <= kMillisecondScale ? timeScale : kMillisecondScale;
    }
    if (!_started) {
        _started = true;
        _previousStamp = stamp;
        _anchorStamp = stamp;
        _anchorSum = 0;
        return;
    }
    const uint64_t repeated = _previousDelta != 0 ? _previousDelta : 1;
    uint64_t delta = 0;
    bool reanchor = true;
    // Testing for a zero time scale first also keeps it out of the division below.
    if (timeScale == 0 || stamp < _previousStamp) {
        delta = repeated;
    } else if (stamp == _previousStamp) {
        delta = 1;
    } else if (stamp - _previousStamp > 2ull * timeScale) {
        delta = timeScale <= kMillisecondScale ? timeScale : kMillisecondScale;
    } else if (timeScale <= kMillisecondScale) {
        delta = stamp - _previousStamp;
    } else {
        // The sum that stands for this stamp, to the nearest millisecond since the anchor.
        const unsigned __int128 elapsed =
            static_cast<unsigned __int128>(stamp - _anchorStamp) * kMillisecondScale;
        // Rounding the whole distance from the anchor keeps errors from adding up: at 90000 units
        // per second, steps of 3003 last 33, 34 and 33.
        const uint64_t target = _anchorSum + static_cast<uint64_t>((elapsed + timeScale / 2) / timeScale);
        delta = target > _duration ? target - _duration : 1;
        reanchor = false;
    }
    append(delta, table);
    _previousStamp = stamp;
    // The fixed durations break the link between stamps and sum, so counting restarts from here.
    if (reanchor) {
        _anchorStamp = stamp;
        _anchorSum = _duration;
    }
}

void Mp4SampleTiming::finish(TimeToSampleBox& table) {
    if (_started) {
        append(_previousDelta != 0 ? _previousDelta : 1, table);
    }
}
