/*
 * Keeps selection and time in step: select holds a time only for kGivenTime and clears it
 * otherwise, also on reset.
 */
#include "zezoz2/PendingPlayback.h"

void PendingPlayback::select(int32_t what, const DateTime& at) {
    selection = what;
    time = what == kGivenTime ? at : DateTime::invalid();
}

void PendingPlayback::reset() {
    searchMode = kCalendarSearch;
    select(kLatest);
    state.mode = PlaybackCommandState::kStopped;
    state.speed = 0;
    state.forward = false;
}
