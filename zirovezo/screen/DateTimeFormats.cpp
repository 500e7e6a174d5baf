/*
 * Maps format numbers to strftime-style texts and holds the two current choices for the whole
 * process. The choices are separate atomics, so each can be read without a lock, but a reader that
 * takes both may see a new date format with an old time format.
 */
#include "zirovezo/screen/DateTimeFormats.h"

#include <atomic>
#include <iterator>

namespace {
// The position in the table is the format value, so entries must not be reordered.
constexpr const char* kDateFormats[] = {
    "%Y-%m-%d", "%Y.%m.%d", "%Y/%m/%d", "%m-%d-%Y", "%m.%d.%Y", "%m/%d/%Y", "%d-%m-%Y", "%d.%m.%Y", "%d/%m/%Y",
    "%y-%m-%d", "%y.%m.%d", "%y/%m/%d", "%m-%d-%y", "%m.%d.%y", "%m/%d/%y", "%d-%m-%y", "%d.%m.%y", "%d/%m/%y",
};
constexpr const char* kTimeFormats[] = {"%H:%M", "%H:%M:%S", "%I:%M %p", "%I:%M:%S %p", "%p %I:%M", "%p %I:%M:%S"};
constexpr int32_t kDefaultTimeFormat = 1;

// The texts are literals, so the pair is two pointers.
std::atomic<const char*> dateFormat{kDateFormats[0]};
std::atomic<const char*> timeFormat{kTimeFormats[kDefaultTimeFormat]};
} // namespace

// Values 0 to 17 pick an entry; -1 or 18 gives the first one.
const char* dateFormatText(int32_t value) {
    return value >= 0 && value < static_cast<int32_t>(std::size(kDateFormats)) ? kDateFormats[value] : kDateFormats[0];
}

// Outside 0 to 5 the answer is entry 1, the 24-hour time with seconds.
const char* timeFormatText(int32_t value) {
    return value >= 0 && value < static_cast<int32_t>(std::size(kTimeFormats)) ? kTimeFormats[value]
                                                                                : kTimeFormats[kDefaultTimeFormat];
}

void setDateFormat(int32_t value) { dateFormat = dateFormatText(value); }
void setTimeFormat(int32_t value) { timeFormat = timeFormatText(value); }
const char* currentDateFormat() { return dateFormat.load(); }
const char* currentTimeFormat() { return timeFormat.load(); }
