/*
 * Routes recording to one member of the group at a time and moves it to another when room runs
 * out. New elements go through storageForWrite, which may call changeRecordingStorage first;
 * timeline entries, events and pre-event page calls go through ownerOf, so that they still reach
 * the previous member after a change. Space notifications from members drive rotate, which
 * overwrites recordings past the retention limit. Formatting, promotion and repository IDs are
 * handled here as well. The write paths need a current member to have been chosen beforehand.
 */
#include <algorithm>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "vazava/DataElement.h"
#include "vazava/EventElement.h"
#include "vazava/MediaElement.h"
#include "vazava/StorageGroup.h"
#include "vazava/TextInElement.h"

namespace {

const char* pathOf(Storage* storage) { return storage ? storage->path().c_str() : "NULL"; }

} // namespace

// Works on a copy with the mutex released, because that mutex is not recursive: a callback may
// then add or remove listeners without a deadlock. A listener removed meanwhile can still get the
// running call.
template <typename Call> void StorageGroup::notifyGroupListeners(Call call) {
    std::vector<IStorageGroupListener*> listeners;
    {
        std::lock_guard<std::mutex> lock(_groupListenerMutex);
        listeners = _groupListeners;
    }
    for (IStorageGroupListener* listener : listeners) {
        call(*listener);
    }
}

void StorageGroup::addGroupListener(IStorageGroupListener* listener) {
    std::lock_guard<std::mutex> lock(_groupListenerMutex);
    if (std::find(_groupListeners.begin(), _groupListeners.end(), listener) == _groupListeners.end()) {
        _groupListeners.push_back(listener);
    }
}

void StorageGroup::removeGroupListener(IStorageGroupListener* listener) {
    std::lock_guard<std::mutex> lock(_groupListenerMutex);
    _groupListeners.erase(std::remove(_groupListeners.begin(), _groupListeners.end(), listener),
                          _groupListeners.end());
}

void StorageGroup::notifySpaceChanged() {
    const uint32_t freePages = freePageCount();
    const uint32_t pages = pageCount();
    forEachListener([&](IStorageListener& listener) { listener.onSpaceChanged(*this, freePages, pages); });
}

// With 500 as the previous member's last media ID, key 500 goes there and key 501 to the current
// member.
Storage* StorageGroup::ownerOf(const IRecordable& element) const {
    return _previous != nullptr && element.key() <= _previous->lastMediaID() ? _previous : _current;
}

Storage* StorageGroup::storageForWrite(const PageType& type, const IRecordable& element) {
    if (_current->hasEnoughSpace(type, element)) {
        return _current;
    }
    Storage* candidate = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        candidate = nextEmptyStorage();
    }
    if (candidate == nullptr) {
        debugPrintln(" Current has not Enough Space, Storage Change  From First Recording Storage");
        // With no empty member left, the first recording member is taken for reuse. If that is the
        // current one, or there is none, nothing changes and the current member gets the write.
        candidate = firstStorage(Record);
        if (candidate != nullptr && candidate != _current) {
            changeRecordingStorage(candidate);
        }
    } else {
        debugPrintln(" Current has not Enough Space, Storage Change From Empty Storage");
        changeRecordingStorage(candidate);
    }
    return _current;
}

// Group listeners are called before the change, while current() is still the old member, and again
// once the new one is numbered. The old member is flushed before it is replaced. Without an old
// member, the new one is given section 1 and keeps its own time stamp basis.
void StorageGroup::changeRecordingStorage(Storage* storage) {
    notifyGroupListeners([this](IStorageGroupListener& listener) { listener.recordingStorageChanging(this); });
    _previous = _current;
    debugPrintln("------------- Change Recording Storage -----------");
    debugPrintln(" [%s] ---> [%s]", pathOf(_previous), pathOf(storage));
    debugPrintln("%s", std::string(50, '-').c_str());
    uint32_t lastSection = 0;
    uint64_t lastMedia = 0;
    uint32_t basis = storage->timeStampBasis();
    if (_previous != nullptr) {
        _previous->flushAll();
        lastSection = _previous->lastSectionID();
        lastMedia = _previous->lastMediaID();
        basis = _previous->timeStampBasis();
    }
    _current = storage;
    // After section 7 the next is 8: a member that ended at 3 advances its timeline page before
    // section 8 begins, and one already at 8 or beyond does not.
    if (storage->lastSectionID() < lastSection + 1) {
        storage->advanceTimelinePage();
    }
    // Sections, media IDs and time stamps go on from where the old member stopped.
    storage->beginSection(lastSection + 1);
    // IDs above the old member's last one are what ownerOf relies on to tell the two members
    // apart.
    storage->raiseNextMediaID(lastMedia + 1);
    storage->setTimeStampBasis(basis);
    notifyGroupListeners([this](IStorageGroupListener& listener) { listener.recordingStorageChanged(this); });
}

