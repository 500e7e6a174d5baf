/*
 * Plays the members of a storage group as one timeline. The base ResultSet works on one storage at
 * a time, and this class re-initialises it on another member when the wanted recording section
 * lies there. Section IDs tie the members together: a step that meets a gap in the current
 * member's IDs, or cannot go on, asks the group for the neighbouring holder. initToBegin() or
 * initToEnd() has to run first, because they set the group and the key-frame option that later
 * storage changes reuse.
 */
#include "vazava/playback/MultiResultSet.h"

#include <string>

#include "basekit/DebugOutput.h"
#include "vazava/RecordingSection.h"
#include "vazava/RecordingTable.h"
#include "vazava/RecordingTableElement.h"
#include "vazava/StorageGroup.h"

namespace {

const std::string Dashes(45, '-');

} // namespace

void MultiResultSet::logChange(const char* what, Storage* storage) {
    debugPrintln("%s", Dashes.c_str());
    debugPrintln("Playback > %s : %s", what, storage->path().c_str());
    debugPrintln("%s", Dashes.c_str());
}

bool MultiResultSet::initToBegin(Storage* storage, bool keyFrameOnlyChains) {
    _group = static_cast<StorageGroup*>(storage);
    _keyOnly = keyFrameOnlyChains;
    Storage* first = _group->firstStorage(Playback);
    if (first == nullptr || !ResultSet::initToBegin(first, keyFrameOnlyChains)) {
        return false;
    }
    _currentSectionID = first->firstSectionID();
    logChange("initToBegin", first);
    return true;
}

bool MultiResultSet::initToEnd(Storage* storage, bool keyFrameOnlyChains) {
    _group = static_cast<StorageGroup*>(storage);
    _keyOnly = keyFrameOnlyChains;
    Storage* last = _group->lastStorage(Playback);
    if (last == nullptr || !ResultSet::initToEnd(last, keyFrameOnlyChains)) {
        return false;
    }
    _currentSectionID = last->lastSectionID();
    logChange("initToEnd", last);
    return true;
}

// Starts the base at the beginning of the group's next member after sectionID. _currentSectionID
// is left alone; moveToNextSection() sets it once the new section is known.
bool MultiResultSet::changeToNextStorage(uint32_t sectionID) {
    Storage* next = _group ? _group->nextStorageBySectionID(sectionID, Playback) : nullptr;
    if (next == nullptr) {
        return false;
    }
    logChange("changeToNextStorage", next);
    return ResultSet::initToBegin(next, _keyOnly);
}

bool MultiResultSet::changeToPreviousStorage(uint32_t sectionID) {
    Storage* previous = _group ? _group->previousStorageBySectionID(sectionID, Playback) : nullptr;
    if (previous == nullptr) {
        return false;
    }
    logChange("changeToPreviousStorage", previous);
    return ResultSet::initToEnd(previous, _keyOnly);
}

// When the current storage already holds the section, just the ID is recorded and the position
// stays put. Otherwise the holder is opened at its end, and the caller still has to seek or search
// for the wanted place.
bool MultiResultSet::changeStorageBySectionID(uint32_t sectionID) {
    if (storage() != nullptr && storage()->recordingTable().hasSection(sectionID)) {
        _currentSectionID = sectionID;
        return true;
    }
    Storage* holder = _group ? _group->storageBySectionID(sectionID, Playback) : nullptr;
    if (holder == nullptr) {
        return false;
    }
    _currentSectionID = sectionID;
    logChange("changeStorageBySectionID", holder);
    return ResultSet::initToEnd(holder, _keyOnly);
}

// Section 0 means no choice, so storage and position stay as they are. The result is dropped: for
// a section no member holds, the current storage stays in use.
void MultiResultSet::selectSection(uint32_t sectionID) {
    if (sectionID != 0) {
        changeStorageBySectionID(sectionID);
    }
}

bool MultiResultSet::jumpTo(uint32_t sectionID, const BitMask32& mask, const Interval& interval, ElementList& list,
                            PagePosition& position) {
    return changeStorageBySectionID(sectionID) && ResultSet::jumpTo(sectionID, mask, interval, list, position);
}

bool MultiResultSet::jumpToEnd(uint32_t sectionID, const BitMask32& mask, const Interval& interval,
                               ElementList& list, PagePosition& position) {
    return changeStorageBySectionID(sectionID) && ResultSet::jumpToEnd(sectionID, mask, interval, list, position);
}

bool MultiResultSet::moveToNextSection(uint32_t sectionID) {
    if (!changeToNextStorage(sectionID)) {
        debugPrintln("SECTION %u is the LAST", sectionID);
        return false;
    }
    // Read after the change, so this is the new member's table. The lookup gives the section that
    // follows sectionID here, such as 5 for sectionID 3 in a member holding 1, 5 and 6.
    RecordingTable& table = storage()->recordingTable();
    RecordingSection section;
    const uint32_t next = table.nextSectionID(sectionID, section);
    if (next == 0) {
        return false;
    }
    const char* name = storage()->path().c_str();
    if (next == storage()->firstSectionID()) {
        _currentSectionID = next;
        debugPrintln("[NEXT SECTION] %s SECTION ID = %u POSITION BEGIN", name, next);
        return ResultSet::initToBegin(storage(), _keyOnly);
    }
    RecordingTableElement first;
    if (!table.firstElementOfSection(next, first) || !seek(first.position())) {
        return false;
    }
    _currentSectionID = next;
    debugPrintln("[NEXT SECTION] %s SECTION ID = %u POSITION (%u, %u), MEDIA ID = %u", name, next,
                 first.position().number(), first.position().offset(), static_cast<uint32_t>(first.mediaID()));
    return true;
}

