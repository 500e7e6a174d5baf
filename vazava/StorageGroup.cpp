/*
 * Presents several storages as one: it picks the member to record to, finds members by section ID,
 * and adds up sizes and recording intervals. Members sit in three lists: those with a timeline
 * track, empty ones without, and auxiliary ones, which serve playback and are recorded to only as
 * a last resort. Storages are added first, then activate() chooses the current member from the
 * lists, moving an empty one among the recorded ones when it is taken. The lists hold plain
 * pointers; the group listens to its members and closes them but does not delete them. A recursive
 * mutex guards the list work in most methods, since some of them call one another while holding
 * it.
 */
#include "vazava/StorageGroup.h"

#include <algorithm>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "protocol/util/DefaultLogHandler.h"
#include "vazava/RecordingTable.h"
#include "vazava/RecordingSection.h"
#include "vazava/playback/MultiResultSet.h"

namespace {

const char* usageName(StorageUsage usage) { return usage == Record ? "Record" : "Playback"; }

// The pointer leads into the storage's own path string, so it is good only for immediate printing
// while the storage lives.
const char* pathOf(Storage* storage) { return storage ? storage->path().c_str() : "NULL"; }

} // namespace

// Unregisters the group from its members, so that no storage is left calling a destroyed listener.
// The storages themselves live on.
StorageGroup::~StorageGroup() {
    for (auto* list : {&_storages, &_emptyStorages, &_auxiliaryStorages}) {
        for (Storage* storage : *list) {
            storage->removeListener(this);
        }
    }
}

// Keeps the list ordered by path; a storage with an equal path goes after those already there. The
// comparison is by character, so "disk10" comes before "disk2".
void StorageGroup::insertByPath(std::vector<Storage*>& list, Storage* storage) {
    const auto at = std::upper_bound(list.begin(), list.end(), storage, [](Storage* a, Storage* b) {
        return a->path() < b->path();
    });
    list.insert(at, storage);
}

// The timeline track decides whether a storage counts as recorded or empty. Recorded members keep
// the order of adding, while the empty and auxiliary lists are sorted by path, which settles who
// is taken first.
void StorageGroup::addStorage(Storage* storage, bool auxiliary) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (auxiliary) {
        // No listener is registered here: an auxiliary member gets one only when
        // chooseRecordingStorage() picks it for recording.
        insertByPath(_auxiliaryStorages, storage);
        debugPrintln("[%s] Storage Add to AuxiliaryStorage", pathOf(storage));
        return;
    }
    storage->addListener(this);
    if (storage->hasTrack(PageType::Timeline)) {
        _storages.push_back(storage);
        debugPrintln("[%s] Storage Add to Storages", pathOf(storage));
    } else {
        insertByPath(_emptyStorages, storage);
        debugPrintln("[%s] Storage Add to EmptyStorage", pathOf(storage));
    }
}

// Takes the storage out of the first list that holds it. One found in no list passes through
// harmlessly, and the storage is neither closed nor deleted.
void StorageGroup::eraseStorage(Storage* storage) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    storage->removeListener(this);
    const std::pair<std::vector<Storage*>*, const char*> lists[] = {
        {&_storages, "Storage"}, {&_emptyStorages, "EmptyStorage"}, {&_auxiliaryStorages, "AuxiliaryStorage"}};
    for (const auto& [list, name] : lists) {
        const auto found = std::find(list->begin(), list->end(), storage);
        if (found != list->end()) {
            list->erase(found);
            debugPrintln("[%s] Storage Erase From %s", pathOf(storage), name);
            break;
        }
    }
    // An erased member is no longer written to or read from.
    if (_current == storage) {
        _current = nullptr;
    }
    if (_previous == storage) {
        _previous = nullptr;
    }
}

// Moves the empty member with the lowest path to the end of the recorded list, so later lookups
// and choices see it as a recording member. The caller holds the lock. Null when no empty member
// is left.
Storage* StorageGroup::nextEmptyStorage() {
    if (_emptyStorages.empty()) {
        return nullptr;
    }
    Storage* storage = _emptyStorages.front();
    _emptyStorages.erase(_emptyStorages.begin());
    _storages.push_back(storage);
    debugPrintln("Next Empty Storage = %s", pathOf(storage));
    return storage;
}

// Recorded members come first, then an empty one, then the auxiliary one with the highest last
// section. An empty member is therefore not touched while any recorded one exists. The mutex must
// be recursive, because lastStorage() locks it again.
Storage* StorageGroup::chooseRecordingStorage() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!_storages.empty()) {
        return lastStorage(Record);
    }
    if (!_emptyStorages.empty()) {
        return nextEmptyStorage();
    }
    if (!_auxiliaryStorages.empty()) {
        Storage* storage = lastAuxiliaryStorage();
        // Now that it will be written to, the auxiliary member reports to the group as the others
        // do. It stays in the auxiliary list.
        storage->addListener(this);
        return storage;
    }
    return nullptr;
}

