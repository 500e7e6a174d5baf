/*
 * Synthetic fields with a known value in every row go through the shared deinterlacer, and the
 * woven planes are compared byte by byte. A call takes one field, and its flag selects the output
 * rows: 1 fills the even rows, 2 the odd ones, so a full picture takes two calls on the same
 * output planes. The instance is shared by the tests, which is why its state count is compared
 * with an earlier count. Bad input shows up as a false result or as an exception, depending on its
 * kind.
 */
#include "codec/VideoDeinterlacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "codec/Hi3511VideoDeinterlacerException.h"

namespace {

// A field of width x height whose every sample tells its plane, field and row.
struct Field {
    // The value ranges do not overlap: luma takes tag to tag + 63, U tag + 64 to tag + 95, V tag +
    // 96 to tag + 127. Tags 0 and 128 therefore keep two fields apart in every plane. Luma values
    // repeat every 64 rows.
    Field(int width, int height, uint8_t tag)
        : y(size_t(width) * height), u(size_t(width / 2) * (height / 2)), v(u.size()) {
        for (int row = 0; row < height; ++row) {
            std::fill_n(y.begin() + size_t(row) * width, width, uint8_t(tag + row % 64));
        }
        for (int row = 0; row < height / 2; ++row) {
            std::fill_n(u.begin() + size_t(row) * (width / 2), width / 2, uint8_t(tag + 64 + row % 32));
            std::fill_n(v.begin() + size_t(row) * (width / 2), width / 2, uint8_t(tag + 96 + row % 32));
        }
    }
    FieldPicture picture(int width, int height, uint32_t flag) const {
        return FieldPicture{y.data(), u.data(), v.data(), width, height, width, width / 2, flag};
    }
    // The order matters: the constructor sizes v from u.size(), so u must be declared before v.
    std::vector<uint8_t> y, u, v;
};

TEST(VideoDeinterlacerTest, WeavesTwoFieldsIntoAFullHeightPicture) {
    const int width = 704, fieldHeight = 288;
    const Field first(width, fieldHeight, 0), second(width, fieldHeight, 128);
    std::vector<uint8_t> y(size_t(width) * 576, 0xEE), u(size_t(width / 2) * 288, 0xEE), v(u.size(), 0xEE);
    VideoDeinterlacer* deinterlacer = VideoDeinterlacer::getInstance();
    ASSERT_TRUE(
        deinterlacer->deinterlace(first.picture(width, fieldHeight, 1), y.data(), u.data(), v.data()));
    // After the first field only the even rows are written.
    EXPECT_EQ(y[size_t(width) * 1], 0xEE);
    ASSERT_TRUE(
        deinterlacer->deinterlace(second.picture(width, fieldHeight, 2), y.data(), u.data(), v.data()));
    for (int row = 0; row < 576; ++row) {
        // Output row 5 is odd, for example, and must equal row 2 of the second field.
        const Field& source = row % 2 == 0 ? first : second;
        ASSERT_TRUE(std::equal(y.begin() + size_t(row) * width, y.begin() + size_t(row + 1) * width,
                               source.y.begin() + size_t(row / 2) * width))
            << "luma row " << row;
    }
    for (int row = 0; row < 288; ++row) {
        const Field& source = row % 2 == 0 ? first : second;
        const size_t c = width / 2;
        ASSERT_TRUE(
            std::equal(u.begin() + row * c, u.begin() + (row + 1) * c, source.u.begin() + (row / 2) * c));
        ASSERT_TRUE(
            std::equal(v.begin() + row * c, v.begin() + (row + 1) * c, source.v.begin() + (row / 2) * c));
    }
}

TEST(VideoDeinterlacerTest, KeepsOneStatePerPictureSize) {
    VideoDeinterlacer* deinterlacer = VideoDeinterlacer::getInstance();
    const Field small(352, 120, 0);
    std::vector<uint8_t> y(352 * 240), u(176 * 120), v(176 * 120);
    ASSERT_TRUE(deinterlacer->deinterlace(small.picture(352, 120, 1), y.data(), u.data(), v.data()));
    // Taken after the first field, so that any state created for this size is already counted.
    const size_t before = deinterlacer->deinterlacerCount();
    ASSERT_TRUE(deinterlacer->deinterlace(small.picture(352, 120, 2), y.data(), u.data(), v.data()));
    EXPECT_EQ(deinterlacer->deinterlacerCount(), before);
    const Field other(320, 120, 0);
    ASSERT_TRUE(deinterlacer->deinterlace(other.picture(320, 120, 1), y.data(), u.data(), v.data()));
    // Holds while no earlier call in the process has used 320 x 120 fields.
    EXPECT_EQ(deinterlacer->deinterlacerCount(), before + 1);
}

TEST(VideoDeinterlacerTest, RefusesABadFieldFlagAndAnInvalidSize) {
    VideoDeinterlacer* deinterlacer = VideoDeinterlacer::getInstance();
    const Field field(64, 24, 0);
    std::vector<uint8_t> y(64 * 48), u(32 * 24), v(32 * 24);
    EXPECT_FALSE(deinterlacer->deinterlace(field.picture(64, 24, 3), y.data(), u.data(), v.data()));
    EXPECT_FALSE(deinterlacer->deinterlace(field.picture(64, 24, 1), nullptr, u.data(), v.data()));
    try {
        // The samples were made 64 wide, so the claimed 63 stays within them; the odd width alone
        // is under test.
        deinterlacer->deinterlace(field.picture(63, 24, 1), y.data(), u.data(), v.data());
        FAIL() << "an odd width was accepted";
    } catch (const Hi3511VideoDeinterlacerException& e) {
        EXPECT_EQ(e.getCode(), -2);
        EXPECT_STREQ(e.getMessage(), "The width or the height of the input or output picture is invalid.");
        EXPECT_EQ(e.getLine(), 91);
        EXPECT_STREQ(e.getFile(), "codec\\VideoDeinterlacer");
    }
}

TEST(VideoDeinterlacerTest, ExceptionMessagesFollowTheKitCodes) {
    const std::pair<int, const char*> codes[] = {
        {-5, "The input OSD number is invalid."},
        {-4, "What is input not the field flag."},
        {-3, "The input pointer is null."},
        {-2, "The width or the height of the input or output picture is invalid."},
        {-1, "Failed ot create the space."},
        {7, "Unknown error."},
    };
    for (const auto& [code, message] : codes) {
        EXPECT_STREQ(Hi3511VideoDeinterlacerException("f", 1, "g", code).getMessage(), message);
    }
    // A text given as the fifth argument wins over the one belonging to the code.
    EXPECT_STREQ(Hi3511VideoDeinterlacerException("f", 1, "g", -1, "own").getMessage(), "own");
}

} // namespace
