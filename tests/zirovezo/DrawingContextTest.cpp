/*
 * Tests the two drawing back-ends, from the lowest-level plane scaling up to whole screens with
 * tiles, titles and times. Most cases draw a picture of one flat colour and compare a few pixels
 * of the shown window with the colour that its planes convert to. Some go through a ScreenFixture,
 * which brings a screen and its layers; others build a context directly on a window. In both, a
 * drawn picture shows only after the context has been updated.
 */
#include <gtest/gtest.h>


#include "ScreenFixture.h"
#include "platform/ui/ThreadHandOver.h"
#include "platform/ui/WindowPicture.h"
#include "support/DebugCapture.h"
#include "support/ResidentMemory.h"
#include "zirovezo/screen/DirectDrawDrawingContext.h"
#include "zirovezo/screen/DrawingContextException.h"
#include "zirovezo/screen/GdiDrawingContext.h"

using namespace screentest;
using platform::gfx::Rect;
using platform::gfx::Surface;

namespace {
struct Restores {
    std::vector<int32_t> codes;
    static void callback(void* data, int32_t code) { static_cast<Restores*>(data)->codes.push_back(code); }
};

// The cast is unchecked, so it holds only for fixtures made with kDirectDraw.
DirectDrawDrawingContext& directDraw(ScreenFixture& f) {
    return *static_cast<DirectDrawDrawingContext*>(f.screen->getDrawingContext());
}

// Marks all three surfaces lost, as if the system had taken them. modeChanged chooses between the
// two recoveries: restoring in place or rebuilding.
void loseAll(DirectDrawDrawingContext& context, bool modeChanged) {
    for (int32_t key : {DirectDrawDrawingContext::BackSurface, DirectDrawDrawingContext::OSDSurface,
                        DirectDrawDrawingContext::ImageSurface}) {
        context.getSurface(key)->markLost(modeChanged);
    }
}

// Chroma of 128 is neutral, so this is a grey with equal red, green and blue. It is neither the
// white of the title nor the black of an empty window.
const Picture kGrey(64, 48, 126, 128, 128);

TEST(DirectDrawContextTest, LostSurfacesAreRestoredAndTheOsdRepaintedAfterTheNextGoodPicture) {
    ScreenFixture f(201, 151, 1, 0, kDirectDraw);
    DirectDrawDrawingContext& context = directDraw(f);
    Restores restores;
    context.setRestoreCallback(&Restores::callback, &restores);
    f.activate(0);
    f.screen->setTitle(L"Dock", 0);
    f.draw(0, kGrey);
    const Rect title = f.screen->getLayer(0)->titleText().getRect();
    // Looks for one pure white pixel within the title's rect. The grey picture has none, so a
    // single hit proves that the title is on top of it.
    auto titleShown = [&] {
        const QImage image = f.shown();
        for (int y = title.y; y < title.bottom(); ++y) {
            for (int x = title.x; x < title.right(); ++x) {
                if (image.pixel(x, y) == qRgb(255, 255, 255)) {
                    return true;
                }
            }
        }
        return false;
    };
    ASSERT_TRUE(titleShown());

    // Lost without a mode change: restored in place, and the picture drawn again at once.
    loseAll(context, false);
    f.draw(0, kGrey);
    EXPECT_TRUE(restores.codes.empty());
    EXPECT_TRUE(near(f.shown().pixel(100, 100), rgbOf(126, 128, 128)));

    // A changed display mode rebuilds every surface and calls back with code 3; the OSD is gone.
    loseAll(context, true);
    f.draw(0, kGrey);
    // Exactly one call, although three surfaces were lost: the rebuild is reported once for all of
    // them.
    EXPECT_EQ(restores.codes, std::vector<int32_t>{3});
    EXPECT_NE(context.getSurface(DirectDrawDrawingContext::OSDSurface), nullptr);

    // A failed picture (an unknown format) marks the OSD for repainting, the next good one asks for it,
    // and the screen repaints every item.
    const Picture& p = kGrey;
    DebugCapture debug;
    context.drawImageData(Rect(0, 0, 200, 150), p.y.data(), p.u.data(), p.v.data(), 64, 48, 64, 32, 3);
    // The repaint state goes from 0 after the failed picture to -1 after the next good one, so
    // both values are checked around that draw.
    EXPECT_EQ(context.getOsdRepaintState(), 0);
    EXPECT_TRUE(debug.contains("DirectDrawException"));
    f.screen->getLayer(0)->markDirty(0); // nothing dirty: only the repaint state brings the title back
    f.draw(0, kGrey);
    EXPECT_EQ(context.getOsdRepaintState(), -1);
    EXPECT_TRUE(debug.contains("osd Repaint~~~"));
    EXPECT_TRUE(titleShown());
}

TEST(DirectDrawContextTest, RefusedColourKeyStillComposesTheOsd) {
    // The switch belongs to the Surface class and not to one surface, so it is on only while this
    // fixture is built and goes off at once. The capture is made before the fixture because the
    // refusal is logged during construction.
    Surface::setColorKeysRefused(true);
    DebugCapture debug;
    ScreenFixture f(201, 151, 1, 0, kDirectDraw);
    Surface::setColorKeysRefused(false);
    EXPECT_FALSE(directDraw(f).isColorKeyBlt());
    EXPECT_TRUE(debug.contains("~~~~~~~~~~~~~~~fail setColorkey"));
    f.activate(0);
    f.screen->setTitle(L"Dock", 0);
    f.draw(0, kGrey);
    const QImage image = f.shown();
    image.save(QString::fromStdString(pngPath("directdraw-key-override")));
    // The border at the left edge comes from the display and the pixel at (100, 100) from the
    // picture, so the two together show that the composition works without the colour key blit.
    EXPECT_EQ(image.pixel(0, 75), rgbOfArgb(kBorder));
    EXPECT_TRUE(near(image.pixel(100, 100), rgbOf(126, 128, 128))) << "the key shows the picture";
    // Built after the switch is off, to show that the refusal stayed with the first context.
    ScreenFixture keyed(201, 151, 1, 0, kDirectDraw);
    EXPECT_TRUE(directDraw(keyed).isColorKeyBlt());
}

TEST(DirectDrawContextTest, ResizeForgetsThePicture) {
    ScreenFixture f(201, 151, 1, 0, kDirectDraw);
    f.activate(0);
    f.draw(0, kGrey);
    DrawingContext& context = *f.screen->getDrawingContext();
    EXPECT_EQ(context.getImageSize(), platform::gfx::CSize(64, 48));
    // The size is the same as before, so the picture is forgotten because of the resize itself and
    // not because the dimensions differ.
    f.screen->resize({201, 151}, f.window.handle());
    EXPECT_EQ(context.getImageSize(), platform::gfx::CSize(0, 0));
    // With no picture kept, the redraw has nothing to bring back, and the window stays black.
    context.redrawImage();
    context.update();
    EXPECT_EQ(f.shown().pixel(100, 100), qRgb(0, 0, 0));
}

TEST(DirectDrawContextTest, RedrawBringsBackTheMarkedTilesPictureNotTheLastOneDrawn) {
    ScreenFixture f(400, 300, 4, 1, kDirectDraw);
    DrawingContext& context = *f.screen->getDrawingContext();
    f.activate(0);
    f.activate(1);
    const Picture red(64, 48, 82, 90, 240);
    // The marked tile is drawn first and the other one last, so a context that simply kept the
    // latest picture would bring back red.
    f.draw(0, kGrey);
    f.draw(1, red);
    const Rect marked = f.screen->getLayer(0)->getPictureRect();
    const Rect other = f.screen->getLayer(1)->getPictureRect();
    const auto centre = [](const Rect& r) { return std::pair(r.x + r.width / 2, r.y + r.height / 2); };
    const auto [mx, my] = centre(marked);
    const auto [ox, oy] = centre(other);
    ASSERT_TRUE(near(f.shown().pixel(ox, oy), rgbOf(82, 90, 240)));

    // Both tiles are emptied first, so whatever shows afterwards can only come from redrawImage().
    context.clear(marked);
    context.clear(other);
    context.redrawImage();
    context.update();
    const QImage shown = f.shown();
    EXPECT_TRUE(near(shown.pixel(mx, my), rgbOf(126, 128, 128)));
    EXPECT_EQ(shown.pixel(ox, oy), qRgb(0, 0, 0)) << "the other tile's picture is not kept";
}

TEST(DirectDrawContextTest, TheMarkedTilesPictureWithAnOwnerIsHeldNotCopied) {
    ScreenFixture f(400, 300, 4, 1, kDirectDraw);
    auto& context = *static_cast<DirectDrawDrawingContext*>(f.screen->getDrawingContext());
    f.activate(0);
    // Planes with padded rows, which only the owner keeps alive.
    auto planes = std::make_shared<Picture>(80, 48, 82, 90, 240);
    const std::weak_ptr<Picture> watch = planes;
    {
        // The screen's mutex is held for the direct call to drawYV12, and the block ends before
        // the test goes on to look at the context.
        MutexLock guard(f.screen->mutex());
        f.screen->drawYV12(0, planes->y.data(), planes->u.data(), planes->v.data(), 64, 48, 0, 0,
                           DrawingContext::PlaneRows{80, 40, planes});
    }
    // Drops the test's own reference. From here the weak pointer tells whether the context still
    // holds the planes.
    planes.reset();
    ASSERT_FALSE(watch.expired()) << "the context holds the kept picture";
    Surface::Locked image;
    ASSERT_EQ(context.getSurface(DirectDrawDrawingContext::ImageSurface)->lock(image), platform::gfx::DD_OK);
    // A copy would have put the picture's first luma value, 82, in this byte.
    EXPECT_EQ(image.data[0], 0) << "nothing copied";
    context.getSurface(DirectDrawDrawingContext::ImageSurface)->unlock();
    const Rect marked = f.screen->getLayer(0)->getPictureRect();
    context.clear(marked);
    // Draws from the held planes: the image surface is empty, so red in the tile proves that the
    // owner kept them alive.
    context.redrawImage();
    context.update();
    EXPECT_TRUE(near(f.shown().pixel(marked.x + marked.width / 2, marked.y + marked.height / 2), rgbOf(82, 90, 240)));
    // A resize forgets it and lets it go.
    context.resize({420, 300}, f.window.handle());
    EXPECT_TRUE(watch.expired());
}

TEST(DirectDrawContextTest, APictureScaledAheadIsDrawnOnlyForItsOwnPlanesAndTile) {
    const Picture red(64, 48, 82, 90, 240);
    const auto scaleAhead = [](ScreenFixture& f, const Picture& p) {
        f.screen->scalePicture(0, p.y.data(), p.u.data(), p.v.data(), p.width, p.height, 0, 0,
                               DrawingContext::ImagePixelFormatYV12);
    };
    ScreenFixture plain(400, 300, 4, 1, kDirectDraw);
    plain.activate(0);
    plain.draw(0, red);
    ScreenFixture ahead(400, 300, 4, 1, kDirectDraw);
    ahead.activate(0);
    scaleAhead(ahead, red);
    ahead.draw(0, red);
    // Scaling ahead must not change the result: the whole window is compared pixel by pixel with
    // one where the picture was scaled during the draw.
    EXPECT_EQ(ahead.shown(), plain.shown());

    // Other planes than those scaled ahead, or a tile laid out anew in between, are scaled as they are drawn.
    const Rect r = ahead.screen->getLayer(0)->getPictureRect();
    scaleAhead(ahead, red);
    // Red was scaled ahead but grey is drawn, so a match on the tile alone, without looking at the
    // planes, would show red here.
    ahead.draw(0, kGrey);
    EXPECT_TRUE(near(ahead.shown().pixel(r.x + r.width / 2, r.y + r.height / 2), rgbOf(126, 128, 128)));
    scaleAhead(ahead, red);
    // The new layout gives tile 0 a larger rect, which the ASSERT_GT confirms. The pixel checked
    // near its far corner would stay unpainted if the picture scaled for the smaller rect were
    // used.
    ahead.screen->setLayout(0);
    ahead.draw(0, red);
    const Rect whole = ahead.screen->getLayer(0)->getPictureRect();
    ASSERT_GT(whole.width, r.width);
    const QImage shown = ahead.shown();
    EXPECT_TRUE(near(shown.pixel(whole.right() - 8, whole.bottom() - 8), rgbOf(82, 90, 240)));
}

// A picture scaled onto a rect of the back surface writes that rect only, whatever its width: the pixels
// just past it are its neighbour's.
TEST(SurfaceTest, APictureScaledOntoARectLeavesThePixelsPastItsRightEdge) {
    const Picture red(64, 48, 82, 90, 240);
    const uint8_t* const planes[3] = {red.y.data(), red.u.data(), red.v.data()};
    const int32_t strides[3] = {red.width, red.width / 2, red.width / 2};
    // The rect starts at column 10, so for a width of 213 the last red column is 222, and columns
    // 223 to 230 must keep the green fill. The widths are a mix of even, odd, large and small, to
    // catch a scaler that writes in groups of pixels and runs over the end.
    for (const int32_t width : {240, 214, 213, 98}) {
        Surface surface(Surface::Format::Rgb32, 270, 20);
        surface.colorFill(surface.bounds(), 0x00FF00);
        ASSERT_EQ(surface.scalePlanes(platform::gfx::CRect(10, 5, 10 + width, 15), planes, strides, {64, 48},
                                      platform::gfx::CRect(0, 0, 64, 48)),
                  platform::gfx::DD_OK);
        const QImage& image = surface.image();
        EXPECT_TRUE(near(image.pixel(9 + width, 10), rgbOf(82, 90, 240))) << width;
        for (int32_t x = 10 + width; x < std::min(18 + width, 270); ++x) {
            EXPECT_EQ(image.pixel(x, 10), qRgb(0, 255, 0)) << width << " at " << x;
        }
    }
}

// A picture is scaled ahead straight into its tile: what clears the tile or loses the back surface before
// the picture is drawn makes the draw scale it again.
TEST(DirectDrawContextTest, APictureScaledAheadIsDrawnAfterItsTileIsClearedOrItsSurfaceLost) {
    const Picture red(64, 48, 82, 90, 240);
    // The lambdas capture nothing, so they convert to plain function pointers and get the fixture
    // as an argument.
    const std::pair<const char*, void (*)(ScreenFixture&)> betweens[] = {
        {"the tile cleared", [](ScreenFixture& f) { f.screen->getLayer(0)->clear(); }},
        {"the back surface lost", [](ScreenFixture& f) {
             auto& context = dynamic_cast<DirectDrawDrawingContext&>(*f.screen->getDrawingContext());
             context.getSurface(DirectDrawDrawingContext::BackSurface)->markLost(false);
         }},
    };
    for (const auto& [name, between] : betweens) {
        ScreenFixture f(400, 300, 4, 1, kDirectDraw);
        f.activate(0);
        // Grey goes first, so that the tile already holds an older picture. If the draw at the end
        // took the red picture for already scaled, the tile would show something other than red.
        f.draw(0, kGrey);
        f.screen->scalePicture(0, red.y.data(), red.u.data(), red.v.data(), red.width, red.height, 0, 0,
                               DrawingContext::ImagePixelFormatYV12);
        between(f);
        f.draw(0, red);
        const Rect r = f.screen->getLayer(0)->getPictureRect();
        EXPECT_TRUE(near(f.shown().pixel(r.x + r.width / 2, r.y + r.height / 2), rgbOf(82, 90, 240))) << name;
    }
}

// Draws a picture straight through a context into the whole client area and answers the shown pixels.
template <class Context>
QImage drawThrough(const Picture& p, int32_t format, int32_t width = 128, int32_t height = 96) {
    // Each call makes its own window and context, so no earlier picture can show through: a black
    // pixel means that nothing was drawn. The snapshot is returned by value and outlives both.
    platform::ui::CWnd window;
    window.create(L"", L"", platform::ui::WS_POPUP, platform::gfx::CRect(0, 0, width, height), nullptr, 0);
    Context context(window.handle(), {width, height});
    context.initialize();
    // The chroma rows are half the picture's width in each format used here; only the number of
    // rows differs between them.
    context.drawImageData(Rect(0, 0, width, height), p.y.data(), p.u.data(), p.v.data(), p.width, p.height, p.width,
                          p.width / 2, format);
    context.update();
    return context.windowPicture().snapshot();
}

TEST(DirectDrawContextTest, TheImageSurfaceTakesMemoryOnlyForThePicturesKeptInIt) {
    platform::ui::CWnd window;
    window.create(L"", L"", platform::ui::WS_POPUP, platform::gfx::CRect(0, 0, 64, 48), nullptr, 0);
    // Measured after the window exists, so that the difference covers just the contexts and their
    // surfaces.
    const size_t before = residentBytes();
    std::vector<std::unique_ptr<DirectDrawDrawingContext>> contexts;
    for (int i = 0; i < 3; ++i) {
        contexts.push_back(std::make_unique<DirectDrawDrawingContext>(window.handle(), platform::gfx::CSize(64, 48)));
        contexts.back()->initialize();
    }
    // Each holds an image surface of 2592 x 2048 YV12, 8 MB, which pictures with an owner never touch. The
    // thread checker's calloc writes every byte it hands out, so its build cannot see that.
    const size_t imageSurface = size_t(DrawingContext::kMaxImageWidth) * DrawingContext::kMaxImageHeight * 3 / 2;
#ifndef DVR_THREAD_CHECKER
    EXPECT_LT(residentBytes() - before, imageSurface / 2);
#else
    (void)before;
    (void)imageSurface;
#endif
    // A kept picture without an owner is still copied in and drawn again from there.
    DirectDrawDrawingContext& context = *contexts.front();
    // Comes after the measurement because the copy writes to the surface and would add to the
    // resident memory.
    context.drawImageData(Rect(0, 0, 64, 48), kGrey.y.data(), kGrey.u.data(), kGrey.v.data(), 64, 48, 64, 32,
                          DrawingContext::ImagePixelFormatYV12);
    // Clears what was drawn, so the grey found below has to come from the copy in the image
    // surface.
    context.clear();
    context.redrawImage();
    context.update();
    EXPECT_TRUE(near(context.windowPicture().snapshot().pixel(32, 24), rgbOf(126, 128, 128)));
}

TEST(DirectDrawContextTest, YV16DropsTheOddChromaRows) {
    // 4:2:2 with red chroma in even rows and blue in odd rows shows as the 4:2:0 picture of the even rows.
    Picture yv16(64, 48, 100, 128, 128, true);
    // The chroma planes have 48 rows of 32 bytes, one for each picture row. Even rows get u 90 and
    // v 200, odd rows u 200 and v 60.
    for (int row = 0; row < 48; ++row) {
        std::fill(yv16.v.begin() + row * 32, yv16.v.begin() + row * 32 + 32, row % 2 ? 60 : 200);
        std::fill(yv16.u.begin() + row * 32, yv16.u.begin() + row * 32 + 32, row % 2 ? 200 : 90);
    }
    const QImage shown = drawThrough<DirectDrawDrawingContext>(yv16, DrawingContext::ImagePixelFormatYV16);
    // The reference is a flat 4:2:0 picture with the even rows' values. Averaging neighbouring
    // rows would give v 130 and miss it.
    const QImage expected = drawThrough<DirectDrawDrawingContext>(Picture(64, 48, 100, 90, 200),
                                                                  DrawingContext::ImagePixelFormatYV12);
    EXPECT_TRUE(near(shown.pixel(64, 48), expected.pixel(64, 48), 2));
    // Red above blue confirms that the even rows were kept, independently of the reference
    // picture.
    EXPECT_GT(qRed(shown.pixel(64, 48)), qBlue(shown.pixel(64, 48)));
    // The single-picture back-end draws only YV12.
    EXPECT_EQ(drawThrough<GdiDrawingContext>(yv16, DrawingContext::ImagePixelFormatYV16).pixel(64, 48), qRgb(0, 0, 0));
}

TEST(DrawingContextTest, PicturesTheImageStoreCannotHoldAreRefused) {
    struct Case {
        int32_t width;
        int32_t height;
        bool drawn;
    };
    // The store holds up to 2592 x 2048. Each case sits at a limit or just past it; 2596 is the
    // next multiple of 4, so the width is refused for its size and not for its alignment.
    for (const Case& c : {Case{2592, 16, true}, Case{2596, 16, false}, Case{16, 2050, false}, Case{16, 2048, true}}) {
        const Picture p(c.width, c.height, 200, 128, 128);
        DebugCapture debug;
        const QImage dd = drawThrough<DirectDrawDrawingContext>(p, DrawingContext::ImagePixelFormatYV12);
        const QImage gdi = drawThrough<GdiDrawingContext>(p, DrawingContext::ImagePixelFormatYV12);
        // Luma 200 gives a green well above 150 and an undrawn window gives 0. Comparing with
        // c.drawn checks both outcomes with one line.
        EXPECT_EQ(qGreen(dd.pixel(64, 48)) > 150, c.drawn) << c.width << "x" << c.height;
        EXPECT_EQ(qGreen(gdi.pixel(64, 48)) > 150, c.drawn) << c.width << "x" << c.height;
        // The message must appear exactly when the picture is turned away, which is why each case
        // has a capture of its own.
        EXPECT_EQ(debug.contains("refused"), !c.drawn);
    }
}

TEST(GdiContextTest, PictureTheConverterRefusesDrawsNothing) {
    // Widths must be a multiple of 4.
    EXPECT_EQ(drawThrough<GdiDrawingContext>(Picture(62, 48, 200, 128, 128), DrawingContext::ImagePixelFormatYV12)
                  .pixel(64, 48),
              qRgb(0, 0, 0));
    // The same picture two pixels wider is drawn, so the black above comes from the width alone.
    EXPECT_GT(qGreen(drawThrough<GdiDrawingContext>(Picture(64, 48, 200, 128, 128), DrawingContext::ImagePixelFormatYV12)
                         .pixel(64, 48)),
              150);
}

TEST(DrawingContextTest, ExceptionsCarryTheirClassFileAndResultName) {
    const DirectDrawException dd(12, "void f()", platform::gfx::DDERR_SURFACELOST);
    EXPECT_STREQ(dd.getClassName(), "DirectDrawException");
    EXPECT_STREQ(dd.getFile(), ".\\screen\\DirectDrawDrawingContext");
    EXPECT_STREQ(dd.getMessage(), "void f()");
    EXPECT_STREQ(dd.getExtra(), "DDERR_SURFACELOST");
    // Result codes of failures are negative as signed numbers, so the code is compared as
    // unsigned.
    EXPECT_EQ(static_cast<uint32_t>(dd.getCode()), 0x887601C2u);
    const GdiException gdi(7, "void g()", 8);
    EXPECT_STREQ(gdi.getClassName(), "GdiException");
    EXPECT_STREQ(gdi.getFile(), ".\\screen\\GdiDrawingContext");
    // This exception has no name for its result: the extra text is empty and the number 8 is
    // handed on as given.
    EXPECT_STREQ(gdi.getExtra(), "");
    EXPECT_EQ(gdi.getCode(), 8);
}
} // namespace