// The last storage ID and section say where recording stood before. Numbering is left alone when
// no member was found, when there was no earlier section (0), or when the chosen member is the
// same storage and so continues its own count.
void StorageGroup::activate(const UniqueID& lastStorageID, uint32_t lastSectionID) {
    _previous = nullptr;
    _current = chooseRecordingStorage();
    const std::string rule(62, '-');
    debugPrintln("%s", rule.c_str());
    debugPrintln("[%s, %d] Recording Storage : _current : %s", "StorageGroup", 117,
                 _current && _current->isValid() ? _current->path().c_str() : "NULL");
    debugPrintln("%s", rule.c_str());
    if (_current == nullptr || lastSectionID == 0 || _current->storageID().equals(lastStorageID)) {
        return;
    }
    debugPrintln("(%s) updateRecordingSectionID current = %d, last = %d", pathOf(_current),
                 static_cast<int>(_current->lastSectionID()), static_cast<int>(lastSectionID));
    // Sections of the group continue with a gap of one when recording moves to another member.
    // Only a writable member may be renumbered: playback writes nothing.
    if (!_current->isReadOnly()) {
        // With a last section of 7 the new member starts at 9, and 8 stays unused.
        _current->beginSection(lastSectionID + 2);
    }
}

// Playback looks at auxiliary members in any case, recording only when the recorded list is empty.
bool StorageGroup::scansAuxiliary(StorageUsage usage) const {
    return usage == Playback || (usage == Record && _storages.empty());
}

// Returns a copy with the auxiliary members last. That order settles ties in the section lookups
// below. The callers hold the lock.
std::vector<Storage*> StorageGroup::scanned(StorageUsage usage) const {
    std::vector<Storage*> list = _storages;
    if (scansAuxiliary(usage)) {
        list.insert(list.end(), _auxiliaryStorages.begin(), _auxiliaryStorages.end());
    }
    return list;
}

Storage* StorageGroup::firstAuxiliaryStorage() {
    Storage* best = nullptr;
    for (Storage* storage : _auxiliaryStorages) {
        if (best == nullptr || storage->lastSectionID() < best->lastSectionID()) {
            best = storage;
        }
    }
    debugPrintln("firstAuxiliaryStorage[%s] ", pathOf(best));
    return best;
}

// A strict comparison keeps the earlier path on a tie. The result is null only for an empty list,
// which the callers rule out beforehand.
Storage* StorageGroup::lastAuxiliaryStorage() {
    Storage* best = nullptr;
    for (Storage* storage : _auxiliaryStorages) {
        if (best == nullptr || storage->lastSectionID() > best->lastSectionID()) {
            best = storage;
        }
    }
    debugPrintln("lastAuxiliaryStorage[%s] ", pathOf(best));
    return best;
}

// Finds the member with the lowest first section, where 0 means it has none. Members starting at
// 0, 5 and 3 give the third: 5 replaces the 0, then 3 beats 5. If all report 0, the last recorded
// member in the list is kept; null only when no list scanned has a member.
Storage* StorageGroup::firstStorage(StorageUsage usage) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    Storage* best = _storages.empty() ? nullptr : _storages.front();
    // The largest value stands for "no section found yet", so a real section of an auxiliary
    // member still wins below.
    uint32_t bestFirst = 0xFFFFFFFFu;
    for (Storage* storage : _storages) {
        const uint32_t first = storage->firstSectionID();
        // A best member without sections gives way to whichever comes next, even to another
        // without sections.
        if (best->firstSectionID() == 0) {
            best = storage;
            if (first != 0) {
                bestFirst = first;
            }
        } else if (first != 0 && first < bestFirst) {
            best = storage;
            bestFirst = first;
        }
    }
    if (scansAuxiliary(usage) && !_auxiliaryStorages.empty()) {
        Storage* auxiliary = firstAuxiliaryStorage();
        if (auxiliary != nullptr) {
            const uint32_t first = auxiliary->firstSectionID();
            if (best == nullptr || (first != 0 && first < bestFirst)) {
                best = auxiliary;
            }
        }
    }
    debugPrintln("[For %s] firstStorage[%s] ", usageName(usage), pathOf(best));
    return best;
}

