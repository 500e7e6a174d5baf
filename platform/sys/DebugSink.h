#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::sys {

// The debugger output. Each call is one atomic write: to the file named by DVR_DEBUG_FILE when set,
// else to stderr. A capture installed by tests receives every call instead.
void debugOutput(const char* text);
// Whether the debug output reaches anything: a capture, or a debug file or stderr that is not the null
// device (nothing listening, as a debugger that is not attached). Text made only for it can be skipped.
bool debugOutputOn();

using DebugCapture = std::function<void(const char* text)>;
// Installs (or with an empty function removes) a capture of the debug output; answers the previous one.
DebugCapture setDebugCapture(DebugCapture capture);

// Stand-in for an open notepad window: a text file in the folder named by DVR_NOTEPAD_DIR,
// "Untitled.txt" without a title, "<title>.txt" with one. Only a file that already exists counts as open.
// Answers a non-zero handle for the file found, 0 when there is none.
uintptr_t findNotepad(const std::string& title);
void notepadAppend(uintptr_t notepad, const char* text);

} // namespace platform::sys
