#pragma once

#include <cstdint>

#include "protocol/util/PagePosition.h"
#include "vazava/pager/Page.h"

class Storage;
class TrackListItem;

// Ends a track at a position: the element there and everything after it go, and the track's later
// pages return to the free list.
class StorageRecoveryUtil {
public:
    explicit StorageRecoveryUtil(Storage* storage);

    void fix(const PagePosition& position);
    // Frees the pages from the track's former last page back to the position's page.
    void makeFreePageFromTrackLast(const PagePosition& position, const TrackListItem& before);
    void addToFreePage(uint32_t number);

private:
    void report(const char* text);

    Storage* _storage;
    Page _page;
};
