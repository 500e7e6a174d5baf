/*
 * Checks the layer that edits privacy zones, and the grid its zones snap to. Zones live in two
 * scales: picture pixels, as the recorder sends and gets them, and shown pixels, divided to fit
 * the window. Tests set a grid first, as it also carries the maximum of zones, then set zones or
 * drag, and compare both scales through shown() and getZones().
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "LayerFixture.h"
#include "platform/ui/Window.h"
#include "zoneconfig/privacy/PrivacyZoneLayer.h"

using platform::gfx::CPoint;
using platform::gfx::CRect;
using zoneconfig::PrivacyZoneLayer;
using Zone = std::array<uint16_t, 4>;

namespace {
std::vector<CRect> shown(PrivacyZoneLayer& layer) {
    std::vector<CRect> out;
    for (const auto& zone : layer.zones()) {
        out.push_back(zone.shown);
    }
    return out;
}

void drag(PrivacyZoneLayer& layer, CPoint from, CPoint to) {
    layer.mouseDown(platform::ui::MK_LBUTTON, from);
    layer.mouseMove(platform::ui::MK_LBUTTON, to);
    // The button is no longer held at the release, hence no flag.
    layer.mouseUp(0, to);
}
} // namespace

TEST(ZoneGridTest, CellsTileTheAreaWithTheSpareInTheFirstColumnsAndRows) {
    struct Case {
        int32_t width, height, columns, rows;
        int32_t index;
        CRect cell;
    };
    // For 100 by 50 in 3 columns and 4 rows, 100 = 3 * 33 + 1 makes the first column 34 wide, and
    // 50 = 4 * 12 + 2 makes the first two rows 13 high. For 960 in 22 columns, 14 are 44 wide and
    // the rest 43, so the last one starts at 14 * 44 + 7 * 43 = 917.
    for (const Case& c : {Case{100, 50, 3, 4, 0, CRect(0, 0, 34, 13)}, Case{100, 50, 3, 4, 1, CRect(34, 0, 67, 13)},
                          Case{100, 50, 3, 4, 11, CRect(67, 38, 100, 50)}, Case{704, 576, 44, 36, 45, CRect(16, 16, 32, 32)},
                          Case{960, 540, 22, 18, 21, CRect(917, 0, 960, 30)}}) {
        std::vector<CRect> cells;
        int64_t area = 0;
        zoneconfig::layoutGrid(c.width, c.height, c.columns, c.rows, [&](int32_t, const CRect& cell) {
            cells.push_back(cell);
            area += static_cast<int64_t>(cell.width()) * cell.height();
        });
        ASSERT_EQ(static_cast<size_t>(c.columns * c.rows), cells.size());
        EXPECT_EQ(cells[static_cast<size_t>(c.index)], c.cell) << c.width << " " << c.index;
        // Cells that add up to the whole area and end at its far corner leave no room for a gap
        // without an overlap elsewhere.
        EXPECT_EQ(static_cast<int64_t>(c.width) * c.height, area);
        EXPECT_EQ(c.width, cells.back().right);
        EXPECT_EQ(c.height, cells.back().bottom);
    }
    int calls = 0;
    // No columns must mean no calls, and no division by zero either.
    zoneconfig::layoutGrid(100, 50, 0, 4, [&](int32_t, const CRect&) { ++calls; });
    EXPECT_EQ(0, calls);
}

TEST(PrivacyZoneLayerTest, BandSnapsOutwardToTheCellsItOverlaps) {
    struct Case {
        CPoint from, to;
        CRect zone;
        Zone picture;
    };
    // In turn: a band just inside cells 1 and 2 takes both; one that ends on the border at 32 does
    // not take cell 2; one dragged up and to the left counts the same as any other; and one that
    // leaves the layer stops at its last cell. CRect holds edges, while Zone holds left, top,
    // width and height.
    for (const Case& c : {Case{CPoint(17, 17), CPoint(33, 33), CRect(16, 16, 48, 48), Zone{16, 16, 32, 32}},
                          Case{CPoint(16, 16), CPoint(32, 32), CRect(16, 16, 32, 32), Zone{16, 16, 16, 16}},
                          Case{CPoint(40, 20), CPoint(5, 3), CRect(0, 0, 48, 32), Zone{0, 0, 48, 32}},
                          Case{CPoint(700, 570), CPoint(900, 900), CRect(688, 560, 704, 576), Zone{688, 560, 16, 16}}}) {
        RecordingLayer<PrivacyZoneLayer> layer;
        ASSERT_TRUE(layer.open(704, 576));
        layer.setGrid(704, 576, 16, 16, 4);
        ASSERT_EQ(44u * 36u, layer.cells().size());
        drag(layer, c.from, c.to);
        EXPECT_EQ(std::vector<CRect>{c.zone}, shown(layer)) << c.from.x << "," << c.from.y;
        EXPECT_EQ(std::vector<Zone>{c.picture}, layer.getZones());
        EXPECT_TRUE(layer.modified);
    }
}

TEST(PrivacyZoneLayerTest, AClickOrABandWithoutCellsChangesNothing) {
    RecordingLayer<PrivacyZoneLayer> layer;
    ASSERT_TRUE(layer.open(704, 576));
    layer.setGrid(704, 576, 16, 16, 4);
    // Pressing and releasing at one point gives a band without area.
    drag(layer, CPoint(50, 50), CPoint(50, 50));
    // A cell width of 0 leaves the layer without cells, so the band has nothing to snap to.
    layer.setGrid(704, 576, 0, 16, 4);
    drag(layer, CPoint(50, 50), CPoint(90, 90));
    EXPECT_TRUE(layer.zones().empty());
    EXPECT_FALSE(layer.modified);
}

TEST(PrivacyZoneLayerTest, TheMaximumDropsTheOldestZone) {
    RecordingLayer<PrivacyZoneLayer> layer;
    ASSERT_TRUE(layer.open(704, 576));
    layer.setGrid(704, 576, 16, 16, 2);
    drag(layer, CPoint(1, 1), CPoint(2, 2));
    drag(layer, CPoint(101, 1), CPoint(102, 2));
    drag(layer, CPoint(201, 1), CPoint(202, 2));
    // The drags fall into columns 0, 6 and 12, which start at 0, 96 and 192. The third one pushes
    // out the first. Received zones are cut at the other end, as the next step shows.
    EXPECT_EQ((std::vector<Zone>{{96, 0, 16, 16}, {192, 0, 16, 16}}), layer.getZones());
    // Information with three zones and a maximum of two shows the first two.
    layer.setZones({{0, 0, 16, 16}, {16, 0, 16, 16}, {32, 0, 16, 16}}, 1);
    EXPECT_EQ((std::vector<Zone>{{0, 0, 16, 16}, {16, 0, 16, 16}}), layer.getZones());
    // A maximum of 0 adds nothing.
    layer.setGrid(704, 576, 16, 16, 0);
    // Empties the layer first, so that a zone found afterwards could only come from the drag.
    layer.setZones({}, 1);
    layer.modified = false;
    drag(layer, CPoint(1, 1), CPoint(40, 40));
    EXPECT_TRUE(layer.zones().empty());
    EXPECT_FALSE(layer.modified);
}

TEST(PrivacyZoneLayerTest, RemovingTakesEveryZoneTheBandMeets) {
    RecordingLayer<PrivacyZoneLayer> layer;
    ASSERT_TRUE(layer.open(704, 576));
    layer.setGrid(704, 576, 16, 16, 8);
    layer.setZones({{0, 0, 32, 32}, {64, 0, 32, 32}, {300, 300, 16, 16}}, 1);
    layer.mode = PrivacyZoneLayer::Removing;
    // This band misses all three zones, so even in removing mode nothing changes and the flag
    // stays down.
    drag(layer, CPoint(200, 100), CPoint(250, 150));
    EXPECT_EQ(3u, layer.zones().size());
    EXPECT_FALSE(layer.modified);
    // Touching is enough: x 10 to 70 meets the zones at 0 to 32 and at 64 to 96 without covering
    // either.
    drag(layer, CPoint(10, 10), CPoint(70, 20));
    EXPECT_EQ((std::vector<Zone>{{300, 300, 16, 16}}), layer.getZones());
    EXPECT_TRUE(layer.modified);
}

TEST(PrivacyZoneLayerTest, ZonesAreShownDividedAndGoBackAsReceived) {
    struct Case {
        Zone received;
        int32_t divisor;
        CRect zone;
    };
    // Position and size are divided separately, each rounded down. By 4, the top is 51 / 4 = 12
    // and the height 101 / 4 = 25, so the bottom is 37, where dividing the bottom edge itself
    // would give 152 / 4 = 38.
    for (const Case& c : {Case{{100, 50, 200, 100}, 2, CRect(50, 25, 150, 75)},
                          Case{{101, 51, 201, 101}, 2, CRect(50, 25, 150, 75)},
                          Case{{101, 51, 201, 101}, 4, CRect(25, 12, 75, 37)},
                          Case{{101, 51, 201, 101}, 1, CRect(101, 51, 302, 152)}}) {
        RecordingLayer<PrivacyZoneLayer> layer;
        ASSERT_TRUE(layer.open(1920 / c.divisor, 1080 / c.divisor));
        layer.setGrid(1920, 1080, 16, 16, 4);
        layer.setZones({c.received}, c.divisor);
        EXPECT_EQ(std::vector<CRect>{c.zone}, shown(layer));
        // Multiplying the shown values back would turn 101 into 100, so an untouched zone has to
        // return its received numbers.
        EXPECT_EQ(std::vector<Zone>{c.received}, layer.getZones());
    }
}

TEST(PrivacyZoneLayerTest, GridsTheLayerCannotHoldAreRefused) {
    EXPECT_TRUE(PrivacyZoneLayer::acceptsGrid(704, 576, 16, 16));
    // A cell size of 0 is accepted and means a layer without cells.
    EXPECT_TRUE(PrivacyZoneLayer::acceptsGrid(704, 576, 0, 16));
    EXPECT_TRUE(PrivacyZoneLayer::acceptsGrid(32000, 2, 1, 1));
    // 32000 * 2 is exactly the 64000 cells allowed; one more column makes 64002.
    EXPECT_FALSE(PrivacyZoneLayer::acceptsGrid(32001, 2, 1, 1));
    EXPECT_FALSE(PrivacyZoneLayer::acceptsGrid(-704, 576, 16, 16));
    EXPECT_FALSE(PrivacyZoneLayer::acceptsGrid(704, -1, 16, 16));
}

TEST(PrivacyZoneLayerTest, ComposedOverThePictureMagentaIsCutOut) {
    RecordingLayer<PrivacyZoneLayer> layer;
    ASSERT_TRUE(layer.open(352, 288));
    // 22 columns over 352 pixels and 18 rows over 288 make shown cells of 16 by 16. The zone set
    // next covers (32, 32) to (128, 96).
    layer.setGrid(704, 576, 32, 32, 4);
    layer.setZones({{64, 64, 192, 128}}, 2);
    drag(layer, CPoint(200, 150), CPoint(260, 200));
    QImage picture(352, 288, QImage::Format_RGB32);
    picture.fill(qRgb(30, 60, 200));
    const QImage composed = composeOverPicture(picture, layer.render(), PrivacyZoneLayer::kOpacity);
    composed.save(QString::fromStdString(pngPath("privacy-layer")));
    // Between cell lines the picture shows as it is; zones are half green over it.
    EXPECT_EQ(qRgb(30, 60, 200), composed.pixel(8, 8));
    // Inside the zone and off the grid lines, which run at multiples of 16.
    const QRgb zone = composed.pixel(40, 40);
    // Green 128 at opacity 128 over 60 comes to 94, and blue 0 over 200 to 99; the tolerance of 2
    // takes up rounding.
    EXPECT_NEAR(qGreen(zone), (128 * 128 + 60 * 127) / 255, 2);
    EXPECT_NEAR(qBlue(zone), (200 * 127) / 255, 2);
    // Grid lines are half grey.
    EXPECT_NEAR(qRed(composed.pixel(0, 100)), (128 * 128 + 30 * 127) / 255, 2);
}
