/*
 * Covers a storage kept in a plain file, where the caller sets the base offset and size before the
 * open because no partition table supplies them. formatFile prepares and closes a file, and the
 * tests that need one reopen it with a fresh FileStorage.
 */
#include "vazava/storage/FileStorage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/StorageFile.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/transaction/NullTransactionHandler.h"

namespace {

void formatFile(const std::string& path, uint64_t offset = 0) {
    FileStorage storage;
    storage.setFileBaseOffset(offset);
    // 4096 bytes ahead of the pages plus eight pages of 65536 bytes make 528384.
    storage.setStorageSize(4096 + 8 * 65536, 65536);
    storage.open(path.c_str(), true);
    StorageFormatParameter parameter;
    parameter.pageSize = 65536;
    storage.format(parameter);
    ASSERT_TRUE(storage.close(true));
}

} // namespace

TEST(FileStorageTest, StorageSizeLimitsThePagesHandedOut) {
    FileStorage storage;
    storage.growingAllocator().setLimit(77);
    // A size of 4096 leaves no room for a page, so the limit stays at 77. The second size holds
    // three pages beyond those 4096 bytes and sets it to 3.
    storage.setStorageSize(4096, 524288);
    EXPECT_EQ(storage.growingAllocator().limit(), 77u);
    EXPECT_EQ(storage.size(), 4096u);
    storage.setStorageSize(4096 + 3 * 524288, 524288);
    EXPECT_EQ(storage.growingAllocator().limit(), 3u);
}

TEST(FileStorageTest, UsesTheNullHandlerAndTheFileSystemsBlockSize) {
    StorageFile file;
    formatFile(file.path());
    FileStorage storage;
    ASSERT_TRUE(storage.open(file.path().c_str(), true));
    EXPECT_EQ(storage.transactionHandler(), NullTransactionHandler::instance());
    EXPECT_EQ(storage.ioBlockSize(), AIOContext::instance()->blockSize(storage.writeHandle()));
    EXPECT_FALSE(storage.superBlock()->hasTrack(PageType::Journal));
}

TEST(FileStorageTest, ReadOnlyFileGivesAReadOnlyStorage) {
    StorageFile file;
    formatFile(file.path());
    ASSERT_EQ(::chmod(file.path().c_str(), 0444), 0);
    FileStorage storage;
    // Asking for write access fails and does not fall back to reading. The same object can still
    // be opened to read afterwards.
    EXPECT_FALSE(storage.open(file.path().c_str(), true));
    ASSERT_TRUE(storage.open(file.path().c_str()));
    EXPECT_TRUE(storage.isReadOnly());
    EXPECT_LT(storage.writeHandle(), 0);
    ::chmod(file.path().c_str(), 0644);
}

TEST(FileStorageTest, StorageMayBeginInsideALargerFile) {
    StorageFile file;
    formatFile(file.path(), 8192);
    FileStorage storage;
    storage.setFileBaseOffset(8192);
    ASSERT_TRUE(storage.open(file.path().c_str()));
    EXPECT_EQ(storage.baseOffset(), 8192u);
    EXPECT_EQ(storage.pageSize(), 65536u);
    FileStorage atStart;
    // The base offset was not set here, and the open does not search further into the file for the
    // storage at 8192.
    EXPECT_FALSE(atStart.open(file.path().c_str()));
}
