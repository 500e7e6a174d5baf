// The zone tools as a user meets them: a real pointer draws a zone over the live picture, the update
// button sends it, and the recorder receives it. The layer over the picture is a top-level window of its
// own, so the tools also run under a window manager without a compositor, as a plain desktop has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include "protocol/live/LivePacketType.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"
#include "zoneconfig/ZoneFixture.h"

namespace {
constexpr int kToolBarHeight = 28;
// The recorder's pictures: the zones are drawn over them at this size.
constexpr QSize kPictureSize(352, 288);
// The layer's key colour: cut out of the layer, it never shows on the screen.
constexpr QRgb kKeyColour = 0xFF00FF;

std::string pngPath(const std::string& name) {
    return std::string(JOURNEY_PNG_DIR) + "/" + name + ".png";
}

struct Journey {
    const char* program;
    const char* title;
    uint16_t zonePacket;
    int updateToolX;
    // The colour of a drawn zone (no compositor: the layer shows opaque where it is not cut out).
    QRgb zoneColor;
    // Whether the update carries what the drag drew.
    std::function<bool(const std::vector<uint8_t>&)> drawn;
};

bool privacyZoneDrawn(const std::vector<uint8_t>& update) {
    // Camera 0, one zone of whole 16-pixel cells: columns 3 to 9 and rows 3 to 7 (x, y, width, height).
    return update == std::vector<uint8_t>{2, 0, 1, 0, 48, 0, 48, 0, 112, 0, 80, 0};
}

bool motionBlocksDrawn(const std::vector<uint8_t>& update) {
    // The 22 x 18 blocks follow 13 bytes of header; the press and the release each turned one on (the moves
    // between may reach the program as one).
    constexpr size_t kHeader = 13;
    constexpr size_t kBlocks = 22 * 18;
    return update.size() >= kHeader + kBlocks &&
           std::count(update.begin() + kHeader, update.begin() + kHeader + kBlocks, 0xFF) >= 2;
}

const Journey kPrivacyTool{
    "Dovazoredo", "Privacy Zone Configurator", LIVE_MESSAGE_PRIVACY_ZONE, 93, 0x008000, privacyZoneDrawn};
const Journey kMotionTool{
    "Zezavovozu",     "Motion Detection Zone Configurator", LIVE_MESSAGE_MOTION_ZONE, 183, 0xFFFFFF,
    motionBlocksDrawn};

void PrintTo(const Journey& journey, std::ostream* out) {
    *out << journey.program;
}

bool showsKeyColour(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if ((picture.pixel(x, y) & 0xFFFFFF) == kKeyColour) {
                return true;
            }
        }
    }
    return false;
}

// A zone tool on its own X server, connected to the simulated recorder with its layer over the picture.
class ZoneToolOnScreen : protected ZoneRecorderFixture {
protected:
    // Starts the server (with the window manager), the tool, and waits until the layer shows over the
    // screen; false (with the reason in the test's failure) when any of it does not come. The recorder sends
    // the number of pictures.
    bool start(const Journey& journey, XWindowManager manager, size_t frames) {
        server = XServer::start(serverReason, manager);
        if (!server) {
            return false;
        }
        display = std::make_unique<XDisplay>(server->display());
        EXPECT_TRUE(display->connected());
        if (!display->connected()) {
            return false;
        }
        {
            std::lock_guard<std::mutex> guard(answers->mutex);
            answers->width = picture.width();
            answers->height = picture.height();
            answers->frames = frames;
            answers->privacy.width = static_cast<int16_t>(picture.width());
            answers->privacy.height = static_cast<int16_t>(picture.height());
        }
        XProgram::Options options;
        options.display = server->display();
        options.environment = {"ALSOFT_DRIVERS=null", "LANG=C"};
        options.password = &password;
        program = std::make_unique<XProgram>(
            std::string(JOURNEY_BIN_DIR) + "/" + journey.program,
            std::vector<std::string>{"/addr:127.0.0.1", "/port:" + std::to_string(recorder.port()),
                                     "/user:admin", "/camera:0"},
            options);
        const auto dialog = display->waitForWindow(journey.title);
        if (!dialog) {
            std::ostringstream titles;
            for (const std::string& title : display->windowTitles()) {
                titles << " [" << title << "]";
            }
            ADD_FAILURE() << "no " << journey.title << " window; shown:" << titles.str()
                          << (manager == XWindowManager::Openbox && !server->managerRunning()
                                  ? "; openbox has ended"
                                  : "")
                          << "\n"
                          << program->errors();
            return false;
        }
        EXPECT_EQ(1u, bodies(journey.zonePacket).size()) << program->errors();
        // The layer shows over the screen once the zone information has come. The screen fills the window
        // below the tool bar until the first picture comes, and then takes the picture's size, centred in a
        // window as wide as its tools at least and as high as the picture: a zone is drawn over the picture
        // at that size. The tool places its layer for the window's new size and place as it asks for them;
        // a window manager resizes and moves the window itself later, so the window must show them too.
        const bool layered = display->waitFor([&] {
            const auto now = display->findWindow(journey.title);
            if (!now) {
                return false;
            }
            window = *now;
            const QRect below(window.topLeft() + QPoint(0, kToolBarHeight),
                              QSize(window.width(), window.height() - kToolBarHeight));
            const int pictureWidth = std::min(shownPicture.width(), below.width());
            const QRect overPicture(below.topLeft() + QPoint((below.width() - pictureWidth) / 2, 0),
                                    QSize(pictureWidth, shownPicture.height()));
            for (const QRect& shown : display->windowRects()) {
                if (frames == 0 ? shown == below
                                : below.height() == shownPicture.height() && shown == overPicture) {
                    screen = shown;
                    return true;
                }
            }
            return false;
        });
        if (!layered) {
            std::ostringstream shown;
            for (const QRect& rect : display->windowRects()) {
                shown << " " << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
            }
            ADD_FAILURE() << "no layer over the screen of the window at " << window.x() << "," << window.y()
                          << " " << window.width() << "x" << window.height() << "; windows:" << shown.str()
                          << "\n"
                          << program->errors();
        }
        return layered;
    }
    QPoint toolCentre(int toolX) const { return window.topLeft() + QPoint(toolX + 13, 3 + 11); }

