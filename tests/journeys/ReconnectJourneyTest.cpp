// Recorders that cannot be reached or go away, met as a user meets them: a stored site connected from the
// site tree's menu on a port where nothing listens, a recorder stopped and started again under live view,
// and a recorder that takes the connection and never answers the login, alone and inside a live sequence.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "MainFolder.h"
#include "MainJourney.h"
#include "appdata/Setup.h"
#include "appdata/SetupDatabase.h"
#include "appdata/SetupKeys.h"
#include "appdata/Sequence.h"
#include "appdata/SequenceGroup.h"
#include "appdata/SequencesContainer.h"
#include "appdata/SiteContainer.h"
#include "protocol/PacketType.h"
#include "protocol/session/SessionAliveChecker.h"
#include "support/net/ClosedPort.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"
#include "zirovezo/LiveReconnection.h"

namespace {
namespace fs = std::filesystem;

// The toolbar's connect and disconnect button, at the window's top left with or without the left panel.
const QPoint kConnectButton(112, 4);

// Stores the site of 16 cameras at the port of 127.0.0.1, logging in by itself; its id.
UniqueID storeSite(SiteContainer& sites, const std::string& name, uint16_t port) {
    auto site = std::make_unique<Site>();
    site->setName(name);
    site->setAddress("127.0.0.1");
    site->setLivePort(port);
    site->setCameraCount(16);
    site->setCredentials("admin", true, "1234");
    const UniqueID id = site->getId();
    sites.add(site);
    return id;
}

// The program folder with the stored site "Front" at the port and the reconnection setting as given.
class SiteFolder : public MainFolder {
public:
    SiteFolder(uint16_t port, bool reconnectable) {
        const std::string data = root.file("data") + "/bin";
        fs::create_directories(data);
        SiteContainer& sites = *SiteContainer::getInstance();
        sites.open(data + "/app.db", false);
        storeSite(sites, "Front", port);
        sites.close();
        Setup& setup = *Setup::getInstance();
        setup.open(data + "/setup.db");
        {
            SetupBatch batch(setup);
            batch.database().setBool(kSetupLiveReconnectable, reconnectable);
            batch.commit(0);
        }
        setup.close();
    }
};

// The program folder with the stored sites "Front" and "Back" at their ports and the named sequence "Tour"
// of both, Front first, with its dwell in seconds.
class SequenceFolder : public MainFolder {
public:
    SequenceFolder(uint16_t front, uint16_t back, int32_t dwell) {
        const std::string data = root.file("data") + "/bin";
        fs::create_directories(data);
        auto tour = std::make_unique<SequenceGroup>();
        tour->setName("Tour");
        tour->setTime(dwell);
        SiteContainer& sites = *SiteContainer::getInstance();
        sites.open(data + "/app.db", false);
        tour->addEntry({kSequenceSite, storeSite(sites, "Front", front)});
        tour->addEntry({kSequenceSite, storeSite(sites, "Back", back)});
        sites.close();
        SequencesContainer& sequences = *SequencesContainer::getInstance();
        sequences.open(data + "/app.db");
        sequences.add(tour);
        sequences.close();
    }
};

// A theme image of the program folder.
QImage themeImage(const std::string& file) {
    return QImage(QString::fromStdString(std::string(JOURNEY_RESOURCES_DIR) + "/lnf/zezoz2/" + file))
        .convertToFormat(QImage::Format_RGB32);
}

// How far apart two pictures of one size are: the mean difference of their channels.
double distance(const QImage& a, const QImage& b) {
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            total +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return total / (3.0 * a.width() * a.height());
}

// How many pixels of the rectangle of the picture the test holds.
int count(const QImage& picture, const QRect& rect, const std::function<bool(QRgb)>& test) {
    int found = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            found += test(picture.pixel(x, y));
        }
    }
    return found;
}

// The main program, logged in, its left panel open on the site tree with "Front" in its first row.
class MainProgram {
public:
    MainProgram(XDisplay& display, const std::string& x, const MainFolder& folder)
        : _display(display), _program(folder.bin() + "/Zezoz2", {}, options(x, folder)) {}

