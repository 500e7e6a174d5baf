// The images compiled into the control: their sizes, and the image lists cut from them.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/gfx/Color.h"
#include "platform/gfx/ImageList.h"
#include "zirovezo/ControlResources.h"

namespace {

// The strip's size and the cut are checked apart: id 3 must be 384 x 32 pixels (12 times 32 wide)
// and also give 12 images once the list has cut it.
TEST(ControlResources, BitmapsCutIntoTheirImageLists) {
    const struct {
        int32_t id;
        int32_t width, height, count;
    } bitmaps[] = {{2, 16, 16, 8}, {3, 32, 32, 12}, {4, 16, 16, 1}, {5, 80, 20, 14}};
    for (const auto& b : bitmaps) {
        const QImage strip = zirovezo::controlBitmap(b.id);
        ASSERT_FALSE(strip.isNull()) << b.id;
        EXPECT_EQ(strip.size(), QSize(b.width * b.count, b.height)) << b.id;
        platform::gfx::ImageList list(b.width, b.height, b.count);
        // The list is new, so the first image added is expected at index 0. Magenta is passed as
        // the mask colour.
        EXPECT_EQ(list.addMasked(strip, platform::gfx::rgb(255, 0, 255)), 0) << b.id;
        EXPECT_EQ(list.getImageCount(), b.count) << b.id;
        // Every image has a transparent ground and something drawn on it.
        for (int32_t i = 0; i < b.count; ++i) {
            const QImage image = list.getImage(i).convertToFormat(QImage::Format_ARGB32);
            int transparent = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) transparent += qAlpha(image.pixel(x, y)) == 0;
            // The two bounds catch opposite faults: no clear pixel means the mask colour was not
            // removed, and all 256 clear in a 16 x 16 image means that nothing was drawn.
            EXPECT_GT(transparent, 0) << b.id << " " << i;
            EXPECT_LT(transparent, b.width * b.height) << b.id << " " << i;
        }
    }
    const QImage cursor = zirovezo::controlCursorImage(1);
    EXPECT_EQ(cursor.size(), QSize(32, 32));
    EXPECT_TRUE(cursor.hasAlphaChannel());
    EXPECT_EQ(qAlpha(cursor.pixel(0, 0)), 255) << "the hot spot is the pointer's tip";
    // 1 is a valid cursor id but no bitmap id.
    for (int32_t id : {0, 1, 6}) EXPECT_TRUE(zirovezo::controlBitmap(id).isNull()) << id;
    EXPECT_TRUE(zirovezo::controlCursorImage(2).isNull());
}

} // namespace
