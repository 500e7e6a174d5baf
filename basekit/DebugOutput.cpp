/*
 * Formats diagnostic text and sends it to one of three outlets: the debugger output, an open
 * notepad or standard output. The debugger functions meet in debugPrint or vdebugPrint, which
 * format into a fixed line on the stack. The notepad functions share vnotepadPrintf. The console
 * functions write through stdio and flush before they return.
 */
#include "basekit/DebugOutput.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include <unistd.h>

#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"
#include "platform/sys/DebugSink.h"

namespace {
// Counts the terminating zero, so 255 characters of text fit.
constexpr int kLineSize = 256;

void vdebugPrint(const char* fmt, va_list args) {
    char line[kLineSize];
    // Longer text is cut to the buffer, not split over several writes.
    std::vsnprintf(line, sizeof line, fmt, args);
    line[kLineSize - 1] = '\0';
    platform::sys::debugOutput(line);
}

void writeException(const Exception& exception) {
    FormatableBuffer<kLineSize> text;
    exception.toString(text);
    // The text passes as an argument, not as the format: a "%s" inside a message would otherwise
    // make the formatter read arguments that were not given.
    debugPrint("%s", text.getString());
}

uintptr_t vnotepadPrintf(const char* title, const char* fmt, va_list args) {
    // The notepad is looked up before any formatting, so with none open the call ends early with
    // 0.
    const uintptr_t notepad = platform::sys::findNotepad(title ? title : "");
    if (notepad == 0) {
        return 0;
    }
    FormatableBuffer<2048> text;
    text.vformat(fmt, args);
    platform::sys::notepadAppend(notepad, text.getString());
    return notepad;
}
} // namespace

void debugPrint(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vdebugPrint(fmt, args);
    va_end(args);
}

// The newline is a second write, so a text cut at 255 characters still ends its line, but output
// of another thread can land between the two.
void debugPrintln(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vdebugPrint(fmt, args);
    va_end(args);
    debugPrintNewline();
}

void debugPrintNewline() { platform::sys::debugOutput("\n"); }

void debugPrintException(const Exception& exception) { writeException(exception); }

void debugPrintExceptionln(const Exception& exception) {
    writeException(exception);
    debugPrintNewline();
}

// The high half of the byte goes first: 0x3F with separator " " prints "3F ". A null separator
// prints nothing between bytes.
void debugHexDump(const uint8_t* bytes, size_t count, const char* separator) {
    for (size_t i = 0; i < count; ++i) {
        debugPrint("%c%c%s", hexDigit(bytes[i] >> 4), hexDigit(bytes[i] & 0x0F), separator ? separator : "");
    }
}

void debugPrintInt64(int64_t value) { debugPrint("%" PRId64, value); }
void debugPrintUInt64(uint64_t value) { debugPrint("%" PRIu64, value); }
// Here the newline is part of the format, so number and line end go out in one write.
void debugPrintInt64ln(int64_t value) { debugPrint("%" PRId64 "\n", value); }
void debugPrintUInt64ln(uint64_t value) { debugPrint("%" PRIu64 "\n", value); }

uintptr_t notepadPrintf(const char* title, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const uintptr_t notepad = vnotepadPrintf(title, fmt, args);
    va_end(args);
    return notepad;
}

uintptr_t notepadPrint(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const uintptr_t notepad = vnotepadPrintf("", fmt, args);
    va_end(args);
    return notepad;
}

void consolePrint(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vprintf(fmt, args);
    va_end(args);
    // Without the flush, text sent to a pipe or file could wait in the stdio buffer.
    std::fflush(stdout);
}

// Levels start at 1 and the table at 0: level 3 reads tags[2], "[YELLOW]".
const char* consoleLevelTag(int level) {
    static const char* const tags[] = {"[RED]", "[GREEN]", "[YELLOW]", "[BLUE]", "[MAGENTA]", "[CYAN]", "[WHITE]"};
    return level >= 1 && level <= 7 ? tags[level - 1] : "";
}

// On a terminal the level's tag colours the text (the tags run in ANSI colour order, red 31 to white 37).
void consolePrintLevel(int level, const char* fmt, ...) {
    // An empty tag marks a level outside 1 to 7, which prints uncoloured. The terminal check keeps
    // escape codes out of redirected output.
    const bool coloured = *consoleLevelTag(level) != '\0' && isatty(fileno(stdout));
    if (coloured) {
        std::printf("\033[%dm", 30 + level);
    }
    va_list args;
    va_start(args, fmt);
    std::vprintf(fmt, args);
    va_end(args);
    // The colour is reset before the flush so that it does not carry over to later output.
    if (coloured) {
        std::printf("\033[0m");
    }
    std::fflush(stdout);
}

// Takes 0 to 15 and does not check it: 11 gives 'A' + 1 = 'B'.
char hexDigit(int value) { return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10)); }
