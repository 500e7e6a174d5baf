/*
 * Keeps a sparse index over the data records: write turns an incoming record into an hour, minute
 * or ten-second index record, or holds it as pending until a later one supersedes it or
 * flushPending stores it. Stored records are chained per level through previousPosition and tied
 * to their hour through hourPosition, and init rebuilds the in-memory state from these links.
 * Queries begin at the section map; scaledElements then follows a level's chain for summary
 * points, while findDataStart steps back to a position in the data track. init must run before
 * reading or writing, since it sets the storage and the state both rely on.
 */
#include "vazava/DataIndexTrack.h"

#include <cstdlib>
#include <string>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "vazava/Storage.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/TrackIterator.h"

namespace {

// Both bounds count as inside, expressed with operator< alone: a query from 10:00:00 to 10:00:30
// accepts records at exactly either time.
bool within(const Interval& query, const DateTime& time) {
    return !(time < query.getBegin()) && !(query.getEnd() < time);
}

// Lets index records be returned as DataElement. The G-sensor values are the peaks that fill
// stored, not one reading, and dataWord is not carried over.
DataElement summaryPoint(const DataIndexElement& record) {
    DataElement point;
    point.setMediaID(record.mediaID);
    point.setDateTime(record.dateTime);
    point.setSectionID(record.sectionID);
    point.setChannelMask(record.channelMask);
    point.setVehicleState(record.vehicleState);
    point.setGSensor(record.g[0], record.g[1], record.g[2]);
    return point;
}

} // namespace

bool DataIndexTrack::readAt(const PagePosition& position, DataIndexElement& out) {
    // Page 0 stands for "no record", so a chain walk that runs out of links ends here instead of
    // seeking.
    if (position.number() == 0) {
        return false;
    }
    TrackIterator it(_storage, PageType::DataIndex);
    it.seek(position);
    return it.isValid() && it.read(out);
}

DataIndexElement DataIndexTrack::fill(uint32_t level, const DataElement& element, const PagePosition& dataPosition) {
    DataIndexElement record;
    record.scaleType = level;
    record.mediaID = element.mediaID();
    record.sectionID = element.sectionID();
    record.dateTime = element.dateTime();
    record.hourPosition = _hourPosition;
    record.dataPosition = dataPosition;
    LevelState& state = _levels[level];
    // The first record of a level finds a default state and so gets page 0, which marks the end of
    // that level's chain.
    record.previousPosition = state.lastPosition;
    record.channelMask = element.channelMask();
    for (int i = 0; i < 3; ++i) {
        record.g[i] = static_cast<int8_t>(state.g[i]);
    }
    record.vehicleState = element.vehicleState();
    record.dataWord = element.dataWord();
    return record;
}

PagePosition DataIndexTrack::writeIndex(const DataIndexElement& element) {
    // An empty record carries the invalid time. It is refused before anything is stored, so
    // sections, levels and _current stay as they were.
    if (element.dateTime == DateTime::invalid()) {
        return PagePosition();
    }
    const PagePosition position = Track::write(element);
    auto found = _sections.find(element.sectionID);
    if (found == _sections.end()) {
        _sections[element.sectionID] = RecordingDataSection(element.dateTime, position, element.mediaID);
    } else {
        found->second.addForward(element.dateTime, position, element.mediaID);
    }
    // Only the written level starts over: after a minute record the hour and ten-second peaks keep
    // growing until their own next record.
    _levels[element.scaleType] = LevelState{position, {0, 0, 0}};
    // The argument is _pending itself when flushPending calls, so it must be copied before
    // _pending is reset; in the other order _current would become an empty record.
    _current = element;
    _pending = DataIndexElement();
    return position;
}

