/*
 * Gives an event's type code its text and image through one table, and formats its time in the
 * current patterns. The code is the index into the table, so moving or inserting a row changes the
 * meaning of the codes after it.
 */
#include "quvelcallback2/EventTypes.h"

#include <iterator>

#include "basekit/CalendarFormat.h"
#include "lnf/LanguageIdentifier.h"
#include "uikit/AppConstants.h"

namespace {
// Types may share an image: codes 4, 7, 9 and 14 all give 7.
struct EventType {
    const char* key;
    int32_t image;
};

// By type code, 0 to 19.
constexpr EventType kEventTypes[] = {
    {"IDS_SENSOR", 2},
    {"IDS_MOTION", 3},
    {"IDS_VIDEO_LOSS", 4},
    {"IDS_TEXT_IN", 5},
    {"IDS_SMART_DISK_BAD", 7},
    {"IDS_SMART_TEMPERATURE", 8},
    {"IDS_RECORD_BAD", 9},
    {"IDS_RECORD_DISK_BAD", 7},
    {"IDS_RECORD_DISK_FULL", 6},
    {"IDS_ARCHIVE_DISK_BAD", 7},
    {"IDS_ARCHIVE_DISK_FULL", 6},
    {"IDS_GSENSOR", 11},
    {"IDS_FAN_FAIL", 10},
    {"IDS_PANIC", 1},
    {"IDS_HDD_CONNECTION_ERROR", 7},
    {"IDS_VIDEO_IN", 12},
    {"IDS_NO_STORAGE", 9},
    {"IDS_IP_CAMERA", 13},
    {"IDS_MOTION_STAY", 14},
    {"IDS_SABOTAGE", 15},
};

const EventType* find(int32_t type) {
    // Codes 0 to 19 give a row; -1 or 20 gives null, which the callers turn into an empty text or
    // image 0.
    return type >= 0 && type < static_cast<int32_t>(std::size(kEventTypes)) ? &kEventTypes[type] : nullptr;
}
} // namespace

std::wstring eventTypeText(int32_t type) {
    const EventType* known = find(type);
    return known ? LanguageIdentifier::getInstance()->getTable().getString(known->key) : std::wstring();
}

int32_t eventTypeImage(int32_t type) {
    const EventType* known = find(type);
    return known ? known->image : 0;
}

std::string eventTimeText(const DateTime& dateTime) {
    if (dateTime == DateTime::invalid()) {
        return std::string();
    }
    const AppConstants& constants = *AppConstants::getInstance();
    // Put together at each call, so format ids set by the log dialog hold from the next text on.
    const std::string pattern = std::string(constants.getDateFormat(constants.getDateFormatId())) + " " +
                                constants.getTimeFormat(constants.getTimeFormatId());
    return formatDateTime(pattern.c_str(), dateTime);
}
