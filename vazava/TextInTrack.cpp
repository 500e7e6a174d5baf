/*
 * Stores text-in records and keeps a list of sections, which are runs of records on one date whose
 * time does not go back. Records carry back links, from which init() rebuilds the list at opening;
 * writeElement() then keeps it current and closes a section with a stop record when the date
 * changes or time goes back. Searches copy the overlapping sections under the mutex and then read
 * the records without holding it. The page time index, used to start a walk at a given media ID,
 * has to follow the writes and truncations.
 */
#include "vazava/TextInTrack.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/Storage.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/TrackIterator.h"

namespace {

// The cast to unsigned char is needed because tolower() is undefined for negative values other
// than EOF. Case is changed byte by byte.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void lowerAll(std::vector<std::string>& words) {
    for (std::string& word : words) {
        word = lowered(word);
    }
}

// Both tests are needed: a record from another stream may carry the same text without ending a
// section.
bool isStop(const TextInElement& element) {
    return element.streamID() == 0 && std::strcmp(element.text(), TextInTrack::StopText) == 0;
}

// The ends belong to the intervals, so 10 to 20 and 20 to 30 overlap.
bool overlaps(const Interval& a, const Interval& b) {
    return !(a.getEnd() < b.getBegin()) && !(b.getEnd() < a.getBegin());
}

void printInterval(const char* label, const Interval& interval) {
    FormatableBuffer<128> text;
    interval.toString(text);
    debugPrintln("%s%s", label, text.getString());
}

} // namespace

// Opens the track and restores the state that the next writeElement() depends on: where to link,
// the last time, and whether a stop record came last.
void TextInTrack::init(Storage* storage, bool write, uint32_t lastPage) {
    _lastUpdatePosition.clear();
    _afterStop = false;
    _lastDateTime = DateTime::invalid();
    Track::init(storage, write, lastPage);
    _pageTimeIndex.build(storage, PageType::TextIn);
    Page* page = currentPage();
    // Page number 0 means the track has no stored page to restore from.
    if (lastPage != 0 && page && !page->isEmpty()) {
        const PagePosition lastPosition(page->pageNumber(), page->lastItemOffset());
        TextInElement last;
        if (readElement(*page, lastPosition.offset(), last)) {
            // Only a writable storage is changed.
            if (write && !last.hasFlag(1)) {
                last.setFlag(1, true);
                page->lock();
                last.serializeAt(page->buffer(), static_cast<int32_t>(lastPosition.offset()));
                page->unlock();
            }
            // An ordinary record links to its section's first record, so the next record of that
            // section takes the same link.
            _lastUpdatePosition = last.backLink();
            _lastDateTime = last.dateTime();
        }
        // Must run before the test below, which looks at the rebuilt last section.
        makeSection();
        // A stop record, or a record that began its section, is what the next record links to.
        if (isStop(last) || (!_sections.empty() && _sections.back().firstPosition == lastPosition)) {
            _lastUpdatePosition = lastPosition;
        }
        // Makes the first write after reopening begin a new section if the track ended with a stop
        // record.
        _afterStop = isStop(last);
    } else {
        makeSection();
    }
    dumpSections();
}

bool TextInTrack::close(bool flush) {
    _pageTimeIndex.clear();
    return Track::close(flush);
}

// After the cut the index must not refer to removed pages; with no page left it is emptied.
void TextInTrack::truncateAfter(uint64_t key, IRecordable& scratch) {
    Track::truncateAfter(key, scratch);
    if (Page* page = currentPage()) {
        _pageTimeIndex.cutAfter(*page);
    } else {
        _pageTimeIndex.clear();
    }
}

// Reads the record behind a back link and returns false when the link no longer leads to a usable
// text-in record, for instance because its page was overwritten or reused.
bool TextInTrack::readLinked(uint64_t readerLastKey, const PagePosition& link, TextInElement& out) {
    Page page(_storage->superBlock(), _storage->pageCache());
    try {
        page.loadReadOnly(link.number());
    } catch (const Exception&) {
        return false;
    }
    // Links point to older records, so a page starting above the reader's last key now holds newer
    // content. With a last key of 900, a page starting at 1500 is rejected. The offset must also
    // lie between the page's first and last item.
    return page.type() == PageType::TextIn && page.hasSaneLayout() && !page.isEmpty() &&
           readerLastKey >= page.firstItemID() && link.offset() >= page.firstItemOffset() &&
           link.offset() <= page.lastItemOffset() && readElement(page, link.offset(), out);
}

