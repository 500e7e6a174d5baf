#include <gtest/gtest.h>

#include <vector>

#include "basekit/Buffer.h"
#include "vazava/pager/PageType.h"
#include "vazava/pager/TrackListItem.h"

namespace {
// The 24 bytes of an entry as stored: code, flags, first page, last page, first and last checksum, each
// little-endian.
const std::vector<uint8_t> kStored = {'E',  'V',  'N',  'T',  0x01, 0x02, 0x03, 0x04, 0x11, 0x00, 0x00, 0x00,
                                      0x22, 0x00, 0x00, 0x00, 0x33, 0x33, 0x00, 0x00, 0x44, 0x44, 0x00, 0x00};
constexpr int32_t kAt = 8; // entries lie inside the block, not at its start
} // namespace

TEST(TrackListItemTest, FieldsLieAtTheirFixedOffsets) {
    std::vector<uint8_t> block(kAt + TrackListItem::Size + 8, 0xEE);
    std::copy(kStored.begin(), kStored.end(), block.begin() + kAt);
    Buffer buffer(block.data(), static_cast<int32_t>(block.size()), 2);
    TrackListItem read;
    read.deserializeAt(buffer, kAt);
    EXPECT_EQ(PageType::Event, read.pageType());
    EXPECT_EQ(0x04030201u, read.flags().getFlags());
    EXPECT_EQ(0x11u, read.firstPage());
    EXPECT_EQ(0x22u, read.lastPage());
    EXPECT_EQ(0x3333u, read.firstPageChecksum());
    EXPECT_EQ(0x4444u, read.lastPageChecksum());

    std::vector<uint8_t> written(block.size(), 0xEE);
    Buffer out(written.data(), static_cast<int32_t>(written.size()), 2);
    TrackListItem item(PageType::Event, 0x04030201u, 0x11, 0x3333);
    item.setLast(0x22, 0x4444);
    item.serializeAt(out, kAt);
    EXPECT_EQ(block, written);
}