    std::string serverReason;
    std::unique_ptr<XServer> server;
    std::unique_ptr<XDisplay> display;
    std::unique_ptr<XProgram> program;
    const std::string password = "1234";
    // The recorder's picture, and the size the tool shows it at.
    QSize picture = kPictureSize;
    QSize shownPicture = kPictureSize;
    QRect window;
    QRect screen;
};

class ZoneToolJourneyTest : public ::testing::TestWithParam<Journey>, protected ZoneToolOnScreen {
protected:
    void drawsAZoneAndSendsIt(XWindowManager manager, const std::string& pngSuffix);
};
} // namespace

void ZoneToolJourneyTest::drawsAZoneAndSendsIt(XWindowManager manager, const std::string& pngSuffix) {
    const Journey& journey = GetParam();
    if (!start(journey, manager, 3)) {
        if (!server) {
            GTEST_SKIP() << "No X server for this journey (" << serverReason << ")";
        }
        return;
    }
    const QPoint origin = screen.topLeft();
    // Press, moves in steps and release, as a hand does it; the drawn zone shows where the pointer went.
    const QRect around(origin + QPoint(36, 26), QSize(48, 48));
    const QImage before = display->grab(around);
    display->drag(origin + QPoint(60, 50), origin + QPoint(150, 120), 10);
    bool shown = false;
    display->grabUntil(
        around,
        [&](const QImage& picture) {
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QRgb pixel = picture.pixel(x, y);
                    if ((pixel & 0xFFFFFF) == journey.zoneColor && pixel != before.pixel(x, y)) {
                        return true;
                    }
                }
            }
            return false;
        },
        shown);
    display->grab(window).save(
        QString::fromStdString(pngPath(std::string(journey.program) + "-drawn" + pngSuffix)));
    EXPECT_TRUE(shown) << "the drawn zone does not show";
    display->click(toolCentre(journey.updateToolX));
    const auto sent = bodies(journey.zonePacket, 2);
    ASSERT_EQ(2u, sent.size()) << program->errors();
    std::string bytes;
    for (const uint8_t byte : sent[1]) {
        bytes += " " + std::to_string(byte);
    }
    EXPECT_TRUE(journey.drawn(sent[1])) << "sent:" << bytes << "\n" << program->errors();
}

TEST_P(ZoneToolJourneyTest, DrawsAZoneWithARealPointerAndSendsIt) {
    drawsAZoneAndSendsIt(XWindowManager::None, "");
}

TEST_P(ZoneToolJourneyTest, DrawsAZoneUnderAWindowManagerWithoutACompositor) {
    drawsAZoneAndSendsIt(XWindowManager::Openbox, "-openbox");
}

namespace {
struct Placement {
    const Journey* tool;
    QSize picture;
    // What the tool shows of it: halved until at most 1000 wide (the motion tool halves the tool bar too).
    QSize shown;
};

void PrintTo(const Placement& placement, std::ostream* out) {
    *out << placement.tool->program << " " << placement.picture.width() << "x" << placement.picture.height();
}

class ZoneToolPlacementTest : public ::testing::TestWithParam<Placement>, protected ZoneToolOnScreen {};

// The width openbox needs to draw the title whole: the text in the face of the fixture's rc.xml (sans,
// 8 points, bold, at the server's 96 dots per inch) beside the icon and the three buttons, each as wide as
// the title bar is high, with the theme's padding of 3 around each.
int openboxTitleWidth(const std::string& title, int titleBarHeight) {
    static int argc = 3;
    static char name[] = "journey";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QGuiApplication application(argc, argv);
    QFont font(QStringLiteral("sans"));
    font.setPixelSize(8 * 96 / 72);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(title)) + 4 * titleBarHeight + 6 * 3;
}
} // namespace

