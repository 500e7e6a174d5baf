#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "basekit/AssertionFailException.h"

class PageType;
class Storage;

// The lines the correction writes about what it cuts and repairs.
namespace correction {

// "[CORRECTION] text" into the storage log, flushed at once.
void log(Storage* storage, const std::string& text);
void logError(Storage* storage, const std::string& text);
// The text to the process log handler (debug level), the storage log and, when asked, the debug output.
void report(Storage* storage, const std::string& text, bool debugOutput);
// printf-style text.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string typeText(const PageType& type);
// Gives the page back to the storage's free pages (a page listed already only checked), flushes the
// allocator and answers the line to report: the freed or the already-listed pattern with the number.
std::string giveBack(Storage* storage, uint32_t number, const char* freed, const char* already);
// Visits every type of the super block's track list once, also one that moves into the place of an
// entry the visit removed.
void forEachTrackOnce(Storage* storage, const std::function<void(const PageType&)>& visit);

} // namespace correction

// Checks an invariant of the correction while the process-wide switch is on; the failure carries the
// expression text given.
#define CORRECTION_CHECK(condition, expression)                                                               \
    do {                                                                                                   \
        if (assertionsEnabled() && !(condition)) {                                                         \
            throw AssertionFailException(__FILE__, __LINE__, __PRETTY_FUNCTION__, expression);             \
        }                                                                                                  \
    } while (false)
