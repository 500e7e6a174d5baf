#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/OverlayInk.h"
#include "platform/ui/WindowPicture.h"

using platform::gfx::CRect;
using platform::ui::OverlayInk;
using platform::ui::WindowPicture;

namespace {
constexpr uint32_t kKey = 0x00FF00FF;

QImage keyed(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    return image;
}
} // namespace

TEST(OverlayInkTest, SpansHoldInkOnlyWhereAPixelIsNotTheKeyAndAreLookedAtAgainWhenDrawnOn) {
    QImage overlay = keyed(40, 20); // 3 spans a row, the last partly outside
    OverlayInk ink;
    ink.resize({40, 20});
    EXPECT_TRUE(ink.inked(0, 0)) << "not looked at yet";
    ink.refresh(overlay, kKey, CRect(0, 0, 40, 20));
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 3; ++column) EXPECT_FALSE(ink.inked(column, row));
    }
    EXPECT_TRUE(ink.inked(3, 0)) << "outside the overlay";

    overlay.setPixel(37, 18, qRgb(0, 0, 255));
    EXPECT_FALSE(ink.inked(2, 18)) << "a pixel drawn without telling is not seen";
    ink.touched(CRect(36, 17, 38, 19));
    ink.refresh(overlay, kKey, CRect(0, 0, 16, 20)); // elsewhere: stays to be looked at
    EXPECT_TRUE(ink.inked(2, 17));
    ink.refresh(overlay, kKey, CRect(30, 10, 40, 20));
    EXPECT_TRUE(ink.inked(2, 18));
    EXPECT_FALSE(ink.inked(2, 17)) << "the row above holds none";
    EXPECT_FALSE(ink.inked(1, 18));

    // A clear over part of a span leaves it to be looked at; over all of it, it holds none.
    ink.cleared(CRect(36, 16, 40, 20));
    EXPECT_TRUE(ink.inked(2, 18));
    overlay.setPixel(37, 18, qRgb(255, 0, 255));
    ink.refresh(overlay, kKey, CRect(32, 16, 40, 20));
    EXPECT_FALSE(ink.inked(2, 18));
    overlay.setPixel(33, 17, qRgb(0, 0, 255));
    ink.touched(CRect(33, 17, 34, 18));
    ink.cleared(CRect(32, 16, 40, 20));
    EXPECT_FALSE(ink.inked(2, 17));
}

TEST(OverlayInkTest, APresentComposesTheInkedBlocksAndCopiesThePictureElsewhere) {
    WindowPicture picture;
    picture.resize({40, 20});
    QImage base(40, 20, QImage::Format_RGB32);
    base.fill(QColor(200, 0, 0));
    QImage overlay = keyed(40, 20);
    overlay.setPixel(20, 5, qRgb(0, 0, 255));
    OverlayInk ink;
    ink.resize({40, 20});
    ink.refresh(overlay, kKey, CRect(0, 0, 40, 20));
    // Drawn on without telling the ink: a block that holds none is copied as it is.
    overlay.setPixel(3, 3, qRgb(0, 255, 0));
    picture.present(base, CRect(0, 0, 40, 20), &overlay, kKey, &ink);
    const QImage shown = picture.snapshot();
    EXPECT_EQ(shown.pixel(20, 5), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(21, 5), qRgb(200, 0, 0));
    EXPECT_EQ(shown.pixel(3, 3), qRgb(200, 0, 0));
    EXPECT_EQ(shown.pixel(39, 19), qRgb(200, 0, 0));
}
