// The playback road's rules: the layout that shows a jump's tiles, the codes the host receives, and the
// covert mark of a picture.
#include <gtest/gtest.h>

#include <vector>

#include "codec/MediaFrame.h"
#include "platform/com/VariantDate.h"
#include "zirovezo/PlaybackRules.h"

namespace {

uint64_t tilesOf(std::initializer_list<int> tiles) {
    uint64_t mask = 0;
    for (int t : tiles) mask |= uint64_t{1} << t;
    return mask;
}

TEST(PlaybackRules, LayoutShowingTheTilesOfAJump) {
    const struct {
        uint64_t tiles;
        int32_t layout;
    } cases[] = {
        {0, 0},
        {tilesOf({5}), 0},
        {tilesOf({0, 3}), 1},
        {tilesOf({8, 9}), 1},    // both in the group of 4 from tile 8
        {tilesOf({0, 5}), 2},    // span 6, in the first group of 9
        {tilesOf({3, 4}), 2},    // span 2, but in two groups of 4
        {tilesOf({7, 9}), 3},    // in different groups of 4 and of 9
        {tilesOf({0, 15}), 3},
    };
    for (const auto& each : cases) EXPECT_EQ(layoutShowing(each.tiles), each.layout) << each.tiles;
}

TEST(PlaybackRules, StopReasonsBackupResultsAndPlayTypes) {
    const std::vector<int32_t> stops = {11, 1, 2, 3, 4, 5, 11, 0, 7, 0, 0};
    for (uint32_t reason = 0; reason < stops.size(); ++reason) EXPECT_EQ(playStopReason(reason), stops[reason]) << reason;
    const std::vector<int32_t> results = {7, 2, 4, 5, 1, 8, 9};
    for (int32_t reason = 1; reason <= 7; ++reason) EXPECT_EQ(backupResult(reason), results[reason - 1]) << reason;
    EXPECT_EQ(playTypeOfKind(1), 0);
    EXPECT_EQ(playTypeOfKind(2), 1);
    EXPECT_EQ(playTypeOfKind(3), 2);
}

TEST(PlaybackRules, DatesOfTheHostPartByPart) {
    EXPECT_EQ(platform::com::toVariantDate(DateTime(2024, 3, 5, 10, 20, 30, 3600)),
              platform::com::partsToDate({2024, 3, 5, 10, 20, 30}));
    EXPECT_EQ(platform::com::toVariantDate(DateTime(2024, 13, 5, 10, 20, 30, 0)), 0.0);
    const DateTime time = platform::com::fromVariantDate(platform::com::partsToDate({2024, 3, 5, 10, 20, 30}));
    EXPECT_EQ(time, DateTime(2024, 3, 5, 10, 20, 30, 0));
    // A date outside the years the conversion knows gives -1 in every part.
    EXPECT_EQ(platform::com::fromVariantDate(-1e9), DateTime(-1, -1, -1, -1, -1, -1, 0));
    EXPECT_EQ(fullSearchRange().getBegin(), DateTime(1900, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(fullSearchRange().getEnd(), DateTime(2100, 12, 31, 23, 59, 59, 0));
}

// A 1280 x 720 key frame that starts as the covert picture does, with the extension records given.
struct CovertFrame {
    explicit CovertFrame(std::vector<uint8_t> extension, uint16_t sequence = 0, uint8_t firstByte = 0x00) {
        bytes.assign(2802, 0);
        const uint8_t start[] = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x20, 0x95, 0xA8, 0x14, 0x01, 0x6E, 0x40};
        std::copy(std::begin(start), std::end(start), bytes.begin());
        bytes[0] = firstByte;
        bytes.insert(bytes.end(), extension.begin(), extension.end());
        frame.setSequence(sequence);
        frame.setWidth(1280);
        frame.setHeight(720);
        frame.setPayloadLength(2802);
        frame.setExtensionLength(static_cast<uint32_t>(extension.size()));
        frame.setData(bytes.data());
    }
    std::vector<uint8_t> bytes;
    MediaFrame frame;
};

// A big-endian extension area of one tag 9 record.
std::vector<uint8_t> covertRecord(std::vector<uint8_t> value) {
    std::vector<uint8_t> area = {0, 0, 0, 1, 0, 9, 0, static_cast<uint8_t>(value.size())};
    area.insert(area.end(), value.begin(), value.end());
    return area;
}

TEST(PlaybackRules, CovertMarkOfPictures) {
    EXPECT_EQ(covertMark(CovertFrame(covertRecord({2, 0, 0, 0})).frame), 2u);
    // A shorter value fills the low bytes; bytes beyond the fourth are ignored.
    EXPECT_EQ(covertMark(CovertFrame(covertRecord({1, 2})).frame), 0x0201u);
    EXPECT_EQ(covertMark(CovertFrame(covertRecord({1, 0, 0, 0, 9, 9})).frame), 1u);
    // A record without a value cannot be read.
    EXPECT_EQ(covertMark(CovertFrame(covertRecord({})).frame), std::nullopt);
    // Other pictures, and covert ones without the record, mark 0.
    EXPECT_EQ(covertMark(CovertFrame({}).frame), 0u);
    EXPECT_EQ(covertMark(CovertFrame(covertRecord({2, 0, 0, 0}), 0, 0x01).frame), 0u);
    EXPECT_FALSE(isCovertPicture(CovertFrame({}, 1).frame));
    EXPECT_TRUE(isCovertPicture(CovertFrame({}).frame));
}

} // namespace
