// The main window under a window manager, as a user moves about it: a side panel opens and closes where
// the window is, the sequence menu opens at its button, and the debug keys are heard wherever the focus is.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "appdata/SequencesContainer.h"
#include "MainFolder.h"
#include "MainJourney.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"

namespace {
// The designed window and the theme's panel widths.
constexpr QSize kDesigned(1024, 620);
constexpr int kLeftPanel = 220;
constexpr int kRightPanel = 320;
// The main window's title, not the login box's ("Login : QUVEL").
constexpr const char* kTitle = "QUVEL - ";

std::string describe(const std::optional<QRect>& rect) {
    if (!rect) {
        return "none";
    }
    std::ostringstream out;
    out << rect->x() << "," << rect->y() << " " << rect->width() << "x" << rect->height();
    return out.str();
}

// The main program logged in on its own X server under openbox, the window as the manager placed it.
class MainWindowOnScreen {
public:
    // False with the reason when the server does not come (the test skips), or with failures recorded.
    bool start(std::string& reason, QSize screen = QSize(1280, 1024)) {
        _screen = screen;
        server = XServer::start(reason, XWindowManager::Openbox, screen.width(), screen.height());
        if (!server) {
            return false;
        }
        display = std::make_unique<XDisplay>(server->display());
        EXPECT_TRUE(display->connected());
        XProgram::Options options;
        options.display = server->display();
        options.environment = folder.environment();
        program = std::make_unique<XProgram>(folder.bin() + "/Zezoz2", std::vector<std::string>{}, options);
        EXPECT_TRUE(logsIn(*display, *program));
        // Ready once the login box is gone and the window has its designed size.
        EXPECT_TRUE(display->waitFor([&] {
            window = display->findWindow(kTitle, [](const QRect& area) { return area.size() == kDesigned; });
            return window && !display->findWindow("Login");
        })) << "window at " << describe(display->findWindow(kTitle)) << ", the login box "
            << describe(display->findWindow("Login")) << "\n"
            << program->errors();
        return window && !::testing::Test::HasFailure();
    }
    // Waits until the window holds the rectangle and the manager's frame is around it there.
    bool windowIs(const QRect& expected) {
        return display->waitFor([&] {
            window = display->findWindow(kTitle);
            frame = display->findFrame(kTitle);
            return window == expected && frame && frame->contains(*window);
        });
    }
    void keep(const std::string& name) {
        display->grab(QRect(QPoint(0, 0), _screen)).save(QString::fromStdString(pngPath(name)));
    }
    // The program's database before its start: one sequence group of the name.
    void storeSequence(const std::string& name) {
        const std::string file = folder.root.file("data") + "/bin/app.db";
        std::filesystem::create_directories(folder.root.file("data") + "/bin");
        SequencesContainer& sequences = *SequencesContainer::getInstance();
        sequences.open(file);
        auto group = std::make_unique<SequenceGroup>();
        group->setName(name);
        EXPECT_TRUE(sequences.add(group));
        sequences.close();
    }

    MainFolder folder;
    std::unique_ptr<XServer> server;
    std::unique_ptr<XDisplay> display;
    std::unique_ptr<XProgram> program;
    std::optional<QRect> window;
    std::optional<QRect> frame;

private:
    QSize _screen;
};

#define MAIN_WINDOW_ON_SCREEN(...)                                                 \
    std::string reason;                                                            \
    if (!start(reason __VA_OPT__(, ) __VA_ARGS__)) {                                     \
        if (!server) {                                                             \
            GTEST_SKIP() << "No X server for this journey (" << reason << ")";    \
        }                                                                          \
        return;                                                                    \
    }

struct PanelCase {
    const char* name;
    QSize screen;
    // The panel's width, and its handle's place from the window's left or right edge.
    int width;
    bool onTheLeft;
    // Where the left edge goes while the panel is open, from where the window was.
    std::function<int(const QRect& closed, QSize screen)> openedLeft;
};

void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.name; }

class MainWindowPanelJourneyTest : public ::testing::TestWithParam<PanelCase>, protected MainWindowOnScreen {};

class MainWindowPlaceJourneyTest : public ::testing::Test, protected MainWindowOnScreen {};
} // namespace

