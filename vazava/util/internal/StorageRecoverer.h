#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "protocol/util/PagePosition.h"
#include "vazava/IRecordable.h"
#include "vazava/pager/PageType.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/internal/StorageRecoveryUtil.h"

class Storage;
class TrackIterator;

// Rebuilds the index tracks of a corrected storage from what is on disk: the timeline from the media,
// text-in and data tracks (merged by media ID), the recording table from the timeline and the data
// index from the data track. Without a free page for the timeline, the media it does not reach is cut.
class StorageRecoverer {
public:
    explicit StorageRecoverer(Storage* storage) : _storage(storage), _utility(storage), _recoveryUtil(storage) {}

    virtual void recoverRecordingTable();
    virtual void recover();

    void recoverTimeline();
    void recoverDataIndex();

    bool isTimelineRecoverable();
    bool timelineBehindData();
    bool timelineBehindTextIn();
    bool isRecordingTableRecoverable();
    bool isDataIndexRecoverable();

    PagePosition mediaRecoveryStart();
    PagePosition textInRecoveryStart();
    PagePosition dataRecoveryStart();
    PagePosition recordingTableRecoveryStart(PagePosition& previous, DateTime& time);
    PagePosition dataIndexRecoveryStart(PagePosition& previous, DateTime& time);
    PagePosition findMediaPositionAfter(uint64_t mediaID);
    uint32_t findMediaPage(uint64_t mediaID);
    uint64_t lastMediaID(const PageType& type, IRecordable& element);

private:
    // The media ID of the timeline's last media (video or audio) element; 0 when it holds none.
    uint64_t lastTimelineMediaID();
    // Walks a track from its last element back to the first whose media ID is at most limit: the
    // position of the oldest newer one; the empty position when none is newer. stopLine and endLine are
    // the debug lines of the walk's end.
    PagePosition startAfter(const PageType& type, IRecordable& element, uint64_t limit, const char* stopLine,
                            const char* endLine);
    // Takes a page that a track holds out of the free list, with the line for its kind.
    void takeIfFree(uint32_t page, const char* kind);
    // The time-stamp basis of the page, for the records rebuilt from it.
    void useBasisOf(TrackIterator& iterator);

    Storage* _storage;
    StorageUtility _utility;
    StorageRecoveryUtil _recoveryUtil;
    uint32_t _basisPage = 0;
};
