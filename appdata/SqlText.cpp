/*
 * Formats each piece with SQLite's own printf and adds the result to the text.
 */
#include "appdata/SqlText.h"

#include <cstdarg>
#include <new>

#include <sqlite3.h>

namespace {
void appendFormatted(std::string& text, const char* fmt, va_list args) {
    // SQLite allocates the piece: null means no memory, and it must go back through sqlite3_free.
    char* piece = sqlite3_vmprintf(fmt, args);
    if (!piece) {
        throw std::bad_alloc();
    }
    text += piece;
    sqlite3_free(piece);
}
} // namespace

SqlText::SqlText(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    appendFormatted(_text, fmt, args);
    va_end(args);
}

void SqlText::append(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    appendFormatted(_text, fmt, args);
    va_end(args);
}
