#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "zezoz2/PlaybackCommandState.h"

// What the next playback data selects and how the operator plays: the search panel in use, the recording
// to select once the calendar and the day's time slices arrive, the playback buttons' state and a time
// given with the connection (used once).
struct PendingPlayback {
    enum SearchMode : int32_t { kCalendarSearch = 0, kEventSearch = 1, kTextInSearch = 2 };
    enum Selection : int32_t { kLatest = 0, kEarliest = 1, kGivenTime = 2 };

    // The selection, with the time for kGivenTime (else none).
    void select(int32_t what, const DateTime& at = DateTime::invalid());
    // Back to the state of no connection: calendar search, the latest recording, stopped, no time.
    void reset();

    int32_t searchMode = kCalendarSearch;
    int32_t selection = kLatest;
    PlaybackCommandState state;
    DateTime time = DateTime::invalid();
};
