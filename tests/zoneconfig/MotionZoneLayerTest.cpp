/*
 * Checks how the motion zone layer turns mouse input into a grid of on and off blocks. Each test
 * starts from the same grid of 22 by 18 blocks, 20 pixels square, with blocks 0 and 23 on. Mouse
 * events go straight to the layer, and the outcome is read back through getCells(), the modified
 * flag and the recorded repaints.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LayerFixture.h"
#include "zoneconfig/motion/MotionZoneLayer.h"

using platform::gfx::CPoint;
using platform::gfx::CRect;
using zoneconfig::MotionZoneLayer;

namespace {
// Block numbers run row by row, so 23 is row 1, column 1. The two blocks are switched on with
// different values, 1 and 0x80, as any value but 0 has to count as on. The repaints of the setup
// are dropped, so a test sees just its own.
struct MotionFixture {
    MotionFixture() {
        EXPECT_TRUE(layer.open(440, 360));
        std::vector<uint8_t> grid(22 * 18, 0);
        grid[0] = 1;
        grid[23] = 0x80;
        EXPECT_TRUE(layer.setCells(22, 18, grid.data()));
        layer.repaints.clear();
    }
    std::vector<uint8_t> cells() {
        // The buffer holds the layer's full capacity and is filled with 0x55, so a block that
        // getCells() left unwritten would stand out from 0x00 and 0xFF.
        std::vector<uint8_t> out(64000, 0x55);
        int32_t columns = 0, rows = 0;
        layer.getCells(out.data(), columns, rows);
        out.resize(static_cast<size_t>(columns * rows));
        return out;
    }
    RecordingLayer<MotionZoneLayer> layer;
};
} // namespace

TEST(MotionZoneLayerTest, GridGoesBackWithEveryOnBlockAsFF) {
    MotionFixture f;
    const std::vector<uint8_t> cells = f.cells();
    ASSERT_EQ(396u, cells.size());
    EXPECT_EQ(0xFF, cells[0]);
    EXPECT_EQ(0xFF, cells[23]);
    EXPECT_EQ(2, std::count(cells.begin(), cells.end(), 0xFF));
    EXPECT_EQ(CRect(20, 20, 40, 40), f.layer.cells()[23].rect);
    // Grids above the capacity are refused, and the layer stays as it was.
    std::vector<uint8_t> big(64001, 1);
    // One block above the capacity of 64000.
    EXPECT_FALSE(f.layer.setCells(64001, 1, big.data()));
    EXPECT_EQ(396u, f.cells().size());
}

TEST(MotionZoneLayerTest, AllModeSetsEveryBlockAndFlagsOnlyARealChange) {
    MotionFixture f;
    f.layer.mode = MotionZoneLayer::All;
    f.layer.value = false;
    f.layer.mouseDown(platform::ui::MK_LBUTTON, CPoint(5, 5));
    EXPECT_TRUE(f.layer.modified);
    EXPECT_EQ(std::vector<uint8_t>(396, 0), f.cells());
    // Every block is off by now, so a second click has nothing to change and must leave the flag
    // down.
    f.layer.modified = false;
    f.layer.mouseDown(platform::ui::MK_LBUTTON, CPoint(5, 5));
    EXPECT_FALSE(f.layer.modified);
}

TEST(MotionZoneLayerTest, BlockModePaintsTheBlocksThePointerPassesAndRepaintsOnlyThem) {
    MotionFixture f;
    // The fixture leaves mode and value at their defaults, which switch on single blocks.
    f.layer.mouseDown(platform::ui::MK_LBUTTON, CPoint(5, 5)); // already on
    EXPECT_FALSE(f.layer.modified);
    EXPECT_TRUE(f.layer.repaints.empty());
    f.layer.mouseMove(platform::ui::MK_LBUTTON, CPoint(25, 5));
    f.layer.mouseMove(platform::ui::MK_LBUTTON, CPoint(45, 5));
    f.layer.mouseMove(platform::ui::MK_LBUTTON, CPoint(500, 5)); // outside: nothing
    f.layer.mouseUp(0, CPoint(500, 5));
    EXPECT_TRUE(f.layer.modified);
    // Block 0 was on already and is missing here. The moves to x 25 and 45 fall into blocks 1 and
    // 2, each repainted once.
    EXPECT_EQ((std::vector<CRect>{CRect(20, 0, 40, 20), CRect(40, 0, 60, 20)}), f.layer.repaints);
    const std::vector<uint8_t> cells = f.cells();
    EXPECT_EQ(0xFF, cells[1]);
    EXPECT_EQ(0xFF, cells[2]);
    EXPECT_EQ(0x00, cells[3]);
}

// A block holds its left and top edges, not its right and bottom ones: a click on the border between
// two blocks takes the one to its right or below.
TEST(MotionZoneLayerTest, AClickOnABlocksLeftOrTopEdgeTakesThatBlock) {
    struct Case {
        CPoint at;
        int block; // -1: none
    };
    // With 22 blocks to a row, (40, 40) is row 2, column 2, so 2 * 22 + 2 = 46. The point (439,
    // 359) is the last pixel, in 17 * 22 + 21 = 395, and x = 440 is just outside.
    for (const Case& c : {Case{CPoint(20, 5), 1}, Case{CPoint(5, 20), 22}, Case{CPoint(40, 40), 46},
                          Case{CPoint(439, 359), 395}, Case{CPoint(440, 5), -1}}) {
        MotionFixture f;
        f.layer.mouseDown(platform::ui::MK_LBUTTON, c.at);
        f.layer.mouseUp(0, c.at);
        std::vector<uint8_t> expected(396, 0);
        expected[0] = 0xFF;
        expected[23] = 0xFF;
        if (c.block >= 0) {
            expected[static_cast<size_t>(c.block)] = 0xFF;
        }
        EXPECT_EQ(f.cells(), expected) << c.at.x << "," << c.at.y;
    }
}

TEST(MotionZoneLayerTest, RectangleModeTakesTheBlocksTheBandOverlaps) {
    struct Case {
        CPoint from, to;
        std::vector<int> on;
    };
    // The second band reaches one pixel past block 46 to the left, right and top, so it takes
    // columns 1 to 3 of rows 1 and 2. Blocks 0 and 23 are on from the start.
    for (const Case& c : {Case{CPoint(40, 40), CPoint(60, 60), {0, 23, 46}},          // borders only: 46 alone
                          Case{CPoint(39, 39), CPoint(61, 41), {0, 23, 24, 25, 45, 46, 47}}}) {
        MotionFixture f;
        f.layer.mode = MotionZoneLayer::Rectangle;
        f.layer.mouseDown(platform::ui::MK_LBUTTON, c.from);
        f.layer.mouseMove(platform::ui::MK_LBUTTON, c.to);
        f.layer.mouseUp(0, c.to);
        const std::vector<uint8_t> cells = f.cells();
        std::vector<int> on;
        for (int i = 0; i < 396; ++i) {
            if (cells[static_cast<size_t>(i)]) {
                on.push_back(i);
            }
        }
        EXPECT_EQ(c.on, on);
    }
}

TEST(MotionZoneLayerTest, NoBandWhileTheLayerIsDisabled) {
    MotionFixture f;
    f.layer.mode = MotionZoneLayer::Rectangle;
    f.layer.mouseDown(platform::ui::MK_LBUTTON, CPoint(100, 100));
    f.layer.mouseMove(platform::ui::MK_LBUTTON, CPoint(200, 200));
    const QImage withBand = f.layer.render();
    // This point lies on the left edge of the band being dragged. Anything but magenta there means
    // that the band is drawn.
    EXPECT_NE(qRgb(255, 0, 255), withBand.pixel(100, 150));
    QImage picture(440, 360, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    composeOverPicture(picture, withBand, MotionZoneLayer::kOpacity).save(QString::fromStdString(pngPath("motion-layer")));
    f.layer.enabled = false;
    const QImage moving = f.layer.render();
    EXPECT_EQ(qRgb(255, 0, 255), moving.pixel(100, 150));
    // Block 0 is on, yet a disabled layer shows it as magenta too, so the whole picture stays
    // visible.
    EXPECT_EQ(qRgb(255, 0, 255), moving.pixel(10, 10));
    // Ends the drag begun above before the layer is destroyed.
    f.layer.mouseUp(0, CPoint(200, 200));
}
