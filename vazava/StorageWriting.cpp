/*
 * Writes elements into the storage's tracks, answers queries from them, and frees pages when room
 * or retention time runs out. Media, pre-event, text-in and data elements draw their media ID from
 * one counter, _nextMediaID, which advances after the track write; the returned position is what
 * writeTimeline() takes to link an element. Old content gives way in allocatePage(): the timeline
 * loses its first page, and its new first media ID becomes the cutoff for the other tracks.
 * Queries that fill an output argument check isValid() before they touch a track.
 */
#include <algorithm>
#include <chrono>
#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/IStorageListener.h"
#include "vazava/MediaElement.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/util/StorageUtility.h"

namespace {
// Timeline is absent because overwriteOldest() has already cut its first page by the time this
// list is walked. Info is in neither list, so overwriting leaves it alone.
const PageType* const OverwriteOrder[] = {&PageType::Media,    &PageType::PreEvent, &PageType::RecordingTable,
                                          &PageType::Event,    &PageType::TextIn,   &PageType::Data,
                                          &PageType::DataIndex};
const PageType* const OverwriteAllOrder[] = {
    &PageType::Timeline, &PageType::RecordingTable, &PageType::Media, &PageType::PreEvent,
    &PageType::Event,    &PageType::TextIn,         &PageType::Data,  &PageType::DataIndex};

// One page when the track's last page cannot take so many bytes; timeline and table records are 64
// bytes whatever the element they index.
uint32_t needsPage(Track* track, uint32_t bytes) {
    // A storage without this track adds nothing to the page count.
    if (!track) {
        return 0;
    }
    // With 128 bytes to store, 128 free bytes need no new page and 127 need one. A track with no
    // current page needs one too.
    Page* page = track->currentPage();
    return page && page->freeSpace() >= bytes ? 0 : 1;
}

// The steady clock keeps the measured span right when the system time is changed meanwhile.
uint64_t elapsedMilliseconds(std::chrono::steady_clock::time_point since) {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
            .count());
}
} // namespace

// Hands out one page, making room first if needed. The page type is ignored: what gets overwritten
// depends on age, not on which track asks.
uint32_t Storage::allocatePage(const PageType&) {
    if (!_allocator) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::NotEnoughSpace);
    }
    const bool full = freePageCount() == 0;
    // Exceeded retention triggers overwriting even while pages are free. Each allocation makes at
    // most one overwriting pass, so a long overdue storage shrinks step by step.
    if (full || isRetentionExceeded()) {
        if (!canOverwrite()) {
            // A storage that keeps everything it holds: room is refused, nothing is removed.
            if (full) {
                throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::NotEnoughSpace);
            }
        } else {
            // Recordings are removed before allocate() runs, so that a full storage has pages to
            // give.
            overwriteOldest();
        }
    }
    // Page number 0 means no page. This still ends in NotEnoughSpace when the overwriting pass
    // released nothing usable.
    const uint32_t page = _allocator->allocate();
    if (page == 0) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::NotEnoughSpace);
    }
    notifySpaceChanged();
    return page;
}

// Compares the age of the oldest timeline entry with the limit. With a limit of 3600 and a basis
// of 10000, a first time stamp of 6000 exceeds it (4000), while 6400 does not (exactly 3600). A
// limit of zero or less switches the check off.
bool Storage::isRetentionExceeded() {
    if (_retentionLimit <= 0 || _timeline.isEmpty()) {
        return false;
    }
    return _timeStampBasis - _timeline.firstTimeStamp() > static_cast<uint32_t>(_retentionLimit);
}

// Tells whether the timeline can lose its first page and still have entries left to take a cutoff
// from. A timeline that is not found counts as not spanning.
bool Storage::timelineSpansPages() {
    TrackListItem item;
    return _trackInfo.find(PageType::Timeline, item) && item.firstPage() != item.lastPage();
}

