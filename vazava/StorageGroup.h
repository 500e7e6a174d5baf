#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vazava/IStorageGroupListener.h"
#include "vazava/IStorageListener.h"
#include "vazava/Storage.h"
#include "vazava/StorageFormatParameter.h"

class ResultSet;

enum StorageUsage : int32_t { Record = 1, Playback = 2 };

// Several storages acting as one: recording members, empty members and auxiliary (read-only) members,
// found by the recording sections they hold. Writes go to the current recording member, which changes
// when it runs out of room. The group never owns a member.
class StorageGroup : public Storage, public IStorageListener {
public:
    StorageGroup() = default;
    explicit StorageGroup(const RecorderType& type) : _recorderType(type) {}
    ~StorageGroup() override;

    void addStorage(Storage* storage, bool auxiliary);
    void eraseStorage(Storage* storage);
    void activate(const UniqueID& lastStorageID, uint32_t lastSectionID);
    Storage* firstStorage(StorageUsage usage);
    Storage* lastStorage(StorageUsage usage);
    Storage* nextStorageBySectionID(uint32_t sectionID, StorageUsage usage);
    Storage* previousStorageBySectionID(uint32_t sectionID, StorageUsage usage);
    Storage* storageBySectionID(uint32_t sectionID, StorageUsage usage);
    uint32_t spareStorageCount();
    // Every member, whatever its role.
    uint32_t storageCount();
    bool hasStorage(Storage* storage);
    Storage* current() const { return _current; }
    void addGroupListener(IStorageGroupListener* listener);
    void removeGroupListener(IStorageGroupListener* listener);
    // The storage is formatted or attached by applyStorageSettings (options 0: format, 2: auxiliary).
    void setStorageSetting(Storage* storage, const StorageFormatParameter& parameter);
    // False when a format failed; that storage is not attached.
    bool applyStorageSettings();
    // The first auxiliary member becomes a recording member; null when there is none.
    Storage* promoteAuxiliaryStorage();
    void writeInfoToAll(const char* key, const char* value, bool flush);
    void printOpenState();
    // The member that takes a write of the element: the current one, or the one recording moves to when
    // the current one has no room.
    Storage* storageForWrite(const PageType& type, const IRecordable& element);
    void changeRecordingStorage(Storage* storage);

    int32_t openHandle(const char*, bool) override { return -1; }
    uint64_t baseOffset() override { return 0; }
    uint32_t ioBlockSize() override { return 0; }
    IFreePageAllocator* kindFreePageAllocator() override { return nullptr; }
    uint64_t size() override;
    ITransactionHandler* transactionHandler() override { return nullptr; }
    std::unique_ptr<IOverwritePreparer> createOverwritePreparer() override { return nullptr; }
    bool canOverwrite() override { return false; }
    bool close(bool flush) override;
    bool isUnavailable() const override { return _current == nullptr; }
    bool isValid() override;
    void setRepositoryID(const UniqueID& id) override;
    void assignRepositoryID(const UniqueID& id) override;
    const UniqueID& repositoryID() const override { return _current->repositoryID(); }
    const UniqueID& storedRepositoryID() const override { return _current->storedRepositoryID(); }
    const UniqueID& storageID() const override { return _current->storageID(); }
    void stopRecording() override { _current->stopRecording(); }
    void truncateAfter(uint32_t sectionID, uint64_t mediaID) override { _current->truncateAfter(sectionID, mediaID); }
    uint32_t pageSize() const override { return _current ? _current->pageSize() : 0; }
    uint32_t pageCount() const override;
    uint32_t freePageCount() override;
    uint64_t capacity() const override;
    RecorderType recorderType() const override { return _recorderType; }
    void setRecorderType(const RecorderType& type) override { _recorderType = type; }
    const std::string& path() const override;
    uint32_t lastSectionID() override { return _current->lastSectionID(); }
    bool infoValues(std::map<std::string, std::string>& values) override { return _current->infoValues(values); }
    bool infoValue(const std::string& key, std::string& value) override { return _current->infoValue(key, value); }
    PagePosition writeMedia(MediaElement& element) override;
    PagePosition writePreEvent(MediaElement& element) override;
    void keepPreEventPage(const IRecordable& element, const PagePosition& position) override;
    bool isOverwritten(const IRecordable& element) const override;
    void releasePreEventPage(const IRecordable& element, const PagePosition& position) override;
    void announceSpace(const IRecordable& element) override;
    PagePosition writeTimeline(const TimelineLinkedElement& element, const PagePosition& mediaPosition,
                               bool record) override;
    PagePosition writeTimeline(const TimelineLinkedElement& element, const PagePosition& mediaPosition) override;
    bool hasEnoughSpace(const PageType& type, const IRecordable& element) override;
    bool hasEnoughSpace(const IRecordable& element) override;
    PagePosition writeTextIn(TextInElement& element) override;
    PagePosition writeData(DataElement& element) override;
    void writeEvent(EventElement& element, bool flush) override;