// Finds the member with the highest last section among those with a timeline track. An auxiliary
// member wins only for playback and only when its section is strictly higher, so a tie stays with
// the recorded one.
Storage* StorageGroup::lastStorage(StorageUsage usage) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    Storage* best = nullptr;
    uint32_t bestLast = 0;
    for (Storage* storage : _storages) {
        if (storage->hasTrack(PageType::Timeline) && storage->lastSectionID() > bestLast) {
            best = storage;
            bestLast = storage->lastSectionID();
        }
    }
    if (usage == Playback && !_auxiliaryStorages.empty()) {
        Storage* auxiliary = lastAuxiliaryStorage();
        if (auxiliary->hasTrack(PageType::Timeline) && auxiliary->lastSectionID() > bestLast) {
            best = auxiliary;
        }
    }
    // No member has a section yet: the first recorded one serves, or else the first auxiliary one,
    // here for either usage.
    if (best == nullptr) {
        best = !_storages.empty() ? _storages.front()
                                  : (!_auxiliaryStorages.empty() ? _auxiliaryStorages.front() : nullptr);
    }
    debugPrintln("[For %s] lastStorage[%s] ", usageName(usage), pathOf(best));
    return best;
}

// Asks the recording table of each scanned member for its next section and takes the smallest.
// Answers of 9, 7 and 0 give the member with 7, since 0 means none; null when all answer 0.
Storage* StorageGroup::nextStorageBySectionID(uint32_t sectionID, StorageUsage usage) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    Storage* best = nullptr;
    uint32_t bestNext = 0;
    for (Storage* storage : scanned(usage)) {
        RecordingSection section;
        const uint32_t next = storage->recordingTable().nextSectionID(sectionID, section);
        if (next != 0 && (bestNext == 0 || next < bestNext)) {
            best = storage;
            bestNext = next;
        }
    }
    debugPrintln("[For %s] nextStorageBySectionID [%s] ", usageName(usage), pathOf(best));
    return best;
}

// The mirror of nextStorageBySectionID(): the largest answer wins, and 0 never does, because the
// comparison starts from 0.
Storage* StorageGroup::previousStorageBySectionID(uint32_t sectionID, StorageUsage usage) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    Storage* best = nullptr;
    uint32_t bestPrevious = 0;
    for (Storage* storage : scanned(usage)) {
        RecordingSection section;
        const uint32_t previous = storage->recordingTable().previousSectionID(sectionID, section);
        if (previous != 0 && previous > bestPrevious) {
            best = storage;
            bestPrevious = previous;
        }
    }
    debugPrintln("[For %s] previousStorageBySectionID [%s] ", usageName(usage), pathOf(best));
    return best;
}

// The search does not stop at the first match, so the last one wins: when a recorded and an
// auxiliary member both hold the section, the auxiliary one is returned.
Storage* StorageGroup::storageBySectionID(uint32_t sectionID, StorageUsage usage) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    Storage* best = nullptr;
    for (Storage* storage : scanned(usage)) {
        if (storage->recordingTable().hasSection(sectionID)) {
            best = storage;
        }
    }
    debugPrintln("[For %s] StorageBySectionID [%s] ", usageName(usage), pathOf(best));
    return best;
}

// Empty members are left out of this count; storageCount() includes them.
uint32_t StorageGroup::spareStorageCount() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return static_cast<uint32_t>(_storages.size() + _auxiliaryStorages.size());
}

uint32_t StorageGroup::storageCount() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return static_cast<uint32_t>(_storages.size() + _emptyStorages.size() + _auxiliaryStorages.size());
}

bool StorageGroup::hasStorage(Storage* storage) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    for (auto* list : {&_storages, &_emptyStorages, &_auxiliaryStorages}) {
        if (std::find(list->begin(), list->end(), storage) != list->end()) {
            return true;
        }
    }
    return false;
}

// A copy, so the caller can walk it without the lock. It lists recorded, then auxiliary, then
// empty members.
std::vector<Storage*> StorageGroup::members() const {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::vector<Storage*> list = _storages;
    list.insert(list.end(), _auxiliaryStorages.begin(), _auxiliaryStorages.end());
    list.insert(list.end(), _emptyStorages.begin(), _emptyStorages.end());
    return list;
}

// The members whose sizes count. Auxiliary ones count only when there are no others: two recorded
// members of 100 pages and an auxiliary one of 50 make a pageCount() of 200.
std::vector<Storage*> StorageGroup::summed() const {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (_storages.empty() && _emptyStorages.empty()) {
        return _auxiliaryStorages;
    }
    std::vector<Storage*> list = _storages;
    list.insert(list.end(), _emptyStorages.begin(), _emptyStorages.end());
    return list;
}