// Under a window manager the tool's whole frame, its title bar included, lies on the screen once the
// window has taken the picture's size, also for a picture that makes it wider than half the screen.
TEST_P(ZoneToolPlacementTest, TheWholeFrameIsOnTheScreen) {
    picture = GetParam().picture;
    shownPicture = GetParam().shown;
    if (!start(*GetParam().tool, XWindowManager::Openbox, 3)) {
        if (!server) {
            GTEST_SKIP() << "No X server for this journey (" << serverReason << ")";
        }
        return;
    }
    const QRect screenArea(0, 0, 1280, 1024);
    std::optional<QRect> frame;
    // The manager's frame follows the window's last size.
    const bool placed = display->waitFor([&] {
        if (const auto now = display->findWindow(GetParam().tool->title)) {
            window = *now;
        }
        frame = display->findFrame(GetParam().tool->title);
        return frame && frame->contains(window) && frame->top() < window.top() && screenArea.contains(*frame);
    });
    display->grab(screenArea).save(QString::fromStdString(
        pngPath(std::string(GetParam().tool->program) + "-placed-" + std::to_string(picture.width()))));
    ASSERT_TRUE(frame) << program->errors();
    EXPECT_TRUE(placed) << "frame at " << frame->x() << "," << frame->y() << " " << frame->width() << "x"
                        << frame->height() << " around the window at " << window.x() << "," << window.y() << " "
                        << window.width() << "x" << window.height() << "\n"
                        << program->errors();
    // The title shows whole, not cut in its middle.
    std::string title;
    for (const std::string& shown : display->windowTitles()) {
        if (shown.find(GetParam().tool->title) != std::string::npos) {
            title = shown;
        }
    }
    ASSERT_FALSE(title.empty());
    EXPECT_GE(frame->width(), openboxTitleWidth(title, window.top() - frame->top())) << title;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ZoneToolPlacementTest,
    ::testing::Values(Placement{&kPrivacyTool, kPictureSize, kPictureSize},
                      Placement{&kMotionTool, kPictureSize, kPictureSize},
                      Placement{&kPrivacyTool, QSize(1920, 1080), QSize(960, 540)},
                      Placement{&kMotionTool, QSize(1920, 1080), QSize(960, 526)}),
    [](const auto& info) {
        return std::string(info.param.tool->program) + "_" + std::to_string(info.param.picture.width());
    });

INSTANTIATE_TEST_SUITE_P(Tools, ZoneToolJourneyTest, ::testing::Values(kPrivacyTool, kMotionTool),
                         [](const auto& info) { return std::string(info.param.program); });

namespace {
// The motion tool under both kinds of desktop, over a screen that has no picture, so that the layer's key
// colour cannot be told from the picture's.
class MotionToolJourneyTest : public ::testing::TestWithParam<XWindowManager>, protected ZoneToolOnScreen {
protected:
    // The tool bar's buttons of the motion tool.
    static constexpr int kOnToolX = 3;
    static constexpr int kOffToolX = 30;
    static constexpr int kRectangleToolX = 93;
    // The blocks tile the screen, 22 x 18; the first (size mod count) columns and rows are a pixel larger.
    static int blockStart(int index, int size, int count) {
        const int base = size / count;
        const int spare = size % count;
        return index < spare ? index * (base + 1) : spare + index * base;
    }
    QPoint blockCorner(int column, int row) const {
        return screen.topLeft() +
               QPoint(blockStart(column, screen.width(), 22), blockStart(row, screen.height(), 18));
    }
    QPoint blockCentre(int column, int row) const {
        return (blockCorner(column, row) + blockCorner(column + 1, row + 1)) / 2;
    }
    std::string suffix() const { return GetParam() == XWindowManager::Openbox ? "-openbox" : ""; }
    // Re-takes the screen's picture until the check holds it and the key colour shows nowhere; the last
    // picture is kept under the name.
    bool screenShows(const std::string& name, const std::function<bool(const QImage&)>& check) {
        bool held = false;
        const QImage last = display->grabUntil(
            screen, [&](const QImage& picture) { return !showsKeyColour(picture) && check(picture); }, held);
        last.save(QString::fromStdString(pngPath(name + suffix())));
        return held;
    }
    QColor at(const QImage& picture, QPoint point) const {
        return picture.pixelColor(point - screen.topLeft());
    }
    QRect toolRect(int toolX) const { return QRect(window.topLeft() + QPoint(toolX, 3), QSize(26, 23)); }
    // Clicks a radio button of the tool bar and waits until it shows checked, as the On button, checked from
    // the start, shows: the press alone changes a few pixels of it, and the dialog hears of the click only
    // after the release, so that a press on the layer sent on the press's picture would meet the old mode.
    void clickTool(int toolX) {
        const QPoint background(2, 2);
        const QRgb checked = display->grab(toolRect(kOnToolX)).pixel(background);
        ASSERT_NE(checked, display->grab(toolRect(toolX)).pixel(background)) << "the tool shows checked already";
        display->click(toolCentre(toolX));
        bool shown = false;
        display->grabUntil(
            toolRect(toolX), [&](const QImage& picture) { return picture.pixel(background) == checked; }, shown);
        ASSERT_TRUE(shown) << "the tool button does not show checked";
    }
};

} // namespace

