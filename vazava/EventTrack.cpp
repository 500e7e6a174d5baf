/*
 * Stores events and searches them by section, time, channel and type. Beside the stored pages it
 * keeps a page time index and a calendar that maps each date to the highest mediaID of its events;
 * init builds both, and writing or overwriting updates them. A search takes a section's recorded
 * dates, narrows each to the events it holds, and walks the matching ones backward or forward in
 * mediaID order. An empty calendar means there is nothing to find and also ends walks already
 * under way.
 */
#include "vazava/EventTrack.h"

#include <chrono>
#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "vazava/RecordedDate.h"
#include "vazava/RecordingSection.h"
#include "vazava/Storage.h"
#include "vazava/util/TrackIterator.h"

namespace {

bool contains(const Interval& interval, const DateTime& time) {
    return !(time < interval.getBegin()) && !(interval.getEnd() < time);
}

// Intervals that merely touch count as overlapping, because both ends are inclusive.
bool overlaps(const Interval& a, const Interval& b) {
    return !(a.getEnd() < b.getBegin()) && !(b.getEnd() < a.getBegin());
}

uint32_t millisecondsSince(std::chrono::steady_clock::time_point since) {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
            .count());
}

bool matchesQuery(const EventElement& element, const EventQuery& query) {
    return EventTrack::matchesChannels(element, query.channels) && query.types.test(element.type());
}

// The events of one section that the recorded date really holds: its media IDs narrowed to the events.
RecordedDate narrowToEvents(EventTrack& track, Storage* storage, Page& scratch, const RecordedDate& date,
                            uint32_t sectionID) {
    // Example: a date spans mediaIDs 100 to 200 and its events are 105, 150 and 190. The forward
    // walk from 190 sets last to 190, the backward walk from 105 sets first to 105, and the result
    // is 105 to 190. Where no event fits, the recorded bound stays.
    uint64_t first = date.firstMediaID();
    uint64_t last = date.lastMediaID();
    const Interval day = EventTrack::dayInterval(date.date());
    EventElement element;
    PagePosition position = track.findPositionBeforeOrEqual(scratch, last, element);
    if (position.number() != 0) {
        TrackIterator it(storage, PageType::Event);
        it.seek(position);
        while (it.isValid() && it.read(element)) {
            if (element.recordingSectionID() != sectionID) {
                break;
            }
            // Events of another day are passed over rather than ending the walk; only a change of
            // section does that.
            if (contains(day, element.dateTime())) {
                last = element.mediaID();
            }
            it.next();
        }
    }
    position = track.findPositionAfterOrEqual(scratch, first, element);
    if (position.number() != 0) {
        TrackIterator it(storage, PageType::Event);
        it.seek(position);
        while (it.isValid() && it.read(element)) {
            // Unlike the walk above, this one also ends at the first event of another day, as only
            // earlier events follow.
            if (!contains(day, element.dateTime()) || element.recordingSectionID() != sectionID) {
                break;
            }
            first = element.mediaID();
            it.previous();
        }
    }
    return RecordedDate(date.date(), first, last);
}

// A date whose last media ID fell below its first takes the section's end.
RecordedDate repairEnd(const RecordedDate& date, uint64_t sectionLast) {
    if (date.lastMediaID() >= date.firstMediaID()) {
        return date;
    }
    // With first 500, last 300 and a section end of 450, last becomes 450 and is then raised to
    // 500, so the range is never reversed.
    uint64_t last = std::max(sectionLast, date.lastMediaID());
    return RecordedDate(date.date(), date.firstMediaID(), std::max(last, date.firstMediaID()));
}

} // namespace

Interval EventTrack::dayInterval(const Date& date) {
    return Interval(DateTime(date.getYear(), date.getMonth(), date.getDay(), 0, 0, 0, 0),
                    DateTime(date.getYear(), date.getMonth(), date.getDay(), 23, 59, 59, 0));
}

const char* EventTrack::typeText(uint8_t type) {
    static const char* const Texts[] = {"VideoLoss", "Motion", "Sensor", "TextIn", "Panic", "Gravity"};
    // Types count from 1 while the array counts from 0; type 0 and anything above 6 give
    // "UNKNOWN".
    return type >= 1 && type <= 6 ? Texts[type - 1] : "UNKNOWN";
}

// An event without channels passes whatever is asked for. Otherwise one shared bit is enough:
// channels 0110 match a query for 0100 but not one for 1001.
bool EventTrack::matchesChannels(const EventElement& element, const BitMask32& channels) {
    return element.channel().isEmpty() || (element.channel().getFlags() & channels.getFlags()) != 0;
}

