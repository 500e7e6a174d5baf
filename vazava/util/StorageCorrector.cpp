/*
 * Brings the tracks of a storage back into agreement, in two phases that run() starts.
 * correction() rolls the journal back, repairs the ends of the tracks and then cuts tracks against
 * each other; recovery() lets StorageRecoverer work and afterwards cuts events, text-in and data.
 * The order matters, because a cut takes its bound from a track that was settled before it.
 * _lastPreEvent, _lastMedia and _lastTimeline hold elements read along the way, some of them
 * bounds for later steps, and the page members are work pages that correction() and the destructor
 * unload.
 */
#include "vazava/util/StorageCorrector.h"

#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "protocol/util/DefaultLogHandler.h"
#include "vazava/DataIndexElement.h"
#include "vazava/EventElement.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/RecordingTableElement.h"
#include "vazava/Storage.h"
#include "vazava/TextInElement.h"
#include "vazava/VazavaException.h"
#include "vazava/transaction/ITransactionHandler.h"
#include "vazava/util/CorrectionLog.h"
#include "vazava/util/FirstPageCorrector.h"
#include "vazava/util/LastPageCorrector.h"
#include "vazava/util/SourceName.h"
#include "vazava/util/TrackIterator.h"
#include "vazava/util/internal/StorageCorruptChecker.h"
#include "vazava/util/internal/StorageRecoverer.h"

using correction::format;
using correction::typeText;

namespace {
void handlerLine(const char* text) {
    if (ILogHandler* handler = DefaultLogHandler::instance()) {
        handler->log(ILogHandler::Debug, text, "");
    }
}

std::string dateText(const DateTime& time) {
    FormatableBuffer<64> text;
    time.toString(text);
    return text.getString();
}
} // namespace

// The storage is dereferenced here already, so it must not be null, and it has to outlive this
// object, whose destructor still unloads pages bound to its cache.
StorageCorrector::StorageCorrector(Storage* storage)
    : _storage(storage), _mediaPage(storage->superBlock(), storage->pageCache()),
      _textInPage(storage->superBlock(), storage->pageCache()),
      _dataIndexPage(storage->superBlock(), storage->pageCache()),
      _dataPage(storage->superBlock(), storage->pageCache()),
      _recordingTablePage(storage->superBlock(), storage->pageCache()),
      _eventPage(storage->superBlock(), storage->pageCache()),
      _preEventPage(storage->superBlock(), storage->pageCache()),
      _sharedPage(storage->superBlock(), storage->pageCache()), _utility(storage), _trackCorrector(storage) {}

StorageCorrector::~StorageCorrector() { unloadPages(); }

void StorageCorrector::log(const std::string& text) { correction::log(_storage, text); }

void StorageCorrector::logError(const std::string& text) { correction::logError(_storage, text); }

void StorageCorrector::unloadPages() {
    for (Page* page : {&_mediaPage, &_textInPage, &_dataIndexPage, &_dataPage, &_recordingTablePage, &_eventPage,
                       &_preEventPage, &_sharedPage}) {
        page->unload();
    }
}

bool StorageCorrector::checkOnly() { return StorageCorruptChecker(_storage).check(); }

// correction() turns its exceptions into false, but nothing here catches what recovery() throws;
// that reaches the caller.
bool StorageCorrector::run(bool withRecovery) {
    if (!correction()) {
        return false;
    }
    if (!withRecovery) {
        return true;
    }
    handlerLine("Recovery() Start");
    const bool recovered = recovery();
    handlerLine("Recovery() Finish");
    return recovered;
}

void StorageCorrector::rollbackTransaction() {
    CORRECTION_CHECK(_storage->isAbleTo(VazavaAbility::Journaling), "_storage->isAbleTo(VazavaAbility::Journaling)");
    _storage->transactionHandler()->recover();
}