// Frees the oldest part of the storage. If the timeline pages hold media IDs 1 to 500 and 501 to
// 900, removing the first page makes 501 the cutoff, and the other tracks are told to drop what
// lies before it. A timeline on a single page gives no such cutoff, so all listed tracks are
// emptied.
void Storage::overwriteOldest() {
    const auto start = std::chrono::steady_clock::now();
    const uint32_t freeBefore = freePageCount();
    ++_overwriteRound;
    if (timelineSpansPages()) {
        // The page must go before firstMediaID() is read, since the cutoff is the first ID that
        // remains.
        _timeline.removeFirstPage();
        _overwrittenBefore = _timeline.firstMediaID();
        // Taking the maximum keeps this mark from moving back when the new cutoff is lower than an
        // earlier one.
        _overwrittenBelow = std::max(_overwrittenBelow, _overwrittenBefore);
        overwrite(_overwrittenBefore);
    } else {
        // The largest 64-bit value lies above the IDs in use, so "before" covers all of them.
        _overwrittenBefore = ~0ULL;
        // Every track starts anew: all that was stored before the element being written goes.
        _overwrittenBelow = _nextMediaID;
        overwriteAll();
    }
    _allocator->compact();
    const uint32_t freeAfter = freePageCount();
    // The counts are unsigned: a drop in free pages is printed as 0 instead of wrapping to a huge
    // number.
    debugPrintln("OVERWRITE: %u pages removed (%" PRIu64 " msec)",
                 freeAfter > freeBefore ? freeAfter - freeBefore : 0, elapsedMilliseconds(start));
}

// Passes the cutoff to each listed track that exists; which pages can go is the track's own
// decision.
void Storage::overwrite(uint64_t before) {
    for (const PageType* type : OverwriteOrder) {
        if (Track* held = track(*type)) {
            held->overwrite(before);
        }
    }
}

// Unlike overwrite(), this includes the timeline, which must not keep entries for content that is
// gone.
void Storage::overwriteAll() {
    for (const PageType* type : OverwriteAllOrder) {
        if (Track* held = track(*type)) {
            held->overwriteAll();
        }
    }
}

// The ID is set before the write because it is stored with the element. The counter moves only
// after the write returns, so a write that throws leaves the ID for the next element.
PagePosition Storage::writeMedia(MediaElement& element) {
    element.setMediaID(_nextMediaID);
    const PagePosition position = _mediaTrack.write(element);
    ++_nextMediaID;
    return position;
}

// Uses the same counter as writeMedia(), so the two tracks do not hand out the same ID.
PagePosition Storage::writePreEvent(MediaElement& element) {
    element.setMediaID(_nextMediaID);
    const PagePosition position = _preEventTrack.write(element);
    ++_nextMediaID;
    return position;
}

void Storage::keepPreEventPage(const IRecordable& element, const PagePosition& position) {
    _preEventTrack.keepPage(element, position);
}

void Storage::releasePreEventPage(const IRecordable& element, const PagePosition& position) {
    _preEventTrack.releasePage(element, position);
}

// Adds the timeline entry for an element whose content is already stored, as mediaPosition must be
// known. The entry as written comes back in stored and is what the recording table receives.
PagePosition Storage::writeTimeline(const TimelineLinkedElement& element, const PagePosition& mediaPosition,
                                    bool record) {
    TimelineElement stored;
    const PagePosition position = _timeline.write(element, mediaPosition, stored);
    // Position number 0 means that no entry was stored, so the recording table has nothing to
    // refer to.
    if (position.number() != 0 && record) {
        _recordingTable.record(stored, position);
    }
    checkTimeChange();
    return position;
}

// Without an explicit choice, only elements of media type 0 reach the recording table.
PagePosition Storage::writeTimeline(const TimelineLinkedElement& element, const PagePosition& mediaPosition) {
    return writeTimeline(element, mediaPosition, element.mediaType() == 0);
}

// Adds up the new pages that one write could need in three tracks. If the timeline and media pages
// are full but the table page has room, 2 free pages are required. Pages that overwriting could
// release are not counted.
bool Storage::hasEnoughSpace(const IRecordable& element) {
    const uint32_t whole = element.headerSize() + element.payloadSize();
    const uint32_t needed = needsPage(&_timeline, TimelineElement::RecordSize) +
                            needsPage(track(PageType::RecordingTable), TimelineElement::RecordSize) +
                            needsPage(&_mediaTrack, whole);
    return freePageCount() >= needed;
}

