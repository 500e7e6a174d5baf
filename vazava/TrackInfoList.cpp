/*
 * Keeps an in-memory list of tracks, filled from the super block by reload and then changed entry
 * by entry. The public methods take _mutex and hand out copies, so callers hold no pointer into
 * the vector. Changes made here touch the list alone and are not written to the super block.
 */
#include "vazava/TrackInfoList.h"

#include "vazava/pager/SuperBlock.h"

void TrackInfoList::reload(SuperBlock& superBlock) {
    MutexLock lock(_mutex);
    _superBlock = &superBlock;
    _items.clear();
    const uint32_t count = superBlock.trackCount();
    // The slot limit bounds the loop even if the stored count is larger, so no slot beyond the
    // table is read.
    for (uint32_t i = 0; i < count && i < SuperBlock::TrackSlots; ++i) {
        TrackListItem item;
        superBlock.readTrackAt(i, item);
        _items.push_back(item);
    }
}

// Call it with _mutex held. The pointer goes stale as soon as the vector is changed.
TrackListItem* TrackInfoList::locate(const PageType& type) {
    for (TrackListItem& item : _items) {
        if (item.pageType() == type) {
            return &item;
        }
    }
    return nullptr;
}

bool TrackInfoList::find(const PageType& type, TrackListItem& item) {
    MutexLock lock(_mutex);
    TrackListItem* found = locate(type);
    if (found) {
        item = *found;
    }
    return found != nullptr;
}

void TrackInfoList::add(const PageType& type, uint32_t mask, uint32_t page, uint32_t stamp) {
    MutexLock lock(_mutex);
    _items.emplace_back(type, mask, page, stamp);
}

void TrackInfoList::remove(const PageType& type) {
    MutexLock lock(_mutex);
    for (auto it = _items.begin(); it != _items.end(); ++it) {
        if (it->pageType() == type) {
            _items.erase(it);
            return;
        }
    }
}

void TrackInfoList::updateFirst(const PageType& type, uint32_t page, uint32_t stamp) {
    MutexLock lock(_mutex);
    // A type that is not listed is ignored; no entry is created for it.
    if (TrackListItem* item = locate(type)) {
        item->setFirst(page, stamp);
    }
}

void TrackInfoList::updateLast(const PageType& type, uint32_t page, uint32_t stamp) {
    MutexLock lock(_mutex);
    if (TrackListItem* item = locate(type)) {
        item->setLast(page, stamp);
    }
}

std::vector<TrackListItem> TrackInfoList::items() {
    MutexLock lock(_mutex);
    return _items;
}
