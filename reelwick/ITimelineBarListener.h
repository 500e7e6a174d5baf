#pragma once

#include <cstdint>
#include <vector>

#include "basekit/Date.h"
#include "basekit/DateTime.h"

// What the timeline bar asks of its owner.
class ITimelineBarListener {
public:
    virtual ~ITimelineBarListener() = default;
    // The user chooses one of the sections at the bar's client point; the choice (an index, negative when
    // none) goes to choice, which the caller presets to 0.
    virtual void chooseSection(int32_t x, int32_t y, const std::vector<uint32_t>& sections, int32_t& choice) = 0;
    // The user picked this time.
    virtual void timeSelected(const DateTime& time) = 0;
    // Not called by the bar.
    virtual void dateSelected(const Date& date) = 0;
};
