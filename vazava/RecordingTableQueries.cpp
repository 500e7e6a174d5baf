/*
 * Answers questions about recorded time from two sources: the sections held in memory, which
 * narrow a query down to a page, and the records on the table's pages, which are then walked one
 * by one. A record holds from its time until the next one, so many queries also need the record
 * before the interval. The section being recorded has no closing record yet; its end comes from
 * _lastTime, and some queries also apply the pending record to a copy of the section. The section
 * map is read under _mutex, while the longer collections release it between sections.
 */
#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/RecordingTable.h"
#include "vazava/Storage.h"
#include "vazava/pager/PageSnapshot.h"

namespace {
// A default DateTime has an invalid date, which serves here as "no time". Such values must be kept
// out of comparisons.
bool isSet(const DateTime& time) {
    return time.getDate().getWord() != Date::kInvalidWord;
}
// The record's channels include one of the mask's (an empty mask stands for every channel).
bool has(const RecordingTableElement& record, const BitMask32& mask) {
    return record.mask().overlaps(mask);
}
// The mask takes the record: a stop, or a record sharing one of its channels.
bool takes(const BitMask32& mask, const RecordingTableElement& record) {
    return mask.overlaps(record.mask());
}
bool atOrBefore(const DateTime& a, const DateTime& b) {
    return !(b < a);
}
// Used to find the record in force at a time whatever channels it has.
const BitMask32 MatchAll(0xFFFFFFFFu);
} // namespace

// Bounds a walk over the records: a longer one goes round in a circle of crafted links.
class RecordingTable::WalkBudget {
public:
    // The limit is the page chain's limit times the records a page could hold: 100 pages of 4096
    // bytes give 100 * 64 = 6400 steps. The factor is widened first so that the product is formed
    // in 64 bits.
    explicit WalkBudget(Storage* storage)
        : _limit(uint64_t{storage->chainLimit()} *
                 (storage->pageSize() / RecordingTableElement::RecordSize)) {}
    bool spend() { return ++_steps <= _limit; }

private:
    uint64_t _limit;
    uint64_t _steps = 0;
};

// The record at start is visited before any step is taken. Stop, an unreadable start, the end of
// the chain and a spent budget all give false, so a visitor that gathers results in captured
// variables must report success through those. Callers hold _mutex.
template <typename Visit> bool RecordingTable::walk(const PagePosition& start, bool forward, Visit visit) {
    Page page(_storage->superBlock(), _storage->pageCache());
    PagePosition position = start;
    RecordingTableElement record;
    if (!readAt(page, position, record)) {
        return false;
    }
    WalkBudget budget(_storage);
    do {
        const WalkStep step = visit(record, position);
        if (step != GoOn) {
            return step == Found;
        }
    } while (budget.spend() && (forward ? next(page, position, record) : previous(page, position, record)));
    return false;
}

// The map is ordered by ID, so its last entry is the highest section.
bool RecordingTable::isHighest(uint32_t section) const {
    return !_sections.empty() && _sections.rbegin()->first == section;
}

// True for the last record of the section being recorded. No later record bounds it, so it holds
// up to _lastTime.
bool RecordingTable::isLiveEnd(const RecordingTableElement& record, const RecordingSection& section) const {
    return record.sectionID() == _lastSectionID && record.time() == section.lastTime();
}

// The pending record goes into a copy, so the stored section changes only when the record is
// really written. Nothing here checks that the record belongs to the section: callers pass only
// the last or the highest one.
RecordingSection RecordingTable::withPending(const RecordingSection& section) {
    RecordingSection copy = section;
    if (!_reserved.mask().isEmpty() && _tail.number() != 0) {
        copy.appendElement(_reserved, _tail, _tailChecksum);
    }
    return copy;
}

