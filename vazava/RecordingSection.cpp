/*
 * Keeps three summaries of one section's table records, each ordered from old to new: the pages
 * they lie in, the dates with their media IDs, and the recorded intervals. Appending and
 * prepending put a record into all three and look only at the entry on that end, so records must
 * arrive in order. Truncation cuts the same lists from either side. `_stopped` belongs to the new
 * end and decides whether the next appended record extends the last interval or opens another.
 */
#include "vazava/RecordingSection.h"

#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"
#include "protocol/util/DefaultLogHandler.h"
#include "vazava/Storage.h"
#include "vazava/TimelineElement.h"
#include "vazava/VazavaException.h"
#include "vazava/util/TrackIterator.h"

// `_stopped` is taken from this record. That matters when a section is built from new to old,
// because prepending leaves `_stopped` alone and the first record given is the newest.
RecordingSection::RecordingSection(Storage* storage, const RecordingTableElement& record,
                                   const PagePosition& position, uint32_t checksum)
    : _storage(storage), _sectionID(record.sectionID()) {
    _pages.emplace_back(record, position, checksum);
    appendDate(record);
    updateLastRecordingInterval(record);
}

void RecordingSection::appendElement(const RecordingTableElement& record, const PagePosition& position,
                                     uint32_t checksum) {
    appendPage(record, position, checksum);
    appendDate(record);
    updateLastRecordingInterval(record);
}

void RecordingSection::prependElement(const RecordingTableElement& record, const PagePosition& position,
                                      uint32_t checksum) {
    // A default-constructed section learns its ID from its first record. prependPageStart fills
    // `_pages`, so this test comes first.
    if (_pages.empty() && _recordingDates.empty()) {
        _sectionID = record.sectionID();
    }
    prependPageStart(record, position, checksum);
    prependDate(record);
    prependInterval(record);
}

// In a page already at the back only the end moves, so the entry keeps the checksum it was made
// with.
void RecordingSection::appendPage(const RecordingTableElement& record, const PagePosition& position,
                                  uint32_t checksum) {
    if (!_pages.empty() && _pages.back().page == position.number()) {
        SectionPage& last = _pages.back();
        last.lastOffset = position.offset();
        last.lastTime = record.time();
        last.lastMediaID = record.mediaID();
        return;
    }
    _pages.emplace_back(record, position, checksum);
}

void RecordingSection::prependPageStart(const RecordingTableElement& record, const PagePosition& position,
                                        uint32_t checksum) {
    if (!_pages.empty() && _pages.front().page == position.number()) {
        SectionPage& first = _pages.front();
        first.firstOffset = position.offset();
        first.firstTime = record.time();
        first.firstMediaID = record.mediaID();
        return;
    }
    _pages.insert(_pages.begin(), SectionPage(record, position, checksum));
}

// Must run before the page's other records are prepended. With records at offsets 20, 60 and 100
// and a link that leads to 60, this call makes an entry from 100 to 100 and prependPageStart
// widens it to start at 60; without it the entry would end at 60.
void RecordingSection::prependPageEnd(const RecordingTableElement& record, const PagePosition& position,
                                      uint32_t checksum) {
    if (!_pages.empty() && _pages.front().page == position.number()) {
        SectionPage& first = _pages.front();
        first.lastOffset = position.offset();
        first.lastTime = record.time();
        first.lastMediaID = record.mediaID();
        return;
    }
    _pages.insert(_pages.begin(), SectionPage(record, position, checksum));
}

