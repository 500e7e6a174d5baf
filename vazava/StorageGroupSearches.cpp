/*
 * Answers searches over the whole group by asking its playback members one after another and
 * gathering their results in the caller's container. The calendar queries hold _mutex throughout,
 * while the list queries work on a sorted copy from sortedStorages and call the members without
 * taking it. eventElements instead goes from section to section, with sectionsWithRecording giving
 * the route and storageBySectionID the member for each one. What the members return is not passed
 * on: these queries return true even when nothing was found.
 */
#include <algorithm>

#include "basekit/DebugOutput.h"
#include "vazava/RecordingTable.h"
#include "vazava/StorageGroup.h"

namespace {

const char* const EventSearch = "StorageGroup::eventElements";

void searchRule() { debugPrintln("%s", std::string(102, '-').c_str()); }

} // namespace

std::vector<Storage*> StorageGroup::sortedStorages() {
    std::vector<Storage*> list;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        list = scanned(Playback);
    }
    // Stable, so members with equal last sections keep the order scanned gave them.
    std::stable_sort(list.begin(), list.end(),
                     [](Storage* a, Storage* b) { return a->lastSectionID() < b->lastSectionID(); });
    return list;
}

bool StorageGroup::recordingDays(std::set<Date>& days) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    for (Storage* storage : scanned(Playback)) {
        storage->recordingDays(days);
    }
    return true;
}

bool StorageGroup::eventCalendar(std::map<Date, uint64_t>& calendar) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    for (Storage* storage : scanned(Playback)) {
        storage->eventCalendar(calendar);
    }
    return true;
}

bool StorageGroup::textInCalendar(std::set<Date>& dates) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    for (Storage* storage : scanned(Playback)) {
        storage->textInCalendar(dates);
    }
    return true;
}

bool StorageGroup::segments(const BitMask32& mask, const Interval& interval, std::vector<RecordingSegment>& list) {
    for (Storage* storage : sortedStorages()) {
        storage->segments(mask, interval, list);
    }
    return true;
}

bool StorageGroup::sectionsWithRecording(const BitMask32& mask, const Interval& interval,
                                         std::vector<uint32_t>& list) {
    for (Storage* storage : sortedStorages()) {
        storage->sectionsWithRecording(mask, interval, list);
    }
    // Ordering the members by last section does not order all their sections: one holding 1 and 9
    // followed by one holding 4 and 10 still needs this sort. Duplicates stay in the list.
    std::sort(list.begin(), list.end());
    return true;
}

bool StorageGroup::textInSearch(const Interval& interval, const std::vector<std::string>& words, bool ignoreCase,
                                std::list<TextInElement>& results) {
    for (Storage* storage : sortedStorages()) {
        storage->textInSearch(interval, words, ignoreCase, results);
    }
    return true;
}

bool StorageGroup::dataElements(uint32_t sectionID, uint32_t scale, const Interval& interval,
                                std::vector<DataElement>& results) {
    for (Storage* storage : sortedStorages()) {
        storage->dataElements(sectionID, scale, interval, results);
    }
    return true;
}

bool StorageGroup::textInElements(const TextInQuery& query, uint32_t sectionLimit,
                                  std::list<TextInElement>& results, bool& done) {
    done = false;
    for (Storage* storage : sortedStorages()) {
        storage->textInElements(query, sectionLimit, results, done);
        // A full list alone does not end the search; done must be set as well. The caller sees the
        // value left by the last member asked.
        if (results.size() == query.maxCount && done) {
            break;
        }
    }
    return true;
}

bool StorageGroup::eventElements(const EventQuery& query, uint32_t sectionID, std::list<EventElement>& results,
                                 bool, bool& done) {
    done = false;
    std::vector<uint32_t> sections;
    sectionsWithRecording(query.channels, query.interval, sections);
    std::sort(sections.begin(), sections.end());
    uint32_t current = sectionID;
    if (current == 0) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        for (Storage* storage : scanned(Playback)) {
            RecordingTable::SectionMap map;
            storage->recordingTable().copySections(map);
            if (!map.empty()) {
                // The map is ordered by section number, so its last key is the member's newest
                // section. With no sections at all, current stays 0.
                current = std::max(current, map.rbegin()->first);
            }
        }
    }
    debugPrintln("\n\n\n + START EVENT SEARCH !!!");
    // With maxSize 100, a list of 100 goes on to another section unless done is set, and one of
    // 101 ends the loop.
    while (results.size() <= query.maxSize) {
        Storage* storage = storageBySectionID(current, Playback);
        // A section that no member holds ends the search; it is not skipped.
        if (storage == nullptr) {
            debugPrintln("[%s,%d] Search Stop, No Section Data [%u], totalSearch ItemCount [%d]", EventSearch, 658,
                         current, static_cast<int>(results.size()));
            break;
        }
        searchRule();
        debugPrintln("[%s,%d] Search Start, Section Data [%u], totalSearch ItemCount [%d]", EventSearch, 662, current,
                     static_cast<int>(results.size()));
        searchRule();
        // The flag is true in the section the caller named and false in the sections the walk
        // moves on to or in the newest one picked for 0.
        storage->eventElements(query, current, results, current == sectionID, done);
        if (results.size() == query.maxSize && done) {
            debugPrintln("[%s,%d] Search Stop, Section Data [%u], totalSearch ItemCount [%d]", EventSearch, 667,
                         current, static_cast<int>(results.size()));
            break;
        }
        // A non-zero direction walks to older sections, 0 to newer ones.
        uint32_t next = 0;
        if (query.direction != 0) {
            // The current section need not be in the list: with 3, 5 and 8, the walk steps from 5
            // to 3 and from 6 to 5, and ends at 3.
            const auto below = std::lower_bound(sections.begin(), sections.end(), current);
            if (below == sections.begin()) {
                debugPrintln("[%s,%d] Next Search Section End [%u]", EventSearch, 679, current);
                break;
            }
            next = *std::prev(below);
            debugPrintln("[%s,%d] Next Search Section Change [%u -> %u]", EventSearch, 682, current, next);
        } else {
            // With 3, 5 and 8, the walk steps from 5 to 8, past any duplicates of 5. Each step is
            // strictly newer, so it cannot repeat a section.
            const auto above = std::upper_bound(sections.begin(), sections.end(), current);
            if (above == sections.end()) {
                debugPrintln("[%s,%d] Previous Search Section End [%u]", EventSearch, 693, current);
                break;
            }
            next = *above;
            debugPrintln("[%s,%d] Previous Search Section Change [%u -> %u]", EventSearch, 696, current, next);
        }
        current = next;
    }
    debugPrintln("+ END EVENT SEARCH !!!\n");
    return true;
}