// Rebuilds the section list by following back links from the newest record. A section usually
// takes one step from its last record to its first, and one more to the stop record before it, so
// the records between are not read. Any early return leaves the list empty.
void TextInTrack::makeSection() {
    MutexLock lock(_mutex);
    _sections.clear();
    StorageUtility utility(_storage);
    if (utility.isEmpty(PageType::TextIn)) {
        return;
    }
    debugPrintln(" make Section() ");
    TextInElement current;
    PagePosition position = utility.lastPosition(PageType::TextIn);
    Page page(_storage->superBlock(), _storage->pageCache());
    try {
        page.loadReadOnly(position.number());
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        return;
    }
    if (!readElement(page, position.offset(), current)) {
        return;
    }
    // The newest key in the track serves as the upper bound for all links followed below.
    uint64_t pageLastKey = page.lastItemID();
    page.unload();
    std::vector<TextInSectionEntry> rebuilt;
    // The section ID comes from the first record, the end time and last key from the last one.
    auto add = [&](const TextInElement& first, const PagePosition& firstPosition, const TextInElement& last,
                   const PagePosition& lastPosition) {
        TextInSectionEntry entry;
        entry.interval = Interval(first.dateTime(), last.dateTime());
        entry.firstPosition = firstPosition;
        entry.lastPosition = lastPosition;
        entry.firstKey = first.mediaID();
        entry.lastKey = last.mediaID();
        entry.sectionID = first.sectionID();
        rebuilt.push_back(entry);
    };
    // Every walk step moves to an older record; a storage cannot hold more records than this.
    const uint64_t limit = uint64_t{_storage->pageCount()} * (_storage->pageSize() / TextInElement::RecordSize) + 1;
    // The bound ends the walk even if damaged links form a loop. With 10 pages of 8192 bytes it
    // allows 10 * 64 + 1 = 641 steps.
    for (uint64_t steps = 0; steps < limit; ++steps) {
        // A record without a back link is the oldest one and forms a section by itself.
        if (current.backLink().number() == 0) {
            add(current, position, current, position);
            break;
        }
        TextInElement linked;
        if (!readLinked(pageLastKey, current.backLink(), linked)) {
            // The section's first record is gone: it begins at the first record still on disk.
            TextInElement first;
            if (utility.readFirstItem(PageType::TextIn, first)) {
                add(first, utility.firstPosition(PageType::TextIn), current, position);
            }
            break;
        }
        if (isStop(linked) && !isStop(current)) {
            // The record began its section behind the stop record that closed the previous one.
            add(current, position, current, position);
            position = current.backLink();
            current = linked;
            continue;
        }
        // The linked record is the section's first, and current is its last record or its stop
        // record.
        add(linked, current.backLink(), current, position);
        if (linked.backLink().number() == 0) {
            break;
        }
        TextInElement stop;
        // If the previous stop record cannot be read, no older section can be reached and the list
        // starts here.
        if (!readLinked(pageLastKey, linked.backLink(), stop)) {
            break;
        }
        position = linked.backLink();
        current = stop;
    }
    // Sections were collected newest first, but updateLastSection() and writeStop() expect the
    // newest at the back.
    std::reverse(rebuilt.begin(), rebuilt.end());
    _sections = std::move(rebuilt);
}

// The section begins and ends at this one record; updateLastSection() extends it with later ones.
void TextInTrack::makeNewSection(const TextInElement& element, const PagePosition& position) {
    TextInSectionEntry entry;
    entry.sectionID = element.sectionID();
    entry.firstKey = element.mediaID();
    entry.lastKey = element.mediaID();
    entry.firstPosition = position;
    entry.lastPosition = position;
    entry.interval = Interval(element.dateTime(), element.dateTime());
    MutexLock lock(_mutex);
    _sections.push_back(entry);
    printInterval("==> makeNewSection DataTime: ", entry.interval);
}

void TextInTrack::updateLastSection(const TextInElement& element, const PagePosition& position) {
    MutexLock lock(_mutex);
    if (_sections.empty()) {
        return;
    }
    TextInSectionEntry& last = _sections.back();
    last.sectionID = element.sectionID();
    last.lastKey = element.mediaID();
    last.lastPosition = position;
    // Only the end moves; the begin stays that of the first record.
    last.interval = Interval(last.interval.getBegin(), element.dateTime());
}