void RecordingSection::appendDate(const RecordingTableElement& record) {
    const Date date = record.time().getDate();
    if (_recordingDates.empty() || !(_recordingDates.back().date() == date)) {
        _recordingDates.emplace_back(date, record.mediaID());
        return;
    }
    RecordedDate& last = _recordingDates.back();
    // RecordingTable::writeStop gives a stop the media ID of the record before it, so an equal ID
    // is normal here.
    if (last.lastMediaID() == record.mediaID()) {
        return;
    }
    if (last.lastMediaID() > record.mediaID()) {
        debugPrintln("path : %s, _recordingDates.back().lastMediaID() = %lld, element.mediaID() = %lld",
                     _storage ? _storage->path().c_str() : "", static_cast<long long>(last.lastMediaID()),
                     static_cast<long long>(record.mediaID()));
    }
    last = RecordedDate(date, last.firstMediaID(), record.mediaID());
}

// On an older date the border between the two dates has to be looked up in the timeline, because
// table records are sparse and the newer date's first element need not have one. Without a storage
// the newer date keeps the start it had.
void RecordingSection::prependDate(const RecordingTableElement& record) {
    const Date date = record.time().getDate();
    if (_recordingDates.empty()) {
        _recordingDates.emplace_back(date, record.mediaID());
        return;
    }
    RecordedDate& first = _recordingDates.front();
    if (first.date() == date) {
        if (first.firstMediaID() == record.mediaID()) {
            return;
        }
        if (record.mediaID() > first.firstMediaID()) {
            debugPrintln("front(%lld), but element(%lld, time(%d, %d))",
                         static_cast<long long>(first.firstMediaID()),
                         static_cast<long long>(record.mediaID()), record.position().number(),
                         record.position().offset());
        }
        first = RecordedDate(date, record.mediaID(), first.lastMediaID());
        return;
    }
    // The newer date's first media ID is the first timeline element that falls on it.
    uint64_t passed = 0;
    uint64_t firstOfNewer = first.firstMediaID();
    if (_storage) {
        try {
            TrackIterator iterator(_storage, PageType::Timeline);
            TimelineElement element;
            // Ends the walk even if the timeline's pages are chained in a circle; `firstOfNewer`
            // then keeps its old value.
            const uint32_t limit = _storage->chainLimit() * 64;
            iterator.seek(record.position());
            for (uint32_t steps = 0; iterator.isValid() && steps <= limit; ++steps, iterator.next()) {
                if (!iterator.read(element)) {
                    break;
                }
                // With the front date starting at ID 500 and the record at 300, elements up to 449
                // on the older day and 450 on the newer, the walk stops with `passed` at 449 and
                // `firstOfNewer` at 450.
                if (!(element.dateTime().getDate() < first.date())) {
                    firstOfNewer = element.mediaId();
                    break;
                }
                passed = element.mediaId();
            }
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
        }
    }
    first = RecordedDate(first.date(), firstOfNewer, first.lastMediaID());
    _recordingDates.insert(_recordingDates.begin(), RecordedDate(date, passed));
}

// Records at 10:00 and 10:05, a stop at 10:07 and a record at 10:20 give the intervals 10:00 to
// 10:07 and 10:20 to 10:20, so the pause is not counted as recorded.
void RecordingSection::updateLastRecordingInterval(const RecordingTableElement& record) {
    if (_intervals.empty()) {
        _intervals.emplace_back(record.time(), record.time());
        _stopped = record.isStop();
    } else if (_stopped) {
        _intervals.emplace_back(record.time(), record.time());
        _stopped = false;
    } else {
        _intervals.back() = Interval(_intervals.back().getBegin(), record.time());
        _stopped = record.isStop();
    }
    FormatableBuffer<96> text;
    debugPrintln("RecordingSection::updateLastRecordingInterval : %u %s, %s", record.sectionID(),
                 _intervals.back().toText(text), _stopped ? "stopped" : "continue");
}

// Read backward, a stop is the end of an older interval and so opens a new front entry; the
// records before it then move that entry's start back and leave its end alone.
void RecordingSection::prependInterval(const RecordingTableElement& record) {
    if (_intervals.empty() || record.isStop()) {
        _intervals.insert(_intervals.begin(), Interval(record.time(), record.time()));
        return;
    }
    _intervals.front() = Interval(record.time(), _intervals.front().getEnd());
}