namespace {
// The pixels of a band that are not the grey picture: what the on-screen display shows there.
int osdPixels(const QImage& image, int top, int bottom) {
    // Leaves out four columns at each side so that the tile's border is not counted as text.
    // bottom itself is not included.
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 4; x < image.width() - 4; ++x) count += near(image.pixel(x, y), rgbOf(126, 128, 128)) ? 0 : 1;
    }
    return count;
}
} // namespace

TEST(DirectDrawContextTest, TheOsdShowsWhereItIsDrawnAndLeavesNothingWhereItWasCleared) {
    ScreenFixture f(201, 151, 1, 0, kDirectDraw);
    f.activate(0);
    f.screen->setTitle(L"Dock Camera", 0);
    f.draw(0, kGrey);
    // Kept as the reference for both later pictures.
    const QImage titled = f.shown();
    titled.save(QString::fromStdString(pngPath("directdraw-osd-title")));
    EXPECT_GT(osdPixels(titled, 3, 18), 40) << "the title over the picture";
    EXPECT_EQ(osdPixels(titled, 40, 140), 0) << "the picture where the display holds nothing";
    f.screen->setTitle(L"D", 0);
    f.draw(0, kGrey);
    const QImage shorter = f.shown();
    EXPECT_GT(osdPixels(shorter, 3, 18), 5);
    // If the old title were left behind, the count would stay near that of the long title; one
    // letter of eleven has to fall below a third.
    EXPECT_LT(osdPixels(shorter, 3, 18), osdPixels(titled, 3, 18) / 3) << "the longer title's pixels are gone";
    // Drawn again over what was clear, the display shows at once.
    f.screen->setTitle(L"Dock Camera", 0);
    f.draw(0, kGrey);
    // The same title must give the same number of pixels again, so nothing is lost by drawing over
    // an area that was cleared before.
    EXPECT_EQ(osdPixels(f.shown(), 3, 18), osdPixels(titled, 3, 18));
}

