// The main program as a user meets it: the login typed in its dialog, the recorder named on the command line
// watched live, the layouts chosen by clicks, the setup menu read, and the close confirmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "appdata/Favorite.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/GroupContainer.h"
#include "appdata/SiteContainer.h"
#include "MainFolder.h"
#include "MainJourney.h"
#include "support/TempDir.h"
#include "support/avahi/DiscoveryDaemons.h"
#include "support/recorder/PlaybackRecorder.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"

namespace {
namespace fs = std::filesystem;
} // namespace

TEST(Zezoz2JourneyTest, LogsInWatchesTheNamedRecorderChangesLayoutsReadsTheSetupMenuAndCloses) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    RecorderConfig config;
    config.cameraCount = 16;
    RecorderSimulator recorder(config);
    LiveStreamer::Options streamOptions;
    streamOptions.colour = colourOf;
    LiveStreamer stream(recorder, streamOptions);
    MainFolder folder;
    const std::string sitePassword = config.password;
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    options.password = &sitePassword;
    options.passwordSwitch = "/sitepasswdfd:";
    XProgram program(folder.bin() + "/Zezoz2",
                     {"/service:live", "/sitename:Front", "/siteaddr:127.0.0.1",
                      "/siteport:" + std::to_string(recorder.port()), "/siteuser:" + config.userId},
                     options);
    ASSERT_TRUE(logsIn(display, program));
    const auto window = display.waitForWindow("QUVEL");
    ASSERT_TRUE(window);
    ASSERT_EQ(window->size(), QSize(1024, 620)) << "the designed size";
    EXPECT_TRUE(tilesShow(display, *window, 4, 16, "zezoz2-live-16")) << program.errors();
    // The layout buttons along the bottom: 4 views, then 64.
    display.click(window->topLeft() + QPoint(52, 596));
    EXPECT_TRUE(tilesShow(display, *window, 2, 4, "zezoz2-live-4"));
    display.click(window->topLeft() + QPoint(220, 596));
    EXPECT_TRUE(tilesShow(display, *window, 8, 16, "zezoz2-live-64"));

    // The setup button opens the menu below it: its entries in the theme's face with their texts.
    display.click(window->topLeft() + QPoint(24, 16));
    const auto menu = display.waitForWindow("Zezoz2");
    ASSERT_TRUE(menu) << program.errors();
    EXPECT_GE(menu->top(), window->top() + 28) << "below the button";
    bool readable = false;
    const QImage entries = display.grabUntil(*menu, [](const QImage& p) {
        // Rows of the face colour, each with light text on it.
        int rows = 0;
        for (int y = 1; y < p.height() - 1; ++y) {
            int face = 0;
            int text = 0;
            for (int x = 1; x < p.width() - 1; ++x) {
                const QRgb pixel = p.pixel(x, y) & 0xFFFFFF;
                face += pixel == 0x2A2F38;
                text += qGray(pixel) > 150;
            }
            rows += face > p.width() / 4 && text > 2;
        }
        return rows >= 2 * 6;
    }, readable);
    entries.save(QString::fromStdString(pngPath("zezoz2-setup-menu")));
    EXPECT_TRUE(readable) << "the setup menu's entries cannot be read";
    // A click outside closes it.
    display.click(window->topLeft() + QPoint(600, 400));
    ASSERT_TRUE(display.waitForWindowGone("Zezoz2"));

    // Close, and Yes at the confirmation.
    ASSERT_TRUE(closesWithYes(display, program, *window, "zezoz2-close-question"));
    EXPECT_EQ(0, program.wait()) << program.errors();
}

