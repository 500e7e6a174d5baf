#pragma once

#include <cstdint>
#include <list>

#include "basekit/thread/Mutex.h"
#include "vazava/pager/Page.h"
#include "vazava/pager/PageType.h"
#include "protocol/util/PagePosition.h"

class IRecordable;
class Storage;

// The pages of one track by key range, so that a key's page is found without walking the chain.
class PageTimeIndex {
public:
    struct Entry {
        uint32_t page = 0;
        uint32_t stamp = 0;
        uint64_t firstKey = 0;
        uint64_t lastKey = 0;
    };

    void resetFrom(const PageType& type);
    void clear();
    void extendLast(Page& page);
    void cutAfter(Page& page);
    void trimBefore(Page& page);
    // From the back, the first entry whose first key is at most the key.
    bool findBackward(uint64_t key, Entry& out);
    // From the front, the first entry whose last key is at least the key.
    bool findForward(uint64_t key, Entry& out);
    size_t size();

    // Indexes every page of the track from its first page on; empty when the first page cannot be had.
    void build(Storage* storage, const PageType& type);
    // The position of the last element whose key is at most the key (the first at or above it), read
    // into out through the scratch page; page 0 when none, or when the page was reused since indexed.
    PagePosition findPositionBeforeOrEqual(Page& scratch, uint64_t key, IRecordable& out);
    PagePosition findPositionAfterOrEqual(Page& scratch, uint64_t key, IRecordable& out);

private:
    bool loadEntryPage(Page& scratch, const Entry& entry);

    PageType _type;
    std::list<Entry> _entries;
    Mutex _mutex;
};
