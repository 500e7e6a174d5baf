#pragma once

#include <functional>
#include <string>

namespace platform::sys {

// Where formatted times ("%p") take the names of the two halves of the day: the program answers from its
// language. One source for the process, kept in this shared library, so that the controls a program loads
// format their times with the program's names. Without a source, or for an empty answer, the names stay
// "AM" and "PM".
using HalfDayNameSource = std::function<std::wstring(bool afternoon)>;
void setHalfDayNameSource(HalfDayNameSource source);

// The name of the half of the day that holds the hour (0 to 23), in the ANSI code page.
std::string halfDayName(int hour);

} // namespace platform::sys