// The operator's login under a window manager: a dialog in the middle of the screen, with a close button.
TEST(Zezoz2JourneyTest, TheLoginOpensCentredWithACloseButton) {
    X11_JOURNEY_SERVER_MANAGED(server, XWindowManager::Openbox);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    MainFolder folder;
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    XProgram program(folder.bin() + "/Zezoz2", {}, options);
    const auto login = display.waitForWindow("Login");
    ASSERT_TRUE(login) << program.errors();
    std::vector<std::string> actions;
    ASSERT_TRUE(display.waitFor([&] {
        actions = display.allowedActions("Login");
        return !actions.empty();
    })) << "openbox names no actions";
    const auto allows = [&](const char* action) {
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    };
    // The window asks for a close button only; openbox keeps its own minimise and maximise on a dialog
    // whatever the window asks.
    EXPECT_TRUE(allows("_NET_WM_ACTION_CLOSE"));
    display.grab(QRect(0, 0, 1280, 1024)).save(QString::fromStdString(pngPath("zezoz2-login-openbox")));
    // Centred on the screen, or on the main window behind it.
    const QRect shown = display.findWindow("Login").value_or(*login);
    const auto main = display.findWindow("QUVEL", [&](const QRect& r) { return r != shown; });
    const auto closeTo = [&](QPoint point) { return (shown.center() - point).manhattanLength() <= 40; };
    EXPECT_TRUE(closeTo(QPoint(640, 512)) || (main && closeTo(main->center())))
        << "the login's centre is at " << shown.center().x() << "," << shown.center().y();
}

// The favorite's road under real input: "Lobby", composed of eight cameras of one recorder and one of another,
// is connected from the favorite tab's menu and fills nine tiles of the wall.
TEST(Zezoz2JourneyTest, AFavoriteOfTwoRecordersIsConnectedFromItsTabByTheMouse) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    RecorderConfig eight;
    eight.cameraCount = 8;
    RecorderConfig sixteen;
    sixteen.cameraCount = 16;
    RecorderSimulator a(eight), b(sixteen);
    LiveStreamer::Options streamOptions;
    streamOptions.colour = colourOf;
    LiveStreamer streamA(a, streamOptions), streamB(b, streamOptions);
    MainFolder folder;
    {
        // The program's database, as the program keeps it: two sites that log in by themselves and the favorite.
        const std::string file = folder.root.file("data") + "/bin/app.db";
        fs::create_directories(folder.root.file("data") + "/bin");
        SiteContainer& sites = *SiteContainer::getInstance();
        FavoriteContainer& favorites = *FavoriteContainer::getInstance();
        sites.open(file, false);
        favorites.open(file);
        std::vector<UniqueID> ids;
        for (RecorderSimulator* recorder : {&a, &b}) {
            auto site = std::make_unique<Site>();
            site->setName(recorder == &a ? "Site A" : "Site B");
            site->setAddress("127.0.0.1");
            site->setLivePort(recorder->port());
            site->setCameraCount(recorder == &a ? 8 : 16);
            site->setCredentials("admin", true, "1234");
            ids.push_back(site->getId());
            ASSERT_TRUE(sites.add(site));
        }
        auto lobby = std::make_unique<Favorite>();
        lobby->setName("Lobby");
        lobby->setGroupId(UniqueID::valueOf(""));
        for (int32_t slot = 0; slot < 8; ++slot) {
            lobby->setSlotSite(slot, ids[0]);
            lobby->setSlotCamera(slot, slot);
        }
        // Tile 8 shows B's camera 8, the colour tile 8 is checked for.
        lobby->setSlotSite(8, ids[1]);
        lobby->setSlotCamera(8, 8);
        ASSERT_TRUE(favorites.add(lobby));
        sites.close();
        favorites.close();
    }
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    XProgram program(folder.bin() + "/Zezoz2", {}, options);
    ASSERT_TRUE(logsIn(display, program));
    const auto closed = display.waitForWindow("QUVEL");
    ASSERT_TRUE(closed);
    // The left panel's tab on the window's edge opens the panel, which widens the window to its left; the
    // panel's star shows the favorites.
    display.click(closed->topLeft() + QPoint(3, 310));
    // The window moves and widens while the panel opens: each look finds it again.
    std::optional<QRect> window;
    const auto windowShows = [&](const std::function<bool(const QImage&)>& check, const std::string& name) {
        QImage last;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            window = display.waitForWindow("QUVEL", std::chrono::seconds(1));
            if (window) {
                last = display.grab(*window);
                shown = check(last);
            }
            if (!shown) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        last.save(QString::fromStdString(pngPath(name)));
        return shown;
    };
    ASSERT_TRUE(windowShows([&](const QImage& p) {
        return p.width() > closed->width() && qGray(p.pixel(60, 300)) < 60 && qGray(p.pixel(52, 90)) > 100;
    }, "zezoz2-favorite-panel")) << program.errors();
    display.click(window->topLeft() + QPoint(52, 90));
    ASSERT_TRUE(windowShows([](const QImage& p) {
        // "Lobby" written at the top of the tree, and no second row (the site tree has two).
        int first = 0, second = 0;
        for (int x = 30; x < 110; ++x) {
            first += qGray(p.pixel(x, 117)) > 150;
            second += qGray(p.pixel(x, 135)) > 150;
        }
        return first > 3 && second == 0;
    }, "zezoz2-favorite-tab")) << program.errors();
    // Its menu by the right button; the first entry connects.
    const size_t windows = display.windowTitles().size();
    display.click(window->topLeft() + QPoint(60, 117), 3);
    ASSERT_TRUE(display.waitFor([&] { return display.windowTitles().size() > windows; })) << program.errors();
    display.key("Down");
    display.key("Return");
    ASSERT_TRUE(display.waitFor([&] { return a.connectionCount() == 1 && b.connectionCount() == 1; }))
        << program.errors();
    // The panel closed again, the wall shows A's eight cameras and B's camera in tile 8.
    display.click(window->topLeft() + QPoint(224, 310));
    ASSERT_TRUE(windowShows([&](const QImage& p) { return p.width() == closed->width(); }, "zezoz2-favorite-closed"));
    EXPECT_TRUE(tilesShow(display, *window, 4, 9, "zezoz2-favorite-wall")) << program.errors();
    // The question comes in a box of the product's name, beside the window titled with the product and
    // its role.
    ASSERT_TRUE(closesWithYes(display, program, *window));
    EXPECT_EQ(0, program.wait()) << program.errors();
}