bool StorageCorrector::correction() {
    try {
        CORRECTION_CHECK(_storage->isAbleTo(VazavaAbility::Journaling),
                         "_storage->isAbleTo(VazavaAbility::Journaling)");
        // Comes before the first look at a track, so that the emptiness test and the corrections
        // work on the state after the rollback.
        rollbackTransaction();
        // A storage that holds no recorded element has nothing to correct; text-in counts as recorded.
        if (_utility.isEmpty(PageType::Media) && _utility.isEmpty(PageType::PreEvent) &&
            _utility.isEmpty(PageType::Data) && _utility.isEmpty(PageType::TextIn)) {
            deleteDataTracks();
            log("empty");
            return true;
        }
        // Switched off again on both ways out: after the last step, and behind the handlers when a
        // step throws.
        setAssertionsEnabled(true);
        // First pages go first because LastPageCorrector walks chains from the listed first page.
        // The cuts that follow read first and last elements and so need both ends settled.
        FirstPageCorrector(_storage).correct();
        LastPageCorrector(_storage).correct();
        correctPreEvent();
        correctTail();
        setAssertionsEnabled(false);
        unloadPages();
        return true;
    } catch (const VazavaException& e) {
        FormatableBuffer<512> text;
        e.toString(text);
        _failureCode = e.getCode();
        logError("Correction VazavaException");
        logError(text.getString());
    } catch (const Exception& e) {
        FormatableBuffer<512> text;
        e.toString(text);
        _failureCode = e.getCode();
        logError("Correction Exception");
        logError(text.getString());
    } catch (...) {
        logError("Correction unknownException");
    }
    setAssertionsEnabled(false);
    unloadPages();
    return false;
}

// The four types named here survive deleteDataTracks(); other listed tracks, PageType::Bad
// included, are deleted.
bool StorageCorrector::isDataTrack(const PageType& type) {
    CORRECTION_CHECK(!(type == PageType::Null), "type != PageType::Null");
    return !(type == PageType::FreePageList || type == PageType::Journal || type == PageType::Log ||
             type == PageType::Info);
}

void StorageCorrector::deleteDataTracks() {
    correction::forEachTrackOnce(_storage, [this](const PageType& type) {
        if (isDataTrack(type)) {
            _trackCorrector.deleteTrack(type);
        }
    });
}

void StorageCorrector::loadLastPage(Page& page, const PageType& type) {
    _utility.loadLastPage(page, type, false);
    log("load last page:" + typeText(type) +
        format(" last position:(%u, %u) last id:", page.pageNumber(), page.lastItemOffset()) +
        std::to_string(page.lastItemID()));
}

// Reads the last pre-event element after the overflowed frame is cut, because the cut can change
// which one is last. _lastPreEvent then stays set for truncatePreEventItemAtOnePageTimeline(),
// which runs later from correctTail().
void StorageCorrector::correctPreEvent() {
    if (!_utility.isEmpty(PageType::PreEvent)) {
        loadLastPage(_preEventPage, PageType::PreEvent);
        _trackCorrector.truncateLastOverflowedFrame(_preEventPage, _lastPreEvent);
        _preEventPage.unload();
    }
    if (!_utility.readLastItem(PageType::PreEvent, _lastPreEvent)) {
        // As a bound, 0 lets the later cut of a pre-event timeline remove all elements with higher
        // IDs.
        _lastPreEvent.setMediaID(0);
    }
    truncateBeforeTimeline();
}

// The first timeline element sets the lower bound for the other tracks: if its ID is 300, their
// elements with lower IDs go. Without a timeline only the pre-event track is cut here.
void StorageCorrector::truncateBeforeTimeline() {
    if (_utility.readFirstItem(PageType::Timeline, _firstTimeline)) {
        const uint64_t before = _firstTimeline.mediaId();
        log("truncate before " + std::to_string(before));
        RecordingTableElement record;
        EventElement event;
        MediaElement media, preEvent;
        TextInElement text;
        DataElement data;
        DataIndexElement index;
        _trackCorrector.truncateBefore(_recordingTablePage, PageType::RecordingTable, before, record, 0);
        _trackCorrector.truncateBefore(_eventPage, PageType::Event, before, event, 0);
        _trackCorrector.truncateBefore(_mediaPage, PageType::Media, before, media, 0);
        _trackCorrector.truncateBefore(_preEventPage, PageType::PreEvent, before, preEvent, 0);
        _trackCorrector.truncateBefore(_textInPage, PageType::TextIn, before, text, 0);
        _trackCorrector.truncateBefore(_dataPage, PageType::Data, before, data, 0);
        _trackCorrector.truncateBefore(_dataIndexPage, PageType::DataIndex, before, index, 0);
    } else if (!_utility.isEmpty(PageType::PreEvent)) {
        log("delete pre-event track");
        MediaElement preEvent;
        // The largest 64-bit value as the bound makes the cut take the whole track.
        _trackCorrector.truncateBefore(_preEventPage, PageType::PreEvent, ~0ULL, preEvent, 0);
    }
}