// Pauses between the intervals lie inside the result.
Interval RecordingSection::interval() const {
    if (_intervals.empty()) {
        return Interval(DateTime(), DateTime());
    }
    return Interval(_intervals.front().getBegin(), _intervals.back().getEnd());
}

PagePosition RecordingSection::firstPosition() const {
    return _pages.empty() ? PagePosition() : PagePosition(_pages.front().page, _pages.front().firstOffset);
}

PagePosition RecordingSection::lastPosition() const {
    return _pages.empty() ? PagePosition() : PagePosition(_pages.back().page, _pages.back().lastOffset);
}

void RecordingSection::appendIntervalsTo(std::vector<Interval>& list) const {
    list.insert(list.end(), _intervals.begin(), _intervals.end());
}

// Both ends are inclusive: 10:00 to 10:05 overlaps 10:05 to 10:10. A span that lies wholly in a
// pause does not match.
bool RecordingSection::hasIntervalOverlapping(const Interval& interval) const {
    for (const Interval& own : _intervals) {
        if (!(interval.getEnd() < own.getBegin()) && !(own.getEnd() < interval.getBegin())) {
            return true;
        }
    }
    return false;
}

void RecordingSection::appendRecordedDatesTo(std::vector<RecordedDate>& list) const {
    list.insert(list.end(), _recordingDates.begin(), _recordingDates.end());
}

void RecordingSection::addRecordedDaysTo(std::set<Date>& days) const {
    for (const RecordedDate& date : _recordingDates) {
        days.insert(date.date());
    }
}

// Compares page starts only. With pages starting at 10:00, 10:30 and 11:00, a time of 10:15 gives
// the first record of the 10:30 page, even if the 10:00 page runs past 10:15. On false the outputs
// are untouched.
bool RecordingSection::firstPageStartingAtOrAfter(const DateTime& time, PagePosition& position,
                                                  uint32_t& checksum) const {
    for (const SectionPage& page : _pages) {
        if (!(page.firstTime < time)) {
            position.set(page.page, page.firstOffset);
            checksum = page.checksum;
            return true;
        }
    }
    return false;
}

// The position is the page's last record, which may be later than `time`: with pages starting at
// 10:00 and 10:30, a time of 10:15 gives the end of the 10:00 page.
bool RecordingSection::lastPageStartingAtOrBefore(const DateTime& time, PagePosition& position,
                                                  uint32_t& checksum) const {
    for (auto page = _pages.rbegin(); page != _pages.rend(); ++page) {
        if (!(time < page->firstTime)) {
            position.set(page->page, page->lastOffset);
            checksum = page->checksum;
            return true;
        }
    }
    return false;
}

// With pages for IDs 1 to 100 and 101 to 200 and a key of 150, the first page goes and the second
// now starts at `record`. Only the offset of `position` is used, so it must lie in the page left
// in front.
void RecordingSection::truncateBefore(uint64_t key, const RecordingTableElement& record,
                                      const PagePosition& position) {
    if (_pages.empty() || firstMediaID() >= key) {
        return;
    }
    while (!_pages.empty() && _pages.front().lastMediaID < key) {
        _pages.erase(_pages.begin());
    }
    if (!_pages.empty()) {
        SectionPage& first = _pages.front();
        first.firstOffset = position.offset();
        first.firstTime = record.time();
        first.firstMediaID = record.mediaID();
    }
    truncateRecordingDatesBefore(key);
    truncateRecordingIntervalsBefore(record.time());
}