// Follows the record's own link to its predecessor, checking that it leads strictly back. The page
// object is reused for the predecessor's page and is unloaded when that page fails the checks, so
// a caller must end its walk on false.
bool RecordingTable::previousRecord(Page& page, RecordingTableElement& record, PagePosition& position) {
    const PagePosition link = record.prevPosition();
    if (link.number() == 0) {
        return false;
    }
    if (link.number() == page.pageNumber()) {
        // For a record at offset 192 a link to 128 is followed, while 192 or 256 is refused. On
        // the page's first record, a link into the same page names a record that is no longer
        // there.
        if (position == page.firstItemPosition() || link.offset() >= position.offset()) {
            return false; // the predecessor was cut away, or the link leads nowhere back
        }
    } else {
        if (page.previous() == 0 || page.previous() != link.number()) {
            return false;
        }
        // Both values must be taken before loadReadOnly replaces the page's contents, as they are
        // what the loaded page is compared with.
        PageSnapshot snapshot(page);
        const uint64_t firstKey = page.firstItemID();
        if (!_storage->superBlock()->isValidPage(link.number())) {
            return false;
        }
        page.loadReadOnly(link.number());
        // The loaded page must link to the one just left, be a recording table page with a sane
        // layout, and hold no item ID above the first one of the page just left.
        if (!snapshot.isLinkedFrom(page) || !(page.type() == PageType::RecordingTable) ||
            !page.hasSaneLayout() || page.lastItemID() > firstKey) {
            page.unload();
            return false;
        }
    }
    position = link;
    // Records may have been cut from the front of the page, so an offset before the first
    // remaining item is moved up to it.
    if (position.offset() < page.firstItemOffset()) {
        position.setOffset(page.firstItemOffset());
    }
    return readElement(page, position.offset(), record);
}