// Settles the newest end in order of dependence. Data bounds its index; media loses its overflowed
// last frame before its last ID bounds the timeline; the timeline then bounds the recording table,
// the pre-event track and the data index. Cutting the timeline earlier would measure it against a
// frame that is about to go.
void StorageCorrector::correctTail() {
    if (!_utility.isEmpty(PageType::Data) && _utility.readLastItem(PageType::Data, _lastData)) {
        const uint64_t key = _lastData.key();
        _trackCorrector.truncateAfter(_dataPage, PageType::Data, key, _lastData, 0);
        DataIndexElement index;
        _trackCorrector.truncateAfter(_dataIndexPage, PageType::DataIndex, key, index, 0);
    }
    if (!_utility.isEmpty(PageType::Media)) {
        loadLastPage(_mediaPage, PageType::Media);
        _trackCorrector.truncateLastOverflowedFrame(_mediaPage, _lastMedia);
        _mediaPage.unload();
    }
    truncateTimelineAfterMedia();
    truncateAfterTimeline();
    truncateRecordingTableToTimeline();
}

// Asked before the checker follows a stored page number, so that with a journal a page given back
// is not taken for a live one.
bool StorageCorrector::isInUse(uint32_t page) {
    // A storage file grows past the page count its format gave it, and its allocator knows only the
    // pages given back since the open: every page it has is in use.
    if (!_storage->transactionHandler()->journals()) {
        return page != 0;
    }
    return _storage->superBlock()->isValidPage(page) && !_storage->freePageAllocator()->isFree(page);
}

// checkLastRecord() is not told which record to look at, so the one passed in has to be the last
// of the track; the caller reads it anew in each round.
bool StorageCorrector::namesTimeline(const RecordingTableElement& record) {
    try {
        return isInUse(record.position().number()) && StorageCorruptChecker(_storage).checkLastRecord();
    } catch (const SystemException& e) {
        debugPrintExceptionln(e); // a page beyond a storage file's end
        return false;
    }
}

void StorageCorrector::truncateRecordingTableToTimeline() {
    if (_utility.isEmpty(PageType::RecordingTable)) {
        return;
    }
    TimelineElement last;
    if (!_utility.readLastItem(PageType::Timeline, last)) {
        log("delete recording table: no timeline");
        _trackCorrector.deleteTrack(PageType::RecordingTable);
        return;
    }
    // Records that name no element of the timeline, written before a crash cut the timeline's own
    // writes, go; the recovery writes them again from the timeline.
    RecordingTableElement record;
    const uint32_t limit = _storage->chainLimit();
    // Each round tests the record that is last at that moment and cuts it if it fails. Of the
    // records 50, 57 and 60, where only 50 names a timeline element, 60 goes first, then 57.
    for (uint32_t round = 0; round <= limit && _utility.readLastItem(PageType::RecordingTable, record) &&
                             !namesTimeline(record);
         ++round) {
        log("record of " + std::to_string(record.mediaID()) + " names no timeline element");
        // 0 - 1 would wrap to the largest 64-bit value and cut nothing, so the whole track is
        // deleted instead.
        if (record.mediaID() == 0) {
            _trackCorrector.deleteTrack(PageType::RecordingTable);
            return;
        }
        RecordingTableElement scratch;
        // truncateAfter() keeps the ID it is given, hence the minus one: a bound of 56 removes
        // record 57.
        _trackCorrector.truncateAfter(_recordingTablePage, PageType::RecordingTable, record.mediaID() - 1, scratch, 0);
    }
}

// The pre-event case has its own step because a timeline that ends before the media begins is not
// shortened by a cut at the last media ID.
void StorageCorrector::truncateTimelineAfterMedia() {
    truncatePreEventItemAtOnePageTimeline();
    if (_utility.readLastItem(PageType::Media, _lastMedia)) {
        _trackCorrector.truncateAfter(_sharedPage, PageType::Timeline, _lastMedia.mediaID(), _lastTimeline, 0);
    }
    truncateTimelineToRecords();
}

bool StorageCorrector::namesRecord(const TimelineElement& element) {
    try {
        return isInUse(element.mediaPosition().number()) &&
               StorageCorruptChecker(_storage).checkTimelineWithMedia(element);
    } catch (const SystemException& e) {
        debugPrintExceptionln(e); // a page beyond a storage file's end
        return false;
    }
}