void EventTrack::init(Storage* storage, bool write, uint32_t lastPage) {
    // Has to come first, since the lookups in makeCalendar work on the opened track.
    Track::init(storage, write, lastPage);
    _pageTimeIndex.build(storage, PageType::Event);
    _calendar.clear();
    if (lastPage != 0) {
        const auto start = std::chrono::steady_clock::now();
        makeCalendar();
        debugPrintln("MAKE CALENDAR %ums", millisecondsSince(start));
    }
}

bool EventTrack::close(bool flush) {
    _pageTimeIndex.clear();
    _calendar.clear();
    return Track::close(flush);
}

void EventTrack::makeCalendar() {
    if (!_storage->hasTrack(PageType::Event)) {
        return;
    }
    std::vector<RecordedDate> dates;
    _storage->recordingTable().recordedDates(dates);
    Page scratch;
    scratch.setContext(_storage->superBlock());
    scratch.setCache(_storage->pageCache());
    EventElement element;
    for (const RecordedDate& date : dates) {
        // A date without an event at or before its last media ID holds none; later dates still may.
        if (findPositionBeforeOrEqual(scratch, date.lastMediaID(), element).number() == 0) {
            continue;
        }
        // The lookup may return an event of an earlier day, which means this date has none of its
        // own and gets no entry.
        if (element.dateTime().getDate() == date.date()) {
            updateCalendar(date.date(), element.mediaID());
        }
    }
    scratch.unload();
}

// Entries only ever rise. Two sections can share a date, and the higher mediaID must win whichever
// is reported first, because trimCalendar decides by it.
void EventTrack::updateCalendar(const Date& date, uint64_t id) {
    MutexLock lock(_mutex);
    auto found = _calendar.find(date);
    if (found != _calendar.end() && found->second >= id) {
        return;
    }
    _calendar[date] = id;
}

// A date goes once even its newest event is below the limit. With before at 500, an entry of 499
// is erased and one of 500 stays.
void EventTrack::trimCalendar(uint64_t before) {
    MutexLock lock(_mutex);
    for (auto it = _calendar.begin(); it != _calendar.end();) {
        it = it->second < before ? _calendar.erase(it) : std::next(it);
    }
}

bool EventTrack::calendarEmpty() {
    MutexLock lock(_mutex);
    return _calendar.empty();
}

void EventTrack::calendar(std::map<Date, uint64_t>& out) {
    MutexLock lock(_mutex);
    // insert keeps entries that out already has, so a date present in both retains the caller's
    // mediaID.
    out.insert(_calendar.begin(), _calendar.end());
}

PagePosition EventTrack::write(const IRecordable& element) {
    const PagePosition position = Track::write(element);
    // The cast is unchecked: callers must pass nothing but an EventElement to this track.
    const auto& event = static_cast<const EventElement&>(element);
    updateCalendar(event.dateTime().getDate(), event.mediaID());
    // Runs after Track::write, when the current page already contains the new event, so the index
    // can extend its last entry to it.
    if (Page* page = currentPage()) {
        _pageTimeIndex.extendLast(*page);
    }
    return position;
}

void EventTrack::overwrite(uint64_t before) {
    EventElement scratch;
    // When nothing was cut, the calendar and the page index still fit the track and are left
    // alone.
    if (!truncateBefore(before, scratch)) {
        return;
    }
    trimCalendar(before);
    if (currentPage()) {
        if (Page* first = loadFirstPageToOverwrite()) {
            _pageTimeIndex.trimBefore(*first);
            return;
        }
    }
    // Reached when no page is left after the cut, so no index entry can be valid.
    _pageTimeIndex.clear();
}

void EventTrack::truncateAfter(uint64_t key, IRecordable& scratch) {
    Track::truncateAfter(key, scratch);
    if (Page* page = currentPage()) {
        _pageTimeIndex.cutAfter(*page);
    } else {
        _pageTimeIndex.clear();
    }
}

