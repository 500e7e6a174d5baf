/*
 * Holds the decisions behind a backup as functions without state of their own: the menu's formats,
 * the reference time, the recorded span of each section, and the log text and result texts.
 * Results are returned as values or language keys, so showing and storing them is left to the
 * caller. The log entry builds on the other rules: logLine makes the line, and logEntry extends it
 * with the texts that resultLines picks for the result code.
 */
#include "zezoz2/panels/backup/BackupRules.h"

#include <iterator>
#include <optional>

#include "appdata/SystemLogger.h"
#include "basekit/CalendarFormat.h"
#include "basekit/FormatableBuffer.h"
#include "platform/sys/CodePage.h"
#include "zezoz2/panels/backup/CameraMaskText.h"
#include "zezoz2/MainWindowUtilities.h"

namespace BackupRules {
namespace {
constexpr int32_t kCancelled = 1;

bool isValidDate(const Date& date) {
    // The reserved invalid word is ruled out before the single fields are looked at.
    return date.getWord() != Date::kInvalidWord && date.getYear() >= 100 && date.getYear() <= 9999 &&
           date.getMonth() >= 1 && date.getMonth() <= 12 && date.getDay() >= 1 && date.getDay() <= 31;
}

bool isValidTime(const Time& time) {
    return time.getWord() != Time::kInvalidWord && time.getHour() <= 23 && time.getMinute() <= 59 &&
           time.getSecond() <= 59;
}
} // namespace

std::vector<int32_t> menuItems(bool mp4Offered, bool aviOffered, int32_t productCode, bool localFile) {
    std::vector<int32_t> items;
    if (productCode != 0) {
        // With a product code at most one of the two is listed. If both are offered but the model
        // cannot do MP4, the menu is AVI, storage, self-playing file.
        if (mp4Offered && MainWindowUtilities::supportsMp4Backup(productCode)) {
            items.push_back(kMp4Item);
        } else if (aviOffered) {
            items.push_back(kAviItem);
        }
    } else if (localFile) {
        if (aviOffered) {
            items.push_back(kAviItem);
        } else if (mp4Offered) {
            items.push_back(kMp4Item);
        }
    } else {
        if (mp4Offered) {
            items.push_back(kMp4Item);
        }
        if (aviOffered) {
            items.push_back(kAviItem);
        }
    }
    // These two do not depend on the offers, so the menu is never empty.
    items.push_back(kStorageItem);
    items.push_back(kExeItem);
    return items;
}

DateTime referenceTime(const DateTime& selected, const Date& selectedDate, const DateTime& now) {
    if (isValidDate(selected.getDate()) && isValidTime(selected.getTime())) {
        return selected;
    }
    // The date inside the selected moment is not used once its time is invalid; the separate
    // selected date takes its place.
    const Date day = isValidDate(selectedDate) ? selectedDate : now.getDate();
    return DateTime(day, now.getTime());
}

std::map<int32_t, Interval> sectionSpans(const std::map<uint32_t, std::vector<Interval>>& sections,
                                         const Interval& backup) {
    std::map<int32_t, Interval> spans;
    for (const auto& [id, intervals] : sections) {
        std::optional<DateTime> first;
        std::optional<DateTime> last;
        for (const Interval& interval : intervals) {
            // Both comparisons are strict, so an interval that merely touches an end of the backup
            // still counts, and may give a span of zero length.
            if (interval.getEnd() < backup.getBegin() || backup.getEnd() < interval.getBegin()) {
                continue;
            }
            // Each interval is cut to the backup before it widens the span, and the intervals may
            // come in any order. For a backup from 10:00 to 12:00, recordings 9:30 to 10:15 and
            // 11:00 to 11:20 give 10:00 to 11:20, with the gap included.
            const DateTime& begin = interval.getBegin() < backup.getBegin() ? backup.getBegin() : interval.getBegin();
            const DateTime& end = backup.getEnd() < interval.getEnd() ? backup.getEnd() : interval.getEnd();
            if (!first || begin < *first) {
                first = begin;
            }
            if (!last || *last < end) {
                last = end;
            }
        }
        if (first) {
            spans.emplace(static_cast<int32_t>(id), Interval(*first, *last));
        }
    }
    return spans;
}

std::string logLine(const DateTime& from, const DateTime& to, const BitMask32& cameras, const char* dateFormat,
                    int32_t type, const std::string& file) {
    const auto moment = [dateFormat](const DateTime& value) {
        return formatDate(dateFormat, value.getDate()) + formatTime(" %H:%M:%S", value.getTime());
    };
    // By the control's backup type.
    static constexpr const char* kKinds[] = {"STRG", "MP4", "EXE", "AVI"};
    // A type outside 0 to 3 gives an empty kind, which leaves two spaces before the file.
    const char* kind = type >= 0 && type < static_cast<int32_t>(std::size(kKinds)) ? kKinds[type] : "";
    FormatableBuffer<256> line;
    // The file comes last, so it is the first part to suffer when the line is too long. The
    // temporary strings behind the pointers live until the call is complete.
    line.append("%s ~ %s (%s) %s %s", moment(from).c_str(), moment(to).c_str(),
                platform::sys::wideToUtf8(channelMaskText(cameras)).c_str(), kind, file.c_str());
    return line.getString();
}

ResultLines resultLines(int32_t result) {
    switch (result) {
    case 0: return {true, "IDS_MSG_COMPLETED", nullptr};
    case kCancelled: return {false, "IDS_MSG_CANCEL", nullptr};
    case 2: case 3: return {false, "IDS_MSG_FAIL", "IDS_MSG_SPACE_SHORT"};
    case 4: return {false, "IDS_MSG_FAIL", "IDS_DATA_HAS_BEEN_OVERWRITTEN"};
    case 5: return {false, "IDS_MSG_FAIL", "IDS_DATA_WRITE_FAIL"};
    case 7: return {false, "IDS_MSG_FAIL", "IDS_NO_RECORDING_DATA"};
    case 8: return {false, "IDS_MSG_FAIL", "IDS_NETWORK_DOWN"};
    case 9: return {false, "IDS_MSG_FAIL", "IDS_NETWORK_ERROR"};
    // Code 6 and unknown codes show the general failure text without a reason.
    default: return {false, "IDS_MSG_FAIL", nullptr};
    }
}

LogEntry logEntry(const std::string& line, int32_t result, const std::function<std::string(const char*)>& text) {
    const ResultLines lines = resultLines(result);
    // A success is logged as the bare line and looks up no text.
    if (lines.success) {
        return {line, SystemLogger::kInformation};
    }
    std::string message = line + " " + text(lines.firstKey);
    // The second key may be null and must not reach the lookup. Result 7 appends the failure text
    // and the reason as an error; result 1 appends only the cancel text, as a warning.
    if (lines.secondKey) {
        message += " " + text(lines.secondKey);
    }
    return {message, result == kCancelled ? SystemLogger::kWarning : SystemLogger::kError};
}
} // namespace BackupRules
