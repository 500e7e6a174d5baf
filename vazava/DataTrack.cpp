/*
 * Stores data records through Track, remembers the latest one written until close, and reads back
 * the records of a time interval by walking forward from a given position.
 */
#include "vazava/DataTrack.h"

#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/util/TrackIterator.h"

void DataTrack::overwrite(uint64_t before) {
    DataElement scratch;
    truncateBefore(before, scratch);
}

bool DataTrack::close(bool flush) {
    _lastUpdatedElement = DataElement();
    return Track::close(flush);
}

PagePosition DataTrack::writeElement(const DataElement& element) {
    const PagePosition position = Track::write(element);
    _lastUpdatedElement = element;
    return position;
}

// Relies on records lying in time order: those before the query are skipped, and the first one
// after its end stops the walk. A start before the interval is therefore fine, as
// DataIndexTrack::findDataStart returns it. sectionID is only printed and does not filter, and
// matches are appended to what results already holds.
void DataTrack::dataElements(const PagePosition& start, uint32_t sectionID, const Interval& query,
                             std::vector<DataElement>& results) {
    FormatableBuffer<128> text;
    query.toString(text);
    debugPrintln("TODO : GraphData From DataTrack");
    debugPrintln("sectionID : %u, position : (%u,%u), interval : %s", sectionID, start.number(), start.offset(),
                 text.getString());
    TrackIterator it(_storage, PageType::Data);
    it.seek(start);
    DataElement element;
    uint32_t count = 0;
    while (it.isValid() && it.read(element)) {
        ++count;
        if (query.getEnd() < element.dateTime()) {
            debugPrintln("Stop Search");
            break;
        }
        if (!(element.dateTime() < query.getBegin())) {
            results.push_back(element);
        }
        it.next();
    }
    debugPrintln("count : %u, result.size() : %u", count, static_cast<uint32_t>(results.size()));
}