    // Logged in, the main window as it opens.
    ::testing::AssertionResult opensTheMainWindow() {
        if (::testing::AssertionResult in = logsIn(_display, _program); !in) {
            return in;
        }
        _window = _display.waitForWindow("QUVEL");
        return _window ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << "no main window: " << _program.errors();
    }

    ::testing::AssertionResult opensTheSiteTree() {
        if (::testing::AssertionResult open = opensTheMainWindow(); !open) {
            return open;
        }
        const auto closed = _window;
        // The tab on the window's edge opens the panel, which widens the window to its left.
        _display.click(closed->topLeft() + QPoint(3, 310));
        const bool listed = shows("reconnect-site-tree", [&](const QImage& p) {
            return p.width() > closed->width() &&
                   count(p, QRect(30, 117, 80, 1), [](QRgb c) { return qGray(c) > 150; }) > 3;
        });
        _panel = _window->width() - closed->width();
        return listed ? ::testing::AssertionSuccess()
                      : ::testing::AssertionFailure() << "no site in the tree";
    }

    // The first entry of the site's menu.
    void connectFromTheTree() {
        const size_t windows = _display.windowTitles().size();
        _display.click(_window->topLeft() + QPoint(60, 117), 3);
        _display.waitFor([&] { return _display.windowTitles().size() > windows; }, std::chrono::seconds(5));
        _display.key("Down");
        _display.key("Return");
    }

    // The sequence button, at the toolbar's bottom centre, and a click on the first of the named sequences in
    // its menu, the window that it opens.
    void startTheFirstSequence() {
        const std::vector<QRect> before = _display.windowRects();
        const QPoint button(716 + (_window->width() - 1024) / 2 + 12, _window->height() - 36 + 12);
        _display.click(_window->topLeft() + button);
        std::optional<QRect> menu;
        _display.waitFor(
            [&] {
                for (const QRect& rect : _display.windowRects()) {
                    if (rect.width() > 1 && std::find(before.begin(), before.end(), rect) == before.end()) {
                        menu = rect;
                    }
                }
                return menu.has_value();
            },
            std::chrono::seconds(5));
        if (!menu) {
            return;
        }
        // Once the menu shows its entry's light text.
        bool drawn = false;
        _display.grabUntil(
            *menu, [](const QImage& p) { return count(p, p.rect(), [](QRgb c) { return qGray(c) > 180; }) > 3; },
            drawn);
        _display.click(menu->topLeft() + QPoint(menu->width() / 2, menu->height() / 2));
    }

    // The toolbar's connection button settles on its connect face (else its disconnect face).
    bool showsConnect(bool connect, const std::string& name) {
        static const QImage faces[] = {themeImage("main_140.png"), themeImage("main_144.png")};
        const QImage& wanted = faces[connect ? 0 : 1];
        const QImage& other = faces[connect ? 1 : 0];
        return shows(name, [&](const QImage& p) {
            const QImage button = p.copy(QRect(kConnectButton, wanted.size()));
            return distance(button, wanted) < 16 && distance(button, wanted) < distance(button, other);
        });
    }

    // The site's row in the tree settles on the connected site's mark (green), or on none.
    bool treeShowsConnected(bool connected, const std::string& name) {
        return shows(name, [&](const QImage& p) {
            const int green = count(p, QRect(8, 109, 40, 16), [](QRgb c) {
                return qGreen(c) > 150 && qRed(c) < 120 && qBlue(c) < 120;
            });
            return (green > 2) == connected;
        });
    }

    // Tile 0 of the 4 x 4 wall settles on the network mark of a tile that connects (its blue screen in the
    // tile's top right corner), or on none.
    bool tileShowsConnecting(bool connecting, const std::string& name) {
        return shows(name, [&](const QImage& p) {
            const int width = (p.width() - 16 - _panel) / 4;
            const QRect corner(8 + _panel + width - 28, 36, 28, 18);
            return (count(p, corner, [](QRgb c) { return near(c, 0x3C6EBE); }) >= 8) == connecting;
        });
    }

    bool wallShows(const std::string& name) { return tilesShow(_display, *_window, 4, 16, name, _panel); }

