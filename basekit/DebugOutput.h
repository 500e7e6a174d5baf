#pragma once

#include <cstddef>
#include <cstdint>

class Exception;

// Developer diagnostics to the debugger output: one system write per call, at most 255 characters.
void debugPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void debugPrintln(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void debugPrintNewline();
// The exception's text form, written as data (a percent sign in it stays as it is).
void debugPrintException(const Exception& exception);
void debugPrintExceptionln(const Exception& exception);
// Two upper-case hexadecimal digits and the separator per byte, one write per byte.
void debugHexDump(const uint8_t* bytes, size_t count, const char* separator);
void debugPrintInt64(int64_t value);
void debugPrintUInt64(uint64_t value);
void debugPrintInt64ln(int64_t value);
void debugPrintUInt64ln(uint64_t value);

// Appends at most 2047 characters to an open notepad; answers its handle, or 0 when none is open.
uintptr_t notepadPrintf(const char* title, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
uintptr_t notepadPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Standard output.
void consolePrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The level (1 to 7) selects a colour tag; the text is written without it.
void consolePrintLevel(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The tag of a level 1 to 7 ("[RED]" to "[WHITE]"), "" for any other.
const char* consoleLevelTag(int level);

// '0'..'9', 'A'..'F' for 0..15.
char hexDigit(int value);