void DataIndexTrack::write(const DataElement& element, const PagePosition& dataPosition) {
    // The peaks of all three levels take in the new reading before a level is chosen, so the
    // record written below already includes it.
    for (uint32_t level = DataIndexElement::Hour; level <= DataIndexElement::TenSeconds; ++level) {
        LevelState& state = _levels[level];
        for (int i = 0; i < 3; ++i) {
            // Magnitudes are compared but the signed value is kept: -90 replaces 60, and a later
            // 70 leaves -90 in place.
            if (std::abs(state.g[i]) < std::abs(int32_t{element.gSensor()[i]})) {
                state.g[i] = element.gSensor()[i];
            }
        }
    }
    const DateTime& time = element.dateTime();
    const DateTime& current = _current.dateTime;
    // A zero mediaID in _current means no index record exists yet, so the very first data record
    // opens an hour.
    if (_current.mediaID == 0) {
        _hourPosition = writeIndex(fill(DataIndexElement::Hour, element, dataPosition));
        return;
    }
    // Another section, date or hour starts an hour record.
    if (element.sectionID() != _current.sectionID || !(time.getDate() == current.getDate()) ||
        time.getHour() != current.getHour()) {
        // The pending record was filled with the old hour's position and is older than this
        // element. Storing it first keeps the track in time order and closes the old hour with its
        // last data record.
        flushPending();
        // Cleared before fill copies it, because page 0 in hourPosition is what marks an hour
        // record for repairCutBeginning and the section walk in init.
        _hourPosition.clear();
        _hourPosition = writeIndex(fill(DataIndexElement::Hour, element, dataPosition));
    } else if (time.getMinute() != current.getMinute()) {
        flushPending();
        writeIndex(fill(DataIndexElement::Minute, element, dataPosition));
    } else if (time.secondsBetween(current) >= 10) {
        writeIndex(fill(DataIndexElement::TenSeconds, element, dataPosition));
    } else {
        // Nothing is stored and the peaks are not reset, so the next fill within the ten seconds
        // covers this reading too.
        _pending = fill(DataIndexElement::TenSeconds, element, dataPosition);
    }
}

PagePosition DataIndexTrack::flushPending() {
    if (_pending.dateTime == DateTime::invalid()) {
        return PagePosition();
    }
    return writeIndex(_pending);
}

// Turns the first record into an hour record and points its followers at it, up to the next hour
// record. If the first record is at (7,64), each of these gets (7,64) as hourPosition. A first
// record whose hourPosition is already page 0 needs no repair, so running this again changes
// nothing.
void DataIndexTrack::repairCutBeginning() {
    StorageUtility utility(_storage);
    DataIndexElement first;
    if (utility.isEmpty(PageType::DataIndex) || !utility.readFirstItem(PageType::DataIndex, first) ||
        first.hourPosition.number() == 0) {
        return;
    }
    const PagePosition firstPosition = utility.firstPosition(PageType::DataIndex);
    Page page(_storage->superBlock(), _storage->pageCache());
    page.load(firstPosition.number());
    uint32_t offset = firstPosition.offset();
    const uint32_t limit = _storage->chainLimit();
    // Counts pages, not records, and gives up after chainLimit so that a damaged chain of next
    // links cannot loop forever.
    for (uint32_t crossed = 0; crossed <= limit;) {
        if (page.isEmpty() || offset > page.lastItemOffset()) {
            const uint32_t next = page.next();
            // The same Page object is reused for the next page, so the rewritten records must be
            // saved before load replaces them.
            page.save();
            if (next == 0) {
                return;
            }
            page.load(next);
            offset = page.firstItemOffset();
            ++crossed;
            continue;
        }
        DataIndexElement record;
        if (!readElement(page, offset, record)) {
            break;
        }
        if (offset != firstPosition.offset() || page.pageNumber() != firstPosition.number()) {
            // The next hour record begins here; it and everything after it already have a valid
            // hour.
            if (record.hourPosition.number() == 0) {
                break;
            }
            record.hourPosition = firstPosition;
        } else {
            record.scaleType = DataIndexElement::Hour;
            record.hourPosition.clear();
        }
        page.lock();
        record.serializeAt(page.buffer(), static_cast<int32_t>(offset));
        page.unlock();
        offset += DataIndexElement::RecordSize;
    }
    page.save();
}

