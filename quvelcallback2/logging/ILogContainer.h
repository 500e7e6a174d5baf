#pragma once

#include <cstdint>

#include "appdata/ILoggable.h"

// Where a log reader stores the rows of a page.
class ILogContainer {
public:
    virtual ~ILogContainer() = default;
    // Unchecked: readers ask only for the indices their caller's count allows.
    virtual ILoggable& at(int32_t index) = 0;
};