    // The toolbar's disconnect, and Yes at its question.
    void disconnectFromTheToolbar() {
        const size_t windows = _display.windowTitles().size();
        _display.click(_window->topLeft() + kConnectButton + QPoint(12, 12));
        _display.waitFor([&] { return _display.windowTitles().size() > windows; }, std::chrono::seconds(5));
        // Without a window manager the keys go to the window under the pointer: the box, in the middle.
        _display.move(_window->center());
        bool asked = false;
        _display.grabUntil(
            QRect(_window->center(), QSize(4, 4)), [](const QImage& p) { return qGray(p.pixel(1, 1)) > 180; },
            asked);
        _display.key("Return");
    }
    std::string errors() const { return _program.errors(); }

private:
    static XProgram::Options options(const std::string& x, const MainFolder& folder) {
        XProgram::Options options;
        options.display = x;
        options.environment = folder.environment();
        return options;
    }

    // Looks at the main window, found again at each look, until the check holds its picture; the last
    // picture is kept.
    bool shows(const std::string& name, const std::function<bool(const QImage&)>& check) {
        QImage last;
        bool held = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!held && std::chrono::steady_clock::now() < deadline) {
            if (const auto window = _display.waitForWindow("QUVEL", std::chrono::seconds(1))) {
                _window = window;
                last = _display.grab(*window);
                held = check(last);
            }
            if (!held) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        last.save(QString::fromStdString(pngPath(name)));
        return held;
    }

    XDisplay& _display;
    XProgram _program;
    std::optional<QRect> _window;
    int _panel = 0;
};

RecorderConfig sixteenCameras() {
    RecorderConfig config;
    config.cameraCount = 16;
    return config;
}

LiveStreamer::Options coloured() {
    LiveStreamer::Options options;
    options.colour = colourOf;
    return options;
}

} // namespace

// Nothing listens at the site's port: with reconnection on or off the attempt is told on the wall, the
// toolbar turns back to connect and the tree shows the site idle.
TEST(ReconnectJourneyTest, ASiteWhereNothingListensIsToldWithOrWithoutReconnection) {
    for (const bool reconnectable : {true, false}) {
        SCOPED_TRACE(reconnectable ? "reconnectable" : "not reconnectable");
        X11_JOURNEY_SERVER(server);
        XDisplay display(server->display());
        ASSERT_TRUE(display.connected());
        SiteFolder folder(closedPort(), reconnectable);
        MainProgram program(display, server->display(), folder);
        ASSERT_TRUE(program.opensTheSiteTree());
        program.connectFromTheTree();
        EXPECT_TRUE(
            display.waitForWindow("Front: No recorder is running at the address.", std::chrono::seconds(20)))
            << program.errors();
        const std::string name = std::string("reconnect-nothing-listens") + (reconnectable ? "" : "-off");
        EXPECT_TRUE(program.showsConnect(true, name)) << program.errors();
        EXPECT_TRUE(program.treeShowsConnected(false, name + "-tree"));
    }
}

// The recorder stops under live view: the wall tells it and shows its tiles connecting, the toolbar keeps
// its disconnect and the tree shows the site idle; the recorder starts again and its pictures come back.
TEST(ReconnectJourneyTest, ARecorderStoppedAndStartedAgainUnderLiveViewComesBack) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    std::optional<RecorderSimulator> recorder(std::in_place, sixteenCameras());
    std::optional<LiveStreamer> stream(std::in_place, *recorder, coloured());
    const uint16_t port = recorder->port();
    SiteFolder folder(port, true);
    MainProgram program(display, server->display(), folder);
    ASSERT_TRUE(program.opensTheSiteTree());
    program.connectFromTheTree();
    ASSERT_TRUE(program.wallShows("reconnect-live")) << program.errors();
    EXPECT_TRUE(program.treeShowsConnected(true, "reconnect-live-tree"));

    stream.reset();
    recorder.reset();
    EXPECT_TRUE(display.waitForWindow("Front: Disconnected.", std::chrono::seconds(20))) << program.errors();
    EXPECT_TRUE(program.tileShowsConnecting(true, "reconnect-connecting")) << program.errors();
    EXPECT_TRUE(program.showsConnect(false, "reconnect-connecting-toolbar"));
    EXPECT_TRUE(program.treeShowsConnected(false, "reconnect-connecting-tree"));

    // Made ready before it listens, as a recorder that restarts is.
    recorder.emplace(sixteenCameras(), port, 0x7F000001, RecorderSimulator::Start::Later);
    stream.emplace(*recorder, coloured());
    recorder->listen();
    EXPECT_TRUE(program.wallShows("reconnect-back")) << program.errors();
    EXPECT_TRUE(program.tileShowsConnecting(false, "reconnect-back-wall"));
    EXPECT_TRUE(program.treeShowsConnected(true, "reconnect-back-tree"));
}

