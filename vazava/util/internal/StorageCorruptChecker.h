#pragma once

#include "vazava/RecordingTableElement.h"
#include "vazava/TimelineElement.h"
#include "vazava/pager/PageType.h"
#include "vazava/util/StorageUtility.h"

class Page;
class Storage;
class TrackListItem;

// Decides, without writing anything, whether a storage that is not corrected can be used: an empty
// journal, tracks whose first and last pages end properly, and first and last timeline and recording
// table entries that point at the records they index.
class StorageCorruptChecker {
public:
    explicit StorageCorruptChecker(Storage* storage) : _storage(storage), _utility(storage) {}

    bool check();
    bool checkTrackPages();
    bool checkTrack(const TrackListItem& item);
    bool checkFirstPage(Page& page, const PageType& type);
    bool checkLastPage(Page& page, const PageType& type);
    bool checkTimeline();
    bool checkTimelineWithMedia(const TimelineElement& element);
    bool checkRecordingTable();
    bool checkFirstRecord();
    bool checkLastRecord();

private:
    // A last page ends its track, or links to the page that a storage file writes before the track list
    // names it.
    bool endsTrack(Page& page);
    // Whether the video element at the index lies behind the section-closing record, as a storage file
    // cut while writing allows.
    bool closesEarlierVideo(Page& page, const RecordingTableElement& record, uint32_t index);

    Storage* _storage;
    StorageUtility _utility;
    TimelineElement _element;
};