// Writes a record, placing a stop record before it if the section has to end. After 23:59:58, a
// record at 00:00:03 of the next day first causes a stop at 23:59:58 and then begins a new
// section.
PagePosition TextInTrack::writeElement(TextInElement& element) {
    const DateTime& time = element.dateTime();
    // An invalid last time means there is no earlier record to compare with.
    if (!(_lastDateTime == DateTime::invalid()) &&
        (!(time.getDate() == _lastDateTime.getDate()) || time < _lastDateTime)) {
        writeStop(element);
    }
    // Must follow writeStop(), which moves _lastUpdatePosition to the stop record this element
    // then links to.
    element.setBackLink(_lastUpdatePosition);
    const PagePosition position = Track::write(element);
    if (Page* page = currentPage()) {
        _pageTimeIndex.extendLast(*page);
    }
    // Taken before the flag is reset below. An empty section list counts like a stop, since there
    // is no section to extend.
    bool stopWritten = _afterStop;
    {
        MutexLock lock(_mutex);
        stopWritten = stopWritten || _sections.empty();
    }
    _afterStop = false;
    if (element.backLink().number() == 0) {
        debugPrintln(" >>> Text-In Track Make <<<");
        makeNewSection(element, position);
        // Later records of this section link to its first record, so the position is kept from
        // here on.
        _lastUpdatePosition = position;
    } else if (stopWritten) {
        debugPrintln(" >>> Text-In Track Written Stop Code <<<");
        makeNewSection(element, position);
        _lastUpdatePosition = position;
    } else {
        // _lastUpdatePosition stays as it is, so the following record links to the section's first
        // record as well.
        updateLastSection(element, position);
    }
    _lastDateTime = time;
    return position;
}

// Closes the last section with a record of stream 0 and the stop text. Without a stored record or
// a section there is nothing to close.
void TextInTrack::writeStop(const TextInElement& trigger) {
    TextInSectionEntry last;
    {
        MutexLock lock(_mutex);
        if (isEmpty() || _sections.empty()) {
            return;
        }
        // A copy is taken so that the lock is released before updateLastSection() takes it again.
        last = _sections.back();
    }
    TextInElement stop;
    // Using the section's end time keeps the stop record from lengthening the section.
    stop.setDateTime(last.interval.getEnd());
    stop.setSequence(0);
    stop.setStreamID(0);
    stop.setSectionID(last.sectionID);
    stop.setChannelMask(BitMask32(0));
    // The stop record shares the media ID of the element that caused it and is written just before
    // it, so keys on the pages do not go back.
    stop.setMediaID(trigger.mediaID());
    stop.setBackLink(_lastUpdatePosition);
    stop.setText(StopText);
    debugPrintln("TextInTrack :: WRITE STOP");
    _lastUpdatePosition = Track::write(stop);
    if (Page* page = currentPage()) {
        _pageTimeIndex.extendLast(*page);
    }
    debugPrintln("<write> writeStop : _lastUpdatePosition update (%u,%u)", _lastUpdatePosition.number(),
                 _lastUpdatePosition.offset());
    updateLastSection(stop, _lastUpdatePosition);
    _afterStop = true;
}

// Drops records before the given key and brings the section list in line. With a cutoff of 500, a
// section with keys 100 to 300 is erased, one with 301 to 800 gets a new beginning, and one with
// 801 to 900 stays as it is.
void TextInTrack::overwrite(uint64_t before) {
    TextInElement scratch;
    if (!truncateBefore(before, scratch)) {
        return;
    }
    Page* first = nullptr;
    {
        MutexLock lock(_mutex);
        for (auto it = _sections.begin(); it != _sections.end();) {
            if (it->lastKey < before) {
                it = _sections.erase(it);
                continue;
            }
            if (it->firstKey < before && currentPage()) {
                first = loadFirstPageToOverwrite();
                TextInElement record;
                if (first && !first->isEmpty() && readElement(*first, first->firstItemOffset(), record)) {
                    // The begin time, key and position come from the first record still stored,
                    // because searches start reading at firstPosition.
                    it->interval = Interval(record.dateTime(), it->interval.getEnd());
                    it->firstKey = first->firstItemID();
                    it->firstPosition = first->firstItemPosition();
                }
            }
            ++it;
        }
    }
    if (first && currentPage()) {
        _pageTimeIndex.trimBefore(*first);
    } else {
        _pageTimeIndex.clear();
    }
}

