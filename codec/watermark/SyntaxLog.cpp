/*
 * Stores syntax elements in one fixed block and returns their indices, with 0 for an element that
 * was not stored.
 */
#include "codec/watermark/SyntaxLog.h"

void SyntaxLog::allocate() {
    _entries = std::make_unique<SyntaxLogEntry[]>(Capacity);
    _next = 1;
}

void SyntaxLog::release() {
    _entries.reset();
    _next = 1;
}

int32_t SyntaxLog::add(int32_t value, int32_t length) {
    // A log without memory answers like a full one.
    if (!_entries || _next >= Capacity) {
        return 0;
    }
    _entries[_next] = SyntaxLogEntry{value, length};
    return _next++;
}
