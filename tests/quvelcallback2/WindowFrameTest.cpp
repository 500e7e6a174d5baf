/*
 * Checks calculations that need no window on the screen: what part of a frame a point hits, where
 * a button lands when the window changes size, and how command-line switches are read. Each test
 * runs a table of inputs and expected results, and a failed hit test or parse names the point or
 * the first parameter.
 */
#include <gtest/gtest.h>

#include "platform/ui/WindowFrame.h"
#include "quvelcallback2/CommandLineInfo.h"

using platform::gfx::CPoint;
using platform::gfx::CSize;
using namespace platform::ui;

namespace {

TEST(WindowFrameTest, HitTests) {
    struct Case {
        CPoint point;
        bool maximized;
        int32_t hit;
    };
    const CSize window(640, 400);
    // The caption is 24 high and the corner 10 by 10, so y 23 is still caption and y 24 client;
    // (630, 390) is the corner's first pixel and 629 misses it. Maximized, the caption gives
    // kHitBorder and the corner is plain client. x 640 is already outside the window.
    const Case cases[] = {
        {{0, 0}, false, WindowFrame::kHitCaption},       {{639, 23}, false, WindowFrame::kHitCaption},
        {{300, 24}, false, WindowFrame::kHitClient},     {{300, 10}, true, WindowFrame::kHitBorder},
        {{630, 390}, false, WindowFrame::kHitBottomRight}, {{629, 390}, false, WindowFrame::kHitClient},
        {{630, 390}, true, WindowFrame::kHitClient},     {{640, 10}, false, WindowFrame::kHitClient},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowFrame::hitTest(c.point, window, 24, CSize(10, 10), c.maximized), c.hit)
            << c.point.x << "," << c.point.y;
    }
}

TEST(WindowFrameTest, ButtonsMoveByTheirAlignment) {
    struct Case {
        int32_t horizontal, vertical;
        CPoint place;
    };
    // Alignment 0 keeps the place, and 2 adds the whole growth: 560 + 160 = 720 across, 360 + 200
    // = 560 down. Vertical 1 centres instead: (600 - 18) / 2 = 291.
    const Case cases[] = {{0, 0, {560, 360}}, {2, 0, {720, 360}}, {0, 2, {560, 560}}, {2, 1, {720, 291}}};
    for (const Case& c : cases) {
        const CPoint place = WindowFrame::placeOf(CPoint(560, 360), CSize(18, 18), c.horizontal, c.vertical,
                                                  CSize(800, 600), CSize(640, 400));
        EXPECT_EQ(place.x, c.place.x);
        EXPECT_EQ(place.y, c.place.y);
    }
}

TEST(CommandLineInfoTest, SwitchesAnyCaseWithSlashOrDash) {
    struct Case {
        std::vector<std::string> parameters;
        int32_t run, window, monitor;
    };
    // Unknown or empty values and words without slash or dash leave 0. In the last case the later
    // window switch decides.
    const Case cases[] = {
        {{"/window:hide"}, 0, CommandLineInfo::kWindowHide, 0},
        {{"/WINDOW:HIDE"}, 0, CommandLineInfo::kWindowHide, 0},
        {{"-Window:Max", "/monitor:secondary", "/run:slave"}, CommandLineInfo::kRunSlave, CommandLineInfo::kWindowMax,
         CommandLineInfo::kSecondary},
        {{"/window:tiny", "/monitor:third", "/run:boss"}, 0, 0, 0},
        {{"window:max", "/other", "/window:"}, 0, 0, 0},
        {{"/run:master", "/window:custom", "/window:min"}, CommandLineInfo::kRunMaster, CommandLineInfo::kWindowMin, 0},
    };
    for (const Case& c : cases) {
        CommandLineInfo info;
        info.parse(c.parameters);
        // front needs an element, so each case must list at least one parameter.
        EXPECT_EQ(info.runMode, c.run) << c.parameters.front();
        EXPECT_EQ(info.windowMode, c.window) << c.parameters.front();
        EXPECT_EQ(info.monitor, c.monitor) << c.parameters.front();
    }
}

} // namespace
