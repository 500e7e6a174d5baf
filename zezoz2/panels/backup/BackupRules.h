#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"
#include "basekit/Interval.h"

// The rules of the main window's backups: which formats its backup menu offers, where a backup's interval
// starts, the system-log line of a backup and the texts of its result.
namespace BackupRules {
// Backup menu entries; each is also the row of the backup it starts.
constexpr int32_t kMp4Item = 0;
constexpr int32_t kStorageItem = 1;
constexpr int32_t kExeItem = 2;
constexpr int32_t kAviItem = 3;

// The menu's entries in order. With a recorder in playback (a product code) MP4 when offered and the model
// can, else AVI when offered; on a local file AVI first, else MP4; otherwise each offered. Then the storage
// format and the self-playing file.
std::vector<int32_t> menuItems(bool mp4Offered, bool aviOffered, int32_t productCode, bool localFile);

// The interval's reference: the selected moment; without a time of day in it the selected date at the
// time of day of now; without a date either, today at that time.
DateTime referenceTime(const DateTime& selected, const Date& selectedDate, const DateTime& now);

// Where each section's recording lies within a backup's interval: from the first to the last of its
// intervals that meet the backup's, held to the backup's ends. Sections with none are left out.
std::map<int32_t, Interval> sectionSpans(const std::map<uint32_t, std::vector<Interval>>& sections,
                                         const Interval& backup);

// "from ~ to (cameras) kind file", held to 255 bytes: the dates in the log's date format (strftime-style)
// with 24-hour times, the kind of the control's backup type (0 STRG, 1 MP4, 2 EXE, 3 AVI) and the file written.
std::string logLine(const DateTime& from, const DateTime& to, const BitMask32& cameras, const char* dateFormat,
                    int32_t type, const std::string& file);

struct ResultLines {
    bool success;
    const char* firstKey;
    // Null for an empty second line.
    const char* secondKey;
};
// The language keys the progress dialog shows for a backup result code.
ResultLines resultLines(int32_t result);

// The system-log entry of a finished backup: its line, followed for a cancelled or failed one by the texts
// its result shows (looked up by key, in the ANSI code page); information, warning when cancelled, error
// when failed.
struct LogEntry {
    std::string message;
    int32_t level;
};
LogEntry logEntry(const std::string& line, int32_t result, const std::function<std::string(const char*)>& text);
} // namespace BackupRules