// The recorder takes the connection and never answers the login: the tiles show it connecting and the
// toolbar offers disconnect until the login's bound has passed; then the wall tells that the recorder does
// not respond, the toolbar turns back to connect and, a first connection, it is not tried again.
TEST(ReconnectJourneyTest, ARecorderThatNeverAnswersTheLoginIsToldWithinTheBound) {
    X11_JOURNEY_SERVER_MANAGED(server, XWindowManager::Openbox);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    RecorderConfig silent = sixteenCameras();
    silent.answerLogin = false;
    RecorderSimulator recorder(silent);
    SiteFolder folder(recorder.port(), true);
    MainProgram program(display, server->display(), folder);
    ASSERT_TRUE(program.opensTheSiteTree());
    program.connectFromTheTree();
    RecorderConnection* connection = recorder.connection(0, std::chrono::seconds(20));
    ASSERT_NE(connection, nullptr) << program.errors();
    ASSERT_TRUE(connection->waitForPackets(COMMON_MESSAGE_REQUEST_LOGIN, 1, std::chrono::seconds(20)));
    EXPECT_TRUE(program.tileShowsConnecting(true, "reconnect-silent-login")) << program.errors();
    EXPECT_TRUE(program.showsConnect(false, "reconnect-silent-login-toolbar"));

    const auto bound = std::chrono::milliseconds(SessionAliveChecker::kLoginBoundMs);
    EXPECT_TRUE(display.waitForWindow("Front: The recorder does not respond.", bound + std::chrono::seconds(10)))
        << program.errors();
    EXPECT_TRUE(program.showsConnect(true, "reconnect-silent-login-told")) << program.errors();
    EXPECT_TRUE(connection->waitForPeerClose(std::chrono::seconds(20)));
    EXPECT_TRUE(program.tileShowsConnecting(false, "reconnect-silent-login-told-wall"));
    EXPECT_TRUE(program.treeShowsConnected(false, "reconnect-silent-login-told-tree"));
    // Longer than the pause between the attempts for a lost site: none comes.
    EXPECT_EQ(recorder.connection(1, std::chrono::milliseconds(LiveReconnection::kPause + 1000)), nullptr);
}

// A live sequence of a recorder that never answers the login and one that streams, 3 s each: the first
// entry is left when its dwell ends, well before the login's bound, and the second shows its pictures.
TEST(ReconnectJourneyTest, ASequenceMovesOnFromARecorderThatNeverAnswersTheLoginOnTime) {
    X11_JOURNEY_SERVER_MANAGED(server, XWindowManager::Openbox);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    RecorderConfig silent = sixteenCameras();
    silent.answerLogin = false;
    RecorderSimulator front(silent);
    RecorderSimulator back(sixteenCameras());
    LiveStreamer stream(back, coloured());
    constexpr int32_t kDwell = 3;
    SequenceFolder folder(front.port(), back.port(), kDwell);
    MainProgram program(display, server->display(), folder);
    ASSERT_TRUE(program.opensTheMainWindow());
    program.startTheFirstSequence();
    RecorderConnection* asked = front.connection(0, std::chrono::seconds(20));
    ASSERT_NE(asked, nullptr) << program.errors();
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_NE(back.connection(0, std::chrono::seconds(20)), nullptr) << program.errors();
    const auto next = std::chrono::steady_clock::now() - shown;
    EXPECT_GE(next, std::chrono::seconds(kDwell) - std::chrono::milliseconds(500));
    EXPECT_LT(next, std::chrono::milliseconds(SessionAliveChecker::kLoginBoundMs) - std::chrono::seconds(1))
        << "the dwell waited for the login";
    EXPECT_TRUE(asked->waitForPeerClose(std::chrono::seconds(5)));
    EXPECT_TRUE(program.wallShows("sequence-after-silent-entry")) << program.errors();
}