void DataIndexTrack::init(Storage* storage, bool write, uint32_t lastPage) {
    _storage = storage;
    _sections.clear();
    _levels.clear();
    _current = DataIndexElement();
    _pending = DataIndexElement();
    _hourPosition.clear();
    // Only a writable storage is repaired.
    if (write && lastPage != 0) {
        try {
            // Comes before the walks below, which follow the hourPosition values this rewrites. A
            // failure is only logged, and the track still opens.
            repairCutBeginning();
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
        }
    }
    Track::init(storage, write, lastPage);
    Page* page = currentPage();
    if (lastPage == 0 || !page || page->isEmpty()) {
        return;
    }
    const PagePosition lastPosition = page->tailPosition();
    readElement(*page, lastPosition.offset(), _current);
    // Restores the open hour, so that a record written after reopening joins it instead of
    // referring to page 0.
    _hourPosition = _current.scaleType == DataIndexElement::Hour ? lastPosition : _current.hourPosition;
    {
        TrackIterator it(storage, PageType::DataIndex);
        it.seek(lastPosition);
        DataIndexElement record;
        uint32_t known = 0;
        // Walks back until the newest record of each level is found, which lets new records
        // continue the previousPosition chains. The peaks start at zero. A level without records
        // makes the walk run to the start of the track.
        while (known < 3 && it.isValid() && it.read(record)) {
            if (record.scaleType <= DataIndexElement::TenSeconds && _levels.count(record.scaleType) == 0) {
                _levels[record.scaleType].lastPosition = it.position();
                ++known;
            }
            it.previous();
        }
    }
    // Every hour record and the last record of every hour, newest first.
    const uint64_t limit = uint64_t{storage->pageCount()} * (storage->pageSize() / DataIndexElement::RecordSize);
    TrackIterator it(storage, PageType::DataIndex);
    it.seek(lastPosition);
    DataIndexElement record;
    for (uint64_t steps = 0; steps <= limit && it.isValid() && it.read(record); ++steps) {
        auto found = _sections.find(record.sectionID);
        if (found == _sections.end()) {
            _sections[record.sectionID] = RecordingDataSection(record.dateTime, it.position(), record.mediaID);
        } else {
            found->second.addBackward(record.dateTime, it.position(), record.mediaID);
        }
        // Jumps from an hour's last record to its hour record, then steps to the last record of
        // the hour before. An hour holding 300 index records costs two reads.
        if (record.hourPosition.number() != 0 && !(record.hourPosition == it.position())) {
            it.seek(record.hourPosition);
        } else {
            it.previous();
        }
    }
    traceSections();
}

void DataIndexTrack::initFromSuperBlock(Storage* storage) {
    TrackListItem item;
    // A track the super block does not list gets last page 0, which init treats as empty.
    init(storage, true, storage->findTrackInfo(PageType::DataIndex, item) ? item.lastPage() : 0);
}

// Discards a pending record without storing it, so flushPending has to be called first if it is to
// be kept.
bool DataIndexTrack::close(bool flush) {
    _sections.clear();
    _levels.clear();
    _current = DataIndexElement();
    _pending = DataIndexElement();
    _hourPosition.clear();
    return Track::close(flush);
}

void DataIndexTrack::overwrite(uint64_t before) {
    DataIndexElement scratch;
    if (!truncateBefore(before, scratch)) {
        return;
    }
    StorageUtility utility(_storage);
    DataIndexElement first;
    // The oldest record has changed, so its section is told the new beginning; an emptied track
    // has no first record to report.
    if (utility.readFirstItem(PageType::DataIndex, first)) {
        _sections.sectionFor(first.sectionID)
            .addBackward(first.dateTime, utility.firstPosition(PageType::DataIndex), first.mediaID);
    }
}

