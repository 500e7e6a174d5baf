#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "basekit/UniqueID.h"
#include "basekit/thread/Mutex.h"
#include "vazava/IOverwritePreparer.h"
#include "vazava/DataIndexTrack.h"
#include "vazava/DataTrack.h"
#include "vazava/BadTrack.h"
#include "vazava/EventTrack.h"
#include "vazava/InfoTrack.h"
#include "vazava/LogTrack.h"
#include "vazava/PreEventTrack.h"
#include "vazava/IRecordable.h"
#include "vazava/MediaTrack.h"
#include "vazava/RecordingTable.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/TextInTrack.h"
#include "vazava/TimeStampBasis.h"
#include "vazava/Timeline.h"
#include "vazava/TrackInfoList.h"
#include "vazava/pager/IPageCacheMonitor.h"
#include "vazava/pager/PageCache.h"
#include "vazava/pager/SuperBlock.h"

class IFreePageAllocator;
class IStorageListener;
class ResultSet;
class ITransactionHandler;
class MediaElement;
class Page;
class TimelineLinkedElement;
class Track;

// The base of every storage in the recorders' format: a super block, fixed-size pages behind it and the
// tracks built from them. Storage kinds supply the device (handles, offset, size, block size), the
// free-page allocator and the transaction handler.
class Storage : public IPageCacheMonitor {
public:
    enum StorageOpenParameter { CheckOnly = 0, Correct = 1, CorrectAndRecover = 2 };
    enum LogLevel : uint32_t { LogError = 0, LogWarning = 1, LogInformation = 2 };

    Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage() override;

    void pageSaving(Page* page, bool headerOnly) override;
    void pageSaved(Page* page, bool headerOnly) override;

    // Closes every track, also after one failed; true when all succeeded.
    virtual bool closeTracks(bool flush);
    virtual void initTracks();
    // Every track drops its items whose key is below the key; overwriteAll empties them all.
    virtual void overwrite(uint64_t before);
    // A handle on the path (read-only, or read-write), -1 when it cannot be opened.
    virtual int32_t openHandle(const char* path, bool readOnly) = 0;
    virtual uint64_t baseOffset() = 0;
    virtual uint32_t ioBlockSize() = 0;
    virtual IFreePageAllocator* kindFreePageAllocator() = 0;
    virtual uint64_t size() = 0;
    virtual ITransactionHandler* transactionHandler() = 0;
    virtual void overwriteAll();
    virtual std::unique_ptr<IOverwritePreparer> createOverwritePreparer() = 0;
    virtual uint32_t overwritePreparerCapacity() { return 1000; }
    // Whether the storage gives its oldest recording up for room; one that does not refuses a page when
    // none is free, before removing anything.
    virtual bool canOverwrite() = 0;

