/*
 * Drives the digital zoom through mouse events and checks the resulting zoom rect, flags and
 * pixels. A picture is drawn first, as the zoom works in its pixels. From there a dragged band or
 * the wheel starts a zoom, a drag while zoomed pans it, and a reset, a layout change or marking a
 * tile ends it. Screen and drawing context each report the zoom state, and the two must agree.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"

using namespace screentest;
using platform::gfx::CRect;
using platform::gfx::Rect;

namespace {
enum class Mouse { Down, Move, Up, Wheel };
struct Event {
    Mouse kind;
    int32_t x;
    int32_t y;
    // Used by wheel events alone; negative values zoom in, positive ones out.
    int32_t delta = 0;
};

struct ZoomCase {
    const char* name;
    std::vector<Event> events;
    bool zoomed;
    // In picture pixels, not window pixels.
    CRect zoomRect; // checked when zoomed
    bool selectionVisible = false;
};

// One tile of 640 x 480 showing a 1280 x 720 picture at its aspect: picture rect (0, 60, 640, 360).
void play(ScreenFixture& f, const std::vector<Event>& events) {
    for (const Event& e : events) {
        switch (e.kind) {
        case Mouse::Down: f.screen->mouseDown(e.x, e.y); break;
        case Mouse::Move: f.screen->mouseMove(e.x, e.y); break;
        case Mouse::Up: f.screen->mouseUp(e.x, e.y); break;
        case Mouse::Wheel: f.screen->mouseWheel(e.delta, e.x, e.y); break;
        }
    }
}

TEST(ScreenZoomTest, MouseSequences) {
    // Held to the aspect, a band 320 wide becomes 180 high, so the end at y = 200 counts as 280.
    // The first wheel step takes 16 columns and 9 rows off each side. A pan moves the rect against
    // the drag, one picture pixel per mouse pixel: travel (10, 5) turns left 16 into 6 and top 9
    // into 4. Travel (300, 200) would pass the edge, so the rect stops at 0, 0 and keeps its size
    // of 1248 x 702.
    const ZoomCase cases[] = {
        // A band from (100, 100) to (420, 280): (320 x 180, the picture's aspect), in picture pixels twice
        // as large, 40 rows down.
        {"band", {{Mouse::Down, 100, 100}, {Mouse::Move, 420, 280}, {Mouse::Up, 420, 280}}, true, CRect(200, 80, 840, 440)},
        // The end point is held to the picture's aspect.
        {"band held to aspect", {{Mouse::Down, 100, 100}, {Mouse::Move, 420, 200}, {Mouse::Up, 420, 200}}, true,
         CRect(200, 80, 840, 440)},
        {"band too small", {{Mouse::Down, 100, 100}, {Mouse::Move, 115, 108}, {Mouse::Up, 115, 108}}, false, CRect()},
        {"band still dragging", {{Mouse::Down, 100, 100}, {Mouse::Move, 420, 280}}, false, CRect(), true},
        {"press outside the picture", {{Mouse::Down, 100, 30}, {Mouse::Move, 420, 280}, {Mouse::Up, 420, 280}}, false,
         CRect()},
        {"release without a move", {{Mouse::Down, 100, 100}, {Mouse::Up, 420, 280}}, false, CRect()},
        {"wheel in", {{Mouse::Wheel, 320, 240, -120}}, true, CRect(16, 9, 1264, 711)},
        {"wheel in twice", {{Mouse::Wheel, 320, 240, -120}, {Mouse::Wheel, 320, 240, -120}}, true,
         CRect(32, 18, 1248, 702)},
        {"wheel out of nothing", {{Mouse::Wheel, 320, 240, 120}}, false, CRect()},
        {"wheel in and out ends the zoom", {{Mouse::Wheel, 320, 240, -120}, {Mouse::Wheel, 320, 240, 120}}, false,
         CRect()},
        {"wheel outside the picture", {{Mouse::Wheel, 320, 20, -120}}, false, CRect()},
        // Zoomed, a drag pans by the mouse's travel and stops at the picture's edge.
        {"pan",
         {{Mouse::Wheel, 320, 240, -120}, {Mouse::Down, 300, 200}, {Mouse::Move, 310, 205}, {Mouse::Up, 310, 205}},
         true, CRect(6, 4, 1254, 706)},
        {"pan held inside",
         {{Mouse::Wheel, 320, 240, -120}, {Mouse::Down, 100, 100}, {Mouse::Move, 400, 300}, {Mouse::Up, 400, 300}},
         true, CRect(0, 0, 1248, 702)},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh screen for each case, so that no zoom or half-finished drag carries over.
        ScreenFixture f(641, 481, 1, 0, kDirectDraw);
        f.activate(0);
        f.draw(0, Picture(1280, 720, 120, 128, 128), 1280, 720);
        // The 1280 x 720 picture is halved to 640 x 360, which leaves (480 - 360) / 2 = 60 rows
        // above it. The expected zoom rects depend on this.
        ASSERT_EQ(f.screen->getLayer(0)->getPictureRect(), Rect(0, 60, 640, 360));
        play(f, c.events);
        DrawingContext& context = *f.screen->getDrawingContext();
        EXPECT_EQ(f.screen->isZoomed(), c.zoomed);
        EXPECT_EQ(context.isZoomed(), c.zoomed);
        if (c.zoomed) {
            const CRect r = context.getZoomRect();
            EXPECT_EQ(r, c.zoomRect) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
        EXPECT_EQ(context.isSelectionVisible(), c.selectionVisible);
    }
}

TEST(ScreenZoomTest, ZoomedPictureShowsItsPartAndTheBandIsDrawn) {
    ScreenFixture f(641, 481, 1, 0, kDirectDraw);
    f.activate(0);
    // Left half dark, right half light.
    Picture p(1280, 720, 40, 128, 128);
    for (int y = 0; y < 720; ++y) {
        // Overwrites columns 640 to 1279 of row y in the luma plane; the chroma stays neutral.
        std::fill(p.y.begin() + y * 1280 + 640, p.y.begin() + y * 1280 + 1280, 220);
    }
    f.draw(0, p, 1280, 720);
    // The band's left edge at x = 330 is picture column 660, just right of the dark half, which
    // ends at column 639.
    f.screen->mouseDown(330, 100);
    f.screen->mouseMove(630, 270);
    QImage band = f.shown();
    band.save(QString::fromStdString(pngPath("zoom-band")));
    // The band (colour 5) around the selection.
    EXPECT_EQ(band.pixel(400, 100), rgbOfArgb(kMarked));
    f.screen->mouseUp(630, 270);
    ASSERT_TRUE(f.screen->isZoomed());
    // The zoom rect lies in the light half: the whole tile shows it.
    f.draw(0, p, 1280, 720);
    const QImage zoomed = f.shown();
    zoomed.save(QString::fromStdString(pngPath("zoom-light-half")));
    // Unzoomed, x = 20 is picture column 40 in the dark half, so a bright pixel here proves that
    // the zoomed part fills the tile.
    EXPECT_GT(qGreen(zoomed.pixel(20, 240)), 180);
    f.screen->resetZoom();
    EXPECT_FALSE(f.screen->isZoomed());
    // The picture is drawn again before the tile is read, as after the zoom began.
    f.draw(0, p, 1280, 720);
    EXPECT_LT(qGreen(f.shown().pixel(20, 240)), 60);
}

TEST(ScreenZoomTest, WithoutAPictureNothingZooms) {
    ScreenFixture f(641, 481, 1, 0, kGdi);
    f.activate(0);
    // The tile is active but was never given a picture, so neither the wheel nor a full band drag
    // has anything to zoom.
    f.screen->mouseWheel(-120, 320, 240);
    f.screen->mouseDown(100, 100);
    f.screen->mouseMove(420, 280);
    f.screen->mouseUp(420, 280);
    EXPECT_FALSE(f.screen->isZoomed());
    EXPECT_FALSE(f.screen->getDrawingContext()->isZoomed());
}

TEST(ScreenZoomTest, LayoutChangeAndMarkingEndTheZoom) {
    ScreenFixture f(641, 481, 4, 0, kGdi);
    f.activate(0);
    f.draw(0, Picture(1280, 720, 120, 128, 128), 1280, 720);
    f.screen->mouseWheel(-120, 320, 240);
    ASSERT_TRUE(f.screen->isZoomed());
    f.screen->setMarkedCamera(0);
    EXPECT_FALSE(f.screen->isZoomed()) << "marking, even the same tile, ends it";
    // The picture drawn before the marking still serves, so the wheel can zoom again without a new
    // draw.
    f.screen->mouseWheel(-120, 320, 240);
    ASSERT_TRUE(f.screen->isZoomed());
    // Declared after the fixture, so the mutex is released before the fixture is destroyed.
    MutexLock guard(f.screen->mutex());
    f.screen->setLayout(1);
    EXPECT_FALSE(f.screen->isZoomed());
}
} // namespace