void TextInTrack::sectionDates(std::set<Date>& out) {
    MutexLock lock(_mutex);
    for (const TextInSectionEntry& section : _sections) {
        // The begin date is enough, as writeElement() ends a section when the date changes.
        out.insert(section.interval.getBegin().getDate());
    }
}

std::vector<TextInSectionEntry> TextInTrack::sections() {
    MutexLock lock(_mutex);
    return _sections;
}

// Returns copies, so that the searches can read pages without blocking writers on the mutex.
std::vector<TextInSectionEntry> TextInTrack::overlapping(const Interval& query) {
    MutexLock lock(_mutex);
    std::vector<TextInSectionEntry> found;
    for (const TextInSectionEntry& section : _sections) {
        if (overlaps(section.interval, query)) {
            found.push_back(section);
        }
    }
    return found;
}

bool TextInTrack::matchesText(const TextInElement& element, const std::vector<std::string>& words,
                              bool ignoreCase) {
    // Stop records have stream ID 0 and must not show up as results.
    if (element.streamID() == 0) {
        return false;
    }
    if (words.empty()) {
        return true;
    }
    // Only the record's text is lowered here; callers have to lower the words beforehand.
    const std::string text = ignoreCase ? lowered(element.text()) : std::string(element.text());
    // One matching word is enough, and it may be part of a longer word.
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& word) { return text.find(word) != std::string::npos; });
}

// Collects matching records oldest section first, up to IntervalSearchLimit in total. The words
// come by value because they may be lowered in place.
void TextInTrack::intervalSearch(const Interval& query, std::vector<std::string> words, bool ignoreCase,
                                 std::list<TextInElement>& results) {
    if (ignoreCase) {
        lowerAll(words);
    }
    const DateTime& qb = query.getBegin();
    const DateTime& qe = query.getEnd();
    for (const TextInSectionEntry& section : overlapping(query)) {
        if (results.size() >= IntervalSearchLimit) {
            return;
        }
        const DateTime& sb = section.interval.getBegin();
        const DateTime& se = section.interval.getEnd();
        // These flags say how the section lies to the query. For a query from 10:00 to 11:00, a
        // section from 9:30 to 10:45 is read to its last record with early ones skipped, while one
        // from 10:15 to 11:30 is read from its start until the time passes 11:00.
        const bool toLast = se < qe;
        const bool skipBefore = sb < qb;
        const bool stopOnTimeBack = !skipBefore && !toLast;
        try {
            TrackIterator it(_storage, PageType::TextIn);
            it.seek(section.firstPosition);
            TextInElement record;
            DateTime previous = DateTime::invalid();
            while (it.isValid() && it.read(record)) {
                if (!toLast && qe < record.dateTime()) {
                    break;
                }
                // This walk ends by time and not at lastPosition, so a step back in time shows
                // that the next section has begun.
                if (stopOnTimeBack && !(previous == DateTime::invalid()) && record.dateTime() < previous) {
                    break;
                }
                if (!(skipBefore && record.dateTime() < qb) && matchesText(record, words, ignoreCase)) {
                    results.push_back(record);
                    if (results.size() >= IntervalSearchLimit) {
                        return;
                    }
                }
                // Tested after the match, so that the section's last record is included.
                if (toLast && it.position() == section.lastPosition) {
                    break;
                }
                previous = record.dateTime();
                it.next();
            }
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
        }
    }
}

// Collects one section's matches from old to new. A nonzero from confines the search to the
// section whose keys span it.
void TextInTrack::walkForward(const TextInSectionEntry& section, const TextInQuery& query,
                              std::list<TextInElement>& results, bool& limitReached) {
    if (query.from != 0 && (query.from < section.firstKey || query.from > section.lastKey)) {
        return;
    }
    Page scratch(_storage->superBlock(), _storage->pageCache());
    TextInElement record;
    PagePosition start = query.from != 0 ? _pageTimeIndex.findPositionAfterOrEqual(scratch, query.from, record)
                                         : PagePosition();
    // The page was needed only for the lookup; the iterator reads from the position found.
    scratch.unload();
    TrackIterator it(_storage, PageType::TextIn);
    // Without a start key, or if the index finds no position, the walk covers the section from its
    // beginning.
    it.seek(start.number() != 0 ? start : section.firstPosition);
    while (it.isValid() && it.read(record)) {
        if (query.interval.getEnd() < record.dateTime()) {
            return;
        }
        // The start key itself is excluded, so from 500 the first candidate is 501.
        const bool skipped = (query.from != 0 && record.mediaID() <= query.from) ||
                             record.dateTime() < query.interval.getBegin();
        if (!skipped && matchesText(record, query.words, query.ignoreCase)) {
            // The flag is raised only by a match that no longer fits. With a maximum of 10,
            // exactly ten matches leave it false and an eleventh sets it.
            if (results.size() >= query.maxCount) {
                limitReached = true;
                return;
            }
            results.push_back(record);
        }
        if (it.position() == section.lastPosition) {
            return;
        }
        it.next();
    }
}

