#pragma once

#include <cstdint>

#include "vazava/IRecordable.h"
#include "vazava/pager/PageType.h"
#include "vazava/transaction/TransactionLogList.h"
#include "vazava/util/StorageUtility.h"

class FreePageList;
class MediaElement;
class Page;
class Storage;

// Cuts one track of a storage to a span of item IDs through page headers: the head before an ID, the
// tail after one, a last media frame torn at the page end, or the whole track. Every change is
// committed as a transaction, so a cut interrupted again is replayed or rolled back.
class TrackCorrector {
public:
    explicit TrackCorrector(Storage* storage) : _storage(storage), _utility(storage), _logs(storage) {}

    void truncateBefore(Page& page, const PageType& type, uint64_t before, IRecordable& item, uint32_t section);
    void truncateAfter(Page& page, const PageType& type, uint64_t after, IRecordable& item, uint32_t section);
    // On the track's last page, already loaded for writing.
    void truncateLastOverflowedFrame(Page& page, MediaElement& element);
    void deleteTrack(const PageType& type);
    void deleteTrack(const PageType& type, const FreePageList& pages);
    void deleteTrack(Page& page);

    void removeItemsBefore(Page& page, IRecordable& item, uint64_t before, uint32_t section);
    void removeItemsAfter(Page& page, IRecordable& item, uint64_t after, uint32_t section);
    // The offset of the first item whose ID is at least before; 0 when none is.
    uint32_t firstItemOffsetAfterTruncate(Page& page, IRecordable& item, uint64_t before);
    bool hasTruncateDataBefore(Page& page, uint64_t before, uint32_t section);
    bool hasTruncateDataAfter(Page& page, uint64_t after, uint32_t section);
    // Whether the page's last item runs past the page end.
    bool isOverflowed(Page& page, IRecordable& item);
    // Writes the page's changes (with the pending records, when any) and unloads it.
    void finishPage(Page& page);
    void log(const char* text);

private:
    // Reads the item at the offset when its record lies in the page.
    bool readItem(Page& page, uint32_t offset, IRecordable& item);
    // Continues a head cut on a page that an earlier, interrupted cut made the track's head.
    void acceptEarlierHead(Page& page, Page& left, uint64_t before);

    Storage* _storage;
    StorageUtility _utility;
    TransactionLogList _logs;
};
