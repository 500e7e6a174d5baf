#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vazava/FixedSizeFreePageAllocator.h"
#include "vazava/OverwritePreparer.h"
#include "vazava/Storage.h"
#include "vazava/storage/PartitionTable.h"
#include "vazava/transaction/JournalingTransactionHandler.h"

// A storage that a recorder wrote on its own hard disk, read through the whole drive (or a disk image):
// the storage area is the drive's third partition. Its structural changes are journaled. A drive the
// system uses is never written, and a storage opened to be read is opened read-only.
class DiskStorage : public Storage {
public:
    static constexpr uint32_t IoBlockSize = 512;

    explicit DiskStorage(const char* path);
    ~DiskStorage() override;

    // -1 when the drive holds no recorder's layout, or when writing is asked of a drive opened to be read
    // or used by the system; SystemException when the system refuses the drive.
    int32_t openHandle(const char* path, bool readOnly) override;
    uint64_t baseOffset() override;
    uint32_t ioBlockSize() override { return IoBlockSize; }
    IFreePageAllocator* kindFreePageAllocator() override { return &_allocator; }
    uint64_t size() override;
    ITransactionHandler* transactionHandler() override { return &_handler; }
    std::unique_ptr<IOverwritePreparer> createOverwritePreparer() override {
        return std::make_unique<OverwritePreparer>();
    }
    bool canOverwrite() override { return true; }

    // The partition table is read again; without write the storage is read-only and only checked.
    bool open(const char* path, bool write, StorageOpenParameter parameter) override;
    bool open(const char* path, bool write) override { return open(path, write, CorrectAndRecover); }
    bool open(const char* path) override { return open(path, false, CorrectAndRecover); }
    // Formats the storage area; SystemException when the drive cannot be written.
    void format(const StorageFormatParameter& parameter) override;
    bool isValid() override { return _table.isStorageLayout() && Storage::isValid(); }
    // Cuts every track back to the media ID (after an unclean stop); recording goes on behind it.
    void truncateAfter(uint32_t sectionID, uint64_t mediaID) override;
    // Where the media record of the media ID lies, found from the timeline's end; the empty position
    // when the timeline skips it.
    PagePosition mediaPosition(uint64_t mediaID);

    // A drive that is no system disk and whose layout is a recorder's; a GPT drive counts only when its
    // table is whole and its third partition holds a storage.
    static bool isVazavaDisk(const std::string& path);
    // The recorder disks attached to the machine, appended to the list; drives that cannot be read are
    // left out.
    static void findVazavaDisks(std::vector<std::string>& list);
    // Bytes of the drive's storage area; SystemException when the drive cannot be opened.
    static uint64_t storageSize(const char* path);

    const PartitionTable& partitionTable() const { return _table; }
    JournalingTransactionHandler& journalingHandler() { return _handler; }
    FixedSizeFreePageAllocator& fixedAllocator() { return _allocator; }

protected:
    // Repartitioning a drive is not done on this platform.
    virtual void repartition(bool requested) { (void)requested; }

private:
    PartitionTable _table;
    FixedSizeFreePageAllocator _allocator;
    JournalingTransactionHandler _handler;
    bool _openedToRead = false;
};
