/*
 * Draws pictures and on-screen texts into the tiles of a test screen and checks the result by
 * rectangles, layer state and single pixels. A test sets a tile's state through the screen, draws,
 * then reads back what is shown as an image. Tests that loop over kDirectDraw and kGdi hold both
 * drawing kinds to one outcome, or spell out where the two differ. The date and time formats are
 * set by free functions outside the fixture, so a test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "zirovezo/screen/DateTimeFormats.h"

using namespace screentest;
using platform::gfx::Rect;

namespace {
const Picture kGreenish(1280, 720, 120, 90, 80);

// A 401 x 401 screen of one tile: 400 x 400.
TEST(CameraLayerTest, PictureIsFittedToItsAspect) {
    for (const int32_t kind : {kDirectDraw, kGdi}) {
        ScreenFixture f(401, 401, 1, 0, kind);
        f.activate(0);
        f.draw(0, kGreenish, 1280, 720);
        const Rect tile = f.screen->getLayer(0)->getRect();
        // Fatal, because the numbers below hold only for a 400 x 400 tile.
        ASSERT_EQ(tile, Rect(0, 0, 400, 400));
        // The full width of 400 gives a height of 400 * 720 / 1280 = 225, and (400 - 225) / 2 =
        // 87.5 is cut to 87. The picture therefore covers rows 87 to 311, and rows 86 and 312 are
        // the first black ones.
        EXPECT_EQ(f.screen->getLayer(0)->getPictureRect(), Rect(0, 87, 400, 225));
        const QImage image = f.shown();
        image.save(QString::fromStdString(pngPath(kind == kGdi ? "gdi-aspect" : "directdraw-aspect")));
        const QRgb picture = rgbOf(120, 90, 80);
        EXPECT_TRUE(near(image.pixel(200, 87), picture));
        EXPECT_TRUE(near(image.pixel(200, 311), picture));
        EXPECT_EQ(image.pixel(200, 86), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(200, 312), qRgb(0, 0, 0));
        // Without an aspect the picture fills the tile.
        f.draw(0, kGreenish);
        EXPECT_EQ(f.screen->getLayer(0)->getPictureRect(), tile);
        EXPECT_TRUE(near(f.shown().pixel(200, 50), picture));
    }
}

// With the video status at loss the tile shows the loss colour although a picture has been drawn
// to it, but the layer still takes over the picture's size.
TEST(CameraLayerTest, PictureOfAHiddenOrWaitingTileIsOnlyRemembered) {
    ScreenFixture f(401, 401, 1, 0, kGdi);
    f.screen->setVideoStatus(CameraLayer::VideoLoss, 0);
    f.screen->setConnectionState(CameraLayer::Receiving, 0);
    f.draw(0, kGreenish, 1280, 720);
    EXPECT_EQ(f.shown().pixel(200, 200), rgbOfArgb(kVideoLoss));
    EXPECT_EQ(f.screen->getLayer(0)->getPictureWidth(), 1280);
    // The remembered size fits the next rect.
    f.screen->resize({401, 401}, f.window.handle());
    EXPECT_EQ(f.screen->getLayer(0)->getPictureRect(), Rect(0, 87, 400, 225));
}

TEST(CameraLayerTest, DateShowsOnlyInTilesWiderThan140) {
    struct Case {
        int32_t screenWidth;
        std::wstring expected;
    };
    const DateTime moment(2024, 3, 5, 7, 8, 9, 0);
    // A single tile is one pixel narrower than its screen, so 141 gives a tile of 140, which is
    // not wider than the limit and shows the time alone. A screen of 142 gives 141 and shows the
    // date as well.
    for (const Case& c : {Case{141, L"07:08:09"}, Case{142, L"2024-03-05 07:08:09"}}) {
        ScreenFixture f(c.screenWidth, 100, 1, 0, kDirectDraw);
        f.activate(0);
        f.screen->setDateTime(0, moment);
        EXPECT_EQ(f.screen->getLayer(0)->dateText().getText(), c.expected) << c.screenWidth;
        EXPECT_TRUE(f.screen->getLayer(0)->dateText().isVisible());
    }
    setDateFormat(14);
    setTimeFormat(2);
    ScreenFixture f(300, 100, 1, 0, kGdi);
    f.activate(0);
    f.screen->setDateTime(0, moment);
    EXPECT_EQ(f.screen->getLayer(0)->dateText().getText(), L"03/05/24 07:08 AM");
    // Back to the formats the other tests count on, such as the last one here, which expects
    // "2024-03-05 07:08:10" without setting any. The check above is an EXPECT and not an ASSERT,
    // so a failure there still reaches these two lines.
    setDateFormat(0);
    setTimeFormat(1);
}

// The number shown is the tile's index plus one, so index 2 shows "3". It replaces the title when
// the video is inactive or the covert level is 2; level 1 and a video loss keep the title. Just
// the shown text changes: getTitle() still returns the title that was set, so it can come back
// later.
TEST(CameraLayerTest, TileNumberStandsInForTheTitle) {
    struct Case {
        int32_t videoStatus;
        int32_t covertLevel;
        std::wstring expected;
    };
    const Case cases[] = {{CameraLayer::VideoInactive, 0, L"3"},
                          {CameraLayer::VideoActive, 2, L"3"},
                          {CameraLayer::VideoActive, 1, L"Gate"},
                          {CameraLayer::VideoActive, 0, L"Gate"},
                          {CameraLayer::VideoLoss, 0, L"Gate"}};
    for (const Case& c : cases) {
        ScreenFixture f(320, 240, 4, 1, kGdi);
        f.screen->setTitle(L"Gate", 2);
        f.screen->setVideoStatus(c.videoStatus, 2);
        f.screen->setCovertLevel(c.covertLevel, 2);
        f.screen->getLayer(2)->draw();
        EXPECT_EQ(f.screen->getLayer(2)->titleText().getText(), c.expected) << c.videoStatus << "/" << c.covertLevel;
        EXPECT_EQ(f.screen->getTitle(2), L"Gate");
    }
}

// Counts the pixels of a colour in a rect.
int count(const QImage& image, const Rect& r, QRgb colour) {
    int n = 0;
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            n += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

// Pixels of text (light grey to white) in a rect.
int bright(const QImage& image, const Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) > 160 ? 1 : 0;
        }
    }
    return n;
}

TEST(CameraLayerTest, PtzIconCutsTheTitleShort) {
    for (const int32_t kind : {kDirectDraw, kGdi}) {
        ScreenFixture f(201, 150, 1, 0, kind);
        f.activate(0);
        f.screen->setTitle(L"A camera title far too long for this tile", 0);
        f.screen->setPtzMark(0, true);
        // Luma 16 with neutral chroma is black, so the bright pixels counted below can come only
        // from text.
        f.draw(0, Picture(64, 48, 16, 128, 128));
        const CameraLayer& layer = *f.screen->getLayer(0);
        // The tile is 200 wide. The title starts at 4 and is 176 wide, so it ends at 180, where
        // the 16 pixel icon begins; the icon ends at 196, which leaves a margin of 4 on the right.
        EXPECT_EQ(layer.titleText().getRect(), Rect(4, 2, 200 - 8 - 16, 16));
        EXPECT_EQ(layer.ptzIcon().getRect(), Rect(200 - 4 - 16, 2, 16, 16));
        EXPECT_TRUE(layer.ptzIcon().isVisible());
        const QImage image = f.shown();
        image.save(QString::fromStdString(pngPath(kind == kGdi ? "gdi-ptz-title" : "directdraw-ptz-title")));
        EXPECT_EQ(count(image, layer.ptzIcon().getRect(), qRgb(0, 0, 255)), 16 * 16);
        EXPECT_GT(bright(image, layer.titleText().getRect()), 30);
        // Nothing of the title reaches past its rect (its outline may touch the next column).
        EXPECT_EQ(bright(image, Rect(layer.titleText().getRect().right() + 1, 0, 3, 20)), 0);
        // The title drawn before the icon came is drawn again to the narrower width: the tile looks as
        // if the icon had been there first.
        ScreenFixture iconFirst(201, 150, 1, 0, kind);
        iconFirst.activate(0);
        iconFirst.screen->setPtzMark(0, true);
        iconFirst.screen->setTitle(L"A camera title far too long for this tile", 0);
        iconFirst.draw(0, Picture(64, 48, 16, 128, 128));
        const QImage other = iconFirst.shown();
        int differing = 0;
        // 24 rows are enough, as the title and the icon both end at row 18.
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 201; ++x) {
                if (other.pixel(x, y) != image.pixel(x, y)) {
                    // Names the first five differing places and counts the rest, so that a wholly
                    // different picture doesn't flood the output.
                    if (differing++ < 5) {
                        ADD_FAILURE() << "kind " << kind << " differs at " << x << "," << y;
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(CameraLayerTest, SeparateSurfacesKeepTextFreeOfBlendedEdges) {
    ScreenFixture f(201, 150, 1, 0, kDirectDraw);
    f.activate(0);
    f.screen->setTitle(L"Lobby 7", 0);
    f.draw(0, Picture(64, 48, 16, 128, 128));
    const QImage image = f.shown();
    // Over a black picture the title shows only text, outline and picture colours: no magenta or blends.
    const Rect title = f.screen->getLayer(0)->titleText().getRect();
    // Any pixel that is neither pure white nor pure black counts, so a single blended edge pixel
    // fails the test.
    int others = 0;
    for (int y = title.y; y < title.bottom(); ++y) {
        for (int x = title.x; x < title.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            others += (p == qRgb(255, 255, 255) || p == qRgb(0, 0, 0)) ? 0 : 1;
        }
    }
    EXPECT_EQ(others, 0);
    // Without this a title that was not drawn at all would pass the check above.
    EXPECT_GT(count(image, title, qRgb(255, 255, 255)), 20);
}

// The outer 2 pixels of a picture are left out: on every side with separate surfaces, the top and
// bottom rows with a single picture.
TEST(CameraLayerTest, PicturesTwoPixelFrameNeverShows) {
    for (const int32_t kind : {kDirectDraw, kGdi}) {
        Picture p(64, 48, 150, 128, 128);
        // Darkens the luma alone; the chroma stays neutral, so a painted pixel is black on a grey
        // picture.
        auto paint = [&](int x, int y) {
            p.y[size_t(y) * 64 + x] = 16;
        };
        for (int i = 0; i < 64; ++i) {
            for (int edge : {0, 1, 46, 47}) {
                paint(i, edge);
            }
        }
        // A single picture leaves out no columns, so dark ones at its sides would rightly show
        // there and fail the check.
        if (kind == kDirectDraw) {
            for (int i = 0; i < 48; ++i) {
                for (int edge : {0, 1, 62, 63}) {
                    paint(edge, i);
                }
            }
        }
        ScreenFixture f(321, 241, 1, 0, kind);
        f.activate(0);
        f.draw(0, p);
        const QImage image = f.shown();
        // The tile is 320 x 240; its own outermost two pixels on each side are not looked at.
        const Rect inside(2, 2, 316, 236);
        int dark = 0;
        for (int y = inside.y; y < inside.bottom(); ++y) {
            for (int x = inside.x; x < inside.right(); ++x) {
                dark += qGreen(image.pixel(x, y)) < 150 ? 1 : 0;
            }
        }
        EXPECT_EQ(dark, 0) << (kind == kGdi ? "gdi" : "directdraw");
    }
}

// Takes the screenshot through a PNG stream in memory. PNG loses nothing, so callers may compare
// exact colours. The check is an EXPECT because ASSERT macros can't be used in a function that
// returns a value; after a failure the caller's size check stops the test.
QImage screenshot(ScreenFixture& f) {
    std::vector<uint8_t> stream;
    EXPECT_TRUE(f.screen->getDrawingContext()->makeImageStream(stream, "PNG"));
    QImage image;
    image.loadFromData(stream.data(), static_cast<int>(stream.size()), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST(CameraLayerTest, ScreenshotHoldsTheOsdOnlyWithASinglePicture) {
    for (const int32_t kind : {kDirectDraw, kGdi}) {
        ScreenFixture f(201, 150, 1, 0, kind);
        f.activate(0);
        f.screen->setTitle(L"Yard", 0);
        f.draw(0, Picture(64, 48, 16, 128, 128));
        const QImage shot = screenshot(f);
        ASSERT_EQ(shot.size(), QSize(201, 150));
        const Rect title = f.screen->getLayer(0)->titleText().getRect();
        const int text = bright(shot, title);
        // With a single picture the title is part of the screenshot. With separate surfaces
        // neither the title nor a pixel of the border colour may appear in it.
        if (kind == kGdi) {
            EXPECT_GT(text, 10);
        } else {
            EXPECT_EQ(text, 0);
            EXPECT_EQ(count(shot, Rect(0, 0, 201, 150), rgbOfArgb(kBorder)), 0);
        }
        std::vector<uint8_t> alternate;
        EXPECT_FALSE(f.screen->getDrawingContext()->makeAlternateImageStream(alternate, "PNG"));
    }
}
} // namespace

// Follows the dirty bit through setDateTime() and draw(): a changed text sets it and drawing
// clears it. What counts is the text and not the time, so 400 ms later in the same second the bit
// stays clear while getDateTime() already returns the new moment. An invalid time changes the text
// too and so asks for a redraw, or the old date would stay on the tile.
TEST(CameraLayerTest, TheDateIsDrawnAgainOnlyWhenTheTextItShowsChanges) {
    ScreenFixture f(300, 100, 1, 0, kDirectDraw);
    f.activate(0);
    CameraLayer& layer = *f.screen->getLayer(0);
    layer.setDateTime(DateTime(2024, 3, 5, 7, 8, 9, 0));
    EXPECT_TRUE(layer.getDirty() & CameraLayer::kDateTimeBit);
    layer.draw();
    // A later picture of the same second shows the same text.
    layer.setDateTime(DateTime(2024, 3, 5, 7, 8, 9, 400));
    EXPECT_FALSE(layer.getDirty() & CameraLayer::kDateTimeBit);
    EXPECT_EQ(layer.getDateTime(), DateTime(2024, 3, 5, 7, 8, 9, 400));
    layer.setDateTime(DateTime(2024, 3, 5, 7, 8, 10, 0));
    EXPECT_TRUE(layer.getDirty() & CameraLayer::kDateTimeBit);
    EXPECT_EQ(layer.dateText().getText(), L"2024-03-05 07:08:10");
    layer.draw();
    layer.setDateTime(DateTime::invalid());
    EXPECT_TRUE(layer.getDirty() & CameraLayer::kDateTimeBit);
    EXPECT_EQ(layer.dateText().getText(), L"");
}