void StorageCorrector::truncateTimelineToRecords() {
    // A crash can leave timeline elements written before the page they name was committed (a pre-event
    // page, a page given back): the timeline ends at the newest element whose record is in place.
    TrackIterator elements(_storage, PageType::Timeline);
    elements.last();
    TimelineElement element;
    // Stays 0 when the walk ends without a match, and the cut then takes the elements with higher
    // IDs. With 40, 41 and 42, of which only 40 names a record, 42 and 41 set cut, 40 becomes the
    // bound and both are removed.
    uint64_t cutAfter = 0;
    bool cut = false;
    for (uint32_t steps = 0; elements.isValid() && elements.read(element); elements.previous(), ++steps) {
        if (namesRecord(element)) {
            cutAfter = element.mediaId();
            break;
        }
        cut = true;
        log("timeline element " + std::to_string(element.mediaId()) + " names no record");
    }
    if (cut) {
        _trackCorrector.truncateAfter(_sharedPage, PageType::Timeline, cutAfter, _lastTimeline, 0);
    }
}

// Reads the end again, since the steps before can have moved it. Events, text-in and data are not
// cut here but in recovery(), after StorageRecoverer has run.
void StorageCorrector::truncateAfterTimeline() {
    if (!_utility.readLastItem(PageType::Timeline, _lastTimeline)) {
        return;
    }
    const uint64_t after = _lastTimeline.mediaId();
    log("truncate after " + std::to_string(after));
    RecordingTableElement record;
    MediaElement preEvent;
    DataIndexElement index;
    _trackCorrector.truncateAfter(_recordingTablePage, PageType::RecordingTable, after, record, 0);
    _trackCorrector.truncateAfter(_preEventPage, PageType::PreEvent, after, preEvent, 0);
    _trackCorrector.truncateAfter(_dataIndexPage, PageType::DataIndex, after, index, 0);
}

// Handles a one-page timeline that ends before the first media element, and so holds pre-event
// recording only. With media starting at 500, a timeline ending at 480 and a last pre-event at
// 470, the elements above 470 go. correctPreEvent() must have set _lastPreEvent before.
void StorageCorrector::truncatePreEventItemAtOnePageTimeline() {
    TrackListItem timeline;
    if (!_storage->superBlock()->findTrack(PageType::Timeline, timeline) || !timeline.isSinglePage() ||
        !_storage->superBlock()->hasTrack(PageType::PreEvent)) {
        return;
    }
    TimelineElement te;
    const bool found = _utility.readLastItem(PageType::Timeline, te);
    CORRECTION_CHECK(found, "found");
    if (!found) {
        return;
    }
    // Without media every element of the timeline is pre-event recording.
    MediaElement media;
    const uint64_t firstMediaID = _utility.readFirstItem(PageType::Media, media) ? media.mediaID() : ~0ULL;
    log(format("te.lastItemID : %" PRIu64 ", media.firstItemID : %" PRIu64, te.mediaId(), firstMediaID));
    if (te.mediaId() >= firstMediaID) {
        return;
    }
    log("truncate start timeline, PreEvent");
    TrackIterator elements(_storage, PageType::Timeline);
    elements.first();
    uint32_t count = 0;
    Page page(_storage->superBlock(), _storage->pageCache());
    // Changes nothing yet: the walk checks that the elements point to pre-event pages before the
    // cut. Page numbers outside the storage are passed over without reading a header.
    while (elements.isValid() && elements.read(te)) {
        CORRECTION_CHECK(te.mediaPosition().number() != 0, "te.mediaPosition().number() != 0");
        if (_storage->superBlock()->isValidPage(te.mediaPosition().number())) {
            page.readHeader(te.mediaPosition().number());
            CORRECTION_CHECK(page.type() == PageType::PreEvent, "page.type() == PageType::PreEvent");
        }
        ++count;
        CORRECTION_CHECK(count <= 8190, "count <= 8190");
        elements.next();
    }
    page.unload();
    _trackCorrector.truncateAfter(_sharedPage, PageType::Timeline, _lastPreEvent.mediaID(), _lastTimeline, 0);
    log("truncate end Timeline, PreEvent");
}

// Falls back to mediaIdBase() when there is no timeline element; time then keeps what the caller
// put in it.
uint64_t StorageCorrector::lastTimelineID(DateTime* time) {
    TimelineElement last;
    if (_utility.readLastItem(PageType::Timeline, last)) {
        if (time) {
            *time = last.dateTime();
        }
        return last.mediaId();
    }
    return _storage->superBlock()->mediaIdBase();
}