    bool recordingInterval(Interval& out) override;
    bool recordingDays(std::set<Date>& days) override;
    bool segments(const BitMask32& mask, const Interval& interval, std::vector<RecordingSegment>& list) override;
    bool sectionsWithRecording(const BitMask32& mask, const Interval& interval,
                               std::vector<uint32_t>& list) override;
    bool eventCalendar(std::map<Date, uint64_t>& calendar) override;
    // Walks the sections of the query's channels and interval from the section on (0: the newest), in
    // whichever member holds each, until the size limit is reached.
    bool eventElements(const EventQuery& query, uint32_t sectionID, std::list<EventElement>& results,
                       bool continuous, bool& done) override;
    bool textInCalendar(std::set<Date>& dates) override;
    bool textInElements(const TextInQuery& query, uint32_t sectionLimit, std::list<TextInElement>& results,
                        bool& done) override;
    bool textInSearch(const Interval& interval, const std::vector<std::string>& words, bool ignoreCase,
                      std::list<TextInElement>& results) override;
    bool dataElements(uint32_t sectionID, uint32_t scale, const Interval& interval,
                      std::vector<DataElement>& results) override;
    std::unique_ptr<ResultSet> createResultSet() override;

    // Rotation by retention, then the group's own listeners are told.
    void onSpaceChanged(Storage& storage, uint32_t freePages, uint32_t pageCount) override;
    void onFormatStarted(Storage&) override {}
    void onFormatFinished(Storage&) override {}
    void onRecordingSectionChanged(Storage& storage, uint32_t sectionID) override;
    void onPageSaved(Storage& storage, Page* page, bool headerOnly) override;

private:
    bool scansAuxiliary(StorageUsage usage) const;
    std::vector<Storage*> scanned(StorageUsage usage) const;
    Storage* firstAuxiliaryStorage();
    Storage* lastAuxiliaryStorage();
    Storage* chooseRecordingStorage();
    // Continues the group's section numbering on the current member when it is not the one that
    // recorded last.
    void updateRecordingSectionID(const UniqueID& lastStorageID, uint32_t lastSectionID);
    Storage* nextEmptyStorage();
    static void insertByPath(std::vector<Storage*>& list, Storage* storage);
    // Recording and empty members; the auxiliary ones only when there are no others.
    std::vector<Storage*> summed() const;
    // Recording, auxiliary and empty members, in that order.
    std::vector<Storage*> members() const;
    // Recording members followed by auxiliary ones, by ascending last section.
    std::vector<Storage*> sortedStorages();
    // The member a late element goes to: the previous recording storage when it holds the element's
    // media, else the current one.
    Storage* ownerOf(const IRecordable& element) const;
    void rotate();
    void notifySpaceChanged();
    template <typename Call> void notifyGroupListeners(Call call);

    std::vector<IStorageGroupListener*> _groupListeners;
    std::mutex _groupListenerMutex;
    Storage* _current = nullptr;
    Storage* _previous = nullptr;
    std::vector<Storage*> _storages;
    std::vector<Storage*> _emptyStorages;
    std::vector<Storage*> _auxiliaryStorages;
    std::map<Storage*, StorageFormatParameter> _storageSettings;
    mutable std::recursive_mutex _mutex;
    int32_t _rotationCount = 0;
    RecorderType _recorderType;
};