// A recorder announced on the network (a real discovery daemon confined to lo in namespaces of the test's
// own): the operator opens the found tab, selects the recorder, connects from its menu with the account
// typed into the prompt, and watches its cameras.
TEST(Zezoz2JourneyTest, FindsAnAnnouncedRecorderAndWatchesItWithTheTypedAccount) {
    DiscoveryDaemons daemons;
    if (!daemons.available()) {
        std::cerr << "SKIPPED: no private discovery daemon: " << daemons.reason() << std::endl;
        GTEST_SKIP() << "no private discovery daemon: " << daemons.reason();
    }
    // Made after the daemons, so that all of them live in the daemons' network.
    RecorderConfig config;
    config.cameraCount = 16;
    RecorderSimulator recorder(config);
    LiveStreamer::Options streamOptions;
    streamOptions.colour = colourOf;
    LiveStreamer stream(recorder, streamOptions);
    auto address = daemons.publishAddress("rec1.local", "127.0.0.1");
    ASSERT_TRUE(address) << daemons.reason();
    auto service = daemons.publishService("Front DVR", "_dizuvi-dvr._tcp", "rec1.local", recorder.port(),
                                          {"v=16", "a=4"});
    ASSERT_TRUE(service) << daemons.reason();
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    MainFolder folder;
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    XProgram program(folder.bin() + "/Zezoz2", {}, options);
    ASSERT_TRUE(logsIn(display, program));
    auto window = display.waitForWindow("QUVEL");
    ASSERT_TRUE(window);

    // The left panel's handle, then its third tab: the recorders found.
    // The window grows by the panel to the left, within the screen.
    const int before = window->x();
    display.click(window->topLeft() + QPoint(4, window->height() / 2));
    ASSERT_TRUE(display.waitFor([&] {
        window = display.waitForWindow("QUVEL");
        return window && window->width() > 1024 && window->x() != before;
    })) << program.errors();
    const int panel = window->width() - 1024;
    display.click(window->topLeft() + QPoint(80, 90));
    // The recorder's row, once listed: lighter text on the tree's dark face.
    const QRect row(window->left() + 30, window->top() + 110, 120, 14);
    bool listed = false;
    display.grabUntil(row, [](const QImage& p) {
        int light = 0;
        for (int y = 0; y < p.height(); ++y) {
            for (int x = 0; x < p.width(); ++x) {
                light += qGray(p.pixel(x, y)) > 150;
            }
        }
        return light > 20;
    }, listed);
    display.grab(*window).save(QString::fromStdString(pngPath("zezoz2-found-tab")));
    ASSERT_TRUE(listed) << "the found tab lists nothing";
    // A click selects and resolves it; the keypad's plus opens it on its cameras (unlike the arrow key, a
    // press too many never moves the selection to a camera).
    display.click(window->topLeft() + QPoint(55, 117));
    const QRect cameras(window->left() + 50, window->top() + 128, 60, 14 * 16);
    bool resolved = false;
    display.grabUntil(cameras, [&display](const QImage& p) {
        int rows = 0;
        for (int y = 0; y < p.height(); ++y) {
            int light = 0;
            for (int x = 0; x < p.width(); ++x) {
                light += qGray(p.pixel(x, y)) > 150;
            }
            rows += light > 2;
        }
        // The cameras come once the resolve has answered; until then the key opens nothing.
        if (rows <= 16 * 3) {
            display.key("KP_Add");
        }
        return rows > 16 * 3;
    }, resolved);
    display.grab(*window).save(QString::fromStdString(pngPath("zezoz2-found-tab-resolved")));
    EXPECT_TRUE(resolved) << "no camera items below the recorder";

    // Its menu's Connect, and the account typed into the prompt. The menu opens at the pointer (the row's
    // tooltip, a window of the same title, shows beside it) and takes the click once it is painted: the
    // toolkit's light face over the tree's dark one.
    const QPoint pressed = window->topLeft() + QPoint(55, 117);
    display.click(pressed, 3);
    const auto menu = display.waitForWindowAt("Zezoz2", pressed);
    ASSERT_TRUE(menu) << program.errors();
    bool shown = false;
    display.grabUntil(*menu, [](const QImage& p) {
        int light = 0;
        for (int y = 0; y < p.height(); ++y) {
            for (int x = 0; x < p.width(); ++x) {
                light += qGray(p.pixel(x, y)) > 180;
            }
        }
        return light > p.width() * p.height() / 2;
    }, shown);
    display.grab(*menu).save(QString::fromStdString(pngPath("zezoz2-found-menu")));
    EXPECT_TRUE(shown) << "the recorder's menu is not painted";
    display.click(menu->topLeft() + QPoint(30, 12));
    const auto prompt = display.waitForWindow("Login");
    ASSERT_TRUE(prompt) << program.errors();
    bool painted = false;
    display.grabUntil(*prompt, [](const QImage& p) { return qGray(p.pixel(p.width() / 2, p.height() / 2)) > 180; },
                      painted);
    display.grab(*prompt).save(QString::fromStdString(pngPath("zezoz2-found-prompt")));
    display.click(prompt->topLeft() + QPoint(200, 23));
    display.key("a", "Control_L");
    display.type(config.userId);
    display.key("Tab");
    display.type(config.password);
    display.key("Return");
    ASSERT_TRUE(display.waitForWindowGone("Login")) << program.errors();
    ASSERT_TRUE(display.waitFor([&] { return recorder.connectionCount() == 1; })) << program.errors();
    EXPECT_TRUE(display.waitFor([&] { return recorder.connection(0)->loggedIn(); }));
    EXPECT_EQ(recorder.connection(0)->lastLogin().plainUserId, config.userId);
    EXPECT_TRUE(tilesShow(display, *window, 4, 16, "zezoz2-found-live-16", panel)) << program.errors();

    // Close, and Yes at the confirmation once it has the keyboard.
    ASSERT_TRUE(closesWithYes(display, program, *window));
    EXPECT_EQ(0, program.wait()) << program.errors();
}