// Takes the end of the timeline twice: startID, from before StorageRecoverer runs, limits how far
// back events are examined, and lastID, from after it, bounds text-in and data.
bool StorageCorrector::recovery() {
    DateTime time;
    const uint64_t startID = lastTimelineID(&time);
    debugPrintln("BEFORE RECOVERY LAST TIMELINE ID : %" PRIu64 "  ", startID);
    if (startID != 0) {
        debugPrintln("BEFORE LAST TIMELINE DATE/TIME : %s", dateText(time).c_str());
    }
    StorageRecoverer(_storage).recover();
    const uint64_t lastID = lastTimelineID(&time);
    debugPrintln("AFTER RECOVERY LAST TIMELINE ID : %" PRIu64 "  ", lastID);
    if (lastID != 0) {
        debugPrintln("AFTER LAST TIMELINE DATE/TIME : %s", dateText(time).c_str());
    }
    const uint64_t validEventID = firstValidEventItemAfterRecovery(startID);
    EventElement event;
    _trackCorrector.truncateAfter(_eventPage, PageType::Event, validEventID, event, 0);
    TextInElement text;
    DataElement data;
    _trackCorrector.truncateAfter(_textInPage, PageType::TextIn, lastID, text, 0);
    _trackCorrector.truncateAfter(_dataPage, PageType::Data, lastID, data, 0);
    _storage->reloadTrackInfo();
    return true;
}