void EventTrack::elements(const EventQuery& query, uint32_t sectionID, std::list<EventElement>& results,
                          bool continuous, bool& limitReached) {
    const auto start = std::chrono::steady_clock::now();
    if (sectionID == 0) {
        debugPrintln("[%s,%d] searchSectionID [%u]", "EventTrack::elements", 1, sectionID);
        return;
    }
    if (calendarEmpty()) {
        return;
    }
    debugPrintln("* Section Search Start - EventTrack : %s ",
                 continuous ? "Section Continue Search" : "Section First Search");
    debugPrintln("* path : %s ", _storage->path().c_str());
    debugPrintln("* section :%u ", sectionID);
    debugPrintln("* from :%" PRIu64 " ", query.from);
    debugPrintln("* direction : %s ", query.direction ? "Next Item Search" : "Previous Item Search");
    RecordingSection section;
    RecordingTable& table = _storage->recordingTable();
    table.recordingSectionBySectionID(sectionID, section);
    const std::vector<RecordedDate>& dates = section.recordedDates();
    if (dates.empty()) {
        debugPrintln("[%d] Section has no Recording Date, Search Stop", sectionID);
        return;
    }
    uint64_t sectionLast = dates.back().lastMediaID();
    RecordingSection following;
    if (table.nextSectionID(sectionID, following) != 0 && !following.recordedDates().empty()) {
        // A section ends just before the next one begins: if that starts at mediaID 1001, this one
        // reaches to 1000. Without a following section the last recorded date sets the end.
        sectionLast = following.recordedDates().front().firstMediaID() - 1;
    }
    Page scratch;
    scratch.setContext(_storage->superBlock());
    scratch.setCache(_storage->pageCache());
    std::vector<RecordedDate> rebuilt;
    for (const RecordedDate& date : dates) {
        rebuilt.push_back(narrowToEvents(*this, _storage, scratch, date, sectionID));
    }
    scratch.unload();
    // Only the outer dates are repaired; for a section with a single date both lines act on the
    // same entry.
    rebuilt.front() = repairEnd(rebuilt.front(), sectionLast);
    rebuilt.back() = repairEnd(rebuilt.back(), sectionLast);
    for (const RecordedDate& date : rebuilt) {
        if (calendarEmpty()) {
            break;
        }
        if (date.date() == Date::invalid()) {
            debugPrintln("Invalid DateTime continue !!!!!");
            continue;
        }
        if (!overlaps(query.interval, dayInterval(date.date()))) {
            continue;
        }
        // A true direction walks toward lower mediaIDs, a false one toward higher.
        if (query.direction) {
            // A continued search resumes at query.from. For a date spanning 100 to 200, a from of
            // 150 covers 150 down to 100, while 80 lies before the date and skips it.
            const uint64_t from = continuous ? std::min(date.lastMediaID(), query.from) : date.lastMediaID();
            if (date.firstMediaID() > from) {
                debugPrintln(" Forward Search > no more search this RecordingDate");
                continue;
            }
            elementsBeforeOrEqual(from, date.firstMediaID(), continuous, query, results, limitReached);
        } else {
            const uint64_t from = continuous ? std::min(date.lastMediaID(), query.from) : date.firstMediaID();
            if (from > date.lastMediaID()) {
                debugPrintln(" Backward Search > no more search this RecordingDate");
                continue;
            }
            elementsAfterOrEqual(from, date.lastMediaID(), continuous, query, results, limitReached);
        }
        // A full list ends the search, so later dates are not opened.
        if (results.size() >= query.maxSize) {
            return;
        }
    }
    debugPrintln(" ===> Total  [%u] msec. for search recording Dates\n", millisecondsSince(start));
}

void EventTrack::elementsBeforeOrEqual(uint64_t start, uint64_t stop, bool continuous,
                                       const EventQuery& query, std::list<EventElement>& results,
                                       bool& limitReached) {
    limitReached = false;
    Page scratch;
    scratch.setContext(_storage->superBlock());
    scratch.setCache(_storage->pageCache());
    EventElement element;
    // A continued search starts one event too far on purpose. If the last result has mediaID 150,
    // the lookup may give 160; walking back from there passes every event with mediaID 150 until
    // the last result is recognised, and the one behind it is the true start.
    PagePosition position = continuous ? findPositionAfterOrEqual(scratch, start + 1, element)
                                       : findPositionBeforeOrEqual(scratch, start, element);
    scratch.unload();
    debugPrintln("[%s] [%" PRIu64 " -> %" PRIu64 "], [%s]", "EventTrack::elementsBeforeOrEqual", start, stop,
                 continuous ? "Continuous Search" : "Not Continuous Search");
    if (position.number() == 0) {
        return;
    }
    TrackIterator it(_storage, PageType::Event);
    if (continuous) {
        // Resume one step behind the last result of the previous search.
        it.seek(position);
        while (it.isValid() && !calendarEmpty() && it.read(element)) {
            // The list decides what to look for: if earlier dates or calls have filled it, its
            // front is the last result, otherwise the query's lastElement is.
            const bool found = results.empty() ? element.mediaID() == query.lastElement.mediaID() &&
                                                     element.type() == query.lastElement.type() &&
                                                     element.eventID() == query.lastElement.eventID()
                                               : element.type() == results.front().type() &&
                                                     element.eventID() == results.front().eventID();
            it.previous();
            if (found) {
                // The last result was the track's first event: nothing lies behind it.
                if (!it.isValid()) {
                    return;
                }
                position = it.position();
                break;
            }
        }
    }
    it.seek(position);
    while (it.isValid() && !calendarEmpty() && it.read(element)) {
        if (element.mediaID() < stop) {
            return;
        }
        if (!contains(query.interval, element.dateTime())) {
            // Going backward, an event before the interval ends the walk, while one after it is
            // skipped because matching events may still follow.
            if (element.dateTime() < query.interval.getBegin()) {
                break;
            }
        } else if (matchesQuery(element, query)) {
            // Tested only when a further match turns up, so limitReached says that more exists:
            // with maxSize 10, ten matches leave it false and an eleventh sets it.
            if (results.size() >= query.maxSize) {
                debugPrintln("[%s,%d] - max Size [%d] limit", "EventTrack::elementsBeforeOrEqual", 5,
                             static_cast<int>(query.maxSize));
                limitReached = true;
                return;
            }
            // The walk runs from new to old, so adding at the front leaves its events in ascending
            // order.
            results.push_front(element);
        }
        it.previous();
    }
}