// Finds a record of the wanted level near the start. For hours one link is enough, since a minute
// or ten-second record names its hour record; the finer levels are searched record by record,
// first backward and then forward.
PagePosition DataIndexTrack::refine(const PagePosition& start, uint32_t level, const Interval& query) {
    DataIndexElement record;
    if (!readAt(start, record)) {
        return PagePosition();
    }
    if (level == DataIndexElement::Hour) {
        return record.scaleType == DataIndexElement::Hour ? start : record.hourPosition;
    }
    TrackIterator it(_storage, PageType::DataIndex);
    it.seek(start);
    while (it.isValid() && it.read(record)) {
        if (record.scaleType == level) {
            return it.position();
        }
        // Tested after the level, so a matching record slightly before the query is still
        // returned; the callers' time checks sort it out.
        if (record.dateTime < query.getBegin()) {
            break;
        }
        it.previous();
    }
    // Nothing of the level before the start inside the query: the first one forward.
    while (it.isValid() && it.read(record) && !(query.getEnd() < record.dateTime)) {
        if (record.scaleType == level) {
            return it.position();
        }
        it.next();
    }
    return PagePosition();
}

void DataIndexTrack::scaledElements(uint32_t sectionID, uint32_t scale, const Interval& query,
                                    std::vector<DataElement>& results) {
    auto found = _sections.find(sectionID);
    if (found == _sections.end()) {
        return;
    }
    RecordingDataSection section = found->second;
    // The date of the query's end decides: a section without that date adds nothing to the
    // results.
    if (!section.contains(query.getEnd().getDate())) {
        return;
    }
    PagePosition start = refine(section.find(query), scale, query);
    DataIndexElement record;
    // Back along the level's chain while the records are still after the query.
    while (readAt(start, record) && query.getEnd() < record.dateTime && record.previousPosition.number() != 0) {
        DataIndexElement previous;
        if (!readAt(record.previousPosition, previous) || previous.sectionID != sectionID) {
            break;
        }
        start = record.previousPosition;
    }
    TrackIterator it(_storage, PageType::DataIndex);
    it.seek(start);
    const uint64_t limit = uint64_t{_storage->pageCount()} * (_storage->pageSize() / DataIndexElement::RecordSize);
    for (uint64_t steps = 0; steps <= limit && it.isValid() && it.read(record); ++steps) {
        if (record.dateTime < query.getBegin()) {
            break;
        }
        // A chain can lead to a record of another level, because repairCutBeginning makes an hour
        // record of a former minute or ten-second one. Stepping back singly finds the level again.
        if (record.scaleType != scale) {
            it.previous();
            continue;
        }
        if (within(query, record.dateTime)) {
            results.push_back(summaryPoint(record));
        }
        if (record.previousPosition.number() == 0) {
            break;
        }
        it.seek(record.previousPosition);
    }
}

PagePosition DataIndexTrack::findDataStart(uint32_t sectionID, uint32_t, const Interval& query) {
    auto found = _sections.find(sectionID);
    if (found == _sections.end() || !found->second.contains(query.getBegin().getDate())) {
        return PagePosition();
    }
    RecordingDataSection section = found->second;
    // An interval of only the end time makes the section look up the end of the query, from where
    // the walk goes backward.
    PagePosition start = section.find(Interval(query.getEnd(), query.getEnd()));
    if (start.number() == 0) {
        return PagePosition();
    }
    // Back to the earliest index record of the section at or after the query's begin, then one more.
    TrackIterator it(_storage, PageType::DataIndex);
    it.seek(start);
    DataIndexElement record;
    PagePosition result;
    const uint64_t limit = uint64_t{_storage->pageCount()} * (_storage->pageSize() / DataIndexElement::RecordSize);
    for (uint64_t steps = 0; steps <= limit && it.isValid() && it.read(record); ++steps) {
        if (record.sectionID != sectionID) {
            break;
        }
        if (query.getEnd() < record.dateTime) {
            it.previous();
            continue;
        }
        // Overwritten at each step, so the oldest index record reached decides the result.
        result = record.dataPosition;
        // The record just before the begin is included on purpose. For a query from 10:00:25 with
        // index records at :20 and :30, the data position of :20 is returned; starting at :30
        // would lose the raw records from :25 to :29.
        if (record.dateTime < query.getBegin()) {
            break;
        }
        it.previous();
    }
    return result;
}

void DataIndexTrack::traceSections() {
    for (const auto& [id, section] : _sections) {
        debugPrintln("\n---------------------------------------------------");
        debugPrintln("SectionID : %u", id);
        section.dump("TraceSections");
        debugPrintln("---------------------------------------------------");
    }
}
