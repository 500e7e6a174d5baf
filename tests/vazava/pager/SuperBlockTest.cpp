/*
 * Checks the 4096-byte block at the head of a storage: its layout on disk, what a reload decodes,
 * when it counts as valid, and how its list of tracks changes. The fixture loads, formats and
 * saves a block in a scratch file. The cases then read raw bytes, patch them, or load a second
 * block from the same file, so that results come from the disk and not from the memory of the
 * first block.
 */
#include "vazava/pager/SuperBlock.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/StorageFile.h"
#include "vazava/StorageFormatParameter.h"

namespace {

uint32_t be32(const std::vector<uint8_t>& bytes, size_t at) {
    // Reads the raw bytes with the high byte first, without the accessors under test. The top byte
    // is widened before the shift because a value of 128 or more would not fit a signed int.
    return static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

class SuperBlockTest : public ::testing::Test {
protected:
    void formatAndSave(uint32_t pageCount = 100, uint64_t mediaIdBase = 77) {
        parameter.description = "front door";
        parameter.recorderType = RecorderType::Backup;
        parameter.flags = SuperBlockFlags(1);
        // The file must hold a whole block before load reads it. Repeated calls find the file
        // large enough and leave its length alone.
        if (file.size() < 4096) {
            file.truncate(4096);
        }
        // Loading comes first because it gives the block its file handle and base offset, which
        // neither format nor save takes as an argument.
        block.load(file.handle(), 0, 512);
        block.format(parameter, pageCount, mediaIdBase);
        block.save();
    }

    StorageFile file;
    StorageFormatParameter parameter;
    SuperBlock block;
};

} // namespace

TEST_F(SuperBlockTest, FormattedBlockHasTheStoredLayout) {
    formatAndSave();
    const std::vector<uint8_t> bytes = file.bytes(0, 4096);
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(std::memcmp(bytes.data(), "Vazava Storage 1", 16), 0);
    struct Field {
        size_t at;
        uint32_t value;
    } fields[] = {{16, 4},          {52, 524288},    {56, 100}, {60, 0xFFFFFFFF}, {64, 4096},
                  {68, 0},          {116, 77},       {128, 0},  {136, 1},         {512 + 8, 0}};
    for (const Field& f : fields) {
        // The values at 16, 52, 56, 64 and 116 are the version, page size, page count, first page
        // offset and media id base.
        EXPECT_EQ(be32(bytes, f.at), f.value) << "offset " << f.at;
    }
    EXPECT_EQ(std::memcmp(bytes.data() + 140, "BKUP", 4), 0);
    // Eleven bytes are compared so that the zero after the ten characters is checked too.
    EXPECT_EQ(std::memcmp(bytes.data() + 80, "front door\0", 11), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 20, parameter.repositoryID.getBytes(), 16), 0);
    EXPECT_EQ(be32(bytes, 132), block.checksum());
    EXPECT_TRUE(block.dirtyMask().isClean());
}

TEST_F(SuperBlockTest, ReloadDecodesEveryField) {
    formatAndSave(2047, 12345);
    SuperBlock loaded;
    loaded.load(file.handle(), 0, 512);
    ASSERT_TRUE(loaded.isValid());
    EXPECT_EQ(loaded.version(), 4u);
    EXPECT_EQ(loaded.pageSize(), 524288u);
    EXPECT_EQ(loaded.pageCount(), 2047u);
    // This order is not the one of the super block itself, whose words are stored with the high
    // byte first.
    EXPECT_EQ(loaded.byteOrder(), 2);
    EXPECT_EQ(loaded.firstPageOffset(), 4096u);
    EXPECT_EQ(loaded.mediaIdBase(), 12345u);
    EXPECT_EQ(loaded.checksum(), block.checksum());
    EXPECT_EQ(loaded.recorderType(), RecorderType::Backup);
    EXPECT_EQ(loaded.flags().getFlags(), 1u);
    EXPECT_EQ(loaded.storageID(), block.storageID());
    EXPECT_EQ(loaded.repositoryID(), parameter.repositoryID);
    EXPECT_EQ(loaded.storedRepositoryID(), parameter.repositoryID);
    EXPECT_EQ(loaded.formatTime(), block.formatTime());
    EXPECT_EQ(loaded.bootTime(), block.bootTime());
    EXPECT_STREQ(loaded.description(), "front door");
    EXPECT_TRUE(loaded.isAbleTo(VazavaAbility::Journaling));
    // An ability number that the block does not know is answered with false.
    EXPECT_FALSE(loaded.isAbleTo(static_cast<VazavaAbility>(7)));
}

