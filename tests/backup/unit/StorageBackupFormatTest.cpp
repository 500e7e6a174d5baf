/*
 * Fixed values pin down what a storage backup writes around its media: the page size, the password
 * digest, the information pairs and the 64-byte trailer of an executable backup. The functions are
 * called directly, with no file written. For the trailer the order counts: the pieces are added
 * first, then placeStorage fixes where the storage begins, and only then are the bytes read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "backup/ExecutableTrailer.h"
#include "backup/StorageBackupFormat.h"
#include "protocol/RemoteSystemInfo.h"

using namespace storagebackup;

TEST(StorageBackupFormat, PageSizeHoldsOneElementOfTheLargestMedia) {
    struct Case {
        uint32_t maxMediaSize;
        uint32_t pageSize;
    };
    // A page needs 192 bytes beyond the media and doubles from 524288 up to 64 MiB: 524096 + 192
    // just fills the smallest, one byte more takes the next. Above the largest the answer is 0.
    // For 0xFFFFFFFF a 32-bit sum would wrap to 191 and wrongly pick the smallest page.
    for (const Case& c : {Case{0, 524288}, Case{524096, 524288}, Case{524097, 1048576},
                          Case{1048384, 1048576}, Case{1048385, 2097152}, Case{(64u << 20) - 192, 64u << 20},
                          Case{(64u << 20) - 191, 0}, Case{0xFFFFFFFF, 0}}) {
        EXPECT_EQ(c.pageSize, pageSizeFor(c.maxMediaSize)) << c.maxMediaSize;
    }
}

TEST(StorageBackupFormat, PasswordDigestOfAtMostSixteenBytes) {
    EXPECT_EQ("1B0C2L2PlpHlcYnY0EgItt==", passwordDigest("")); // MD5 of no bytes
    EXPECT_EQ("kAHHuPzBC9QOgt10VAS/im==", passwordDigest("abc"));
    // Bytes after the sixteenth do not count, while the next check shows that the sixteenth itself
    // does.
    EXPECT_EQ(passwordDigest("0123456789abcdef"), passwordDigest("0123456789abcdefXYZ"));
    EXPECT_NE(passwordDigest("0123456789abcde"), passwordDigest("0123456789abcdef"));
    // The 16 bytes of an MD5 make 24 Base64 characters, padding included.
    EXPECT_EQ(24u, passwordDigest("any password").size());
}

TEST(StorageBackupFormat, InformationCarriesTheCountsAndThePasswordOnlyWhenGiven) {
    RemoteSystemInfo info;
    info.setCounts(16, 4, 1, 8, 2);
    const Information counts = {{"VideoInNum", "16"},
                                {"AudioInNum", "4"},
                                {"AudioOutNum", "1"},
                                {"SensorNum", "8"},
                                {"AlarmNum", "2"}};
    // The flag decides: when it is false, a password passed along leaves no pair.
    EXPECT_EQ(counts, informationOf(info, false, "ignored"));
    Information protectedPairs = counts;
    protectedPairs["Password"] = passwordDigest("");
    EXPECT_EQ(protectedPairs, informationOf(info, true, ""));
}

TEST(ExecutableTrailer, RunningSumsAndTheAlignedStorageOffset) {
    struct Case {
        uint64_t sizes[3];
        uint64_t storageOffset;
    };
    // The storage starts at the sum of the pieces rounded up to 4096: 4096 stays, 6000 becomes
    // 8192, and 0 stays 0.
    for (const Case& c :
         {Case{{1000, 2000, 1096}, 4096}, Case{{1000, 2000, 3000}, 8192}, Case{{0, 0, 0}, 0}}) {
        ExecutableTrailer trailer;
        for (const uint64_t size : c.sizes) {
            trailer.addPiece(size);
        }
        EXPECT_EQ(c.storageOffset, trailer.placeStorage());
        std::array<uint8_t, 64> expected{};
        const auto word = [&](size_t at, uint32_t value) {
            // Lays the word down low byte first whatever the machine's own order.
            for (size_t i = 0; i < 4; ++i) {
                expected[at + i] = static_cast<uint8_t>(value >> (8 * i));
            }
        };
        std::memcpy(expected.data(), "Loader", 6);
        word(8, 0xFFFFFFFF);
        // The words at 20, 24 and 28 hold running sums, not sizes: 1000, 3000 and 6000 for the
        // second case.
        word(20, static_cast<uint32_t>(c.sizes[0]));
        word(24, static_cast<uint32_t>(c.sizes[0] + c.sizes[1]));
        word(28, static_cast<uint32_t>(c.sizes[0] + c.sizes[1] + c.sizes[2]));
        word(32, static_cast<uint32_t>(c.storageOffset));
        word(36, 2);
        EXPECT_EQ(expected, trailer.bytes()) << c.storageOffset;
    }
}

TEST(ExecutableTrailer, StorageRoomIsCappedBelowFourGibibytes) {
    // The free space is first capped at 0xFF600000, then the second argument and the 64 trailer
    // bytes come off. 40 MiB lies under the cap and loses only those two; 4096 + 64 leaves exactly
    // nothing.
    EXPECT_EQ(0xFF600000ull - 8192 - 64, ExecutableTrailer::storageSizeLimit(5ull << 30, 8192));
    EXPECT_EQ((40ull << 20) - 4096 - 64, ExecutableTrailer::storageSizeLimit(40ull << 20, 4096));
    EXPECT_EQ(0u, ExecutableTrailer::storageSizeLimit(4096 + 64, 4096));
}
