#pragma once

#include <cstdint>
#include <string>

#include "vazava/DataElement.h"
#include "vazava/MediaElement.h"
#include "vazava/RecordingTableElement.h"
#include "vazava/TimelineElement.h"
#include "vazava/pager/Page.h"
#include "vazava/pager/PageType.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/TrackCorrector.h"

class Storage;

// Brings a writable storage that was not closed cleanly back to a consistent state while it opens:
// the journal replayed, the first and last pages of every track repaired, torn frames cut, every track
// cut to the span of the timeline and, when asked, the indexes rebuilt and the events re-linked. Also
// answers the check of a storage that is not corrected, and the media ID writing continues with.
class StorageCorrector {
public:
    explicit StorageCorrector(Storage* storage);
    StorageCorrector(const StorageCorrector&) = delete;
    StorageCorrector& operator=(const StorageCorrector&) = delete;
    ~StorageCorrector();

    virtual void truncateBeforeTimeline();
    virtual void truncateTimelineAfterMedia();
    virtual void truncateAfterTimeline();
    virtual void correctPreEvent();
    virtual void correctTail();
    virtual bool recovery();
    virtual bool run(bool withRecovery);

    bool checkOnly();
    bool correction();
    void rollbackTransaction();
    uint64_t nextMediaID();
    static bool isDataTrack(const PageType& type);
    // The code of the exception that failed the correction; 0 when none did.
    int32_t failureCode() const { return _failureCode; }
    uint64_t firstValidEventItemAfterRecovery(uint64_t startID);
    void truncatePreEventItemAtOnePageTimeline();

private:
    void deleteDataTracks();
    // Cuts the recording table back to records that name elements of the timeline.
    void truncateRecordingTableToTimeline();
    bool namesTimeline(const RecordingTableElement& record);
    // A page that a track may hold: not given back to the free pages.
    bool isInUse(uint32_t page);
    // Cuts the timeline back to elements whose records are where they point.
    void truncateTimelineToRecords();
    bool namesRecord(const TimelineElement& element);
    void log(const std::string& text);
    void logError(const std::string& text);
    // Loads the track's last page for writing and logs it.
    void loadLastPage(Page& page, const PageType& type);
    void unloadPages();
    // The media ID of the timeline's last item; the stored base when it is empty. Its date when asked.
    uint64_t lastTimelineID(DateTime* time);

    Storage* _storage;
    Page _mediaPage;
    Page _textInPage;
    Page _dataIndexPage;
    Page _dataPage;
    Page _recordingTablePage;
    Page _eventPage;
    Page _preEventPage;
    Page _sharedPage;
    TimelineElement _firstTimeline;
    TimelineElement _lastTimeline;
    MediaElement _lastMedia;
    MediaElement _lastPreEvent;
    DataElement _lastData;
    StorageUtility _utility;
    TrackCorrector _trackCorrector;
    int32_t _failureCode = 0;
};