// Finds the newest event that the timeline confirms; recovery() cuts the events after it. Take
// startID 100, events 98, 103 and 107, a timeline now ending at 105, and no loadable position in
// 103 and 107. Then 107 finds no element, 103 is found by search and gets its position rewritten,
// 98 ends the walk, and the result is 103. Without a match the result is startID, without events
// 0.
uint64_t StorageCorrector::firstValidEventItemAfterRecovery(uint64_t startID) {
    if (_utility.isEmpty(PageType::Event)) {
        debugPrintln("[%s,%s,%d] NO EVENT TRACK !! ", sourceName(__FILE__),
                     "StorageCorrector::firstValidEventItemAfterRecovery", __LINE__);
        return 0;
    }
    uint64_t validEventID = startID;
    bool found = false;
    TrackIterator events(_storage, PageType::Event);
    TrackIterator timeline(_storage, PageType::Timeline);
    events.last();
    timeline.last();
    // Where a search begins. Event IDs fall during the walk, so after a match the next search can
    // start at the matched element instead of the timeline's end.
    PagePosition lastTimelinePos = timeline.position();
    debugPrintln("\n\nstartID : %" PRIu64, startID);
    EventElement ee;
    TimelineElement te;
    // Bounds both walks, reckoning pageSize / 64 + 1 elements a page, which is 65 for a page size
    // of 4096. The product is formed in 64 bits so that it does not overflow.
    const uint64_t limit = static_cast<uint64_t>(_storage->chainLimit()) * (_storage->pageSize() / 64 + 1);
    for (uint64_t steps = 0; events.isValid() && steps <= limit; ++steps) {
        if (!events.read(ee)) {
            break;
        }
        const PagePosition& position = ee.timelinePosition();
        debugPrintln("\nee.mediaID : %" PRIu64 ", ee.timelinePos(%u,%u)", ee.mediaID(), position.number(),
                     position.offset());
        // Events below the old end of the timeline are not examined; without a match so far,
        // startID remains the result.
        if (ee.mediaID() < startID) {
            debugPrintln("Break ee.mediaID() : %" PRIu64 ", ee.timelinePos(%u,%u), startID : %" PRIu64, ee.mediaID(),
                         position.number(), position.offset(), startID);
            break;
        }
        timeline.seek(position);
        if (timeline.isValid()) {
            // A position that loads can still hold a different element, so ID, time and channel
            // must all agree. If they do not, the event is passed over without a search.
            if (timeline.read(te) && te.mediaId() == ee.mediaID() && te.dateTime() == ee.dateTime() &&
                te.mask().overlaps(ee.channel())) {
                debugPrintln("match Event validEventID : %" PRIu64 ", ee.mediaID : %" PRIu64, validEventID,
                             ee.mediaID());
                debugPrintln("match Event timeline Pos.(%u,%u)", position.number(), position.offset());
                debugPrintln("match Event DateTime : %s", dateText(ee.dateTime()).c_str());
                if (!found) {
                    debugPrintln("-validEventID : %" PRIu64 " => %" PRIu64, validEventID, ee.mediaID());
                    validEventID = ee.mediaID();
                    found = true;
                }
                // An event whose stored position holds ends the walk; older ones are left as they
                // are.
                break;
            }
            debugPrintln("Not Found last Event ee.mediaID : %" PRIu64, ee.mediaID());
        } else {
            debugPrintln("NOT LOADABLE.. Search Previous Event Item, ee.mediaID : %" PRIu64 ", timelinePos.(%u,%u)",
                         ee.mediaID(), position.number(), position.offset());
            debugPrintln("  %s", dateText(ee.dateTime()).c_str());
            debugPrintln("timelinePos (%u,%u)", lastTimelinePos.number(), lastTimelinePos.offset());
            timeline.seek(lastTimelinePos);
            CORRECTION_CHECK(timeline.isValid(), "timelineItr.loadable()");
            for (uint64_t walk = 0; timeline.isValid() && walk <= limit; ++walk) {
                if (!timeline.read(te)) {
                    break;
                }
                if (found) {
                    CORRECTION_CHECK(te.mediaId() <= validEventID, "te.mediaID() <= validEventID");
                } else {
                    CORRECTION_CHECK(te.mediaId() >= validEventID, "te.mediaID() >= validEventID");
                }
                // IDs fall on the way back, so no element for this event can follow.
                if (te.mediaId() < ee.mediaID()) {
                    debugPrintln("BREAK te.mediaID() : %" PRIu64 ", ee.mediaID(): %" PRIu64 " - will remove ee",
                                 te.mediaId(), ee.mediaID());
                    break;
                }
                if (te.mediaId() < startID) {
                    debugPrintln("return te.mediaID() : %" PRIu64 ", startID : %" PRIu64, te.mediaId(), startID);
                    return startID;
                }
                if (te.mediaId() == ee.mediaID() && te.dateTime() == ee.dateTime()) {
                    // The match lies elsewhere than the event says, so the event is written back
                    // at its own page and offset with the new timeline position.
                    const PagePosition eventAt = events.position();
                    const PagePosition timelineAt = timeline.position();
                    Page page(_storage->superBlock(), _storage->pageCache());
                    page.load(eventAt.number());
                    debugPrintln("Event Page : %u , Offset : %u - set TimelinePos. (%u,%u) -> (%u,%u)", eventAt.number(),
                                 eventAt.offset(), position.number(), position.offset(), timelineAt.number(),
                                 timelineAt.offset());
                    ee.setTimelinePosition(timelineAt);
                    ee.serializeAt(page.buffer(), static_cast<int32_t>(eventAt.offset()));
                    page.save();
                    page.unload();
                    lastTimelinePos = timelineAt;
                    // The first match belongs to the newest confirmed event and sets the result;
                    // later matches only have their position repaired.
                    if (!found) {
                        debugPrintln("validEventID : %" PRIu64 " => %" PRIu64, validEventID, ee.mediaID());
                        validEventID = ee.mediaID();
                        found = true;
                    }
                    break;
                }
                timeline.previous();
            }
        }
        events.previous();
    }
    return validEventID;
}

// Gives one more than the highest last key, but no less than mediaIdBase() or 1. Last keys of 200
// in the timeline and 205 in media give 206 with a base of 0, and 300 with a base of 300.
uint64_t StorageCorrector::nextMediaID() {
    // Behind every stored record: frames the timeline refused and records the timeline no longer
    // names keep their media IDs.
    uint64_t last = 0;
    bool any = false;
    TimelineElement timeline;
    MediaElement media;
    TextInElement text;
    DataElement data;
    const std::pair<const PageType*, IRecordable*> tracks[] = {{&PageType::Timeline, &timeline},
                                                             {&PageType::Media, &media},
                                                             {&PageType::PreEvent, &media},
                                                             {&PageType::TextIn, &text},
                                                             {&PageType::Data, &data}};
    for (const auto& [type, element] : tracks) {
        // A track whose end raises a VazavaException is left out and the others still decide;
        // other exceptions leave the method.
        try {
            if (_utility.readLastItem(*type, *element)) {
                last = std::max(last, element->key());
                any = true;
            }
        } catch (const VazavaException& e) {
            debugPrintExceptionln(e);
        }
    }
    return std::max<uint64_t>(any ? last + 1 : 0, std::max<uint64_t>(_storage->superBlock()->mediaIdBase(), 1));
}
