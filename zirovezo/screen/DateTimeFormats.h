#pragma once

#include <cstdint>

// The strftime-style texts of the control's date and time format values, and the process-wide pair the
// tiles' time texts use ("%Y-%m-%d" and "%H:%M:%S" until the control sets them).
const char* dateFormatText(int32_t value);
const char* timeFormatText(int32_t value);

void setDateFormat(int32_t value);
void setTimeFormat(int32_t value);
const char* currentDateFormat();
const char* currentTimeFormat();
