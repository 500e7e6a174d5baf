/*
 * Checks where the tiles of a screen lie, which of them are visible and what colours they show.
 * Each test builds a ScreenFixture from a window size, a camera count, a layout, a back end and
 * sometimes a marked tile, changes the screen through its setters, and then reads the layers'
 * state or the pixels of the shown image. The parameterised test works out the expected grid
 * itself and runs on both back ends; the paging tests compare with tables of indices.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"

using namespace screentest;
using platform::gfx::CPoint;
using platform::gfx::Rect;

namespace {
// A distinct flat colour per tile.
Picture tilePicture(int32_t index) {
    // 37 has no common factor with 150, so the luma differs for any two indices below 150, and a
    // picture drawn into the wrong tile shows up. Index 1 gives luma 97, index 2 gives 134.
    return Picture(64, 48, static_cast<uint8_t>(60 + (index * 37) % 150), static_cast<uint8_t>(80 + (index * 53) % 100),
                   static_cast<uint8_t>(90 + (index * 29) % 90));
}

struct LayoutCase {
    int32_t kind;
    int32_t width;
    int32_t height;
};

class ScreenLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Every layout with a flat picture in each shown tile: tile insides, borders, the marked frame and the
// last column and row, which no tile covers.
TEST_P(ScreenLayoutTest, TilesShowTheirPicturesInsideTheirBorders) {
    const LayoutCase c = GetParam();
    for (int32_t layout = 0; layout <= 8; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        ScreenFixture f(c.width, c.height, 64, 0, c.kind, 1);
        {
            // setLayout is called with the screen's mutex held; the inner scope releases it before
            // the drawing below.
            MutexLock guard(f.screen->mutex());
            f.screen->setLayout(layout);
        }
        const int32_t n = Screen::tilesPerSide(layout);
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < 64; ++i) {
            if (f.screen->getLayer(i)->isVisible()) {
                shown.push_back(i);
            }
        }
        // The expected rects and pixels below rest on this count, so a mismatch ends the test
        // here.
        ASSERT_EQ(shown.size(), size_t(layout == 0 ? 1 : n * n));
        for (int32_t i : shown) {
            f.activate(i);
            f.draw(i, tilePicture(i));
        }
        const QImage image = f.shown();
        // Back end, layout and width together keep the parameter runs from overwriting each
        // other's images.
        const std::string name = std::string(c.kind == kGdi ? "gdi" : "directdraw") + "-layout" +
                                 std::to_string(layout) + "-" + std::to_string(c.width);
        ASSERT_TRUE(image.save(QString::fromStdString(pngPath(name))));
        const int32_t w = c.width / n;
        const int32_t h = c.height / n;
        for (int32_t i : shown) {
            const Rect tile = f.screen->getLayer(i)->getRect();
            // k is the column and j the row within the page. In a 4 x 4 layout tile 6 gives k = 2
            // and j = 1, and tile 22 on the next page would give the same.
            const int32_t k = i % n, j = (i % (n * n)) / n;
            // The last column takes the remainder of the division less one pixel, so it ends at
            // c.width - 1 whatever n is. With n = 4, a width of 640 gives 0 + 160 - 1 = 159, and
            // 641 gives 1 + 160 - 1 = 160. Rows follow the same rule.
            ASSERT_EQ(tile, Rect(k * w, j * h, k == n - 1 ? c.width % n + w - 1 : w, j == n - 1 ? c.height % n + h - 1 : h));
            const Picture p = tilePicture(i);
            const QRgb picture = rgbOf(p.y[0], p.u[0], p.v[0]);
            const int32_t cx = tile.x + tile.width / 2, cy = tile.y + tile.height * 3 / 4;
            EXPECT_TRUE(near(image.pixel(cx, cy), picture)) << "tile " << i << " inside";
            EXPECT_EQ(image.pixel(tile.x, cy), rgbOfArgb(kBorder)) << "tile " << i << " left border";
            EXPECT_EQ(image.pixel(tile.right() - 1, cy), rgbOfArgb(kBorder)) << "tile " << i << " right border";
            EXPECT_EQ(image.pixel(cx, tile.bottom() - 1), rgbOfArgb(kBorder)) << "tile " << i << " bottom border";
            // One pixel inside the border lies a second frame, which alone tells the marked tile:
            // the fixture marks tile 1, the others show the background colour there.
            const uint32_t inner = i == 1 ? kMarked : kBackground;
            EXPECT_EQ(image.pixel(tile.x + 1, cy), rgbOfArgb(inner)) << "tile " << i << " inner frame";
        }
        // The last column and row stay uncovered.
        EXPECT_EQ(image.pixel(c.width - 1, c.height / 2), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(c.width / 2, c.height - 1), qRgb(0, 0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, ScreenLayoutTest,
                         ::testing::Values(LayoutCase{kDirectDraw, 640, 480}, LayoutCase{kDirectDraw, 641, 481},
                                           LayoutCase{kGdi, 640, 480}, LayoutCase{kGdi, 641, 481}),
                         [](const auto& info) {
                             // The back end and the width make each suffix unique, which gtest
                             // requires of parameter names.
                             return std::string(info.param.kind == kGdi ? "Gdi" : "DirectDraw") +
                                    std::to_string(info.param.width);
                         });

TEST(ScreenPagingTest, HitTestFindsVisibleTilesBelowTheCameraCount) {
    ScreenFixture f(640, 480, 10, 3, kGdi);
    struct Case {
        CPoint point;
        int32_t expected;
    };
    // 4 x 4 tiles of 160 x 120; the last column is 159 wide and the last row 119 high.
    const Case cases[] = {
        {{0, 0}, 0},      {{159, 119}, 0}, {{160, 0}, 1},   {{639 - 1, 0}, 3}, {{639, 0}, -1}, {{0, 120}, 4},
        {{320, 240}, -1}, {{170, 250}, 9}, {{330, 250}, -1}, {{-1, 5}, -1},   {{5, 479}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.screen->hitTest(c.point), c.expected) << c.point.x << "," << c.point.y;
    }
    // Tiles 10 to 15 of the page are shown but stay spare.
    EXPECT_TRUE(f.screen->getLayer(12)->isVisible());
    // Visibility depends on the page, the spare status on the camera count.
    EXPECT_EQ(f.screen->getLayer(12)->getVideoStatus(), CameraLayer::VideoSpare);
}

TEST(ScreenPagingTest, MarkingATileShowsItsPage) {
    struct Case {
        int32_t layout;
        int32_t mark;
        int32_t firstVisible;
        int32_t lastVisible;
    };
    // The page starts at the mark rounded down to a multiple of the tiles per page: mark 40 with
    // 16 tiles gives 32 to 47. With 49 tiles, mark 50 gives 49 to 97, a range running past the 64
    // cameras. Layout 9 is expected to page like a 4 x 4 grid.
    const Case cases[] = {{0, 17, 17, 17}, {1, 5, 4, 7}, {3, 40, 32, 47}, {6, 50, 49, 97}, {9, 20, 16, 31}};
    for (const Case& c : cases) {
        ScreenFixture f(320, 240, 64, c.layout, kDirectDraw);
        f.screen->setMarkedCamera(c.mark);
        for (int32_t i = 0; i < Screen::kLayerCount; ++i) {
            EXPECT_EQ(f.screen->getLayer(i)->isVisible(), i >= c.firstVisible && i <= c.lastVisible)
                << "layout " << c.layout << " layer " << i;
        }
        EXPECT_TRUE(f.screen->getLayer(c.mark)->isMarked());
        // The marked index counts over all pages: 40, not the position 8 within its page.
        EXPECT_EQ(f.screen->getMarkedIndex(), c.mark);
    }
}

TEST(ScreenPagingTest, CameraCountOutsideOneToSixtyFourIsIgnored) {
    ScreenFixture f(320, 240, 16, 3, kDirectDraw);
    struct Case {
        int32_t count;
        int32_t expected;
    };
    // The cases share one screen, so their order matters: 0 and 65 must leave the fixture's 16 in
    // place, and the final 8 is what the layer checks below start from.
    for (const Case& c : {Case{0, 16}, Case{65, 16}, Case{64, 64}, Case{8, 8}}) {
        f.screen->setCameraCount(c.count);
        EXPECT_EQ(f.screen->getCameraCount(), c.expected) << c.count;
    }
    // Layers from the count on are spare; raising the count does not make them inactive again.
    EXPECT_EQ(f.screen->getLayer(7)->getVideoStatus(), CameraLayer::VideoInactive);
    EXPECT_EQ(f.screen->getLayer(8)->getVideoStatus(), CameraLayer::VideoSpare);
    f.screen->setCameraCount(32);
    EXPECT_EQ(f.screen->getLayer(20)->getVideoStatus(), CameraLayer::VideoSpare);
    EXPECT_EQ(f.screen->getLayer(20)->ptzIcon().getImage(), nullptr);
    EXPECT_NE(f.screen->getLayer(3)->ptzIcon().getImage(), nullptr);
}

TEST(ScreenPagingTest, MarkingOneTileUnmarksTheOthers) {
    ScreenFixture f(320, 240, 16, 3, kGdi, 2);
    EXPECT_TRUE(f.screen->getLayer(2)->isMarked());
    f.screen->setMarkedCamera(5);
    // Counting over all the layers, hidden ones included, catches a mark left behind on another
    // page.
    int32_t marked = 0;
    for (int32_t i = 0; i < Screen::kLayerCount; ++i) {
        marked += f.screen->getLayer(i)->isMarked() ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(f.screen->getLayer(5)->isMarked());
    f.screen->repaint();
    const QImage image = f.shown();
    const Rect two = f.screen->getLayer(2)->getRect();
    const Rect five = f.screen->getLayer(5)->getRect();
    EXPECT_EQ(image.pixel(two.x + 1, two.y + 20), rgbOfArgb(kBackground));
    EXPECT_EQ(image.pixel(five.x + 1, five.y + 20), rgbOfArgb(kMarked));
    // Out of range: ignored.
    f.screen->setMarkedCamera(16);
    // 16 is the first index outside the 16 cameras, so the earlier mark stays.
    EXPECT_EQ(f.screen->getMarkedIndex(), 5);
}
} // namespace
