#pragma once

#include <string>

#include "basekit/DateTime.h"

// The timeline's times in the time format of the settings (12 hours with AM and PM, or 24 hours), so that
// the ruler and the tooltip read alike: the ruler's hours and minutes, the tooltip's date and time to the
// second.
std::wstring rulerTimeText(const DateTime& time);
std::wstring toolTipTimeText(const DateTime& time);