    virtual bool open(const char* path, bool write, StorageOpenParameter parameter);
    virtual bool open(const char* path, bool write) { return open(path, write, CorrectAndRecover); }
    virtual bool open(const char* path) { return open(path, false, CorrectAndRecover); }
    virtual bool close(bool flush);
    virtual void format(const StorageFormatParameter& parameter);
    virtual bool isUnavailable() const { return _unavailable; }
    virtual void setRepositoryID(const UniqueID& id) { _superBlock.setRepositoryID(id); }
    virtual void assignRepositoryID(const UniqueID& id) { _superBlock.assignRepositoryID(id); }
    // A new page for a track, overwriting the oldest recording first when no page is free or the
    // retention limit is passed; VazavaException "Not enough space" when none can be had.
    virtual uint32_t allocatePage(const PageType& type);
    virtual void flushPage(Page* page);
    virtual bool isValid() { return _superBlock.isValid(); }
    virtual const UniqueID& repositoryID() const { return _superBlock.repositoryID(); }
    virtual const UniqueID& storedRepositoryID() const { return _superBlock.storedRepositoryID(); }
    virtual const UniqueID& storageID() const { return _superBlock.storageID(); }
    virtual uint32_t pageSize() const { return _superBlock.pageSize(); }
    virtual uint32_t pageCount() const { return _superBlock.pageCount(); }
    virtual RecorderType recorderType() const { return _superBlock.recorderType(); }
    virtual uint32_t freePageCount();
    virtual const std::string& path() const { return _path; }
    virtual uint64_t capacity() const { return static_cast<uint64_t>(pageCount()) * pageSize(); }
    // Gives the element the next media ID and stores it; its position.
    virtual PagePosition writeMedia(MediaElement& element);
    // The same into the pre-event track, whose pages stay free on disk until committed.
    virtual PagePosition writePreEvent(MediaElement& element);
    virtual void keepPreEventPage(const IRecordable& element, const PagePosition& position);
    virtual void releasePreEventPage(const IRecordable& element, const PagePosition& position);
    virtual void announceSpace(const IRecordable& element);
    // Indexes a stored element in the timeline and, when asked, in the recording table; the timeline
    // element's position, page 0 when the timeline refused it.
    virtual PagePosition writeTimeline(const TimelineLinkedElement& element,
                                       const PagePosition& mediaPosition, bool record);
    // Recorded in the table when the element is video.
    virtual PagePosition writeTimeline(const TimelineLinkedElement& element,
                                       const PagePosition& mediaPosition);
    // Whether the tracks the element goes to get the pages they need.
    virtual bool hasEnoughSpace(const PageType& type, const IRecordable& element);
    virtual bool hasEnoughSpace(const IRecordable& element);
    // Gives the record the next media ID and the current section; its position.
    virtual PagePosition writeTextIn(TextInElement& element);
    // Gives the record the next media ID and the current section (a new one when its time went back
    // behind the data track's last record) and indexes it; its position.
    virtual PagePosition writeData(DataElement& element);
    // The event takes the current section; the event track is flushed when asked.
    virtual void writeEvent(EventElement& element, bool flush);
    // Sets the key when the info track has a page or one can be had; the track is flushed when asked.
    virtual void writeInfo(const char* key, const char* value, bool flush);
    virtual void flushAll();
    virtual void stopRecording();
    // Drops the oldest timeline page and what the other tracks hold before the timeline's new start; a
    // timeline of one page empties every track.
    virtual void overwriteOldest();
    virtual void beginSection(uint32_t sectionID) { _recordingTable.startSection(sectionID); }
    // Cuts every track back to the media ID; a storage kind that cannot does nothing.
    virtual void truncateAfter(uint32_t sectionID, uint64_t mediaID) {
        (void)sectionID;
        (void)mediaID;
    }

    // Queries of the recording table; false, with the output untouched, when the storage is not valid.
    virtual bool recordingInterval(Interval& out);
    virtual bool recordingIntervals(std::vector<Interval>& list);
    virtual bool recordingDays(std::set<Date>& days);
    virtual bool segments(const BitMask32& mask, const Interval& interval,
                          std::vector<RecordingSegment>& list);
    virtual bool sectionsWithRecording(const BitMask32& mask, const Interval& interval,
                                       std::vector<uint32_t>& list);
    virtual bool eventCalendar(std::map<Date, uint64_t>& calendar);
    // The section search of the events; done tells whether the size limit was hit.
    virtual bool eventElements(const EventQuery& query, uint32_t sectionID, std::list<EventElement>& results,
                               bool continuous, bool& done);
    virtual bool textInCalendar(std::set<Date>& dates);
    // The word search over the text-in sections from the section limit on; done when maxCount was hit.
    virtual bool textInElements(const TextInQuery& query, uint32_t sectionLimit, std::list<TextInElement>& results,
                                bool& done);
    // The records of the interval holding one of the words, at most 1000.
    virtual bool textInSearch(const Interval& interval, const std::vector<std::string>& words, bool ignoreCase,
                              std::list<TextInElement>& results);
    // Summary points of one level (scale 0 to 2), or the raw records of the interval (scale 3).
    virtual bool dataElements(uint32_t sectionID, uint32_t scale, const Interval& interval,
                              std::vector<DataElement>& results);
    virtual bool infoValues(std::map<std::string, std::string>& values);
    virtual bool infoValue(const std::string& key, std::string& value);
    virtual uint32_t firstSectionID();
    // The table's section, or the data index's when that is further on.
    virtual uint32_t lastSectionID();
    // The records of every channel in the interval, and the sections that recorded in it.
    virtual bool collectSectionRecords(const Interval& interval, std::list<RecordingTableElement>& records,
                                       std::vector<uint32_t>& sections);
    // The media ID of the section's first record at or after the time, of any channel.
    virtual bool firstMediaIDAtOrAfter(uint32_t sectionID, const DateTime& time, uint64_t& id);
    virtual RecordingTable& recordingTable() {
        return _recordingTable;
    } // A new recording section: media and timeline are flushed and the listeners told.
    virtual void recordingSectionChanged(uint32_t sectionID);
    virtual uint64_t lastMediaID() const { return _nextMediaID - 1; }
    // The first timeline element's media ID; false when the timeline is empty.
    virtual bool firstMediaID(uint64_t& id);
    virtual void setRecorderType(const RecorderType& type) { _superBlock.setRecorderType(type); }
    // No bad-page replacement is made.
    virtual bool registerBadPage(Page*, bool) { return false; }
    // A playback cursor over this storage, unbound.
    virtual std::unique_ptr<ResultSet> createResultSet();

