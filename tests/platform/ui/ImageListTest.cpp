/*
 * Checks that addMasked answers -1 and adds nothing when a cell is too large to allocate.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <climits>

#include "platform/gfx/ImageList.h"

using platform::gfx::ImageList;

TEST(ImageListTest, CellThatCannotBeAllocatedAddsNothing) {
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(qRgb(0, 200, 0));
    ImageList list(16, INT_MAX, 1);
    EXPECT_EQ(-1, list.addMasked(strip, platform::gfx::rgb(255, 0, 255)));
    EXPECT_EQ(0, list.getImageCount());

    // The strip is 32 wide and makes two 16-pixel cells, the first at index 0.
    ImageList fitting(16, 16, 2);
    EXPECT_EQ(0, fitting.addMasked(strip, platform::gfx::rgb(255, 0, 255)));
    EXPECT_EQ(2, fitting.getImageCount());
    EXPECT_EQ(qRgb(0, 200, 0), fitting.getImage(1).pixel(15, 15));
}
