/*
 * Provides the correction code with its log lines, its way of freeing pages and its walk over the
 * track list. report() sends a line to several outputs, format() and typeText() build the text,
 * and giveBack() returns its line so that the caller chooses where it goes.
 */
#include "vazava/util/CorrectionLog.h"

#include <cstdarg>
#include <cstdio>
#include <set>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "protocol/util/DefaultLogHandler.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/Storage.h"

namespace correction {

constexpr uint32_t DebugLevel = 4;

void log(Storage* storage, const std::string& text) {
    storage->logInfo(("[CORRECTION] " + text).c_str(), true);
}

void logError(Storage* storage, const std::string& text) {
    storage->logError(("[CORRECTION] " + text).c_str(), true);
}

void report(Storage* storage, const std::string& text, bool debugOutput) {
    // The process handler is optional; the storage log gets the line either way.
    if (ILogHandler* handler = DefaultLogHandler::instance()) {
        handler->log(DebugLevel, text.c_str(), "");
    }
    storage->logInfo(text.c_str(), true);
    if (debugOutput) {
        debugPrintln("%s", text.c_str());
    }
}

std::string format(const char* pattern, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, pattern);
    // Text is cut to 1023 characters plus the terminator, so a longer line loses its end.
    std::vsnprintf(text, sizeof(text), pattern, arguments);
    va_end(arguments);
    return text;
}

std::string typeText(const PageType& type) {
    FormatableBuffer<16> text;
    return type.toText(text);
}

std::string giveBack(Storage* storage, uint32_t number, const char* freed, const char* already) {
    IFreePageAllocator* freePage = storage->freePageAllocator();
    std::string text;
    if (freePage->isFree(number)) {
        // Freeing a listed page a second time is avoided; it is only checked, and that only while
        // assertions are on.
        CORRECTION_CHECK(freePage->consumable(number), "freePage->consumable(pageNumber)");
        text = format(already, number);
    } else {
        freePage->free(number);
        text = format(freed, number);
    }
    freePage->flush();
    return text;
}

// Scans from index 0 again after each visit, because the visit may change the list. With tracks A,
// B, C, removing A moves another entry into slot 0, which a running index would skip. The walk
// ends when a whole scan finds no new type.
void forEachTrackOnce(Storage* storage, const std::function<void(const PageType&)>& visit) {
    SuperBlock* superBlock = storage->superBlock();
    std::set<PageType> visited;
    for (;;) {
        TrackListItem item;
        bool found = false;
        for (uint32_t i = 0; i < superBlock->trackCount() && !found; ++i) {
            superBlock->readTrackAt(i, item);
            // insert() reports true only for a type not seen before, which also stops the scan
            // with that entry in item.
            found = visited.insert(item.pageType()).second;
        }
        if (!found) {
            return;
        }
        visit(item.pageType());
    }
}

} // namespace correction