    void addListener(IStorageListener* listener);
    void removeListener(IStorageListener* listener);
    bool isAbleTo(VazavaAbility ability) { return _superBlock.isAbleTo(ability); }
    bool isReadOnly() const { return _writeHandle < 0; }
    bool findTrackInfo(const PageType& type, TrackListItem& item) { return _trackInfo.find(type, item); }
    bool hasTrack(const PageType& type) { return _trackInfo.has(type); }
    void updateTrackInfoFirst(const PageType& type, uint32_t page, uint32_t stamp) {
        _trackInfo.updateFirst(type, page, stamp);
    }
    void updateTrackInfoLast(const PageType& type, uint32_t page, uint32_t stamp) {
        _trackInfo.updateLast(type, page, stamp);
    }
    void removeTrackInfo(const PageType& type);
    void noteTrackLastPage(Page& page);
    uint32_t timeStampBasis() const { return _timeStampBasis; }
    // The basis that new pages take, alone: the rebuilds give records of old data the basis of that data.
    void setCurrentTimeStampBasis(uint32_t value) { _timeStampBasis = value; }
    // The track-info copy follows the super block again after a change made around the tracks.
    void reloadTrackInfo() { _trackInfo.reload(_superBlock); }
    void setTimeStampBasis(uint32_t value);
    // After every timeline write: follows the running counter and saves a clock change at once.
    void checkTimeChange();
    void storeTimeStampBasis();
    void raiseNextMediaID(uint64_t value);
    uint64_t nextMediaID() const { return _nextMediaID; }
    void setDescription(const char* text) { _superBlock.setDescription(text); }
    void saveDescription(const char* text);
    // The timeline moves on to a newly allocated page.
    void advanceTimelinePage();
    void setRetentionLimit(int32_t seconds) { _retentionLimit = seconds; }
    int32_t retentionLimit() const { return _retentionLimit; }
    void setRotationLimit(uint32_t limit) { _rotationLimit = limit; }
    uint32_t rotationLimit() const { return _rotationLimit; }
    // The timeline's oldest page spans more than one page of the track list.
    bool timelineSpansPages();
    void setLogEnabled(bool enabled) { _logEnabled = enabled; }
    void writeLog(const char* text, uint32_t level, bool flush);
    void logError(const char* text, bool flush) { writeLog(text, LogError, flush); }
    void logWarning(const char* text, bool flush) { writeLog(text, LogWarning, flush); }
    void logInfo(const char* text, bool flush) { writeLog(text, LogInformation, flush); }
    uint32_t lastOpenError() const { return _lastOpenError; }
    // The most pages a chain of this storage can hold: a walk that crosses more goes round in a circle.
    uint32_t chainLimit();
    bool isRetentionExceeded();
    // Counts the overwrites, and the first key the last one kept, so that a writer sees whether the
    // page it asked for cost the element it writes.
    uint64_t overwriteRound() const { return _overwriteRound; }
    uint64_t overwrittenBefore() const { return _overwrittenBefore; }
    // The element lies below what the overwrites left, so its page is gone (pending pre-event pages
    // are kept by their track and are not asked about).
    virtual bool isOverwritten(const IRecordable& element) const { return element.key() < _overwrittenBelow; }
    Timeline& timeline() { return _timeline; }
    MediaTrack& mediaTrack() { return _mediaTrack; }
    EventTrack& eventTrack() { return _eventTrack; }
    TextInTrack& textInTrack() { return _textInTrack; }
    DataTrack& dataTrack() { return _dataTrack; }
    InfoTrack& infoTrack() { return _infoTrack; }
    PreEventTrack& preEventTrack() { return _preEventTrack; }
    LogTrack& logTrack() { return _logTrack; }
    BadTrack& badTrack() { return _badTrack; }
    DataIndexTrack& dataIndexTrack() { return _dataIndexTrack; }
    // Tests put a clock of their own in place of the wall clock.
    void setUtcClock(TimeStampBasis::UtcClock clock);