void EventTrack::elementsAfterOrEqual(uint64_t start, uint64_t stop, bool continuous, const EventQuery& query,
                                      std::list<EventElement>& results, bool& limitReached) {
    limitReached = false;
    Page scratch;
    scratch.setContext(_storage->superBlock());
    scratch.setCache(_storage->pageCache());
    EventElement element;
    PagePosition position;
    if (continuous) {
        // Mirror of the backward search: after a last result of 150 this may find 140, and the
        // loop below steps over 140 and 150 to the next event.
        position = findPositionBeforeOrEqual(scratch, start - 1, element);
        if (position.number() == 0) {
            // If nothing lies before start, the last result may itself be the track's first event,
            // so the walk begins at it.
            position = findPositionBeforeOrEqual(scratch, start, element);
        }
    } else {
        position = findPositionAfterOrEqual(scratch, start, element);
    }
    scratch.unload();
    debugPrintln("[line: %d] [%" PRIu64 " -> %" PRIu64 "], [%s]", 1, start, stop,
                 continuous ? "is Not First Search" : "is First Search");
    if (position.number() == 0) {
        return;
    }
    TrackIterator it(_storage, PageType::Event);
    if (continuous) {
        it.seek(position);
        while (it.isValid() && !calendarEmpty() && it.read(element)) {
            const bool found = results.empty() ? element.mediaID() == query.lastElement.mediaID() &&
                                                     element.type() == query.lastElement.type() &&
                                                     element.eventID() == query.lastElement.eventID()
                                               : element.type() == results.back().type() &&
                                                     element.eventID() == results.back().eventID();
            it.next();
            if (found) {
                // The last result was the track's last event: nothing lies behind it.
                if (!it.isValid()) {
                    return;
                }
                position = it.position();
                break;
            }
        }
    }
    it.seek(position);
    while (it.isValid() && !calendarEmpty() && it.read(element)) {
        if (element.mediaID() > stop) {
            return;
        }
        if (!contains(query.interval, element.dateTime())) {
            // Going forward the roles change: an event after the interval ends the walk, one
            // before it is skipped.
            if (query.interval.getEnd() < element.dateTime()) {
                break;
            }
        } else if (matchesQuery(element, query)) {
            if (results.size() >= query.maxSize) {
                limitReached = true;
                return;
            }
            // Ascending order comes from adding at the back, which is also why the resume check
            // above compares with results.back().
            results.push_back(element);
        }
        it.next();
    }
}

// Redirects events from one timeline page to another, from the newest event backward. With oldPage
// 40 and newPage 90, a position (40,128) becomes (90,128). The first event that refers to stopPage
// ends the work, so events before it keep their positions.
void EventTrack::changeTimelineInfo(uint32_t oldPage, uint32_t newPage, uint32_t stopPage) {
    debugPrintln("%s %d", "EventTrack::changeTimelineInfo", 1);
    Page* current = currentPage();
    if (!current) {
        debugPrintln("EventTrack::changeTimelineInfo has not event element");
        return;
    }
    Page* page = current;
    Page& earlier = overwritePage();
    const uint32_t limit = _storage->chainLimit();
    for (uint32_t crossed = 0; crossed <= limit; ++crossed) {
        EventElement element;
        // The test is made before the decrement, so the unsigned index runs from the last item
        // down to 0 without wrapping, and an empty page is passed over.
        for (uint32_t i = page->itemCount(); i-- > 0;) {
            const uint32_t offset = page->itemOffset(i);
            if (!readElement(*page, offset, element)) {
                continue;
            }
            const PagePosition& position = element.timelinePosition();
            if (position.number() == stopPage) {
                return;
            }
            if (position.number() == oldPage) {
                element.setTimelinePosition(PagePosition(newPage, position.offset()));
                page->lock();
                element.serializeAt(page->buffer(), static_cast<int32_t>(offset));
                page->unlock();
            }
        }
        const uint32_t previous = page->previous();
        if (previous == 0) {
            return;
        }
        // The overwrite page serves as the buffer for all earlier pages, so its changes must be
        // flushed before the next load replaces them. The current page is never loaded over.
        if (page == &earlier && earlier.isDirty()) {
            _storage->flushPage(&earlier);
        }
        earlier.load(previous);
        page = &earlier;
    }
}
