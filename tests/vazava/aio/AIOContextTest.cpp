/*
 * Moves blocks between memory and a temporary file through the shared AIOContext and checks
 * contents, errors and the number of calls. FaultDevice makes reads and writes fail, stop short or
 * tear, so it is created after any setup transfer that must run undisturbed. Errors arrive as
 * IOException, which carries the handle, offset and length of the transfer.
 */
#include "vazava/aio/AIOContext.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

#include "support/FaultDevice.h"
#include "support/StorageFile.h"
#include "vazava/aio/IOException.h"

namespace {
// Page-aligned memory, as page images are.
struct Image {
    explicit Image(size_t size) : size(size) {
        // An anonymous mapping starts on a page boundary and is filled with zeros.
        data = static_cast<uint8_t*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    }
    ~Image() { ::munmap(data, size); }
    uint8_t* data;
    size_t size;
};
} // namespace

TEST(AIOContextTest, WritesAndReadsBackAtSixtyFourBitOffsets) {
    StorageFile file;
    Image out(8192), in(8192);
    for (size_t i = 0; i < out.size; ++i) {
        out.data[i] = static_cast<uint8_t>(i * 7);
    }
    // Cut to 32 bits, this offset would be just 4096.
    const uint64_t far = (5ULL << 32) + 4096; // beyond four gigabytes, sparse
    AIOContext::instance()->write(file.handle(), out.data, far, 8192);
    AIOContext::instance()->read(file.handle(), in.data, far, 8192);
    EXPECT_EQ(std::memcmp(out.data, in.data, 8192), 0);
    // The range ending at far + 8192 reaches the file's end; the one ending 4096 bytes earlier
    // does not.
    EXPECT_TRUE(AIOContext::instance()->isEndOfFile(file.handle(), far, 8192));
    EXPECT_FALSE(AIOContext::instance()->isEndOfFile(file.handle(), far, 4096));
}

TEST(AIOContextTest, UnalignedTransfersGoBufferedAndStillArrive) {
    StorageFile file;
    // On such a file system the transfer is buffered anyway, and the fallback would not be
    // exercised.
    if (!AIOContext::instance()->isUnbuffered(file.handle())) {
        GTEST_SKIP() << "the temporary folder's file system refuses unbuffered transfers";
    }
    const char text[] = "header repair";
    // Unbuffered transfers need aligned offsets and lengths; offset 13 and length 14 are neither,
    // so the call has to take the buffered path.
    AIOContext::instance()->write(file.handle(), text, 13, sizeof(text)); // odd offset and length
    EXPECT_EQ(file.bytes(13, sizeof(text)), std::vector<uint8_t>(text, text + sizeof(text)));
}

TEST(AIOContextTest, FileSystemWithoutUnbufferedTransfersStillWorks) {
    StorageFile file("/dev/shm");
    EXPECT_FALSE(AIOContext::instance()->isUnbuffered(file.handle()));
    Image out(4096), in(4096);
    std::memset(out.data, 0x5A, 4096);
    AIOContext::instance()->write(file.handle(), out.data, 0, 4096);
    AIOContext::instance()->read(file.handle(), in.data, 0, 4096);
    EXPECT_EQ(std::memcmp(out.data, in.data, 4096), 0);
}

TEST(AIOContextTest, LoopsOverInterruptedAndShortCalls) {
    StorageFile file;
    FaultDevice device;
    device.interruptAndChop(512);
    Image out(4096), in(4096);
    for (size_t i = 0; i < out.size; ++i) {
        out.data[i] = static_cast<uint8_t>(i);
    }
    AIOContext::instance()->write(file.handle(), out.data, 0, 4096);
    AIOContext::instance()->read(file.handle(), in.data, 0, 4096);
    EXPECT_EQ(std::memcmp(out.data, in.data, 4096), 0);
    // 4096 / 512 = 8 pieces; the interrupted calls do not appear among the writes.
    EXPECT_EQ(device.writes().size(), 8u);
}

TEST(AIOContextTest, ReadingPastTheEndIsAnErrorNotStaleBytes) {
    StorageFile file;
    Image block(4096);
    AIOContext::instance()->write(file.handle(), block.data, 0, 512);
    std::memset(block.data, 0xEE, 4096);
    try {
        AIOContext::instance()->read(file.handle(), block.data, 0, 4096);
        ADD_FAILURE() << "short read accepted";
    } catch (const IOException& e) {
        // The file holds only 512 of the 4096 bytes. The exception names the whole transfer, not
        // the part that was left.
        EXPECT_EQ(e.getCode(), ENODATA);
        EXPECT_EQ(e.offset(), 0u);
        EXPECT_EQ(e.length(), 4096u);
    }
}

TEST(AIOContextTest, FailedReadIsIssuedOnceMore) {
    StorageFile file;
    Image block(4096);
    AIOContext::instance()->write(file.handle(), block.data, 0, 4096);
    FaultDevice device;
    // One failed call plus its repeat makes two. With two failures, further down, the repeat fails
    // as well and no third call follows.
    device.failReads(1);
    EXPECT_NO_THROW(AIOContext::instance()->read(file.handle(), block.data, 0, 4096));
    EXPECT_EQ(device.readCalls(), 2u);

    // Restarts the count, which would otherwise reach 4.
    device.clearLog();
    device.failReads(2);
    EXPECT_THROW(AIOContext::instance()->read(file.handle(), block.data, 0, 4096), IOException);
    EXPECT_EQ(device.readCalls(), 2u);
}

TEST(AIOContextTest, FailedOrTornWritesRaiseWithTheirTransfer) {
    StorageFile file;
    Image block(4096);
    FaultDevice device;
    // The first write goes through, and the second one fails.
    device.failWritesAfter(1);
    AIOContext::instance()->write(file.handle(), block.data, 0, 4096);
    try {
        AIOContext::instance()->write(file.handle(), block.data, 8192, 4096);
        ADD_FAILURE() << "write after the failure point accepted";
    } catch (const IOException& e) {
        EXPECT_EQ(e.getCode(), EIO);
        EXPECT_EQ(e.handle(), file.handle());
        EXPECT_EQ(e.offset(), 8192u);
    }
}

TEST(AIOContextTest, TornWriteLeavesItsFirstHalf) {
    StorageFile file;
    Image block(4096);
    std::memset(block.data, 0x77, 4096);
    FaultDevice device;
    device.tearWrite(1);
    EXPECT_THROW(AIOContext::instance()->write(file.handle(), block.data, 0, 4096), IOException);
    // A failed write can leave part of the block in the file: 2048 of 4096 bytes here.
    EXPECT_EQ(file.size(), 2048u);
}

TEST(AIOContextTest, ReserveGrowsRegularFilesOnly) {
    StorageFile file;
    AIOContext::instance()->reserve(file.handle(), 4096 + 524288);
    EXPECT_EQ(file.size(), 4096u + 524288u);
    // A size below the current one changes nothing, so the file is not shrunk to 100 bytes.
    AIOContext::instance()->reserve(file.handle(), 100);
    EXPECT_EQ(file.size(), 4096u + 524288u);
    EXPECT_EQ(file.bytes(4096, 16), std::vector<uint8_t>(16, 0));
}
