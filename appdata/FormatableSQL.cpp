/*
 * Owns one text allocated by SQLite's printf and releases it with sqlite3_free, the matching
 * deallocator.
 */
#include "appdata/FormatableSQL.h"

#include <cstdarg>

#include <sqlite3.h>

FormatableSQL::FormatableSQL(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    _text = sqlite3_vmprintf(fmt, args);
    va_end(args);
}

FormatableSQL::~FormatableSQL() {
    sqlite3_free(_text);
}

void FormatableSQL::format(const char* fmt, ...) {
    // Ends the life of pointers that getString returned earlier.
    sqlite3_free(_text);
    va_list args;
    va_start(args, fmt);
    _text = sqlite3_vmprintf(fmt, args);
    va_end(args);
}