// Mirror of walkForward(): starts at the section's end or just before the start key and collects
// from new to old.
void TextInTrack::walkBackward(const TextInSectionEntry& section, const TextInQuery& query,
                               std::list<TextInElement>& results, bool& limitReached) {
    if (query.from != 0 && (query.from < section.firstKey || query.from > section.lastKey)) {
        return;
    }
    Page scratch(_storage->superBlock(), _storage->pageCache());
    TextInElement record;
    PagePosition start = query.from != 0 ? _pageTimeIndex.findPositionBeforeOrEqual(scratch, query.from, record)
                                         : PagePosition();
    scratch.unload();
    TrackIterator it(_storage, PageType::TextIn);
    it.seek(start.number() != 0 ? start : section.lastPosition);
    const Date endDate = query.interval.getEnd().getDate();
    while (it.isValid() && it.read(record)) {
        bool skipped = (query.from != 0 && record.mediaID() >= query.from) ||
                       record.dateTime() < query.interval.getBegin();
        // Records after the query's end are passed over while they are on its last date, because
        // earlier ones may still match; a record of another date ends the walk.
        if (query.interval.getEnd() < record.dateTime()) {
            if (!(record.dateTime().getDate() == endDate)) {
                return;
            }
            skipped = true;
        }
        if (!skipped && matchesText(record, query.words, query.ignoreCase)) {
            if (results.size() >= query.maxCount) {
                limitReached = true;
                return;
            }
            results.push_back(record);
        }
        if (it.position() == section.firstPosition) {
            return;
        }
        it.previous();
    }
}

// Searches the overlapping sections in the requested direction and returns the matches newest
// first either way.
void TextInTrack::wordSearch(const TextInQuery& request, uint32_t sectionLimit, std::list<TextInElement>& results,
                             bool& limitReached) {
    limitReached = false;
    TextInQuery query = request;
    if (query.ignoreCase) {
        lowerAll(query.words);
    }
    std::vector<TextInSectionEntry> found = overlapping(query.interval);
    // Walking backward takes the newest section first, so that the maximum count keeps the newest
    // matches.
    if (query.direction) {
        std::reverse(found.begin(), found.end());
    }
    for (const TextInSectionEntry& section : found) {
        // A limit of 0 admits all sections. With limit 5, a backward search takes sections up to 5
        // and a forward search takes 5 and later.
        const bool wanted = sectionLimit == 0 || (query.direction ? section.sectionID <= sectionLimit
                                                                  : section.sectionID >= sectionLimit);
        if (!wanted) {
            continue;
        }
        try {
            if (query.direction) {
                walkBackward(section, query, results, limitReached);
            } else {
                walkForward(section, query, results, limitReached);
            }
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
        }
        // A full list alone does not end the search: the next section is still tried, to learn
        // whether another match exists.
        if (results.size() >= query.maxCount && limitReached) {
            break;
        }
    }
    if (!query.direction) {
        // A forward walk collects oldest first, so the list is turned round to match the backward
        // order.
        results.reverse();
    }
}

void TextInTrack::dumpSections() {
    const std::string rule(54, '=');
    debugPrintln("%s", rule.c_str());
    int n = 0;
    // sections() returns a copy, so printing does not hold the mutex.
    for (const TextInSectionEntry& section : sections()) {
        FormatableBuffer<128> text;
        section.interval.toString(text);
        debugPrintln("%d section: %s (%u, %u) ~ (%u, %u) %" PRIu64 " ~ %" PRIu64, ++n, text.getString(),
                     section.firstPosition.number(), section.firstPosition.offset(), section.lastPosition.number(),
                     section.lastPosition.offset(), section.firstKey, section.lastKey);
    }
    debugPrintln("%s", rule.c_str());
}