TEST_F(SuperBlockTest, ValidityFollowsMagicVersionAndGeometry) {
    formatAndSave();
    struct Case {
        size_t at;
        uint32_t value;
        bool valid;
    } cases[] = {
        {16, 4, true},     {16, 5, false},       {52, 6000, false}, {52, 0, false},
        {52, 8192, true},  {52, 1u << 30, false}, // an image too large to hold
        {64, 0, false},                           // pages over the super block
        {520, 75, false},                         // more tracks than slots
    };
    for (const Case& c : cases) {
        // Formatting again in each round removes the patch of the round before, so a case is
        // judged on its own value.
        formatAndSave();
        file.patch(c.at, {static_cast<uint8_t>(c.value >> 24), static_cast<uint8_t>(c.value >> 16),
                          static_cast<uint8_t>(c.value >> 8), static_cast<uint8_t>(c.value)});
        SuperBlock loaded;
        loaded.load(file.handle(), 0, 512);
        EXPECT_EQ(loaded.isValid(), c.valid) << "offset " << c.at << " = " << c.value;
    }
    file.patch(0, {'X'});
    SuperBlock noMagic;
    noMagic.load(file.handle(), 0, 512);
    EXPECT_FALSE(noMagic.isValid());
    EXPECT_FALSE(noMagic.isAbleTo(VazavaAbility::BootTime));
}

TEST_F(SuperBlockTest, NewerTrackListCopyWinsOnlyBeforeVersionThree) {
    for (uint32_t version : {2u, 3u}) {
        // Each version starts from a fresh block, so the track lists of the first round do not
        // carry over.
        formatAndSave();
        block.setVersion(version);
        block.addTrack(PageType::Media, 0xFFFFFFFF, 5, 55); // copy A: MDEA
        // A copy starts with an 8-byte counter, has its track count at 8 and its items from 16 on.
        // Copy A gets counter 6 here, and copy B gets 7.
        block.putInt64At(SuperBlock::TrackListA, 6);
        // copy B: TIML, with a newer counter
        block.putInt64At(SuperBlock::TrackListB, 7);
        block.putInt32At(SuperBlock::TrackListB + 8, 1);
        TrackListItem(PageType::Timeline, 0xFFFFFFFF, 9, 99).serializeAt(block, SuperBlock::TrackListB + 16);
        block.save();

        SuperBlock loaded;
        loaded.load(file.handle(), 0, 512);
        TrackListItem item;
        loaded.readTrackAt(0, item);
        // Version 2 takes the copy with the higher counter, so 7 beats 6 and the Timeline entry is
        // read. Version 3 reads copy A whatever the counters say.
        EXPECT_EQ(item.pageType(), version == 2 ? PageType::Timeline : PageType::Media) << version;
        // Choosing a copy during load must not mark anything as changed, or a block that was
        // merely read would seem to need saving.
        EXPECT_TRUE(loaded.dirtyMask().isClean());
    }
}

