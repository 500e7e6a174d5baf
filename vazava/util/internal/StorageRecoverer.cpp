/*
 * Brings the index tracks of a storage back up to the records they index. The timeline is extended
 * by merging the media, text-in and data records behind its last element in media ID order; the
 * recording table is then extended from the timeline, and the data index from the data track. Each
 * step first asks whether its index lags, then finds the first record not yet indexed, and feeds
 * the records from there on to the normal writer. The steps share the remembered page of the
 * current time stamp basis, and must run in the order recover() gives them.
 */
#include "vazava/util/internal/StorageRecoverer.h"

#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/DataElement.h"
#include "vazava/DataIndexElement.h"
#include "vazava/DataIndexTrack.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/MediaElement.h"
#include "vazava/RecordingTable.h"
#include "vazava/RecordingTableElement.h"
#include "vazava/Storage.h"
#include "vazava/TextInElement.h"
#include "vazava/Timeline.h"
#include "vazava/TimelineElement.h"
#include "vazava/VazavaException.h"
#include "vazava/util/CorrectionLog.h"
#include "vazava/util/TrackIterator.h"

using correction::format;

namespace {
void logLine(Storage* storage, const std::string& text) { storage->logInfo(text.c_str(), true); }

// Gives 0 for a track that the superblock does not list.
uint32_t lastPageOf(Storage* storage, const PageType& type) {
    TrackListItem item;
    return storage->superBlock()->findTrack(type, item) ? item.lastPage() : 0;
}
} // namespace

// The recording table is built from timeline elements, so the timeline has to be complete first.
// Track information is reloaded after each step, before the next one looks up where its tracks
// begin and end. An exception that leaves one step skips the ones after it.
void StorageRecoverer::recover() {
    recoverTimeline();
    _storage->reloadTrackInfo();
    recoverRecordingTable();
    _storage->reloadTrackInfo();
    recoverDataIndex();
    _storage->reloadTrackInfo();
}

// An empty track gives 0, which compares as older than every real ID above it.
uint64_t StorageRecoverer::lastMediaID(const PageType& type, IRecordable& element) {
    return _utility.readLastItem(type, element) ? element.key() : 0;
}

// Walks back to the last element of media type 0 or 1 and gives 0 when there is none. An element
// that cannot be read is stepped over instead of ending the search.
uint64_t StorageRecoverer::lastTimelineMediaID() {
    TimelineElement element;
    TrackIterator elements(_storage, PageType::Timeline);
    elements.last();
    while (elements.isValid()) {
        if (elements.read(element) && element.mediaType() <= 1) {
            return element.mediaId();
        }
        elements.previous();
    }
    return 0;
}

bool StorageRecoverer::isTimelineRecoverable() {
    if (_utility.isEmpty(PageType::Media)) {
        return false;
    }
    if (_utility.isEmpty(PageType::Timeline)) {
        return true;
    }
    MediaElement media;
    const uint64_t m = lastMediaID(PageType::Media, media);
    // Text-in and data elements behind the last frame do not count: only media the timeline names.
    const uint64_t t = lastTimelineMediaID();
    // With the last frame at 120, a timeline that ends at 100 lags and can be extended, and one
    // that ends at 120 is complete. A timeline at 130 names media the track does not hold; that is
    // no lag to make up, so it is raised as an error, which recoverTimeline() lets through to its
    // caller.
    if (m >= t) {
        return m > t;
    }
    _storage->logInfo("Timeline Page Item is Invalid", true);
    throw VazavaException("VazavaException", "util/internal/StorageRecoverer", __LINE__,
                          "bool __thiscall StorageRecoverer::isTimelineRecoverable(void)",
                          VazavaException::MediaIdError);
}