bool MultiResultSet::moveToPreviousSection(uint32_t sectionID) {
    if (!changeToPreviousStorage(sectionID)) {
        debugPrintln("SECTION %u is the FIRST", sectionID);
        return false;
    }
    RecordingTable& table = storage()->recordingTable();
    RecordingSection section;
    const uint32_t previous = table.previousSectionID(sectionID, section);
    if (previous == 0) {
        return false;
    }
    const char* name = storage()->path().c_str();
    // The storage's last section is played from the storage's end; an earlier one ends where the
    // storage's next section begins.
    const uint32_t after = table.nextSectionID(previous, section);
    if (table.hasSection(previous) && after == 0) {
        debugPrintln("[PREV SECTION] %s SECTION ID = %u POSITION END", name, previous);
        _currentSectionID = previous;
        return ResultSet::initToEnd(storage(), _keyOnly);
    }
    RecordingTableElement first;
    if (after == 0 || !table.firstElementOfSection(after, first)) {
        return false;
    }
    _currentSectionID = table.hasSection(previous) ? previous : after;
    debugPrintln("[PREV SECTION] %s SECTION ID = %u POSITION (%u, %u), MEDIA ID = %u", name, _currentSectionID,
                 first.position().number(), first.position().offset(), static_cast<uint32_t>(first.mediaID()));
    // Clears the key streams remembered so far, then seeks to the first element of the following
    // section and steps back once, which lands on the last element before it.
    clearKeyStreams();
    TimelineElement element;
    int32_t status = 0;
    return timeline().seek(first.position()) && timeline().previous(element, status);
}

bool MultiResultSet::next(const BitMask32& mask, TimelineElement& element, PagePosition& position,
                          int32_t& stopReason) {
    // With one member there is nowhere else to go, so the base steps alone. A section ID of 0 from
    // the base is ignored, so the last known section survives.
    if (_group == nullptr || _group->storageCount() == 1) {
        const bool stepped = ResultSet::next(mask, element, position, stopReason);
        if (stepped && ResultSet::currentSectionID() != 0) {
            _currentSectionID = ResultSet::currentSectionID();
        }
        return stepped;
    }
    RecordingTable& table = storage()->recordingTable();
    uint32_t from = 0;
    if (ResultSet::next(mask, element, position, stopReason)) {
        const uint32_t section = table.sectionIDByMediaID(element.mediaId());
        RecordingSection found;
        const uint32_t before = section == 0 ? 0 : table.previousSectionID(section, found);
        // The step stands unless it landed on the first element of a section whose ID does not
        // follow directly on this member's previous one. With sections 3 and 7 here, reaching the
        // start of 7 gives before = 3, and 3 + 1 is not 7, so sections 4 to 6 may lie in another
        // member and the search goes on from 3. With 3 and 4 the step is kept.
        if (section == 0 || !table.isSectionStart(element.mediaId()) || before == 0 || before + 1 == section) {
            _currentSectionID = section != 0 ? section : _currentSectionID;
            return true;
        }
        from = before;
    } else {
        from = storage()->lastSectionID();
    }
    if (!moveToNextSection(from) || !currentElement(element, position)) {
        return false;
    }
    // As in a plain step, a key frame reached starts its stream.
    if (element.mask().overlaps(mask) && element.sequence() == 0) {
        rememberKeyFrame(element);
    }
    return true;
}

bool MultiResultSet::previous(const BitMask32& mask, TimelineElement& element, PagePosition& position,
                              int32_t& stopReason) {
    // The element being left decides where to go, so it is read before stepping.
    if (!currentElement(element, position)) {
        return false;
    }
    if (_group == nullptr || _group->storageCount() == 1) {
        const bool stepped = ResultSet::previous(mask, element, position, stopReason);
        if (stepped && ResultSet::currentSectionID() != 0) {
            _currentSectionID = ResultSet::currentSectionID();
        }
        return stepped;
    }
    RecordingTable& table = storage()->recordingTable();
    const uint32_t section = table.sectionIDByMediaID(element.mediaId());
    if (section == 0) {
        return ResultSet::previous(mask, element, position, stopReason);
    }
    _currentSectionID = section;
    RecordingSection found;
    const bool start = table.isSectionStart(element.mediaId());
    // Stepping back from a section's first element stays in this member when the section directly
    // before is held here too: for 4 after 3, 3 + 1 == 4. If the lookup gives 0, section 1 also
    // takes this plain step.
    if (start && table.previousSectionID(section, found) + 1 == section) {
        return ResultSet::previous(mask, element, position, stopReason);
    }
    // Inside a section the base step is enough. If it fails, or a section start has a gap before
    // it, another member is tried.
    if (!start && ResultSet::previous(mask, element, position, stopReason)) {
        return true;
    }
    if (!moveToPreviousSection(section)) {
        return false;
    }
    return currentElement(element, position);
}
