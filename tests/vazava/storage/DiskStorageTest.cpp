/*
 * Checks how a recorder disk is recognised, formatted, opened and refused, mostly on image files
 * laid out like a partitioned drive. PartitionTable reads the sectors and gives the bounds of the
 * third partition; DiskStorage formats and opens the storage inside those bounds. A typical test
 * builds a DiskImage, patches or formats it, then looks at it again through a second object, so
 * the later checks rest on the bytes in the image. Where an open is read-only or refused late, the
 * bytes before and after are compared as well.
 */
#include "vazava/storage/DiskStorage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "basekit/Exception.h"
#include "support/DebugCapture.h"
#include "support/DiskImage.h"
#include "support/LoopDevice.h"
#include "support/TempDir.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/VazavaException.h"
#include "vazava/storage/DiskDevice.h"
#include "vazava/storage/PartitionTable.h"

namespace {

constexpr uint32_t PageSize = 65536;

// Returns the storage still open for writing. The open has to come before the format, which throws
// SystemException on a storage opened only to read. Callers that want the image closed drop the
// result.
std::unique_ptr<TestDiskStorage> formatted(const DiskImage& image) {
    auto storage = std::make_unique<TestDiskStorage>(image.path());
    storage->open(image.path().c_str(), true);
    StorageFormatParameter parameter;
    parameter.pageSize = PageSize;
    storage->format(parameter);
    return storage;
}

// The whole file.
std::vector<uint8_t> readAll(const std::string& path) {
    // Stream buffer iterators take the raw bytes; formatted stream iterators would skip whitespace
    // bytes and hide differences in them.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(PartitionTableTest, RecognisesTheRecordersLayouts) {
    struct Case {
        uint8_t thirdType;
        bool layout;
    };
    // Both images have three entries and differ in the type byte of the third. With 0x07 the table
    // still reads, but it is no storage layout; with 0x20 the disk counts although this test
    // formats nothing in the area.
    for (const Case& c : {Case{0x20, true}, Case{0x07, false}}) {
        DiskImage image(4, PageSize, c.thirdType);
        PartitionTable table;
        ASSERT_TRUE(table.read(image.path()));
        EXPECT_EQ(table.count(), 3u);
        EXPECT_EQ(table.entry(2).type, c.thirdType);
        EXPECT_EQ(table.entry(2).firstSector, DiskImage::AreaSector);
        EXPECT_EQ(table.isStorageLayout(), c.layout);
        EXPECT_EQ(DiskStorage::isVazavaDisk(image.path()), c.layout);
    }
}

TEST(PartitionTableTest, SectorWithoutSignatureIsNoLayout) {
    DiskImage image(4, PageSize);
    // Bytes 510 and 511 hold the boot signature 55 AA. Without it no entry is counted, even though
    // the entries are still in the sector.
    image.patch(510, {0, 0});
    PartitionTable table;
    EXPECT_FALSE(table.read(image.path()));
    EXPECT_FALSE(table.isValid());
    EXPECT_EQ(table.count(), 0u);
    EXPECT_FALSE(table.isStorageLayout());
    EXPECT_FALSE(DiskStorage::isVazavaDisk(image.path()));
}

TEST(PartitionTableTest, StorageAreaMustLieInsideTheDrive) {
    DiskImage image(4, PageSize);
    // Entries of 16 bytes start at byte 446, so the third starts at 478 and its count lies at 490.
    // Read little-endian the bytes give 0x7FFFFFFF sectors, about 1 TiB at 512 bytes each, far
    // past the end of the image.
    image.patch(446 + 32 + 12, {0xFF, 0xFF, 0xFF, 0x7F}); // third entry's sector count
    PartitionTable table;
    ASSERT_TRUE(table.read(image.path()));
    uint64_t offset = 0, length = 0;
    EXPECT_FALSE(table.storageArea(offset, length));
    EXPECT_FALSE(DiskStorage::isVazavaDisk(image.path()));
    TestDiskStorage storage(image.path());
    EXPECT_FALSE(storage.open(image.path().c_str(), true));
}

TEST(PartitionTableTest, GptDiskCountsOnlyWithAStorageInItsThirdPartition) {
    DiskImage image(4, PageSize);
    image.writeGpt();
    PartitionTable table;
    ASSERT_TRUE(table.read(image.path()));
    EXPECT_TRUE(table.hasGpt());
    EXPECT_TRUE(table.isGptValid());
    EXPECT_TRUE(table.isStorageLayout());
    uint64_t offset = 0, length = 0;
    ASSERT_TRUE(table.storageArea(offset, length));
    EXPECT_EQ(offset, image.areaOffset());
    EXPECT_EQ(length, image.areaBytes());
    EXPECT_FALSE(DiskStorage::isVazavaDisk(image.path())); // no storage there yet
    // The returned storage is a temporary that is destroyed at the end of this statement, so the
    // next check finds the storage from the image alone.
    formatted(image);
    EXPECT_TRUE(DiskStorage::isVazavaDisk(image.path()));
    // GPT entries of 128 bytes start at byte 1024, so the third starts at 1280 and byte 1312 is
    // the lowest byte of its first sector number.
    image.patch(1024 + 2 * 128 + 32, {0x01}); // the entries no longer match their checksum
    EXPECT_FALSE(DiskStorage::isVazavaDisk(image.path()));
}

TEST(DiskStorageTest, FormatsTheThirdPartitionAndOpensItAgain) {
    DiskImage image(8, PageSize);
    {
        auto storage = formatted(image);
        EXPECT_EQ(storage->baseOffset(), image.areaOffset());
        EXPECT_EQ(storage->size(), image.areaBytes());
        EXPECT_EQ(storage->pageCount(), 8u);
        EXPECT_EQ(storage->ioBlockSize(), 512u);
        EXPECT_TRUE(storage->isValid());
    }
    EXPECT_EQ(DiskStorage::storageSize(image.path().c_str()), image.areaBytes());
    // The boot record and the partitions before the storage are left as they were.
    EXPECT_EQ(image.bytes(510, 2), (std::vector<uint8_t>{0x55, 0xAA}));
    // The storage starts with a 16-byte text mark, read here relative to the third partition and
    // not to the start of the drive.
    EXPECT_EQ(image.areaBytes(0, 16), (std::vector<uint8_t>{'V', 'a', 'z', 'a', 'v', 'a', ' ', 'S', 't', 'o',
                                                            'r', 'a', 'g', 'e', ' ', '1'}));
    TestDiskStorage storage(image.path());
    ASSERT_TRUE(storage.open(image.path().c_str(), true));
    EXPECT_FALSE(storage.isReadOnly());
}

TEST(DiskStorageTest, OpenedToReadIsReadOnlyAndWritesNothing) {
    DiskImage image(8, PageSize);
    formatted(image).reset();
    // The copy runs from byte 0 to the end of the area, so it covers the boot record too. It is
    // compared after the inner block, when the storage is destroyed, so a write made on
    // destruction would also show.
    const std::vector<uint8_t> before =
        image.bytes(0, static_cast<uint32_t>(image.areaOffset() + image.areaBytes()));
    {
        TestDiskStorage storage(image.path());
        ASSERT_TRUE(storage.open(image.path().c_str()));
        EXPECT_TRUE(storage.isReadOnly());
        EXPECT_LT(storage.writeHandle(), 0);
        StorageFormatParameter parameter;
        parameter.pageSize = PageSize;
        EXPECT_THROW(storage.format(parameter), SystemException);
    }
    EXPECT_EQ(image.bytes(0, static_cast<uint32_t>(before.size())), before);
}

TEST(DiskStorageTest, SystemDiskIsNeverARecorderDisk) {
    struct stat root {};
    ASSERT_EQ(::stat("/", &root), 0);
    // The drive of the root file system, when the machine names one.
    for (const std::string& drive : DiskDevice::drives()) {
        struct stat attributes {};
        // st_rdev is the device a node stands for, st_dev the device that holds the root
        // directory. They match only when the root file system lies directly on the listed drive;
        // where none matches, just the image check after the loop remains.
        if (::stat(drive.c_str(), &attributes) == 0 && attributes.st_rdev == root.st_dev) {
            EXPECT_TRUE(DiskDevice::isSystemDisk(drive)) << drive;
            EXPECT_FALSE(DiskStorage::isVazavaDisk(drive)) << drive;
            TestDiskStorage storage(drive);
            EXPECT_LT(storage.openHandle(drive.c_str(), false), 0);
        }
    }
    DiskImage image(4, PageSize);
    EXPECT_FALSE(DiskDevice::isSystemDisk(image.path()));
}

TEST(DiskStorageTest, LoopDeviceIsFoundAndOpened) {
    DiskImage image(8, PageSize);
    formatted(image).reset();
    // Declared after the image and before the storage, so destruction runs storage, loop device,
    // image: the device outlives the storage that uses it, and the file outlives the device.
    const LoopDevice loop(image.path());
    const std::string& device = loop.path();
    if (device.empty()) {
        GTEST_SKIP() << "loop devices are refused here";
    }
    EXPECT_FALSE(DiskDevice::isSystemDisk(device));
    EXPECT_TRUE(DiskStorage::isVazavaDisk(device));
    std::vector<std::string> disks;
    {
        DebugCapture quiet;
        DiskStorage::findVazavaDisks(disks);
    }
    EXPECT_NE(std::find(disks.begin(), disks.end(), device), disks.end());
    // The search reports device nodes, so the image file behind the loop device must not appear
    // although it holds the same storage.
    EXPECT_EQ(std::count(disks.begin(), disks.end(), image.path()), 0);
    EXPECT_EQ(DiskStorage::storageSize(device.c_str()), image.areaBytes());
    TestDiskStorage storage(device);
    ASSERT_TRUE(storage.open(device.c_str(), true));
    EXPECT_EQ(storage.pageCount(), 8u);
    storage.close(true);
}

TEST(DiskStorageTest, JournalThatNeedsAMissingFreeListIsRefused) {
    // A storage at sector 8 whose track list has no free-page list while its journal still holds records.
    TempDir dir;
    const std::string path = dir.path() + "/disk.img";
    std::filesystem::copy_file(DVR_REGRESSIONS_DIR "/disk-journal-without-free-list.img", path);
    // copy_file carries over the permissions of its source. A read-only source would give a copy
    // that cannot be opened for writing, and the open would then fail for the wrong reason.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    const std::vector<uint8_t> before = readAll(path);
    TestDiskStorage storage(path);
    EXPECT_FALSE(storage.open(path.c_str(), true));
    // This open fails by returning false, not by throwing; the reason is kept in lastOpenError.
    EXPECT_EQ(static_cast<uint32_t>(VazavaException::PageLoadError), storage.lastOpenError());
    EXPECT_TRUE(storage.isUnavailable());
    storage.close(false);
    EXPECT_EQ(before, readAll(path)); // nothing of the refused storage was written
}