// The lock covers only the copying of the list in summed(); the storages are asked after it is
// released. The other totals work alike.
uint64_t StorageGroup::size() {
    uint64_t total = 0;
    for (Storage* storage : summed()) {
        total += storage->size();
    }
    return total;
}

uint32_t StorageGroup::pageCount() const {
    uint32_t total = 0;
    for (Storage* storage : summed()) {
        total += storage->pageCount();
    }
    return total;
}

uint32_t StorageGroup::freePageCount() {
    uint32_t total = 0;
    for (Storage* storage : summed()) {
        total += storage->freePageCount();
    }
    return total;
}

// Sums bytes member by member, so members with different page sizes add up correctly, which
// multiplying the total page count would not do.
uint64_t StorageGroup::capacity() const {
    uint64_t total = 0;
    for (Storage* storage : summed()) {
        total += storage->capacity();
    }
    return total;
}

// Leaves the group without members; true only when every close succeeded.
bool StorageGroup::close(bool flush) {
    bool closed = true;
    for (auto* list : {&_storages, &_auxiliaryStorages, &_emptyStorages}) {
        for (Storage* storage : *list) {
            storage->removeListener(this);
            // The close stands before the && so that it still runs after an earlier member failed.
            closed = storage->close(flush) && closed;
        }
        list->clear();
    }
    _previous = nullptr;
    _current = nullptr;
    return closed;
}

// Tells only whether the group has a member; the members' own validity is not asked.
bool StorageGroup::isValid() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return !_storages.empty() || !_emptyStorages.empty() || !_auxiliaryStorages.empty();
}

const std::string& StorageGroup::path() const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::string none;
    if (_current == nullptr) {
        FormatableBuffer<16> type;
        _recorderType.toString(type);
        const FormatableBuffer<64> text("%s %d %s null", "StorageGroup", 322, type.getString());
        DefaultLogHandler::instance()->log(ILogHandler::Debug, text.getString(), nullptr);
        return none;
    }
    return _current->path();
}

// Widens the caller's interval to span the members' recordings, gaps included: 8:00-9:00 and
// 11:00-12:00 become 8:00-12:00. Whatever the caller passes in takes part, so it should start with
// default times. Empty members are not asked.
bool StorageGroup::recordingInterval(Interval& out) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    const auto merge = [&out](const std::vector<Storage*>& list) {
        for (Storage* storage : list) {
            Interval interval{DateTime(), DateTime()};
            storage->recordingInterval(interval);
            // A default begin time means no recording. This also skips a storage that is not
            // valid, as it leaves the interval untouched, so the return value is not needed.
            if (interval.getBegin().equals(DateTime())) {
                continue;
            }
            if (out.getBegin().equals(DateTime())) {
                out = interval;
                continue;
            }
            const DateTime& begin = interval.getBegin().lessThan(out.getBegin()) ? interval.getBegin() : out.getBegin();
            const DateTime& end = interval.getEnd().greaterThan(out.getEnd()) ? interval.getEnd() : out.getEnd();
            // The new interval is built in full before the assignment, which matters because begin
            // and end may refer to parts of out itself.
            out = Interval(begin, end);
        }
    };
    const auto print = [&out](const char* title) {
        FormatableBuffer<128> text;
        out.toString(text);
        debugPrintln("%s%s", title, text.getString());
    };
    merge(_storages);
    print("Recording Interval Only Recording Storage : ");
    merge(_auxiliaryStorages);
    print("Recording Interval With Auxiliary + Recording Storage : ");
    return !out.getBegin().equals(DateTime());
}

void StorageGroup::printOpenState() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    debugPrintln("--------------- open ----------------");
    const std::pair<const std::vector<Storage*>*, const char*> lists[] = {
        {&_storages, "Storage"}, {&_emptyStorages, "Empty Storage"}, {&_auxiliaryStorages, "Playback Storage"}};
    for (const auto& [list, role] : lists) {
        for (Storage* storage : *list) {
            debugPrintln(" [%s] %s, First Section : %d, Last Section : %d", pathOf(storage), role,
                         static_cast<int>(storage->firstSectionID()), static_cast<int>(storage->lastSectionID()));
            std::vector<Interval> intervals;
            storage->recordingIntervals(intervals);
            for (const Interval& interval : intervals) {
                FormatableBuffer<128> text;
                interval.toString(text);
                debugPrintln("%s", text.getString());
            }
        }
    }
    debugPrintln("%s", std::string(37, '-').c_str());
}

// The cursor is handed nothing of the group here, neither its members nor the current storage.
std::unique_ptr<ResultSet> StorageGroup::createResultSet() { return std::make_unique<MultiResultSet>(); }