// Variant for a given track type: it counts the recording table only for elements that
// writeTimeline() would record by default.
bool Storage::hasEnoughSpace(const PageType& type, const IRecordable& element) {
    const uint32_t whole = element.headerSize() + element.payloadSize();
    uint32_t needed = needsPage(&_timeline, TimelineElement::RecordSize);
    // The cast gives null for elements that are not timeline linked; they have no media type to
    // test.
    const auto* linked = dynamic_cast<const TimelineLinkedElement*>(&element);
    if (linked && linked->mediaType() == 0) {
        needed += needsPage(track(PageType::RecordingTable), TimelineElement::RecordSize);
    }
    if (type == PageType::Media || type == PageType::PreEvent || type == PageType::TextIn) {
        needed += needsPage(track(type), whole);
    } else if (type == PageType::Data) {
        // A data element is written to two tracks, and both are checked against its full size.
        needed += needsPage(track(PageType::Data), whole) + needsPage(track(PageType::DataIndex), whole);
    }
    return freePageCount() >= needed;
}

// Both IDs must be set before writeElement(): the track copies them into its section entry, and a
// stop record written ahead of this element takes over its media ID.
PagePosition Storage::writeTextIn(TextInElement& element) {
    element.setMediaID(_nextMediaID);
    element.setSectionID(lastSectionID());
    const PagePosition position = _textInTrack.writeElement(element);
    ++_nextMediaID;
    return position;
}

// As in the other queries here, false means that the storage is not valid and the output is
// untouched; true does not promise that anything was found.
bool Storage::textInCalendar(std::set<Date>& dates) {
    if (!isValid()) {
        return false;
    }
    _textInTrack.sectionDates(dates);
    return true;
}

bool Storage::textInElements(const TextInQuery& query, uint32_t sectionLimit, std::list<TextInElement>& results,
                             bool& done) {
    if (!isValid()) {
        return false;
    }
    _textInTrack.wordSearch(query, sectionLimit, results, done);
    return true;
}

bool Storage::textInSearch(const Interval& interval, const std::vector<std::string>& words, bool ignoreCase,
                           std::list<TextInElement>& results) {
    if (!isValid()) {
        return false;
    }
    _textInTrack.intervalSearch(interval, words, ignoreCase, results);
    return true;
}

// Stores a data element and its index entry, and opens a new section when the time runs backwards.
PagePosition Storage::writeData(DataElement& element) {
    const DataElement& last = _dataTrack.lastUpdatedElement();
    // A default or invalid time means there is no earlier element to compare with.
    if (!(last.dateTime() == DateTime()) && !(last.dateTime() == DateTime::invalid()) &&
        element.dateTime() < last.dateTime()) {
        FormatableBuffer<64> lastText;
        FormatableBuffer<64> newText;
        last.dateTime().toString(lastText);
        element.dateTime().toString(newText);
        debugPrintln("trackData.lastUpdatedElement.dateTime : %s", lastText.getString());
        debugPrintln("data->dateTime : %s", newText.getString());
        debugPrintln("last SectionID : %d", static_cast<int>(lastSectionID()));
        debugPrintln("dataTrack last sectionID : %d", static_cast<int>(last.sectionID()));
        // Opens a section only if none was begun since the last data element. If that element has
        // section 7 and lastSectionID() is 7, section 8 begins; if it is already 8, that one is
        // used.
        if (lastSectionID() < last.sectionID() + 1) {
            beginSection(lastSectionID() + 1);
        } else {
            debugPrintln("section ID updated already at RecordingTable");
        }
    }
    element.setMediaID(_nextMediaID);
    // Asked again here because beginSection() may just have changed the answer.
    element.setSectionID(lastSectionID());
    const PagePosition position = _dataTrack.writeElement(element);
    ++_nextMediaID;
    // The index entry refers to the data position, so the data has to be written first.
    _dataIndexTrack.write(element, position);
    return position;
}

bool Storage::dataElements(uint32_t sectionID, uint32_t scale, const Interval& interval,
                           std::vector<DataElement>& results) {
    if (!isValid()) {
        return false;
    }
    // Scales up to TenSeconds are answered from the index track alone. For All, the index only
    // finds the starting point and the elements come from the data track.
    if (scale <= DataIndexElement::TenSeconds) {
        _dataIndexTrack.scaledElements(sectionID, scale, interval, results);
    } else if (scale == DataIndexElement::All) {
        const PagePosition start = _dataIndexTrack.findDataStart(sectionID, scale, interval);
        // Position number 0 means no matching start; the call still returns true with the results
        // unchanged.
        if (start.number() != 0) {
            _dataTrack.dataElements(start, sectionID, interval, results);
        }
    }
    return true;
}

void Storage::writeInfo(const char* key, const char* value, bool flush) {
    // With neither an Info track nor a free page the value is dropped. The caller gets no error,
    // only the debug line tells.
    if (!hasTrack(PageType::Info) && freePageCount() == 0) {
        debugPrintln("CAN'T WRITE INFO: there is no page to write.");
        return;
    }
    _infoTrack.setValue(key, value);
    if (flush) {
        _infoTrack.flush();
    }
}