// Compares with the timeline's very last element, whatever its type, and so differs from the media
// test, which looks only at media elements.
bool StorageRecoverer::timelineBehindData() {
    if (_utility.isEmpty(PageType::Data)) {
        return false;
    }
    if (_utility.isEmpty(PageType::Timeline)) {
        return true;
    }
    DataElement data;
    TimelineElement timeline;
    return lastMediaID(PageType::Data, data) > lastMediaID(PageType::Timeline, timeline);
}

bool StorageRecoverer::timelineBehindTextIn() {
    if (_utility.isEmpty(PageType::TextIn)) {
        return false;
    }
    if (_utility.isEmpty(PageType::Timeline)) {
        return true;
    }
    TextInElement text;
    TimelineElement timeline;
    return lastMediaID(PageType::TextIn, text) > lastMediaID(PageType::Timeline, timeline);
}

// The table lags when the search for a start finds a timeline element behind those its last record
// covers. The previous position and time are by-products that are dropped here and computed again
// by the recovery itself.
bool StorageRecoverer::isRecordingTableRecoverable() {
    if (_utility.isEmpty(PageType::Timeline)) {
        return false;
    }
    if (_utility.isEmpty(PageType::RecordingTable)) {
        return true;
    }
    PagePosition previous;
    DateTime time;
    return _storage->superBlock()->isValidPosition(recordingTableRecoveryStart(previous, time));
}

bool StorageRecoverer::isDataIndexRecoverable() {
    if (_utility.isEmpty(PageType::Data)) {
        return false;
    }
    if (_utility.isEmpty(PageType::DataIndex)) {
        return true;
    }
    PagePosition previous;
    DateTime time;
    return _storage->superBlock()->isValidPosition(dataIndexRecoveryStart(previous, time));
}

// Searches from the track's last page backwards, since the wanted ID is usually near the end.
// Gives 0 when the ID lies before the first page or after the last.
uint32_t StorageRecoverer::findMediaPage(uint64_t mediaID) {
    Page page(_storage->superBlock(), _storage->pageCache());
    if (!_utility.readLastPage(page, PageType::Media)) {
        return 0;
    }
    const uint32_t limit = _storage->chainLimit();
    // The step count ends the walk if the page links form a circle.
    for (uint32_t steps = 0; page.firstItemID() > mediaID; ++steps) {
        if (page.previous() == 0 || steps > limit) {
            return 0;
        }
        _utility.loadPreviousPage(page);
    }
    // The ID can fall into the gap between two pages. With pages holding 10 to 20 and 30 to 40, ID
    // 25 walks back to the first page, whose last ID 20 is smaller, and so moves on to the second.
    if (page.lastItemID() < mediaID) {
        if (page.next() == 0) {
            return 0;
        }
        _utility.loadNextPage(page);
    }
    return page.pageNumber();
}

