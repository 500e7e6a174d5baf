#pragma once

#include <cstdint>

#include "vazava/pager/PageType.h"

class Page;

// A page's identity and links at one moment, to tell later whether a neighbour still links to it.
class PageSnapshot {
public:
    explicit PageSnapshot(Page& page);

    // The page is still the remembered page's successor.
    bool isLinkedTo(Page& page);
    // The page is still the remembered page's predecessor.
    bool isLinkedFrom(Page& page);
    // The remembered page's back link names the page, whatever the page's own next link says.
    bool isBackLinkedTo(Page& page);
    // Type, back link or number of the page do not fit the remembered successor (checksums not compared).
    bool isUnlinkedFrom(Page& page);

    uint32_t number() const { return _number; }
    uint32_t previous() const { return _previous; }
    uint32_t next() const { return _next; }

private:
    PageType _type;
    uint32_t _number;
    uint32_t _previous;
    uint32_t _next;
    uint32_t _checksum;
    uint32_t _previousChecksum;
    uint32_t _nextChecksum;
};
