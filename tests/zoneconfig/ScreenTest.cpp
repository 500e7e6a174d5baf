/*
 * Draws one-colour planar pictures through Screen and reads pixels back to check scaling, chroma
 * rows, resizing and recovery of lost surfaces. drawFrame puts a picture into the image surface,
 * which has its own size, and snapshot gives the result stretched to the window. ScreenFixture
 * creates the window and destroys it at the end of its scope, and Picture owns the plane memory
 * that drawFrame is given. The last test sends mouse messages to the window and expects them at
 * the handler as points.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "platform/gfx/Surface.h"
#include "platform/ui/Window.h"
#include "zoneconfig/IZoneHandler.h"
#include "zoneconfig/Screen.h"

using platform::gfx::CPoint;
using platform::gfx::CRect;
using zoneconfig::Graphics;
using zoneconfig::Screen;

namespace {
// A planar picture of one colour; YV16 carries chroma rows for every picture row.
struct Picture {
    // With full set the chroma planes have one row per picture row: at 64 x 48 that is 32 * 48 =
    // 1536 bytes instead of 32 * 24 = 768. The size of v is taken from u, so u must stay declared
    // before v.
    Picture(int32_t w, int32_t h, uint8_t luma, uint8_t cb, uint8_t cr, bool full = false)
        : width(w), height(h), y(static_cast<size_t>(w) * h, luma),
          u(static_cast<size_t>(w / 2) * (full ? h : h / 2), cb), v(u.size(), cr) {}
    const uint8_t* planes[3];
    // Fills the pointers anew on each call, so they fit this object even after a copy. They hold
    // as long as the Picture lives and its vectors are not resized.
    const uint8_t* const* get() {
        planes[0] = y.data();
        planes[1] = u.data();
        planes[2] = v.data();
        return planes;
    }
    int32_t width, height;
    std::vector<uint8_t> y, u, v;
};

struct ScreenFixture {
    explicit ScreenFixture(int32_t width = 320, int32_t height = 240) {
        EXPECT_TRUE(screen.create(nullptr, CRect(0, 0, width, height), 0));
    }
    ~ScreenFixture() { screen.destroyWindow(); }
    // Looks the surface up on each call, so a test sees it as it stands after growing or being
    // rebuilt.
    Graphics::Surface& image() { return *screen.graphics().surface(Graphics::ImageSurface); }
    Screen screen;
};

// Compares channel by channel and leaves alpha out, because colour conversion and stretching need
// not give exact values.
bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
} // namespace

TEST(ScreenTest, ImageSurfaceGrowsToThePictureAndNeverShrinks) {
    ScreenFixture f;
    // The image surface starts at 640 x 480 although the window is 320 x 240.
    EXPECT_EQ(640, f.image().width());
    EXPECT_EQ(480, f.image().height());
    Picture big(1920, 1080, 41, 240, 110); // red
    f.screen.drawFrame(big.get(), big.width, big.height, zoneconfig::kYV12);
    EXPECT_EQ(1920, f.image().width());
    EXPECT_EQ(1080, f.image().height());
    Picture pal(704, 576, 145, 54, 34); // green
    f.screen.drawFrame(pal.get(), pal.width, pal.height, zoneconfig::kYV12);
    // The smaller picture leaves the surface at 1920 x 1080, so red from the first one can remain
    // outside its 704 x 576 part.
    EXPECT_EQ(1920, f.image().width());
    const QImage shown = f.screen.graphics().snapshot();
    shown.save(QString::fromStdString(pngPath("screen-704x576")));
    // Only the 704 x 576 part was stretched over the window: green everywhere, no red from the first picture.
    for (const CPoint p : {CPoint(2, 2), CPoint(160, 120), CPoint(317, 237)}) {
        EXPECT_GT(qGreen(shown.pixel(p.x, p.y)), 200) << p.x << "," << p.y;
        EXPECT_LT(qRed(shown.pixel(p.x, p.y)), 60);
    }
}

TEST(ScreenTest, YV16TakesTheEvenChromaRows) {
    ScreenFixture f(64, 48);
    Picture yv16(64, 48, 100, 128, 128, true);
    // A chroma row is 64 / 2 = 32 bytes. Even rows carry V 200 and U 90, odd rows V 60 and U 200,
    // so taking the odd rows or averaging (V 130, U 145) would show in the checks below.
    for (int row = 0; row < 48; ++row) {
        std::fill(yv16.v.begin() + row * 32, yv16.v.begin() + row * 32 + 32, row % 2 ? 60 : 200);
        std::fill(yv16.u.begin() + row * 32, yv16.u.begin() + row * 32 + 32, row % 2 ? 200 : 90);
    }
    f.screen.drawFrame(yv16.get(), 64, 48, zoneconfig::kYV16);
    Graphics::Surface::Locked locked;
    ASSERT_EQ(platform::gfx::DD_OK, f.image().lock(locked));
    // After pitch * height bytes of luma comes V and then U, each with half the pitch and half the
    // rows, hence the step of a quarter. The offsets use the surface's height, 480 here, not the
    // picture's 48.
    const uint8_t* v = locked.data + static_cast<size_t>(locked.pitch) * f.image().height();
    const uint8_t* u = v + static_cast<size_t>(locked.pitch) * f.image().height() / 4;
    // The 48 chroma rows become 24, row j coming from row 2 * j of the picture.
    for (int j = 0; j < 24; ++j) {
        EXPECT_EQ(200, v[static_cast<size_t>(j) * locked.pitch / 2]) << j;
        EXPECT_EQ(90, u[static_cast<size_t>(j) * locked.pitch / 2]) << j;
    }
    f.image().unlock();
    // A YV12 picture with the values of the even rows must look the same on screen.
    Picture same(64, 48, 100, 90, 200);
    ScreenFixture g(64, 48);
    g.screen.drawFrame(same.get(), 64, 48, zoneconfig::kYV12);
    EXPECT_TRUE(near(f.screen.graphics().snapshot().pixel(32, 24), g.screen.graphics().snapshot().pixel(32, 24), 2));
    // Other layouts are not drawn.
    ScreenFixture h(64, 48);
    h.screen.drawFrame(same.get(), 64, 48, zoneconfig::fourCC("I420"));
    EXPECT_EQ(qRgb(0, 0, 0), h.screen.graphics().snapshot().pixel(32, 24));
}

TEST(ScreenTest, ResizeRebuildsAndTheNextFrameFillsTheNewSize) {
    ScreenFixture f(160, 120);
    f.screen.moveWindow(CRect(0, 0, 400, 300));
    platform::ui::pumpMessages();
    EXPECT_EQ(400, f.screen.graphics().surface(Graphics::BackSurface)->width());
    // The back surface follows the window, while the image surface depends on the pictures and
    // keeps its 640.
    EXPECT_EQ(640, f.image().width());
    Picture pal(704, 576, 145, 54, 34);
    f.screen.drawFrame(pal.get(), pal.width, pal.height, zoneconfig::kYV12);
    const QImage shown = f.screen.graphics().snapshot();
    shown.save(QString::fromStdString(pngPath("screen-resized")));
    EXPECT_EQ(400, shown.width());
    // A point two pixels from the lower right corner is green only if the picture was stretched to
    // the new 400 x 300.
    EXPECT_GT(qGreen(shown.pixel(398, 298)), 200);
}

TEST(ScreenTest, LostSurfacesAreRestoredOrRebuilt) {
    struct Case {
        int32_t key;
        bool modeChanged;
    };
    for (const Case c : {Case{Graphics::ImageSurface, false}, Case{Graphics::ImageSurface, true},
                         Case{Graphics::BackSurface, false}, Case{Graphics::BackSurface, true}}) {
        ScreenFixture f(64, 48);
        // Both kinds of loss are tried on both surfaces: with false the surface can be restored,
        // with true the display has changed as well.
        f.screen.graphics().surface(c.key)->markLost(c.modeChanged);
        Picture green(64, 48, 145, 54, 34);
        f.screen.drawFrame(green.get(), 64, 48, zoneconfig::kYV12);
        // The picture that met a changed display is dropped; drawing goes on afterwards.
        f.screen.drawFrame(green.get(), 64, 48, zoneconfig::kYV12);
        // Fetched again by its key, because a rebuild may have put another surface in its place.
        EXPECT_FALSE(f.screen.graphics().surface(c.key)->isLost());
        EXPECT_GT(qGreen(f.screen.graphics().snapshot().pixel(32, 24)), 200) << c.key << c.modeChanged;
    }
}

namespace {
// Turns each call into text, so kind, order and position are compared in a single vector.
struct Recorder : zoneconfig::IZoneHandler {
    void mouseDown(platform::ui::WPARAM, CPoint p) override { calls.push_back("down " + text(p)); }
    void mouseUp(platform::ui::WPARAM, CPoint p) override { calls.push_back("up " + text(p)); }
    void mouseMove(platform::ui::WPARAM, CPoint p) override { calls.push_back("move " + text(p)); }
    static std::string text(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    std::vector<std::string> calls;
};
} // namespace

TEST(ScreenTest, MouseGoesToTheLayersHandler) {
    ScreenFixture f;
    Recorder handler;
    f.screen.setHandler(&handler);
    const platform::ui::HWND window = f.screen.handle();
    // The last argument packs y into the high 16 bits and x into the low ones: (20 << 16) | 10 is
    // the point 10,20.
    platform::ui::sendMessage(window, platform::ui::WM_LBUTTONDOWN, platform::ui::MK_LBUTTON, (20 << 16) | 10);
    platform::ui::sendMessage(window, platform::ui::WM_MOUSEMOVE, platform::ui::MK_LBUTTON, (40 << 16) | 30);
    platform::ui::sendMessage(window, platform::ui::WM_LBUTTONUP, 0, (40 << 16) | 30);
    EXPECT_EQ((std::vector<std::string>{"down 10,20", "move 30,40", "up 30,40"}), handler.calls);
}
