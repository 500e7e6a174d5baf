/*
 * Exercises the defaults of Site and its binary form, in which the fields follow one another
 * without names or tags. Because of that a reader must consume exactly what the writer produced,
 * so the tests check the buffer position as well as the values. They also fix the byte layout in
 * both byte orders, and show that a damaged form throws without altering the site being read into.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SiteCompare.h"
#include "appdata/RecordText.h"
#include "appdata/Site.h"
#include "basekit/Buffer.h"
#include "basekit/BufferException.h"

namespace {
// Order 1 writes the high byte first and order 2 the low byte first. The position check makes sure
// that getSerializedSize agrees with what serialize writes.
std::vector<uint8_t> serialized(const Site& site, int32_t order) {
    std::vector<uint8_t> bytes(static_cast<size_t>(site.getSerializedSize()));
    Buffer buffer(bytes.data(), static_cast<int32_t>(bytes.size()), order);
    site.serialize(buffer);
    EXPECT_EQ(buffer.position(), static_cast<int32_t>(bytes.size()));
    return bytes;
}
} // namespace

TEST(SiteTest, Defaults) {
    Site site;
    for (int32_t i = 0; i < Site::kCameras; ++i) {
        EXPECT_EQ(site.getCameraTitle(i), "CAM" + std::to_string(i + 1));
        EXPECT_EQ(site.getCameraStatus(i), 0);
        EXPECT_FALSE(site.isPtzAvailable(i));
    }
    EXPECT_EQ(site.getLivePort(), 0);
    EXPECT_EQ(site.getCameraCount(), 16);
    EXPECT_EQ(site.getAlarmCount(), 16);
    EXPECT_FALSE(site.getAutoLogin());
    EXPECT_STREQ(site.getName(), "");
    EXPECT_NE(idText(site.getId()), idText(Site().getId()));
    EXPECT_NE(idText(site.getGroupId()), idText(site.getId()));
    // The size depends on the texts. A text takes a two-byte count, its characters and a zero, so
    // CAM1 to CAM9 take 7 bytes each and CAM10 to CAM16 take 8, together 119 of the 366.
    EXPECT_EQ(site.getSerializedSize(), 366);
    site.setCredentials(nullptr, true, nullptr);
    // A null user is taken as empty text.
    EXPECT_EQ(site.getUser(), "");
    EXPECT_TRUE(site.getAutoLogin());
}

TEST(SiteTest, BinaryFormRoundTripsInBothByteOrders) {
    const Site site = sampleSite();
    for (int32_t order : {1, 2}) {
        std::vector<uint8_t> bytes = serialized(site, order);
        Buffer buffer(bytes.data(), static_cast<int32_t>(bytes.size()), order);
        Site copy;
        copy.deserialize(buffer);
        EXPECT_EQ(buffer.position(), static_cast<int32_t>(bytes.size()));
        expectSameBinaryFields(site, copy);
        // The sample sets both of these, so the empty text and the 0 show that the binary form
        // leaves them out.
        EXPECT_EQ(copy.getRemoteDescription(), "");
        EXPECT_EQ(copy.getPtzModel(2), 0);
    }
}

TEST(SiteTest, BinaryLayout) {
    Site site;
    site.setName("ab");
    site.setLivePort(0x01020304);
    const std::vector<uint8_t> little = serialized(site, 2);
    const std::vector<uint8_t> big = serialized(site, 1);
    EXPECT_EQ(std::vector<uint8_t>(little.begin(), little.begin() + 16),
              std::vector<uint8_t>(site.getId().getBytes(), site.getId().getBytes() + 16));
    // The name follows the 16 bytes of the id. Its count includes the closing zero, so ab is
    // written with 3.
    EXPECT_EQ(std::vector<uint8_t>(little.begin() + 16, little.begin() + 21),
              (std::vector<uint8_t>{3, 0, 'a', 'b', 0}));
    EXPECT_EQ(std::vector<uint8_t>(big.begin() + 16, big.begin() + 21),
              (std::vector<uint8_t>{0, 3, 'a', 'b', 0}));
    // address, description and mac are empty texts: count 1 and the zero byte.
    EXPECT_EQ(std::vector<uint8_t>(little.begin() + 21, little.begin() + 30),
              (std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 1, 0, 0}));
    // The live port starts at 30: 16 for the id, 5 for the name and 9 for the three empty texts.
    EXPECT_EQ(std::vector<uint8_t>(little.begin() + 30, little.begin() + 34),
              (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(std::vector<uint8_t>(big.begin() + 30, big.begin() + 34), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(little.end() - 16, little.end()),
              std::vector<uint8_t>(site.getGroupId().getBytes(), site.getGroupId().getBytes() + 16));
}

TEST(SiteTest, ShortOrOversizedFormsFailWithoutChangingTheSite) {
    const Site source = sampleSite();
    std::vector<uint8_t> bytes = serialized(source, 2);
    // 0 holds nothing, 15 ends one byte short of the id, 17 splits the count of the name, and the
    // last size lacks one byte of the group id.
    for (size_t size : {size_t{0}, size_t{15}, size_t{17}, bytes.size() / 2, bytes.size() - 1}) {
        Buffer buffer(bytes.data(), static_cast<int32_t>(size), 2);
        Site site;
        const std::string before = idText(site.getId());
        EXPECT_THROW(site.deserialize(buffer), BufferException) << size;
        // With 17 bytes the id can be read in full before the failure, so this would catch a
        // reader that fills the site as it goes.
        EXPECT_EQ(idText(site.getId()), before);
        EXPECT_EQ(site.getCameraTitle(0), "CAM1");
    }
    // A text count that runs past the end.
    bytes[16] = 0xFF;
    // The count of the name is now 65535, far more than the buffer holds.
    bytes[17] = 0xFF;
    Buffer buffer(bytes.data(), static_cast<int32_t>(bytes.size()), 2);
    Site site;
    EXPECT_THROW(site.deserialize(buffer), BufferException);
}

TEST(SiteTest, TextsStopAtTheirFirstZeroAndSkipTheirCount) {
    Site site;
    // The name is empty here, so it takes 3 bytes after the 16 of the id and the address starts at
    // 19.
    std::vector<uint8_t> bytes = serialized(site, 2);
    // Replace the empty address (count 1 at offset 19, then its zero) by a count of 4 holding x, 0, y, z.
    std::vector<uint8_t> spliced(bytes.begin(), bytes.begin() + 19);
    for (uint8_t b : std::vector<uint8_t>{4, 0, 'x', 0, 'y', 'z'}) {
        spliced.push_back(b);
    }
    // Continues at 22, just behind the 3 bytes of the old address.
    spliced.insert(spliced.end(), bytes.begin() + 22, bytes.end());
    Buffer buffer(spliced.data(), static_cast<int32_t>(spliced.size()), 2);
    Site copy;
    copy.deserialize(buffer);
    EXPECT_EQ(copy.getAddress(), "x");
    // Reading on right after the inner zero would take y and z for the count of the description.
    // The empty description and the intact last title show that all 4 counted bytes were skipped.
    EXPECT_EQ(copy.getDescription(), "");
    EXPECT_EQ(copy.getCameraTitle(15), "CAM16");
}
