/*
 * Holds the edition's defaults in atomics, so that threads can read them without a lock; until
 * set() runs, the getters answer the initial values below.
 */
#include "appdata/SetupDefaults.h"

#include <atomic>

namespace {
std::atomic<int32_t> languageDefault{1033};
std::atomic<int32_t> dateFormatDefault{0};
std::atomic<int32_t> timeFormatDefault{0};
std::atomic<bool> sitePanelVisibleDefault{false};
} // namespace

int32_t SetupDefaults::language() {
    return languageDefault;
}
int32_t SetupDefaults::dateFormat() {
    return dateFormatDefault;
}
int32_t SetupDefaults::timeFormat() {
    return timeFormatDefault;
}
bool SetupDefaults::sitePanelVisible() {
    return sitePanelVisibleDefault;
}

// The four stores are separate, so this belongs before the first reader starts.
void SetupDefaults::set(int32_t language, int32_t dateFormat, int32_t timeFormat, bool sitePanelVisible) {
    languageDefault = language;
    dateFormatDefault = dateFormat;
    timeFormatDefault = timeFormat;
    sitePanelVisibleDefault = sitePanelVisible;
}