TEST_F(SuperBlockTest, TrackListChanges) {
    formatAndSave();
    block.addTrack(PageType::Timeline, 0xFFFFFFFF, 2, 20);
    block.addTrack(PageType::Media, 0xFFFFFFFF, 3, 30);
    block.addTrack(PageType::Event, 0xFFFFFFFF, 4, 40);
    // The entry is taken from the middle, and those behind it move up: Event goes from index 2 to
    // 1 and the order is kept.
    block.removeTrack(PageType::Media);
    EXPECT_EQ(block.trackCount(), 2u);
    TrackListItem item;
    block.readTrackAt(0, item);
    EXPECT_EQ(item.pageType(), PageType::Timeline);
    block.readTrackAt(1, item);
    EXPECT_EQ(item.pageType(), PageType::Event);

    block.removeTrack(PageType::Data); // absent: nothing changes, the lock is free again
    EXPECT_EQ(block.trackCount(), 2u);
    // For an absent track the last page is 0, which is not a page number, since pages count from
    // 1.
    EXPECT_EQ(block.trackLastPage(PageType::Data), 0u);

    block.updateTrackLast(PageType::TextIn, 8, 80); // absent: appended with all-ones flags
    ASSERT_TRUE(block.findTrack(PageType::TextIn, item));
    EXPECT_EQ(item.flags().getFlags(), 0xFFFFFFFFu);
    // A new entry has a single page, so page 8 and checksum 80 are stored as both its first and
    // its last.
    EXPECT_EQ(item.firstPage(), 8u);
    EXPECT_EQ(item.lastPage(), 8u);
    EXPECT_EQ(item.firstPageChecksum(), 80u);
    EXPECT_EQ(item.lastPageChecksum(), 80u);

    // Saving clears the mask, so the next check can tell that storing equal values marks nothing.
    block.save();
    block.updateTrackLast(PageType::TextIn, 8, 80); // the values already stored
    EXPECT_TRUE(block.dirtyMask().isClean());
    // Now that the track exists, just its last page moves to 9 and the first stays at 8. The
    // Timeline update below is the mirror image: the first becomes 6 and the last stays at 2.
    block.updateTrackLast(PageType::TextIn, 9, 90);
    block.updateTrackFirst(PageType::Timeline, 6, 60);
    block.save();

    SuperBlock loaded;
    loaded.load(file.handle(), 0, 512);
    ASSERT_TRUE(loaded.findTrack(PageType::TextIn, item));
    EXPECT_EQ(item.firstPage(), 8u);
    EXPECT_EQ(item.lastPage(), 9u);
    EXPECT_EQ(item.lastPageChecksum(), 90u);
    ASSERT_TRUE(loaded.findTrack(PageType::Timeline, item));
    EXPECT_EQ(item.firstPage(), 6u);
    EXPECT_EQ(item.lastPage(), 2u);
    EXPECT_FALSE(loaded.hasTrack(PageType::Media));
}

TEST_F(SuperBlockTest, DescriptionIsCutToThirtyOneCharacters) {
    formatAndSave();
    block.setDescription("0123456789012345678901234567890123456789");
    // Of forty characters 31 are kept, as the field has 32 bytes and the last one is needed for
    // the closing zero.
    EXPECT_EQ(std::string(block.description()), "0123456789012345678901234567890");
    EXPECT_EQ(block.description()[31], '\0');
    block.setDescription("");
    // The whole field is checked because the longer text before it must not remain behind the
    // first zero.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(block.description()[i], '\0');
    }
}

TEST_F(SuperBlockTest, PositionsAndPageOffsets) {
    formatAndSave(10);
    // Page numbers run from 1 to the page count, here 10. Offsets run from 128, behind the page
    // header, to 524287, the last byte of the page.
    EXPECT_FALSE(block.isValidPosition(PagePosition(0, 128)));
    EXPECT_FALSE(block.isValidPosition(PagePosition(11, 128)));
    EXPECT_FALSE(block.isValidPosition(PagePosition(1, 127)));
    EXPECT_FALSE(block.isValidPosition(PagePosition(1, 524288)));
    EXPECT_TRUE(block.isValidPosition(PagePosition(10, 524287)));
    EXPECT_EQ(block.pageOffset(1), 4096u);
    // Two whole pages lie before page 3, and the super block takes the first 4096 bytes.
    EXPECT_EQ(block.pageOffset(3), 4096u + 2 * 524288u);

    SuperBlock onDisk;
    // The file is extended so that a full block can be read at 1 MiB. The new bytes are zeros,
    // hence no magic is found there.
    file.truncate((1 << 20) + 4096);
    onDisk.load(file.handle(), 1 << 20, 512); // a partition that starts at 1 MiB
    EXPECT_EQ(onDisk.baseOffset(), 1u << 20);
    EXPECT_FALSE(onDisk.hasMagic());
}

TEST_F(SuperBlockTest, FirstBlockSaveWritesTheTimeStampBasis) {
    formatAndSave();
    block.setTimeStampBasis(DateTime(2024, 3, 1, 12, 0, 0, 0), 4242);
    // Writes the first 512 bytes, where the basis lies at 128. The mask is kept, so this does not
    // stand in for a full save.
    block.saveFirstBlock();
    EXPECT_FALSE(block.dirtyMask().isClean()); // a later save writes the whole block
    EXPECT_EQ(be32(file.bytes(0, 512), 128), 4242u);
    SuperBlock loaded;
    loaded.load(file.handle(), 0, 512);
    EXPECT_EQ(loaded.timeStampBasis(), 4242u);
    // The time passed along with the basis is stored as the boot time, and both reach the disk in
    // the same write.
    EXPECT_EQ(loaded.bootTime(), DateTime(2024, 3, 1, 12, 0, 0, 0));
}