// Looks for the latest record that shows one of the mask's channels recording in the interval,
// going from newest to oldest. The position in out counts only when the answer is true, since it
// may be set before the channels are tested.
bool RecordingTable::hasRecordingBackward(uint32_t sectionID, const BitMask32& mask, const Interval& interval,
                                          PagePosition& out) {
    const auto found = _sections.find(sectionID);
    if (found == _sections.end()) {
        return false;
    }
    const RecordingSection& section = found->second;
    // The highest section is searched even without an overlap, because its stored intervals can
    // end before the recording does.
    if (!section.hasIntervalOverlapping(interval) && !isHighest(sectionID)) {
        return false;
    }
    PagePosition position;
    uint32_t checksum = 0;
    if (!section.lastPageStartingAtOrBefore(interval.getEnd(), position, checksum)) {
        return false;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    RecordingTableElement record;
    // A differing checksum means the page is no longer the one the section noted, so its records
    // say nothing about this section.
    if (!readAt(page, position, record) || page.checksum() != checksum) {
        return false;
    }
    const DateTime& from = interval.getBegin();
    WalkBudget budget(_storage);
    do {
        if (record.sectionID() != sectionID) {
            return false;
        }
        // This record was in force when the interval began: with an interval from 10:00, a record
        // of 09:50 counts if it has the channels. If it is the live end, it counts only when the
        // recording reached 10:00, that is, when _lastTime is not earlier.
        if (record.time() < from) {
            out = position;
            if (isLiveEnd(record, section)) {
                return !(_lastTime < from) && has(record, mask);
            }
            return has(record, mask);
        }
        // A stop exactly at the beginning means the recording before it touches the interval, so
        // the predecessor decides, provided it is of the same section.
        if (record.time() == from && record.isStop()) {
            if (!previousRecord(page, record, position) || record.sectionID() != sectionID ||
                !has(record, mask)) {
                return false;
            }
            out = position;
            return true;
        }
        // The page was chosen by its start, so it can also hold records later than the interval's
        // end; those are passed over.
        if (atOrBefore(record.time(), interval.getEnd()) && has(record, mask)) {
            out = position;
            return true;
        }
    } while (budget.spend() && previousRecord(page, record, position));
    return false;
}

// The counterpart of hasRecordingBackward: goes from oldest to newest and gives the first matching
// record at or after the beginning. searchForward passes the section's own interval, so its walk
// starts with the section's first records.
bool RecordingTable::hasRecordingForward(uint32_t sectionID, const BitMask32& mask, const Interval& interval,
                                         PagePosition& out) {
    const auto found = _sections.find(sectionID);
    if (found == _sections.end()) {
        return false;
    }
    const RecordingSection& section = found->second;
    if (!section.hasIntervalOverlapping(interval)) {
        section.dumpIntervals();
        if (!isHighest(sectionID)) {
            return false;
        }
    }
    PagePosition position;
    uint32_t checksum = 0;
    if (!section.firstPageStartingAtOrAfter(interval.getBegin(), position, checksum)) {
        return false;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    RecordingTableElement record;
    if (!readAt(page, position, record)) {
        return false;
    }
    const DateTime& from = interval.getBegin();
    WalkBudget budget(_storage);
    do {
        if (record.sectionID() != sectionID || interval.getEnd() < record.time()) {
            return false;
        }
        if (record.time() == from && record.isStop()) {
            // Stepping back needs a page loaded with the stop itself, and may replace it, so a
            // second page object is used and the stop is read again.
            Page back(_storage->superBlock(), _storage->pageCache());
            PagePosition before = position;
            RecordingTableElement previous = record;
            if (!readAt(back, before, previous) || !previousRecord(back, previous, before) ||
                previous.sectionID() != sectionID || !has(previous, mask)) {
                return false;
            }
            out = before;
            return true;
        }
        if (!(record.time() < from) && has(record, mask)) {
            out = position;
            return true;
        }
    } while (budget.spend() && next(page, position, record));
    return false;
}

bool RecordingTable::hasSection(uint32_t id) {
    MutexLock lock(_mutex);
    return _sections.count(id) != 0;
}

// Zero stands for "no section", here and in the other methods that return a section ID.
uint32_t RecordingTable::firstSectionID() {
    MutexLock lock(_mutex);
    return _sections.empty() ? 0 : _sections.begin()->first;
}

void RecordingTable::sectionIDs(std::vector<uint32_t>& list) {
    MutexLock lock(_mutex);
    for (const auto& entry : _sections) {
        list.push_back(entry.first);
    }
}

void RecordingTable::copySections(SectionMap& map) {
    MutexLock lock(_mutex);
    map = _sections;
}

// The ID itself need not exist. With sections 3, 5 and 8, both 5 and 6 give 8, 4 gives 5, and 8
// gives 0 with out left alone.
uint32_t RecordingTable::nextSectionID(uint32_t id, RecordingSection& out) {
    MutexLock lock(_mutex);
    const auto found = _sections.upper_bound(id);
    if (found == _sections.end()) {
        return 0;
    }
    out = found->second;
    return found->first;
}

// lower_bound finds the first section not below the ID, and the entry before it is the answer.
// With sections 3, 5 and 8, 6 gives 5, 5 gives 3, and 3 gives 0.
uint32_t RecordingTable::previousSectionID(uint32_t id, RecordingSection& out) {
    MutexLock lock(_mutex);
    auto found = _sections.lower_bound(id);
    if (found == _sections.begin()) {
        return 0;
    }
    --found;
    out = found->second;
    return found->first;
}

bool RecordingTable::recordingSectionBySectionID(uint32_t id, RecordingSection& out) {
    MutexLock lock(_mutex);
    debugPrintln("[%s,%s,%d]  lastSectionID : %u, _lastSectionID : %u", "..\\RecordingTable.cpp",
                 "RecordingTable::recordingSectionBySectionID", 1842, id, _lastSectionID);
    const auto found = _sections.find(id);
    if (found == _sections.end()) {
        return false;
    }
    // The section still being recorded is reported with its pending record; the others are
    // returned as stored.
    out = id == _lastSectionID || isHighest(id) ? withPending(found->second) : found->second;
    return true;
}

// The ranges include both ends, and the lowest matching section wins. The pending record is not
// applied, so an ID that only it would cover gives 0.
uint32_t RecordingTable::sectionIDByMediaID(uint64_t id) {
    MutexLock lock(_mutex);
    for (const auto& [sectionID, section] : _sections) {
        if (section.firstMediaID() <= id && id <= section.lastMediaID()) {
            return sectionID;
        }
    }
    return 0;
}

// The first section whose range contains the ID decides alone; later ones are not asked.
bool RecordingTable::isSectionStart(uint64_t id) {
    MutexLock lock(_mutex);
    for (const auto& entry : _sections) {
        if (entry.second.firstMediaID() <= id && id <= entry.second.lastMediaID()) {
            return entry.second.firstMediaID() == id;
        }
    }
    return false;
}

bool RecordingTable::firstElementOfSection(uint32_t id, RecordingTableElement& out) {
    MutexLock lock(_mutex);
    const auto found = _sections.find(id);
    if (found == _sections.end() || found->second.firstPosition().number() == 0) {
        return false;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    return readAt(page, found->second.firstPosition(), out);
}

// Spans from the earliest start to the latest end, gaps between sections included. Sections of
// 08:00 to 09:00 and 10:00 to 10:30 with a _lastTime of 10:42 give 08:00 to 10:42.
bool RecordingTable::recordingInterval(Interval& out) {
    MutexLock lock(_mutex);
    if (_sections.empty()) {
        out = Interval(DateTime(), DateTime());
        return false;
    }
    DateTime begin, end;
    for (const auto& entry : _sections) {
        const DateTime first = entry.second.firstTime();
        const DateTime last = entry.second.lastTime();
        if (isSet(first) && (!isSet(begin) || first < begin)) {
            begin = first;
        }
        if (isSet(last) && (!isSet(end) || end < last)) {
            end = last;
        }
    }
    if (isSet(end) && isSet(_lastTime) && end < _lastTime) {
        end = _lastTime;
    }
    out = Interval(begin, end);
    return true;
}

void RecordingTable::recordingIntervals(std::vector<Interval>& list) {
    std::vector<uint32_t> ids;
    sectionIDs(ids);
    for (uint32_t id : ids) {
        // The lock is taken anew for each section so that recording can go on in between. A
        // section may therefore vanish after its ID was listed, and is then skipped.
        MutexLock lock(_mutex);
        const auto found = _sections.find(id);
        if (found == _sections.end()) {
            continue;
        }
        const size_t start = list.size();
        found->second.appendIntervalsTo(list);
        // The live section's last interval is stretched to _lastTime. The size check makes sure
        // this section added an interval; otherwise the last entry of another section, or one the
        // caller had in the list, would be stretched.
        if (id == _lastSectionID && list.size() > start && isSet(_lastTime) &&
            list.back().getEnd() < _lastTime) {
            list.back() = Interval(list.back().getBegin(), _lastTime);
        }
    }
}

void RecordingTable::recordingDays(std::set<Date>& days) {
    MutexLock lock(_mutex);
    for (const auto& entry : _sections) {
        entry.second.addRecordedDaysTo(days);
    }
}

void RecordingTable::recordedDates(std::vector<RecordedDate>& list) {
    std::vector<uint32_t> ids;
    sectionIDs(ids);
    for (uint32_t id : ids) {
        MutexLock lock(_mutex);
        const auto found = _sections.find(id);
        if (found == _sections.end()) {
            continue;
        }
        // The pending record can add a date that no written record has yet, so it is applied to
        // the highest section.
        if (isHighest(id)) {
            withPending(found->second).appendRecordedDatesTo(list);
        } else {
            found->second.appendRecordedDatesTo(list);
        }
    }
}

void RecordingTable::sectionsWithRecording(const BitMask32& mask, const Interval& interval,
                                           std::vector<uint32_t>& list) {
    MutexLock lock(_mutex);
    PagePosition position;
    for (const auto& entry : _sections) {
        if (hasRecordingBackward(entry.first, mask, interval, position)) {
            list.push_back(entry.first);
        }
    }
}

// Picks the highest section that covers the ID and has a matching recording, starts at that
// section's latest match, and walks towards the ID. The walk is not confined to the section.
bool RecordingTable::elementByMediaID(uint64_t id, const BitMask32& mask, RecordingTableElement& out,
                                      bool skipStops) {
    MutexLock lock(_mutex);
    uint32_t candidate = 0;
    PagePosition start;
    for (const auto& [sectionID, stored] : _sections) {
        RecordingSection section = stored;
        debugPrintln("RecordingTable::elementByMediaID(%" PRIu64 ") %" PRIu64 " - %" PRIu64, id,
                     section.firstMediaID(), section.lastMediaID());
        // The pending record can raise the section's last media ID, so that an ID beyond the last
        // written record is still covered.
        if (sectionID == _lastSectionID && !_reserved.mask().isEmpty()) {
            section = withPending(stored);
            debugPrintln("modified RecordingTable::elementByMediaID(%" PRIu64 ") %" PRIu64 " - %" PRIu64, id,
                         section.firstMediaID(), section.lastMediaID());
        }
        PagePosition position;
        if (section.firstMediaID() <= id && id <= section.lastMediaID() &&
            hasRecordingBackward(sectionID, mask, section.interval(), position) && sectionID > candidate) {
            candidate = sectionID;
            start = position;
        }
    }
    if (candidate == 0) {
        debugPrintln("RecordingTable::elementByMediaID not found");
        return false;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    RecordingTableElement first;
    if (!readAt(page, start, first)) {
        return false;
    }
    const bool forward = first.mediaID() < id;
    debugPrintln("RecordingTable::elementByMediaID %s", forward ? "forward" : "reverse");
    bool found = false;
    // Each accepted record replaces out, including the one that passes the ID and ends the walk.
    // Going back to 150 over 200, 180 and 140 gives 140; going forward to 120 over 100, 110 and
    // 130 gives 130. A skipped stop is not copied but can still end the walk. The visitor does not
    // answer Found, so the walk's result is ignored.
    walk(start, forward, [&](const RecordingTableElement& record, const PagePosition&) {
        if (!takes(mask, record)) {
            return GoOn;
        }
        if (!(skipStops && record.isStop())) {
            out = record;
            found = true;
        }
        const bool beyond = forward ? record.mediaID() > id : record.mediaID() < id;
        return beyond ? Stop : GoOn;
    });
    return found;
}

// The sections only provide a starting point: the lowest one with a matching record and a media ID
// beyond the given one. From there the walk may run on into later sections.
bool RecordingTable::searchForward(uint64_t id, const BitMask32& mask, RecordingTableElement& out,
                                   bool skipStops) {
    MutexLock lock(_mutex);
    PagePosition start;
    bool found = false;
    for (const auto& [sectionID, section] : _sections) {
        if (section.lastMediaID() > id && hasRecordingForward(sectionID, mask, section.interval(), start)) {
            found = true;
            break;
        }
    }
    return found && searchFrom(start, true, id, mask, out, skipStops);
}

// Mirrors searchForward: sections are tried from the highest down, and the walk goes towards older
// records.
bool RecordingTable::searchBackward(uint64_t id, const BitMask32& mask, RecordingTableElement& out,
                                    bool skipStops) {
    MutexLock lock(_mutex);
    PagePosition start;
    bool found = false;
    for (auto entry = _sections.rbegin(); entry != _sections.rend(); ++entry) {
        if (entry->second.firstMediaID() < id &&
            hasRecordingBackward(entry->first, mask, entry->second.interval(), start)) {
            found = true;
            break;
        }
    }
    return found && searchFrom(start, false, id, mask, out, skipStops);
}

bool RecordingTable::searchFrom(const PagePosition& start, bool forward, uint64_t id, const BitMask32& mask,
                                RecordingTableElement& out, bool skipStops) {
    return walk(start, forward, [&](const RecordingTableElement& record, const PagePosition&) {
        // The comparison is strict, so the record with the ID itself is not returned: among 10, 20
        // and 30, a search from 20 gives 30 forward and 10 backward.
        const bool beyond = forward ? record.mediaID() > id : record.mediaID() < id;
        if (takes(mask, record) && beyond && !(skipStops && record.isStop())) {
            out = record;
            return Found;
        }
        return GoOn;
    });
}

// Walks back from the section's last record and gives up when it enters another section. out and
// outPosition follow each visited record of the section, so they are meaningful only when the
// result is true.
bool RecordingTable::lastElementAtOrBefore(uint32_t sectionID, const BitMask32& mask, const DateTime& time,
                                           RecordingTableElement& out, PagePosition& outPosition,
                                           bool skipStops) {
    MutexLock lock(_mutex);
    const auto found = _sections.find(sectionID);
    if (found == _sections.end() || found->second.lastPosition().number() == 0) {
        return false;
    }
    return walk(found->second.lastPosition(), false,
                [&](const RecordingTableElement& record, const PagePosition& position) {
                    if (record.sectionID() != sectionID) {
                        return Stop;
                    }
                    out = record;
                    outPosition = position;
                    return takes(mask, record) && atOrBefore(record.time(), time) &&
                                   !(skipStops && record.isStop())
                               ? Found
                               : GoOn;
                });
}

// Unlike lastElementAtOrBefore, this sets out only on a match.
bool RecordingTable::firstElementAtOrAfter(uint32_t sectionID, const BitMask32& mask, const DateTime& time,
                                           RecordingTableElement& out, bool skipStops) {
    MutexLock lock(_mutex);
    const auto found = _sections.find(sectionID);
    if (found == _sections.end() || found->second.firstPosition().number() == 0) {
        return false;
    }
    return walk(found->second.firstPosition(), true,
                [&](const RecordingTableElement& record, const PagePosition&) {
                    if (record.sectionID() != sectionID) {
                        return Stop;
                    }
                    if (takes(mask, record) && !(record.time() < time) && !(skipStops && record.isStop())) {
                        out = record;
                        return Found;
                    }
                    return GoOn;
                });
}

bool RecordingTable::firstMatchingElement(uint32_t sectionID, const BitMask32& mask, const Interval& interval,
                                          RecordingTableElement& out, PagePosition& position,
                                          bool skipStops) {
    // The methods called below lock _mutex again, so it has to be a mutex that the holding thread
    // can take repeatedly.
    MutexLock lock(_mutex);
    const DateTime& from = interval.getBegin();
    // First finds the record in force at the beginning, whatever its channels. If that is a stop
    // at exactly this time, the recording it ended is taken instead, as it touches the interval.
    bool found = lastElementAtOrBefore(sectionID, MatchAll, from, out, position, false);
    if (found && out.isStop() && out.time() == from) {
        found = lastElementAtOrBefore(sectionID, MatchAll, from, out, position, true);
    }
    if (found) {
        if ((!skipStops && out.isStop()) || has(out, mask)) {
            return true;
        }
        // The record in force does not match, so the next matching one by media ID is taken,
        // provided it starts no later than the interval's end.
        return searchForward(out.mediaID(), mask, out, skipStops) &&
               atOrBefore(out.time(), interval.getEnd());
    }
    return firstElementAtOrAfter(sectionID, mask, from, out, skipStops) &&
           atOrBefore(out.time(), interval.getEnd());
}

// Finds the record that ends the latest matching recording begun before the interval's end. That
// record may itself lie after the end: with a start at 10:00, a stop at 10:30 and an interval of
// 09:00 to 10:10, the 10:30 stop is the answer. out counts only when the result is true, as the
// walk also writes to it.
bool RecordingTable::lastRecordingEnd(uint32_t sectionID, const BitMask32& mask, const Interval& interval,
                                      RecordingTableElement& out) {
    const DateTime& from = interval.getBegin();
    const DateTime& to = interval.getEnd();
    if (atOrBefore(to, from)) {
        debugPrintln("interval 'to' must be greater than 'from'");
        return false;
    }
    MutexLock lock(_mutex);
    const auto found = _sections.find(sectionID);
    if (found == _sections.end() || found->second.lastPosition().number() == 0) {
        return false;
    }
    if (sectionID == _lastSectionID) {
        if (_lastTime < from) {
            return false;
        }
        // The recording still runs, so no record ends it yet. A stop is made up at _lastTime, its
        // mask left empty by clear() and its links leading to the last record, as a written stop
        // would have them.
        if (_lastMask.overlaps(mask) && _last.time() < to) {
            out.clear();
            out.setTime(_lastTime);
            out.setSectionID(sectionID);
            out.setPosition(_lastMediaPosition);
            out.setMediaID(_last.mediaID());
            out.setPrevPosition(_lastPosition);
            out.setPrevMask(_lastMask);
            return true;
        }
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    PagePosition position = found->second.lastPosition();
    RecordingTableElement record;
    if (!readAt(page, position, record)) {
        return false;
    }
    WalkBudget budget(_storage);
    while (record.sectionID() == sectionID && !(record.time() < from) && budget.spend()) {
        // prevMask tells that this record ended a stretch with the wanted channels; the
        // predecessor tells when that stretch began. It is read through a copy of the position, so
        // that record still describes the end while the start is compared with the interval.
        if (record.prevMask().overlaps(mask)) {
            RecordingTableElement predecessor;
            PagePosition at = position;
            if (!previous(page, at, predecessor)) {
                return false;
            }
            if (predecessor.time() < to) {
                out = record;
                return true;
            }
            record = predecessor;
            position = at;
            out = record;
        } else {
            if (!previous(page, position, record)) {
                return false;
            }
            out = record;
        }
    }
    return false;
}

// Gathers one section's records in time order by walking back and adding at the front. The list
// should come in empty, because its front steers the merging of stops and completeSectionRecords
// treats all of it as this section's.
void RecordingTable::collectSectionRecords(uint32_t sectionID, const BitMask32& mask,
                                           const Interval& interval, std::list<RecordingTableElement>& list) {
    PagePosition position;
    uint32_t checksum = 0;
    {
        MutexLock lock(_mutex);
        const auto found = _sections.find(sectionID);
        if (found == _sections.end() ||
            !found->second.lastPageStartingAtOrBefore(interval.getEnd(), position, checksum)) {
            return;
        }
    }
    // The pages are read without the lock, so the checksum noted under it is compared to detect a
    // page that changed meanwhile.
    Page page(_storage->superBlock(), _storage->pageCache());
    RecordingTableElement record;
    if (!readAt(page, position, record) || page.checksum() != checksum) {
        return;
    }
    const DateTime& from = interval.getBegin();
    WalkBudget budget(_storage);
    do {
        if (record.sectionID() != sectionID) {
            break;
        }
        // Nothing older can matter once the beginning is reached. This record is kept if it was
        // recording then, or if it is a stop at that very time which ended a matching recording.
        if (atOrBefore(record.time(), from)) {
            if (has(record, mask) ||
                (record.isStop() && record.time() == from && record.prevMask().overlaps(mask))) {
                list.push_front(record);
            }
            break;
        }
        if (atOrBefore(record.time(), interval.getEnd()) && takes(mask, record)) {
            // Stops are taken whatever channels they ended, so leaving out other channels' records
            // can bring two together; the earlier one is kept. For channel 1 with a start at 10:00
            // and a stop at 10:10, then channel 2 from 10:20 to 10:30, the 10:30 stop gives way to
            // the 10:10 one.
            if (record.isStop() && !list.empty() && list.front().isStop()) {
                list.pop_front();
            }
            list.push_front(record);
        }
    } while (budget.spend() && previousRecord(page, record, position));
    completeSectionRecords(sectionID, interval, list);
}

// Trims the collected records to the interval and closes an open end, so that a list left
// non-empty ends with a stop. segments relies on this.
void RecordingTable::completeSectionRecords(uint32_t sectionID, const Interval& interval,
                                            std::list<RecordingTableElement>& list) {
    MutexLock lock(_mutex);
    if (list.empty()) {
        return;
    }
    // The lock was released during the walk, so the section may have been dropped since; its
    // records are then discarded.
    const auto found = _sections.find(sectionID);
    if (found == _sections.end()) {
        list.clear();
        return;
    }
    const DateTime& from = interval.getBegin();
    // A lone stop describes no recording in the interval, and neither does a live end whose
    // recording ceased before the beginning.
    if (list.size() == 1 &&
        (list.front().isStop() || (isLiveEnd(list.front(), found->second) && _lastTime < from))) {
        list.clear();
        return;
    }
    RecordingTableElement& first = list.front();
    // A record of 09:50 is shown as starting at 10:00 when the interval does. Only the copy in the
    // list changes.
    if (first.time() < from) {
        FormatableBuffer<48> was, now;
        debugPrintln("Section %u CHANGE FROM %s --> %s", sectionID, first.time().toText(was),
                     from.toText(now));
        first.setTime(from);
    }
    const RecordingTableElement& last = list.back();
    if (!last.isStop()) {
        // A new record has an empty mask, which makes it a stop. It is set to the interval's end,
        // or to _lastTime if the live recording got less far: 10:42 rather than 11:00.
        RecordingTableElement stop;
        stop.setMediaID(last.mediaID());
        stop.setSectionID(last.sectionID());
        stop.setTime(interval.getEnd());
        if (last.sectionID() == _lastSectionID && isSet(_lastTime) && _lastTime < interval.getEnd()) {
            debugPrintln("[LAST] ");
            stop.setTime(_lastTime);
        }
        list.push_back(stop);
        debugPrintln("Section %u STOP ADDED", sectionID);
    }
}

void RecordingTable::recordsInInterval(const BitMask32& mask, const Interval& interval,
                                       std::list<RecordingTableElement>& list) {
    std::vector<uint32_t> ids;
    sectionIDs(ids);
    for (uint32_t id : ids) {
        debugPrintln("SECTIONS: %u", id);
        // Each section gets a list of its own, as the merging and closing must not see another
        // section's records. Splicing then joins the lists in order of section ID.
        std::list<RecordingTableElement> records;
        collectSectionRecords(id, mask, interval, records);
        list.splice(list.end(), records);
    }
}

// Turns the records into stretches of constant channels. start holds the beginning of the open
// stretch and is unset between recordings; a stop with no open stretch is ignored.
void RecordingTable::segments(const BitMask32& mask, const Interval& interval,
                              std::vector<RecordingSegment>& list) {
    std::list<RecordingTableElement> records;
    recordsInInterval(mask, interval, records);
    DateTime start;
    BitMask32 current(0);
    for (const RecordingTableElement& record : records) {
        if (record.isStop()) {
            if (isSet(start)) {
                list.emplace_back(record.sectionID(), Interval(start, record.time()), current);
            }
            start = DateTime();
        } else if (!isSet(start)) {
            start = record.time();
            current = record.mask();
        } else {
            // A change of channels ends the old stretch one second early so that the two do not
            // share a second: a change at 10:20:00 gives an end of 10:19:59. A stop ends the
            // stretch at its own time.
            list.emplace_back(record.sectionID(), Interval(start, record.time().addSeconds(-1)), current);
            start = record.time();
            current = record.mask();
        }
    }
}
