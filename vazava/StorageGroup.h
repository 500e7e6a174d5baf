#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vazava/IStorageListener.h"
#include "vazava/Storage.h"

class ResultSet;

enum StorageUsage : int32_t { Record = 1, Playback = 2 };

// Several storages acting as one for reading: recording members, empty members and auxiliary
// (read-only) members, found by the recording sections they hold. The group never owns a member.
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
    const UniqueID& repositoryID() const override { return _current->repositoryID(); }
    const UniqueID& storageID() const override { return _current->storageID(); }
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
    bool recordingInterval(Interval& out) override;
    bool recordingDays(std::set<Date>& days) override;
    bool sectionsWithRecording(const BitMask32& mask, const Interval& interval,
                               std::vector<uint32_t>& list) override;
    std::unique_ptr<ResultSet> createResultSet() override;

    void onSpaceChanged(Storage&, uint32_t, uint32_t) override {}
    void onFormatStarted(Storage&) override {}
    void onFormatFinished(Storage&) override {}
    void onRecordingSectionChanged(Storage&, uint32_t) override {}

private:
    bool scansAuxiliary(StorageUsage usage) const;
    std::vector<Storage*> scanned(StorageUsage usage) const;
    Storage* firstAuxiliaryStorage();
    Storage* lastAuxiliaryStorage();
    Storage* chooseRecordingStorage();
    Storage* nextEmptyStorage();
    static void insertByPath(std::vector<Storage*>& list, Storage* storage);
    // Recording and empty members; the auxiliary ones only when there are no others.
    std::vector<Storage*> summed() const;
    // Recording members followed by auxiliary ones, by ascending last section.
    std::vector<Storage*> sortedStorages();

    Storage* _current = nullptr;
    Storage* _previous = nullptr;
    std::vector<Storage*> _storages;
    std::vector<Storage*> _emptyStorages;
    std::vector<Storage*> _auxiliaryStorages;
    mutable std::recursive_mutex _mutex;
    RecorderType _recorderType;
};