TEST_P(MotionToolJourneyTest, ABlockClickedOnShowsAtOnce) {
    {
        // Another block is on already: the layer shows something before the click.
        std::lock_guard<std::mutex> guard(answers->mutex);
        answers->motion.cells[1 * 22 + 1] = 1;
    }
    if (!start(kMotionTool, GetParam(), 0)) {
        if (!server) {
            GTEST_SKIP() << "No X server for this journey (" << serverReason << ")";
        }
        return;
    }
    ASSERT_TRUE(screenShows("Zezavovozu-block-other-on", [&](const QImage& picture) {
        return at(picture, blockCentre(1, 1)) == QColor(Qt::white);
    }));
    // A click in block mode switches the block on: it shows white where the picture was.
    const QPoint block = blockCentre(5, 4);
    display->click(block);
    EXPECT_TRUE(screenShows("Zezavovozu-block-on", [&](const QImage& picture) {
        return at(picture, block) == QColor(Qt::white);
    })) << "the block switched on does not show";
}

TEST_P(MotionToolJourneyTest, ABlockClickedOffShowsThePictureAtOnce) {
    {
        std::lock_guard<std::mutex> guard(answers->mutex);
        answers->motion.cells[4 * 22 + 5] = 1;
    }
    if (!start(kMotionTool, GetParam(), 0)) {
        if (!server) {
            GTEST_SKIP() << "No X server for this journey (" << serverReason << ")";
        }
        return;
    }
    const QPoint block = blockCentre(5, 4);
    ASSERT_TRUE(screenShows("Zezavovozu-block-was-on",
                            [&](const QImage& picture) { return at(picture, block) == QColor(Qt::white); }));
    // Switched off, the block shows the picture where it was, not the layer's key colour.
    clickTool(kOffToolX);
    display->click(block);
    EXPECT_TRUE(screenShows("Zezavovozu-block-off", [&](const QImage& picture) {
        return at(picture, block) != QColor(Qt::white);
    })) << "the block switched off still shows, or the key colour does";
}

TEST_P(MotionToolJourneyTest, TheRubberBandGoesWithTheRelease) {
    if (!start(kMotionTool, GetParam(), 0)) {
        if (!server) {
            GTEST_SKIP() << "No X server for this journey (" << serverReason << ")";
        }
        return;
    }
    clickTool(kRectangleToolX);
    // Spanned from block (2, 2) to block (8, 6) and held: the band's outline shows, inverted over the cut-out
    // key colour (its complement, green).
    const QPoint from = blockCentre(2, 2);
    const QPoint to = blockCentre(8, 6);
    // A point of its top edge that lies, once the blocks are on, in the gap between two blocks' squares.
    const QPoint edge(blockCorner(5, 2).x(), from.y());
    const QRgb band = ~kKeyColour & 0xFFFFFF;
    display->move(from);
    display->press();
    for (int step = 1; step <= 6; ++step) {
        display->move(from + (to - from) * step / 6);
    }
    EXPECT_TRUE(screenShows("Zezavovozu-band", [&](const QImage& picture) {
        return (at(picture, edge).rgb() & 0xFFFFFF) == band;
    })) << "the rubber band does not show";
    // Released: the blocks it met are on, and its outline is gone from between them.
    display->release();
    EXPECT_TRUE(screenShows("Zezavovozu-band-released", [&](const QImage& picture) {
        return at(picture, blockCentre(5, 4)) == QColor(Qt::white) &&
               (at(picture, edge).rgb() & 0xFFFFFF) != band;
    })) << "the band stays after the release";
}

INSTANTIATE_TEST_SUITE_P(Desktops, MotionToolJourneyTest,
                         ::testing::Values(XWindowManager::None, XWindowManager::Openbox),
                         [](const auto& info) {
                             return std::string(info.param == XWindowManager::Openbox ? "openbox" : "bare");
                         });