// Playback as a user meets it: the recorder named on the command line for playback, its latest recording
// shown with the calendar search open, then a day and a moment in the time table picked by clicks.
TEST(Zezoz2JourneyTest, PlaysTheNamedRecorderFromItsLatestRecordingAndFromAClickInTheTimeTable) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    PlaybackRecorder recorder(playbackrecording::Recording::coloured());
    const auto& colours = playbackrecording::Recording::kCameraColours;
    MainFolder folder;
    const std::string sitePassword = "1234";
    XProgram::Options options;
    options.display = server->display();
    options.environment = folder.environment();
    options.password = &sitePassword;
    options.passwordSwitch = "/sitepasswdfd:";
    XProgram program(folder.bin() + "/Zezoz2",
                     {"/service:playback", "/sitename:Front", "/siteaddr:127.0.0.1",
                      "/siteport:" + std::to_string(recorder.port()), "/siteuser:admin"},
                     options);
    ASSERT_TRUE(logsIn(display, program));
    const auto window = display.waitForWindow("QUVEL");
    ASSERT_TRUE(window);
    ASSERT_EQ(window->size(), QSize(1024, 620)) << "the designed size";
    // 8 cameras: 3 x 3 tiles, the upper two rows above the calendar search panel (from y 297).
    const QRect viewer(8, 36, window->width() - 16, window->height() - 88);
    const auto tile = [&](int index) {
        return QPoint(viewer.left() + (index % 3) * (viewer.width() / 3) + viewer.width() / 6,
                      viewer.top() + (index / 3) * (viewer.height() / 3) + viewer.height() / 9);
    };
    const auto shows = [&](int index, uint32_t colour, const std::string& name) {
        bool shown = false;
        const QImage picture = display.grabUntil(*window, [&](const QImage& p) { return near(p.pixel(tile(index)), colour); },
                                                 shown);
        picture.save(QString::fromStdString(pngPath(name)));
        return shown;
    };
    // The last recording: the key frame before its end, camera 4's.
    EXPECT_TRUE(shows(3, colours[3], "zezoz2-playback-last")) << program.errors();
    // Day 5 in the calendar, then camera 1's row at 14:00: that section's first picture, camera 1's.
    display.click(window->topLeft() + QPoint(77, 368));
    // The day's button turns to the selected (orange) face.
    bool daySelected = false;
    display.grabUntil(*window, [](const QImage& p) {
        const QRgb pixel = p.pixel(70, 363);
        return qRed(pixel) > 180 && qGreen(pixel) > 100 && qGreen(pixel) < 190 && qBlue(pixel) < 100;
    }, daySelected);
    EXPECT_TRUE(daySelected);
    // The day's table comes with its slices; until then a click in it finds no recording. The table begins
    // at x 248 and its 768 pixels hold the day: 32 an hour.
    bool clicked = false;
    for (int attempt = 0; attempt < 20 && !clicked; ++attempt) {
        display.click(window->topLeft() + QPoint(248 + 14 * 32, 351));
        bool shown = false;
        display.grabUntil(*window, [&](const QImage& p) { return near(p.pixel(tile(0)), colours[0]); }, shown,
                          std::chrono::milliseconds(500));
        clicked = shown;
    }
    display.grab(*window).save(QString::fromStdString(pngPath("zezoz2-playback-clicked")));
    EXPECT_TRUE(clicked) << program.errors();

    // Away from the time table, whose tooltip is a window of its own; then close, and Yes at the question.
    display.move(window->topLeft() + QPoint(600, 150));
    ASSERT_TRUE(display.waitFor([&] { return display.windowTitles().size() == 1; })) << program.errors();
    ASSERT_TRUE(closesWithYes(display, program, *window, "zezoz2-playback-close-question"));
    EXPECT_EQ(0, program.wait()) << program.errors();
}
