/*
 * Declares a mutex-guarded list of track entries that are looked up by page type.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "basekit/thread/Mutex.h"
#include "vazava/pager/TrackListItem.h"

class SuperBlock;

// The storage's copy of the super block's track list.
class TrackInfoList {
public:
    void reload(SuperBlock& superBlock);
    bool find(const PageType& type, TrackListItem& item);
    bool has(const PageType& type) {
        TrackListItem item;
        // find takes the mutex, so has takes none itself.
        return find(type, item);
    }
    void add(const PageType& type, uint32_t mask, uint32_t page, uint32_t stamp);
    void remove(const PageType& type);
    void updateFirst(const PageType& type, uint32_t page, uint32_t stamp);
    void updateLast(const PageType& type, uint32_t page, uint32_t stamp);
    std::vector<TrackListItem> items();

private:
    // Returns a pointer into _items, or null when the type is missing; it does not lock, so the
    // caller must.
    TrackListItem* locate(const PageType& type);

    SuperBlock* _superBlock = nullptr;
    std::vector<TrackListItem> _items;
    Mutex _mutex;
};