bool Storage::infoValues(std::map<std::string, std::string>& values) {
    if (!isValid()) {
        return false;
    }
    _infoTrack.values(values);
    return true;
}

bool Storage::infoValue(const std::string& key, std::string& value) {
    return isValid() && _infoTrack.value(key, value);
}

// Events get the current section ID but no media ID from the shared counter.
void Storage::writeEvent(EventElement& element, bool flush) {
    element.setRecordingSectionID(lastSectionID());
    _eventTrack.write(element);
    if (flush) {
        _eventTrack.flush();
    }
}

bool Storage::eventCalendar(std::map<Date, uint64_t>& calendar) {
    if (!isValid()) {
        return false;
    }
    _eventTrack.calendar(calendar);
    return true;
}

bool Storage::eventElements(const EventQuery& query, uint32_t sectionID, std::list<EventElement>& results,
                            bool continuous, bool& done) {
    if (!isValid()) {
        return false;
    }
    _eventTrack.elements(query, sectionID, results, continuous, done);
    return true;
}

// The section is closed and pending index entries are handed over first, so that flushAll()
// includes them.
void Storage::stopRecording() {
    _recordingTable.closeSection();
    _dataIndexTrack.flushPending();
    flushAll();
    checkTimeChange();
}

// Takes the ID from the oldest timeline entry; id stays unchanged when false is returned.
bool Storage::firstMediaID(uint64_t& id) {
    TimelineElement first;
    if (!isValid() || !StorageUtility(this).readFirstItem(PageType::Timeline, first)) {
        return false;
    }
    id = first.mediaId();
    return true;
}

bool Storage::recordingInterval(Interval& out) {
    if (!isValid()) {
        return false;
    }
    _recordingTable.recordingInterval(out);
    return true;
}

bool Storage::recordingIntervals(std::vector<Interval>& list) {
    if (!isValid()) {
        return false;
    }
    _recordingTable.recordingIntervals(list);
    return true;
}

bool Storage::recordingDays(std::set<Date>& days) {
    if (!isValid()) {
        return false;
    }
    _recordingTable.recordingDays(days);
    return true;
}

bool Storage::segments(const BitMask32& mask, const Interval& interval, std::vector<RecordingSegment>& list) {
    if (!isValid()) {
        return false;
    }
    _recordingTable.segments(mask, interval, list);
    return true;
}

bool Storage::sectionsWithRecording(const BitMask32& mask, const Interval& interval,
                                    std::vector<uint32_t>& list) {
    if (!isValid()) {
        return false;
    }
    _recordingTable.sectionsWithRecording(mask, interval, list);
    return true;
}

// Returns 0 when the storage is not valid, so callers cannot tell that from a table answering 0.
uint32_t Storage::firstSectionID() {
    return isValid() ? _recordingTable.firstSectionID() : 0;
}

// Returns the larger of the two tracks' last IDs, because the data index can be ahead of the
// recording table. With 7 in the table and 8 in the index the result is 8. The write methods stamp
// elements with this value.
uint32_t Storage::lastSectionID() {
    const uint32_t table = _recordingTable.lastSectionID();
    const uint32_t index = _dataIndexTrack.lastSectionID();
    if (index > table) {
        debugPrintln("lastSectionID : %u -->  _trackDataIndex.lastSectionID() : %u", table, index);
        return index;
    }
    return table;
}

bool Storage::collectSectionRecords(const Interval& interval, std::list<RecordingTableElement>& records,
                                    std::vector<uint32_t>& sections) {
    if (!isValid()) {
        return false;
    }
    // A mask with all 32 bits set keeps both lookups from being narrowed by the mask.
    const BitMask32 all(0xFFFFFFFFu);
    _recordingTable.recordsInInterval(all, interval, records);
    _recordingTable.sectionsWithRecording(all, interval, sections);
    return true;
}

bool Storage::firstMediaIDAtOrAfter(uint32_t sectionID, const DateTime& time, uint64_t& id) {
    RecordingTableElement record;
    if (!isValid() ||
        !_recordingTable.firstElementAtOrAfter(sectionID, BitMask32(0xFFFFFFFFu), time, record, false)) {
        return false;
    }
    id = record.mediaID();
    return true;
}