PagePosition StorageRecoverer::findMediaPositionAfter(uint64_t mediaID) {
    MediaElement first;
    if (!_utility.readFirstItem(PageType::Media, first)) {
        return PagePosition();
    }
    // The timeline ends before the media track even begins, so everything in the track is still to
    // be indexed.
    if (first.mediaID() > mediaID) {
        const PagePosition start = _utility.firstPosition(PageType::Media);
        logLine(_storage, format("findMediaPositionAfter(%" PRIu64 ")", mediaID));
        logLine(_storage, format("MediaTrackFirstItemID(%" PRIu64 ")", first.mediaID()));
        logLine(_storage, format("MediaTrackFirstPosition((%u,%u)", start.number(), start.offset()));
        return start;
    }
    const uint32_t number = findMediaPage(mediaID);
    if (number == 0) {
        return PagePosition();
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    page.loadReadOnly(number);
    MediaElement record;
    const uint32_t pageSize = page.buffer().size();
    // Media records differ in size, so the offset moves on by each record's own size. The item
    // count bounds the loop as well, so a size of 0 cannot keep it running on one record.
    for (uint32_t offset = page.firstItemOffset(), i = 0;
         offset <= page.lastItemOffset() && offset + MediaElement::RecordSize <= pageSize && i < page.itemCount();
         ++i) {
        record.deserializeAt(page.buffer(), static_cast<int32_t>(offset));
        if (record.mediaID() > mediaID) {
            return PagePosition(number, offset);
        }
        offset += static_cast<uint32_t>(record.getSerializedSize());
    }
    return PagePosition();
}

// Gives the media record behind the last one the timeline indexes. The quick way steps on from the
// position stored in the last timeline element; the search by ID is slower but does not depend on
// that position still being good.
PagePosition StorageRecoverer::mediaRecoveryStart() {
    if (_utility.isEmpty(PageType::Timeline)) {
        return _utility.firstPosition(PageType::Media);
    }
    TimelineElement last;
    if (!_utility.readLastItem(PageType::Timeline, last)) {
        return _utility.firstPosition(PageType::Media);
    }
    const PagePosition& at = last.mediaPosition();
    bool mediaPage = false;
    // The stored position may name a text-in or data page, when the timeline ends with such an
    // element, or a page since given to another track. Only a page whose own type is Media is
    // stepped on from.
    if (_storage->superBlock()->isValidPage(at.number())) {
        Page page(_storage->superBlock(), _storage->pageCache());
        page.readFromDisk(at.number(), true);
        mediaPage = page.type() == PageType::Media;
    }
    if (!mediaPage) {
        return findMediaPositionAfter(last.mediaId());
    }
    MediaElement scratch;
    try {
        return _utility.nextPosition(at, &scratch);
    } catch (const VazavaException& e) {
        // The page was reused or ends the track: the start is found by media ID.
        debugPrintExceptionln(e);
        return findMediaPositionAfter(last.mediaId());
    }
}

// Walks back from the track's end and remembers the earliest element whose ID is above limit. For
// IDs 5, 8, 11, 14 and limit 9 it passes 14 and 11, stops at 8 and returns the position of 11. If
// the last element is already at or below limit the result is cleared; if none is, it is the
// track's first element. The stopLine format must take two 64-bit values, the endLine format three
// unsigned ones.
PagePosition StorageRecoverer::startAfter(const PageType& type, IRecordable& element, uint64_t limit,
                                          const char* stopLine, const char* endLine) {
    TrackIterator elements(_storage, type);
    elements.last();
    PagePosition start;
    uint32_t count = 0;
    while (elements.isValid()) {
        if (!elements.read(element)) {
            break;
        }
        ++count;
        if (element.key() <= limit) {
            debugPrintln(stopLine, element.key(), limit);
            break;
        }
        start = elements.position();
        elements.previous();
    }
    debugPrintln(endLine, count, start.number(), start.offset());
    return start;
}

// An empty text-in track gives a cleared position, and an unreadable timeline end means that the
// whole track is taken.
PagePosition StorageRecoverer::textInRecoveryStart() {
    if (_utility.isEmpty(PageType::TextIn)) {
        return PagePosition();
    }
    TimelineElement last;
    if (!_utility.readLastItem(PageType::Timeline, last)) {
        return _utility.firstPosition(PageType::TextIn);
    }
    TextInElement text;
    return startAfter(PageType::TextIn, text, last.mediaId(), "text.mediaID : %" PRIu64 ", timeline mediaID : %" PRIu64,
                      "count : %u, position : %u,%u");
}

PagePosition StorageRecoverer::dataRecoveryStart() {
    if (_utility.isEmpty(PageType::Data)) {
        return PagePosition();
    }
    TimelineElement last;
    if (!_utility.readLastItem(PageType::Timeline, last)) {
        return _utility.firstPosition(PageType::Data);
    }
    // A data record that the timeline's last element indexes already is not indexed again.
    DataElement data;
    return startAfter(PageType::Data, data, last.mediaId(), "data.mediaID : %" PRIu64 ", timeline mediaID : %" PRIu64,
                      "count: %u, position:(%u,%u)");
}

// Finds the first video element whose time differs from the last table record's. Behind a record
// of time T, the elements video T, audio, video T, video T+1 give the last one as the start, and
// previous moves to the second video T. Elements of other types are stepped over. The result is
// cleared when the walk runs off the timeline, which means that nothing is left to record. With an
// empty table, previous and time keep what the caller put in them.
PagePosition StorageRecoverer::recordingTableRecoveryStart(PagePosition& previous, DateTime& time) {
    RecordingTableElement record;
    if (!_utility.readLastItem(PageType::RecordingTable, record)) {
        return _utility.firstPosition(PageType::Timeline);
    }
    previous = record.position();
    time = record.time();
    TrackIterator elements(_storage, PageType::Timeline);
    elements.seek(record.position());
    TimelineElement element;
    while (elements.isValid() && elements.read(element)) {
        if (element.mediaType() == 0) {
            if (!(element.dateTime() == record.time())) {
                break;
            }
            previous = elements.position();
            time = element.dateTime();
        }
        elements.next();
    }
    return elements.isValid() ? elements.position() : PagePosition();
}

// Data records are found by media ID, not by the stored data position, which is only handed back
// in previous.
PagePosition StorageRecoverer::dataIndexRecoveryStart(PagePosition& previous, DateTime& time) {
    DataIndexElement index;
    if (!_utility.readLastItem(PageType::DataIndex, index)) {
        return _utility.firstPosition(PageType::Data);
    }
    previous = index.dataPosition;
    time = index.dateTime;
    DataElement data;
    return startAfter(PageType::Data, data, index.mediaID, "de.mediaID : %" PRIu64 ", DataIndex mediaID : %" PRIu64,
                      "count : %u, position : %u,%u");
}

// A page that the recovery reads or continues may still be listed as free. It is taken from the
// allocator, so that it is not handed out for new index pages while its records are in use. Page 0
// stands for no page.
void StorageRecoverer::takeIfFree(uint32_t page, const char* kind) {
    IFreePageAllocator* allocator = _storage->freePageAllocator();
    if (page != 0 && allocator->isFree(page)) {
        logLine(_storage, format("%u %s yet exists", page, kind));
        allocator->take(page);
    }
}

// Time stamps are read against a basis kept in each page, so the storage must have the basis of
// the page an element came from before that element is passed to a writer. The page number is
// remembered to avoid a load for each element; when the merge switches between tracks, the basis
// switches with it.
void StorageRecoverer::useBasisOf(TrackIterator& iterator) {
    const uint32_t number = iterator.position().number();
    if (number == _basisPage) {
        return;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    page.loadReadOnly(number);
    _storage->setCurrentTimeStampBasis(page.timeStampBasis());
    _basisPage = number;
}

void StorageRecoverer::recoverTimeline() {
    const bool m = isTimelineRecoverable();
    const bool d = timelineBehindData();
    const bool x = timelineBehindTextIn();
    if (!m && !d && !x) {
        logLine(_storage, "[RECOVERY] no TextIn  Item");
        logLine(_storage, "[RECOVERY] no need to recover timeline");
        logLine(_storage, "[RECOVERY] no Data Item");
        logLine(_storage, "[RECOVERY] no need to recover timeline");
        logLine(_storage, "[RECOVERY] no Media Item");
        logLine(_storage, "[RECOVERY] no need  to recover timeline");
        return;
    }
    Timeline timeline;
    timeline.init(_storage, true, lastPageOf(_storage, PageType::Timeline));
    // Without free pages the timeline cannot grow. The media track is instead handed to fix() from
    // the first record the timeline does not index, while text-in and data records are left as
    // they are and only logged.
    if (_storage->freePageCount() == 0) {
        if (m) {
            const PagePosition p = mediaRecoveryStart();
            _recoveryUtil.fix(p);
            logLine(_storage,
                    format("[RECOVERY] timeline throw away media pages from (%u, %u)", p.number(), p.offset()));
        }
        if (d) {
            logLine(_storage, "[RECOVERY] DATA NO RECOVERY");
        }
        if (x) {
            logLine(_storage, "[RECOVERY] TEXT NO RECOVERY");
        }
        timeline.close(true);
        return;
    }
    TimelineElement out;
    MediaElement media;
    TextInElement text;
    DataElement data;
    MediaTrackIterator mediaItr(_storage, PageType::Media);
    TrackIterator textItr(_storage, PageType::TextIn);
    TrackIterator dataItr(_storage, PageType::Data);
    uint32_t count = 0;
    PagePosition last;
    if (Page* current = timeline.currentPage()) {
        takeIfFree(current->pageNumber(), "time");
        timeline.advanceWritePage();
    }
    // Declared outside the try block because the handler reads them.
    bool mediaFlag = false, textFlag = false, dataFlag = false;
    try {
        struct Source {
            TrackIterator& iterator;
            TimelineLinkedElement& element;
            const char* kind;
            bool& flag;
        };
        // The order settles ties: for equal media IDs, media is written before text-in and text-in
        // before data.
        Source sources[] = {{mediaItr, media, "media", mediaFlag},
                            {textItr, text, "text", textFlag},
                            {dataItr, data, "data", dataFlag}};
        // All three starts depend on the timeline's last element, so they are found before the
        // first write changes it. A source that does not lag gets a cleared position and yields no
        // elements in the merge.
        const PagePosition starts[] = {m ? mediaRecoveryStart() : PagePosition(),
                                       x ? textInRecoveryStart() : PagePosition(),
                                       d ? dataRecoveryStart() : PagePosition()};
        for (uint32_t i = 0; i < 3; ++i) {
            sources[i].iterator.seek(starts[i]);
            logLine(_storage, format("[RECOVERY] recovery timeline from %s (%u, %u)", i == 0 ? "media" : i == 1 ? "text" : "data",
                                     starts[i].number(), starts[i].offset()));
            takeIfFree(starts[i].number(), sources[i].kind);
        }
        // A three-way merge: each round reads the current element of each source and writes the
        // one with the smallest media ID, and only that source moves on. Media 10 and 13, text-in
        // 11 and data 13 come out as 10, 11, 13 from media and 13 from data. A source that cannot
        // be read is not advanced either, so it stays out of the later rounds, and the loop ends
        // when no source gives an element.
        for (;;) {
            mediaFlag = textFlag = dataFlag = false;
            uint64_t min = ~0ULL;
            for (Source& source : sources) {
                if (source.iterator.isValid() && source.iterator.read(source.element)) {
                    min = std::min<uint64_t>(min, source.element.mediaID());
                    source.flag = true;
                }
            }
            Source* chosen = nullptr;
            for (Source& source : sources) {
                if (source.flag && source.element.mediaID() == min) {
                    chosen = &source;
                    break;
                }
            }
            if (!chosen) {
                break;
            }
            useBasisOf(chosen->iterator);
            last = timeline.write(chosen->element, chosen->iterator.position(), out);
            ++count;
            // The page number is kept from before the step to notice when the walk enters a new
            // page, which may have to be taken from the free pages too.
            const uint32_t before = chosen->iterator.position().number();
            chosen->iterator.next();
            if (chosen->iterator.isValid() && chosen->iterator.position().number() != before) {
                takeIfFree(chosen->iterator.position().number(), chosen->kind);
            }
        }
    } catch (const Exception& e) {
        // The exception stops here. Elements written before it are still flushed below, and
        // recover() goes on to the recording table.
        _storage->logWarning(("[RECOVERY] exception when timeline recovery: " + std::string(e.getMessage())).c_str(),
                             true);
        debugPrintExceptionln(e);
        // The flags are those of the round that broke off; a flag still down means that its source
        // gave no element in that round. Only the first such source in the order media, text-in,
        // data is acted on, and only media is passed to fix().
        if (!mediaFlag) {
            _recoveryUtil.fix(mediaItr.position());
        } else if (!textFlag) {
            logLine(_storage, "[RECOVERY-Exception] TEXT NO FIX");
        } else if (!dataFlag) {
            logLine(_storage, "[RECOVERY-Exception] DATA NO FIX");
        }
    }
    // Reached after a caught exception as well as after a complete merge.
    timeline.flush();
    _storage->freePageAllocator()->flush();
    timeline.close(true);
    logLine(_storage, format("[RECOVERY] timeline %d items recovered. last position (%u, %u)", static_cast<int32_t>(count),
                             last.number(), last.offset()));
}

void StorageRecoverer::recoverRecordingTable() {
    if (!isRecordingTableRecoverable()) {
        logLine(_storage, "[RECOVERY] no need to recover recording table");
        return;
    }
    PagePosition previous;
    DateTime time;
    const PagePosition start = recordingTableRecoveryStart(previous, time);
    logLine(_storage, format("[RECOVERY] recovery recording table from timeline (%u, %u) prev (%u, %u)", start.number(),
                             start.offset(), previous.number(), previous.offset()));
    RecordingTable table;
    // The table goes on from the last recorded time and position, so the first new element is
    // judged against what came before it.
    table.initFromSuperBlock(_storage, time, previous);
    uint32_t count = 0;
    try {
        TrackIterator elements(_storage, PageType::Timeline);
        elements.seek(start);
        TimelineElement element;
        while (elements.isValid() && elements.read(element)) {
            useBasisOf(elements);
            // Only elements of type 0 reach the table, but the time stamp basis and the count
            // follow each element read, so the logged number is that of timeline elements walked.
            if (element.mediaType() == 0) {
                table.record(element, elements.position());
            }
            ++count;
            elements.next();
        }
        // The section is closed before the flush, so that its end is written out with the rest.
        table.closeSection();
        table.flush();
    } catch (const Exception& e) {
        // Unlike the timeline step, this one passes the failure on after closing the table, so the
        // data index is not attempted. The caller receives a plain Exception, whatever derived
        // type was caught.
        _storage->logWarning(
            ("[RECOVERY] exception when recording table recovery: " + std::string(e.getMessage())).c_str(), true);
        debugPrintExceptionln(e);
        table.close(true);
        throw Exception(e);
    }
    table.close(true);
    logLine(_storage, format("[RECOVERY] recording table %d items updated", static_cast<int32_t>(count)));
}

void StorageRecoverer::recoverDataIndex() {
    if (!isDataIndexRecoverable()) {
        logLine(_storage, "[RECOVERY] no need to recover Data Index");
        return;
    }
    PagePosition previous;
    DateTime time;
    // The previous position and time serve only the search and the log line here; the index track
    // finds its own end through the superblock.
    const PagePosition start = dataIndexRecoveryStart(previous, time);
    logLine(_storage, format("[RECOVERY] recovery Data Index from Data Track (%u, %u) prev (%u, %u)", start.number(),
                             start.offset(), previous.number(), previous.offset()));
    DataIndexTrack index;
    index.initFromSuperBlock(_storage);
    TrackIterator elements(_storage, PageType::Data);
    elements.seek(start);
    DataElement element;
    uint32_t count = 0;
    // Each data record behind the last indexed one gets an entry with its own position, in track
    // order. A record whose header does not fit in its page ends the walk, and the entries written
    // up to there are kept.
    while (elements.isValid() && elements.read(element)) {
        useBasisOf(elements);
        index.write(element, elements.position());
        ++count;
        elements.next();
    }
    index.flush();
    index.close(true);
    logLine(_storage, format("[RECOVERY] dataIndexTrack %d items updated", static_cast<int32_t>(count)));
}