TEST(DirectDrawContextTest, OutlinedTextShowsWholeWhereverItIsAligned) {
    // The window composes the display only where text was drawn: every pixel of it must be there.
    for (int32_t vertical = 0; vertical < 3; ++vertical) {
        for (int32_t horizontal = 0; horizontal < 3; ++horizontal) {
            ScreenFixture f(301, 151, 1, 0, kDirectDraw);
            f.activate(0);
            f.screen->setTitle(L"Dock Camera", 0);
            f.screen->setDateTimeOsd(nullptr, horizontal, vertical);
            f.draw(0, kGrey);
            // Counted before a time is set, so this is the title alone and serves as the baseline
            // for the check that the time was drawn.
            const int titled = osdPixels(f.shown(), 3, 147);
            f.screen->setDateTime(0, DateTime(2024, 3, 5, 7, 8, 9, 0));
            f.draw(0, kGrey);
            const QImage shown = f.shown();
            DirectDrawDrawingContext& context = directDraw(f);
            const Surface* osd = context.getSurface(DirectDrawDrawingContext::OSDSurface);
            QImage whole(shown.size(), QImage::Format_RGB32);
            // Builds the expected window by composing the entire display surface over the back
            // surface, with no limit to the areas where text was drawn. Text cut off at the edge
            // of such an area would make the shown window differ.
            platform::ui::WindowPicture::composeInto(whole, context.getSurface(DirectDrawDrawingContext::BackSurface)->image(),
                                                     platform::gfx::CRect(0, 0, whole.width(), whole.height()),
                                                     &osd->image(), osd->colorKey(), nullptr);
            // Keeps the comparison below from passing for the wrong reason: without the time, both
            // images would hold just the title and agree.
            EXPECT_GT(osdPixels(whole, 3, 147), 2 * titled) << horizontal << "," << vertical << ": the time is drawn";
            EXPECT_EQ(shown, whole) << horizontal << "," << vertical;
        }
    }
}
