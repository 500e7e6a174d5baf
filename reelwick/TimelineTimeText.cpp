/*
 * Formats times for the timeline from the settings' pattern, which is fetched anew on each call,
 * so a changed setting shows in the next text.
 */
#include "reelwick/TimelineTimeText.h"

#include "basekit/CalendarFormat.h"
#include "uikit/AppConstants.h"

namespace {
std::string timePattern() {
    const AppConstants& constants = *AppConstants::getInstance();
    return constants.getTimeFormat(constants.getTimeFormatId());
}

// Widens byte by byte without decoding, which is exact for ASCII text.
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}
} // namespace

std::wstring rulerTimeText(const DateTime& time) {
    std::string pattern = timePattern();
    // "%H:%M:%S" becomes "%H:%M"; a pattern without ":%S" is used unchanged.
    if (const size_t seconds = pattern.find(":%S"); seconds != std::string::npos) {
        pattern.erase(seconds, 3);
    }
    return wide(formatDateTime(pattern.c_str(), time));
}

std::wstring toolTipTimeText(const DateTime& time) {
    return wide(formatDateTime(("%Y/%m/%d " + timePattern()).c_str(), time));
}
