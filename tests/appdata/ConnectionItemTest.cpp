/*
 * Writes connection items into byte blocks and reads them back through a ConnectionItem, which
 * acts as holder for whichever kind the block names. payloadOf and read are the two directions,
 * and both take the byte order. The tests fix the first bytes of the layout, send six kinds there
 * and back, and then give the reader blocks that are foreign, cut short or lying about a length.
 * After a refused read the holder must own no item.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SiteCompare.h"
#include "appdata/ConnectionItems.h"
#include "appdata/RecordText.h"
#include "basekit/Buffer.h"

namespace {
// The order value that puts the low byte first; the tests use 1 for the opposite order.
constexpr int32_t kLittleEndian = 2;

// The block has exactly the size that payloadSize announces, and the writer must end on its last
// byte. A field added to the writing but not to the size, or the other way round, fails here.
std::vector<uint8_t> payloadOf(const ConnectionItem& item, int32_t order = kLittleEndian) {
    std::vector<uint8_t> block(static_cast<size_t>(ConnectionItem::payloadSize(item)));
    Buffer buffer(block.data(), static_cast<int32_t>(block.size()), order);
    EXPECT_TRUE(ConnectionItem::writeTo(buffer, item));
    EXPECT_EQ(buffer.position(), static_cast<int32_t>(block.size()));
    return block;
}

bool read(std::vector<uint8_t>& block, ConnectionItem& holder, int32_t order = kLittleEndian) {
    Buffer buffer(block.data(), static_cast<int32_t>(block.size()), order);
    return ConnectionItem::readFrom(buffer, holder);
}
} // namespace

TEST(ConnectionItemTest, PayloadOfADefaultSiteItem) {
    ConnectionSiteItem item;
    const std::vector<uint8_t> block = payloadOf(item);
    EXPECT_EQ(block.size(), 382u);
    // The block starts with the number 0xFF4B0082, low byte first, followed by the item's type in
    // four bytes, here 0.
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 8),
              (std::vector<uint8_t>{0x82, 0x00, 0x4B, 0xFF, 0, 0, 0, 0}));
    const std::vector<uint8_t> big = payloadOf(item, 1);
    // The same number in order 1: the bytes are turned round, which is how a reader can tell a
    // block in the wrong order.
    EXPECT_EQ(std::vector<uint8_t>(big.begin(), big.begin() + 4),
              (std::vector<uint8_t>{0xFF, 0x4B, 0x00, 0x82}));
}

TEST(ConnectionItemTest, EveryKindRoundTrips) {
    ConnectionSiteItem siteItem;
    siteItem.site() = sampleSite();
    siteItem.time() = DateTime(2024, 2, 29, 23, 59, 58, 0);
    ConnectionAutoSiteItem autoItem;
    autoItem.site() = sampleSite();
    ConnectionFavoriteItem favoriteItem;
    favoriteItem.favorite().setName("fav");
    favoriteItem.favorite().setSlotCamera(63, 15);
    ConnectionCallbackItem callbackItem;
    callbackItem.site().setName("Callback");
    callbackItem.time() = DateTime(2023, 1, 2, 3, 4, 5, 0);
    ConnectionSiteCameraItem cameraItem;
    cameraItem.site() = sampleSite();
    cameraItem.setCamera(3);
    ConnectionAutoSiteCameraItem autoCameraItem;
    autoCameraItem.setCamera(15);
    autoCameraItem.setScreen(-1);

    const ConnectionItem* items[] = {&siteItem,     &autoItem,   &favoriteItem,
                                     &callbackItem, &cameraItem, &autoCameraItem};
    for (const ConnectionItem* item : items) {
        std::vector<uint8_t> block = payloadOf(*item);
        ConnectionItem holder;
        ASSERT_TRUE(read(block, holder)) << item->getType();
        EXPECT_EQ(holder.getType(), item->getType());
        ASSERT_NE(holder.getItem(), nullptr);
        EXPECT_EQ(holder.getItem()->getType(), item->getType());
        // Equal sizes catch a text lost or shortened on the way without a comparison of the fields
        // for each kind.
        EXPECT_EQ(holder.getItem()->getSerializedSize(), item->getSerializedSize());
    }

    std::vector<uint8_t> block = payloadOf(cameraItem);
    ConnectionItem holder;
    ASSERT_TRUE(read(block, holder));
    // The cast shows that the holder built an object of the item's own class; an equal type number
    // would not prove that.
    const auto* camera = dynamic_cast<const ConnectionSiteCameraItem*>(holder.getItem());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getCamera(), 3);
    // The screen was not set before writing, so this is the default value carried through.
    EXPECT_EQ(camera->getScreen(), 0);
    expectSameBinaryFields(camera->site(), cameraItem.site());

    block = payloadOf(siteItem);
    ASSERT_TRUE(read(block, holder)); // the holder gives up its camera item
    const auto* site = dynamic_cast<const ConnectionSiteItem*>(holder.getItem());
    ASSERT_NE(site, nullptr);
    EXPECT_TRUE(site->time() == siteItem.time());
    expectSameBinaryFields(site->site(), siteItem.site());

    block = payloadOf(favoriteItem);
    ASSERT_TRUE(read(block, holder));
    const auto* favorite = dynamic_cast<const ConnectionFavoriteItem*>(holder.getItem());
    ASSERT_NE(favorite, nullptr);
    EXPECT_EQ(favorite->favorite().getName(), "fav");
    EXPECT_EQ(favorite->favorite().getSlotCamera(63), 15);
    EXPECT_EQ(idText(favorite->favorite().getId()), idText(favoriteItem.favorite().getId()));
}

TEST(ConnectionItemTest, ForeignPayloadsAreRefused) {
    ConnectionSiteItem item;
    std::vector<uint8_t> block = payloadOf(item);
    ConnectionItem holder;
    // Read in order 1, the first four bytes give 0x82004BFF instead of 0xFF4B0082, and the block
    // is refused.
    EXPECT_FALSE(read(block, holder, 1)); // written in order 2, read in order 1
    EXPECT_EQ(holder.getItem(), nullptr);

    // Byte 4 is the low byte of the type. The number 6 stands for no item: the holder keeps it as
    // its type, yet the read fails and no item is made.
    block[4] = 6;
    EXPECT_FALSE(read(block, holder));
    EXPECT_EQ(holder.getType(), 6);
    EXPECT_EQ(holder.getItem(), nullptr);
    block[4] = 0xFF;
    // With all four bytes 0xFF the type is -1, which a check against an upper bound alone would
    // let through.
    block[5] = block[6] = block[7] = 0xFF;
    EXPECT_FALSE(read(block, holder));
}

TEST(ConnectionItemTest, ShortPayloadsFailWithoutReadingPastTheirEnd) {
    ConnectionSiteCameraItem item;
    item.site() = sampleSite();
    const std::vector<uint8_t> block = payloadOf(item);
    // Tries every length from 0 up to one byte less than the full payload, so the cut falls inside
    // each field and between fields.
    for (size_t size = 0; size < block.size(); ++size) {
        // An exact copy of the first bytes, so that any read past them is a real overrun.
        std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
        ConnectionItem holder;
        EXPECT_FALSE(read(cut, holder)) << size;
        EXPECT_EQ(holder.getItem(), nullptr) << size;
    }
    // A text that claims more bytes than the block holds.
    std::vector<uint8_t> oversized = block;
    // Offset 24 lies behind the 8 bytes of number and type and 16 bytes more. FF 7F with the low
    // byte first reads as 32767.
    oversized[8 + 16] = 0xFF;
    oversized[8 + 17] = 0x7F;
    ConnectionItem holder;
    EXPECT_FALSE(read(oversized, holder));
    EXPECT_EQ(holder.getItem(), nullptr);
}

TEST(ConnectionItemTest, WriteRefusesABlockThatIsTooSmall) {
    ConnectionSiteItem item;
    // One byte less than the 382 a default site item needs.
    std::vector<uint8_t> block(381, 0xAA);
    Buffer buffer(block.data(), static_cast<int32_t>(block.size()), kLittleEndian);
    EXPECT_FALSE(ConnectionItem::writeTo(buffer, item));
    // The refusal comes before the first byte is written: the position has not moved and the
    // filling of 0xAA is whole, so a caller is not left with half a payload.
    EXPECT_EQ(buffer.position(), 0);
    EXPECT_EQ(block, std::vector<uint8_t>(381, 0xAA));
}
