#pragma once

#include <cstdint>

#include "vazava/IPageInitializer.h"

class IRecordable;

// Puts the rest of an element's payload at the start of the next page; the page's first own element
// starts behind it.
class OverflowRemainingWriter : public IPageInitializer {
public:
    OverflowRemainingWriter(const IRecordable& element, uint32_t written, uint32_t remaining)
        : _element(element), _written(written), _remaining(remaining) {}

    void initialize(Page& page) override;

private:
    const IRecordable& _element;
    uint32_t _written;
    uint32_t _remaining;
};