// A panel's handle opens it where the window is, keeping its top: the left panel moves the left edge left
// by its width (to the screen's edge where it would pass it by no more than that) and the window widens by
// it; the right panel widens the window to its right, moving it left only by what would pass the screen.
// Closing takes the panel's width back on its own side.
TEST_P(MainWindowPanelJourneyTest, APanelOpensAndClosesWhereTheWindowIs) {
    const PanelCase& c = GetParam();
    MAIN_WINDOW_ON_SCREEN(c.screen);
    const QRect closed = *window;
    ASSERT_TRUE(windowIs(closed)) << "at " << describe(window) << " in the frame " << describe(frame);
    const auto handle = [&](const QRect& at, int open) {
        return c.onTheLeft ? at.topLeft() + QPoint(open + 3, at.height() / 2)
                           : at.topRight() + QPoint(-open - 3, at.height() / 2);
    };
    display->click(handle(closed, 0));
    const QRect opened(QPoint(c.openedLeft(closed, c.screen), closed.top()),
                       QSize(kDesigned.width() + c.width, kDesigned.height()));
    EXPECT_TRUE(windowIs(opened)) << "opened at " << describe(window) << ", not " << describe(opened) << "\n"
                                  << program->errors();
    keep(std::string("zezoz2-panel-") + c.name);
    display->click(handle(*window, c.width));
    const QRect shut(QPoint(c.onTheLeft ? window->left() + c.width : window->left(), closed.top()), kDesigned);
    EXPECT_TRUE(windowIs(shut)) << "closed at " << describe(window) << ", not " << describe(shut) << "\n"
                                << program->errors();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MainWindowPanelJourneyTest,
    ::testing::Values(PanelCase{"left_wide", QSize(1920, 1080), kLeftPanel, true,
                                [](const QRect& closed, QSize) { return closed.left() - kLeftPanel; }},
                      PanelCase{"left_narrow", QSize(1280, 1024), kLeftPanel, true,
                                [](const QRect& closed, QSize) { return std::max(closed.left() - kLeftPanel, 0); }},
                      PanelCase{"right_wide", QSize(1920, 1080), kRightPanel, false,
                                [](const QRect& closed, QSize) { return closed.left(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The sequence button's menu opens below the button, at its left edge, like the setup menu.
TEST_F(MainWindowPlaceJourneyTest, TheSequenceMenuOpensAtItsButton) {
    storeSequence("Lobby round");
    MAIN_WINDOW_ON_SCREEN(QSize(1920, 1080));
    const QRect closed = *window;
    // The sequence button of the bottom toolbar: layout 145 of the theme, 24 x 24.
    const QRect button(closed.topLeft() + QPoint(716, 584), QSize(24, 24));
    display->click(button.center());
    // Below the button, its left edge at the button's.
    const QPoint below(button.left(), button.bottom() + 1);
    const auto menu = display->waitForWindowAt("Zezoz2", below, std::chrono::seconds(10));
    keep("zezoz2-sequence-menu");
    std::ostringstream shown;
    for (const QRect& rect : display->windowRects()) {
        shown << " " << describe(rect);
    }
    ASSERT_TRUE(menu) << "no menu at " << below.x() << "," << below.y() << "; the windows:" << shown.str() << "\n"
                      << program->errors();
    display->key("Escape");
    EXPECT_TRUE(display->waitFor([&] {
        return !display->findWindow("Zezoz2", [&](const QRect& area) { return area.topLeft() == below; });
    }));
}

// Backspace, Home, End and Delete open the debug window after a click on the wall, on the toolbar or in
// the site tree, not only with the focus in the search box.
TEST_F(MainWindowPlaceJourneyTest, TheDebugKeysAreHeardWhereverTheFocusIs) {
    MAIN_WINDOW_ON_SCREEN();
    // The left panel open, so that the site tree is there.
    display->click(window->topLeft() + QPoint(3, window->height() / 2));
    ASSERT_TRUE(display->waitFor([&] {
        window = display->findWindow(kTitle);
        return window && window->width() == kDesigned.width() + kLeftPanel;
    })) << program->errors();
    const struct {
        const char* name;
        QPoint place;
    } places[] = {
        {"wall", QPoint(kLeftPanel + 400, 300)},
        // The 2 x 2 layout button of the bottom toolbar.
        {"toolbar", QPoint(kLeftPanel + 52, 596)},
        {"site tree", QPoint(60, 200)},
        {"search box", QPoint(60, 63)},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        display->click(window->topLeft() + place.place);
        for (const char* key : {"BackSpace", "Home", "End", "Delete"}) {
            display->key(key);
        }
        const auto debug = display->waitForWindow("Debug", std::chrono::seconds(10));
        EXPECT_TRUE(debug) << program->errors();
        if (!debug) {
            continue;
        }
        keep(std::string("zezoz2-debug-") + place.name);
        display->key("Escape");
        ASSERT_TRUE(display->waitForWindowGone("Debug")) << program->errors();
    }
}