// Ranges 1 to 100 and 101 to 300 with a key of 150 become one range, 150 to 300. When this throws,
// the pages have already been cut.
void RecordingSection::truncateRecordingDatesBefore(uint64_t key) {
    if (_recordingDates.empty()) {
        DefaultLogHandler::instance()->log(ILogHandler::Debug, "1.Dates.size == 0", nullptr);
    }
    while (!_recordingDates.empty() && _recordingDates.front().lastMediaID() < key) {
        _recordingDates.erase(_recordingDates.begin());
    }
    if (_recordingDates.empty()) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageOverwritten);
    }
    RecordedDate& first = _recordingDates.front();
    first = RecordedDate(first.date(), key, first.lastMediaID());
}

// An interval that ends exactly at `time` is kept, with zero length.
void RecordingSection::truncateRecordingIntervalsBefore(const DateTime& time) {
    FormatableBuffer<64> text;
    time.toString(text);
    if (_intervals.empty()) {
        const std::string line = std::string(text.getString()) + " 1.Intervals.size == 0";
        DefaultLogHandler::instance()->log(ILogHandler::Debug, line.c_str(), nullptr);
    }
    while (!_intervals.empty() && _intervals.front().getEnd() < time) {
        _intervals.erase(_intervals.begin());
    }
    if (_intervals.empty()) {
        const std::string line = std::string(text.getString()) + " 2.Intervals.size == 0";
        DefaultLogHandler::instance()->log(ILogHandler::Debug, line.c_str(), nullptr);
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageOverwritten);
    }
    _intervals.front() = Interval(time, _intervals.front().getEnd());
}

// Unlike truncateBefore, this does not throw when a list runs empty. Dates are cut by `key`,
// intervals by the time of `record`.
void RecordingSection::truncateAfter(uint64_t key, const RecordingTableElement& record,
                                     const PagePosition& position) {
    if (!_pages.empty() && key < lastMediaID()) {
        while (!_pages.empty() && _pages.back().firstMediaID > key) {
            _pages.pop_back();
        }
        if (!_pages.empty()) {
            SectionPage& last = _pages.back();
            last.lastOffset = position.offset();
            last.lastTime = record.time();
            last.lastMediaID = record.mediaID();
        }
        while (!_recordingDates.empty() && _recordingDates.back().firstMediaID() > key) {
            _recordingDates.pop_back();
        }
        if (!_recordingDates.empty()) {
            RecordedDate& last = _recordingDates.back();
            last = RecordedDate(last.date(), last.firstMediaID(), key);
        }
        while (!_intervals.empty() && record.time() < _intervals.back().getBegin()) {
            _intervals.pop_back();
        }
        if (!_intervals.empty()) {
            _intervals.back() = Interval(_intervals.back().getBegin(), record.time());
        }
        // After a stop the next appended record opens a new interval; otherwise it extends the one
        // just cut.
        _stopped = record.isStop();
        debugPrintln("RecordingSection::truncateAfter : last.channelMask = %u", record.mask().getFlags());
    } else if (key == lastMediaID()) {
        // Dropping only a stop leaves the last ID equal to `key`, since a stop repeats the ID
        // before it. The interval keeps its end but can be extended again.
        _stopped = record.isStop();
    }
}

void RecordingSection::dumpIntervals() const {
    FormatableBuffer<96> text;
    for (const Interval& interval : _intervals) {
        debugPrintln("%s", interval.toText(text));
    }
}

void RecordingSection::dump() const {
    FormatableBuffer<96> text, other;
    debugPrintln("Recording Date ===================================================");
    for (const RecordedDate& date : _recordingDates) {
        debugPrintln("%s (%" PRIu64 " ~ %" PRIu64 ")", date.date().toText(text), date.firstMediaID(),
                     date.lastMediaID());
    }
    debugPrintln("Interval =========================================================");
    dumpIntervals();
    debugPrintln("Page Info ========================================================");
    for (const SectionPage& page : _pages) {
        debugPrintln("%u[%u] %s (%" PRIu64 " ~ %" PRIu64 ")", page.page, page.checksum,
                     Interval(page.firstTime, page.lastTime).toText(text), page.firstMediaID,
                     page.lastMediaID);
    }
}