    SuperBlock* superBlock() { return &_superBlock; }
    PageCache* pageCache() { return &_pageCache; }
    IFreePageAllocator* freePageAllocator() const { return _allocator; }
    int32_t readHandle() const { return _readHandle; }
    int32_t writeHandle() const { return _writeHandle; }

protected:
    // The track this storage keeps for a type; none for the kinds it does not hold.
    virtual Track* track(const PageType& type);
    // Calls every listener of this storage (a copy of the list, walked without the lock).
    void forEachListener(const std::function<void(IStorageListener&)>& call);
    void initTrack(const PageType& type, Track& track);
    bool openHandles(bool write);
    bool closeHandles();
    void setPath(const std::string& path) { _path = path; }
    void setNextMediaID(uint64_t id) { _nextMediaID = id; }
    // Takes the storage size again (after the device's layout changed).
    void refreshSize() { _sizeBytes = size(); }

private:
    // The log's track as the lookup gives it (none when a storage kind keeps another kind of track for
    // its type): the log writes only to a track that the open and close of the tracks reach.
    LogTrack* logTrackInUse();
    void markUnavailable();
    void resetState();
    void initTimeStampBasis();
    void bindPageCache();
    // Whether the device holds a whole super block at the storage's offset.
    bool holdsSuperBlock();
    // A page written for the first time: its allocation and the track's new last page become durable
    // before the page itself is written.
    void commitFirstFlush(Page* page);
    // A page's write: its first one commits its allocation, a failed one asks for a bad-page swap.
    void savePage(Page* page);
    // The indexes that name timeline or data positions, which a storage file writes after the timeline.
    static bool indexesTimeline(const PageType& type);
    // The correction at open (a check only on a read-only storage or for CheckOnly); it seeds the media
    // IDs. False (the open failed as corrupted, the super block unloaded) when it failed.
    bool correct(StorageOpenParameter parameter);
    void dumpStorage();
    void dumpTracks();
    template <typename Call> void notifyListeners(Call call);
    void notifySpaceChanged();

    std::string _path;
    std::vector<IStorageListener*> _listeners;
    int32_t _readHandle = -1;
    int32_t _writeHandle = -1;
    uint64_t _sizeBytes = 0;
    SuperBlock _superBlock;
    // Before the tracks, so that it outlives them: a track destroyed with a page gives its image back.
    PageCache _pageCache;
    Timeline _timeline;
    RecordingTable _recordingTable;
    MediaTrack _mediaTrack;
    EventTrack _eventTrack;
    TextInTrack _textInTrack;
    DataTrack _dataTrack;
    DataIndexTrack _dataIndexTrack;
    InfoTrack _infoTrack;
    PreEventTrack _preEventTrack;
    LogTrack _logTrack;
    BadTrack _badTrack;
    Mutex _listenerMutex;
    uint64_t _nextMediaID = 1;
    TrackInfoList _trackInfo;
    IFreePageAllocator* _allocator = nullptr;
    ITransactionHandler* _handler = nullptr;
    int32_t _retentionLimit = -1;
    uint32_t _timeStampBasis = 0;
    uint64_t _overwriteRound = 0;
    uint64_t _overwrittenBefore = 0;
    uint64_t _overwrittenBelow = 0;
    TimeStampBasis _basis;
    uint32_t _rotationLimit = 100;
    uint32_t _lastOpenError = 0;
    bool _unavailable = true;
    bool _logEnabled = true;
};