// Asking for space may change the recording member, so the element must go to the member returned,
// not to one fetched earlier.
PagePosition StorageGroup::writeMedia(MediaElement& element) {
    return storageForWrite(PageType::Media, element)->writeMedia(element);
}

PagePosition StorageGroup::writePreEvent(MediaElement& element) {
    return storageForWrite(PageType::PreEvent, element)->writePreEvent(element);
}

PagePosition StorageGroup::writeTextIn(TextInElement& element) {
    return storageForWrite(PageType::TextIn, element)->writeTextIn(element);
}

PagePosition StorageGroup::writeData(DataElement& element) {
    return storageForWrite(PageType::Data, element)->writeData(element);
}

void StorageGroup::announceSpace(const IRecordable& element) {
    storageForWrite(PageType::Media, element)->announceSpace(element);
}

bool StorageGroup::isOverwritten(const IRecordable& element) const { return ownerOf(element)->isOverwritten(element); }

void StorageGroup::keepPreEventPage(const IRecordable& element, const PagePosition& position) {
    Storage* owner = ownerOf(element);
    owner->keepPreEventPage(element, position);
    // An element past the previous member's media ends the handover: until the next change,
    // ownerOf returns the current member whatever the key.
    if (owner == _current) {
        _previous = nullptr;
    }
}

void StorageGroup::releasePreEventPage(const IRecordable& element, const PagePosition& position) {
    Storage* owner = ownerOf(element);
    owner->releasePreEventPage(element, position);
    if (owner == _current) {
        _previous = nullptr;
    }
}

// Bypasses storageForWrite, so a late entry follows its media and does not itself ask for a change
// of member.
PagePosition StorageGroup::writeTimeline(const TimelineLinkedElement& element, const PagePosition& mediaPosition,
                                         bool record) {
    return ownerOf(element)->writeTimeline(element, mediaPosition, record);
}

PagePosition StorageGroup::writeTimeline(const TimelineLinkedElement& element,
                                         const PagePosition& mediaPosition) {
    return ownerOf(element)->writeTimeline(element, mediaPosition);
}

void StorageGroup::writeEvent(EventElement& element, bool flush) { ownerOf(element)->writeEvent(element, flush); }

bool StorageGroup::hasEnoughSpace(const PageType& type, const IRecordable& element) {
    if (_current->hasEnoughSpace(type, element) || !_emptyStorages.empty()) {
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return std::any_of(_storages.begin(), _storages.end(), [&](Storage* storage) {
        return storage->hasEnoughSpace(type, element) && storage->freePageCount() != 0;
    });
}

bool StorageGroup::hasEnoughSpace(const IRecordable& element) {
    if (_current->hasEnoughSpace(element) || !_emptyStorages.empty()) {
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    const uint32_t currentSection = _current->lastSectionID();
    // A member counts here only when its last section is newer than the current one's: with the
    // current member at 7, one at 9 counts and one at 5 does not.
    return std::any_of(_storages.begin(), _storages.end(), [&](Storage* storage) {
        return storage->hasEnoughSpace(element) && storage->freePageCount() != 0 &&
               storage->lastSectionID() > currentSection;
    });
}

void StorageGroup::rotate() {
    if (retentionLimit() <= 0 || _current == nullptr) {
        return;
    }
    Storage* candidate = firstStorage(Record);
    if (candidate == nullptr || !candidate->hasTrack(PageType::Timeline) || candidate->timeline().isEmpty()) {
        return;
    }
    // A basis of 1000 and a first time stamp of 400 give an age of 600, which is due for a limit
    // of 500 but not for 600. The current member is also spared while its timeline does not span
    // pages.
    const uint32_t age = _current->timeStampBasis() - candidate->timeline().firstTimeStamp();
    if (age <= static_cast<uint32_t>(retentionLimit()) ||
        (candidate == _current && !candidate->timelineSpansPages())) {
        return;
    }
    // With a rotation limit of 3, three due calls are only counted and the fourth overwrites.
    if (_rotationCount < static_cast<int32_t>(rotationLimit())) {
        ++_rotationCount;
        return;
    }
    // Counted from zero before the overwrite, whose own space notifications come back here.
    _rotationCount = 0;
    candidate->overwriteOldest();
    // A member left without a timeline track can be reused as an empty one. It moves only if it is
    // still in the recording list.
    if (!candidate->hasTrack(PageType::Timeline)) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        const auto found = std::find(_storages.begin(), _storages.end(), candidate);
        if (found != _storages.end()) {
            _storages.erase(found);
            insertByPath(_emptyStorages, candidate);
            debugPrintln("[%s] Storage Add to EmptyStorage", pathOf(candidate));
        }
    }
}

void StorageGroup::onSpaceChanged(Storage&, uint32_t, uint32_t) {
    // Rotation comes first so that the totals sent afterwards reflect its effect.
    rotate();
    notifySpaceChanged();
}

void StorageGroup::onRecordingSectionChanged(Storage&, uint32_t sectionID) {
    // The group passes itself as the sender, so its listeners see one storage, whichever member
    // reported.
    forEachListener([&](IStorageListener& listener) { listener.onRecordingSectionChanged(*this, sectionID); });
}

void StorageGroup::onPageSaved(Storage&, Page* page, bool headerOnly) {
    forEachListener([&](IStorageListener& listener) { listener.onPageSaved(*this, page, headerOnly); });
}

void StorageGroup::setStorageSetting(Storage* storage, const StorageFormatParameter& parameter) {
    _storageSettings[storage] = parameter;
}

bool StorageGroup::applyStorageSettings() {
    forEachListener([this](IStorageListener& listener) { listener.onFormatStarted(*this); });
    bool applied = true;
    for (const auto& [storage, parameter] : _storageSettings) {
        const bool auxiliary = parameter.options[2];
        if (!parameter.options[0]) {
            storage->removeListener(this);
            addStorage(storage, auxiliary);
            continue;
        }
        try {
            storage->format(parameter);
        } catch (const Exception& e) {
            // One failure does not stop the remaining storages. Its setting is cleared with the
            // others, so another attempt needs setStorageSetting again.
            debugPrintExceptionln(e);
            applied = false;
            continue;
        }
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        // A freshly formatted auxiliary member gets no listener, so its space changes do not reach
        // rotate; promoteAuxiliaryStorage adds the listener later.
        if (auxiliary) {
            insertByPath(_auxiliaryStorages, storage);
        } else {
            storage->addListener(this);
            insertByPath(_emptyStorages, storage);
        }
    }
    _storageSettings.clear();
    forEachListener([this](IStorageListener& listener) { listener.onFormatFinished(*this); });
    notifySpaceChanged();
    return applied;
}

Storage* StorageGroup::promoteAuxiliaryStorage() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (_auxiliaryStorages.empty()) {
        return nullptr;
    }
    Storage* storage = _auxiliaryStorages.front();
    _auxiliaryStorages.erase(_auxiliaryStorages.begin());
    storage->addListener(this);
    // Appended at the end rather than by path, and not made current.
    _storages.push_back(storage);
    debugPrintln("[%s] Storage Change From AuxiliaryStorage To Record Storages", pathOf(storage));
    return storage;
}

void StorageGroup::writeInfoToAll(const char* key, const char* value, bool flush) {
    for (Storage* storage : members()) {
        storage->writeInfo(key, value, flush);
    }
}

void StorageGroup::setRepositoryID(const UniqueID& id) {
    // Holding the lock for the whole loop keeps the membership fixed until each member has the ID
    // and has been flushed.
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    for (Storage* storage : members()) {
        storage->setRepositoryID(id);
        storage->flushAll();
    }
}

void StorageGroup::assignRepositoryID(const UniqueID& id) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    for (Storage* storage : members()) {
        storage->assignRepositoryID(id);
        storage->flushAll();
    }
}
