// The control hosted as a host would: created by ProgID, its window put into a host window, then Init,
// Cleanup and release, driven through dispatch.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <QImage>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <thread>

#include "platform/com/Bstr.h"
#include "platform/com/ControlSite.h"
#include "platform/com/Stream.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDir.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "tests/zirovezo/HostedControl.h"
#include "zirovezo/ControlProfile.h"
#include "zirovezo/ControlResources.h"
#include "support/ProcessThreads.h"

using namespace platform::com;

namespace {

constexpr DISPID kLayout = 0x7;
constexpr DISPID kBackgroundColor = 0x8;
constexpr DISPID kBorderColor = 0xC;
constexpr DISPID kDragDroppable = 0x16;
constexpr DISPID kAudioVolume = 0x10;
constexpr DISPID kCameraClicked = 0x1;
constexpr DISPID kInit = 0x100;
constexpr DISPID kCleanup = 0x101;

int32_t threadCount() { return static_cast<int32_t>(threadsOfProcess()); }

class ControlLifecycle : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", _folder.path().c_str(), 1);
        ASSERT_EQ(regsvr(DVR_TEST_ZIROVEZO), 0);
        ASSERT_TRUE(_host.create(L"", L"", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE,
                                 platform::gfx::CRect(0, 0, 320, 240), nullptr, 0));
    }

    // A control in the host window, before Init.
    void host(ControlSite& site) {
        ASSERT_EQ(site.create(std::wstring(L"ZIROVEZO.ZirovezoCtrl.1")), S_OK);
        ASSERT_EQ(site.put(kBackgroundColor, Variant::ui4(0xFF202020u)), S_OK);
        ASSERT_EQ(site.put(kBorderColor, Variant::ui4(0xFF00FF00u)), S_OK);
        ASSERT_EQ(site.createWindow(_host.getSafeHwnd(), 1, 0, 0, 320, 240), S_OK);
        ASSERT_NE(site.window(), 0u);
    }

    bool init(ControlSite& site, int16_t mode) {
        Variant result;
        EXPECT_EQ(site.call(kInit, {Variant::i2(mode)}, &result), S_OK);
        return result.vt == VT_BOOL && result.boolVal == VARIANT_TRUE;
    }

    // GetScreenshot's stream, from the IDispatch slot it is passed in.
    static ComPtr<IStream> screenshot(ControlSite& site) {
        IDispatch* slot = nullptr;
        Variant out;
        out.vt = VT_BYREF | VT_DISPATCH;
        out.ppdispVal = &slot;
        ComPtr<IStream> stream;
        EXPECT_EQ(site.call(0x114, {out}), S_OK);
        if (!slot) return stream;
        EXPECT_EQ(slot->QueryInterface(IID_IStream, stream.putVoid()), S_OK);
        slot->Release();
        return stream;
    }

    static std::vector<uint8_t> readAll(IStream& stream) {
        EXPECT_EQ(stream.Seek(0, 0, nullptr), S_OK);
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        uint32_t read = 0;
        while (SUCCEEDED(stream.Read(buffer, sizeof buffer, &read)) && read > 0) {
            bytes.insert(bytes.end(), buffer, buffer + read);
        }
        return bytes;
    }

    QImage shown() {
        for (int i = 0; i < 5; ++i) platform::ui::pumpMessages();
        return _host.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    TempDir _folder;
    platform::ui::CWnd _host;
};

TEST_F(ControlLifecycle, InitBuildsTheScreenInEveryModeAndLayout) {
    for (int16_t mode : {1, 2}) {
        for (int32_t layout = 0; layout < 8; ++layout) {
            ControlSite site;
            host(site);
            ASSERT_EQ(site.put(kLayout, Variant::i4(layout)), S_OK);
            ASSERT_TRUE(init(site, mode)) << mode;
            const QImage image = shown();
            image.save(QString::fromStdString(
                pngPath("control-mode" + std::to_string(mode) + "-layout" + std::to_string(layout))));
            // The background colour fills the tiles; a border line marks their edges.
            int background = 0;
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x) background += (image.pixel(x, y) & 0xFFFFFF) == 0x202020u;
            EXPECT_GT(background, 320 * 240 / 2) << mode << " " << layout;
            bool border = false;
            for (int x = 0; x < 320 && !border; ++x) border = (image.pixel(x, 120) & 0xFFFFFF) == 0x00FF00u;
            EXPECT_TRUE(border) << mode << " " << layout;
        }
    }
}

TEST_F(ControlLifecycle, InitNeedsTheWindowAndCleanupTwiceIsHarmless) {
    ControlSite site;
    ASSERT_EQ(site.create(std::wstring(L"ZIROVEZO.ZirovezoCtrl.1")), S_OK);
    EXPECT_FALSE(init(site, 2));
    ASSERT_EQ(site.createWindow(_host.getSafeHwnd(), 1, 0, 0, 320, 240), S_OK);
    ASSERT_TRUE(init(site, 2));
    EXPECT_EQ(site.call(kCleanup), S_OK);
    EXPECT_EQ(site.call(kCleanup), S_OK);
    // A cleaned-up control can be initialised again; its window then goes with the release.
    EXPECT_TRUE(init(site, 2));
    site.release();
    shown();
}

TEST_F(ControlLifecycle, ProcessServicesLiveUntilTheLastControlGoes) {
    auto first = std::make_unique<ControlSite>();
    ControlSite second;
    host(*first);
    host(second);
    ASSERT_NE(alcGetCurrentContext(), nullptr);
    ASSERT_TRUE(init(*first, 2));
    ASSERT_TRUE(init(second, 2));
    first.reset();
    EXPECT_NE(alcGetCurrentContext(), nullptr);
    EXPECT_TRUE(platform::ui::isWindow(second.window()));
    second.release();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

// The full build runs the live client's, the remote playback client's and the setup client's dispatchers
// from Init to Cleanup; the second build none of them. The clients' media threads start with their queues'
// first records, so no session starts none. Without sessions both rates are 0.
TEST_F(ControlLifecycle, OnlyTheFullBuildRunsTheNetworkClients) {
    ASSERT_EQ(regsvr(DVR_TEST_ZIROVEZO2), 0);
    std::map<std::wstring, int32_t> added;
    for (const wchar_t* progId : {L"ZIROVEZO.ZirovezoCtrl.1", L"ZIROVEZO.ZirovezoCtrl2.1"}) {
        ControlSite site;
        ASSERT_EQ(site.create(std::wstring(progId)), S_OK);
        ASSERT_EQ(site.createWindow(_host.getSafeHwnd(), 1, 0, 0, 320, 240), S_OK);
        const int32_t before = threadCount();
        ASSERT_TRUE(init(site, 2));
        added[progId] = threadCount() - before;
        for (DISPID rate : {0x115, 0x116}) {
            Variant bps;
            ASSERT_EQ(site.call(rate, {}, &bps), S_OK);
            EXPECT_EQ(bps.vt, VT_R8);
            EXPECT_EQ(bps.dblVal, 0.0);
        }
        EXPECT_EQ(site.call(kCleanup), S_OK);
        EXPECT_TRUE(threadsFallTo(static_cast<size_t>(before))) << "a client thread outlives Cleanup";
    }
    EXPECT_GE(added[L"ZIROVEZO.ZirovezoCtrl.1"] - added[L"ZIROVEZO.ZirovezoCtrl2.1"], 3);
    EXPECT_LT(added[L"ZIROVEZO.ZirovezoCtrl2.1"], 33 + 1 + 5);
}

// Init clamps the volume to 0 ... 100 and sets the listener's gain to volume / 50; later volumes too.
TEST_F(ControlLifecycle, InitSetsTheGainOfTheClampedVolume) {
    const struct {
        int16_t volume;
        int16_t stored;
        float gain;
    } cases[] = {{150, 100, 2.0f}, {-5, 0, 0.0f}, {25, 25, 0.5f}};
    for (const auto& c : cases) {
        ControlSite site;
        host(site);
        ASSERT_EQ(site.put(kAudioVolume, Variant::i2(c.volume)), S_OK);
        ASSERT_TRUE(init(site, 2));
        float gain = -1.0f;
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(gain, c.gain) << c.volume;
        Variant volume;
        ASSERT_EQ(site.get(kAudioVolume, volume), S_OK);
        EXPECT_EQ(volume.iVal, c.stored) << c.volume;
        // Once the player exists, the property is clamped as it is set.
        ASSERT_EQ(site.put(kAudioVolume, Variant::i2(static_cast<int16_t>(c.volume + 100))), S_OK);
        ASSERT_EQ(site.get(kAudioVolume, volume), S_OK);
        EXPECT_EQ(volume.iVal, std::clamp(c.volume + 100, 0, 100)) << c.volume;
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(gain, float(std::clamp(c.volume + 100, 0, 100)) / 50.0f) << c.volume;
    }
}

// A layout change restarts the icon animator: its thread is there again, and only once.
TEST_F(ControlLifecycle, LayoutChangesKeepOneIconAnimator) {
    // Counted by the threads' own start and finish lines: the network clients' threads come and go apart.
    DebugCapture capture;
    const auto animators = [&] {
        int32_t running = 0;
        for (const std::string& line : capture.writes()) {
            if (line.find("\"AnimatedIconOSD::Animator\"") == std::string::npos) continue;
            if (line.rfind("Starting thread", 0) == 0) ++running;
            if (line.rfind("Finishing thread", 0) == 0) --running;
        }
        return running;
    };
    const auto settlesAtOne = [&] {
        for (int i = 0; i < 200 && animators() != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return animators() == 1;
    };
    ControlSite site;
    host(site);
    ASSERT_TRUE(init(site, 2));
    EXPECT_TRUE(settlesAtOne());
    for (int32_t layout : {0, 5, 1, 3}) {
        ASSERT_EQ(site.put(kLayout, Variant::i4(layout)), S_OK);
        EXPECT_TRUE(settlesAtOne()) << layout << ": " << animators();
    }
    shown();
}

// Left presses over tiles fire CameraClicked; a drag of more than 5 pixels onto another tile swaps them.
TEST_F(ControlLifecycle, ClicksAndTileDrops) {
    struct Case {
        const char* name;
        bool dragDroppable;
        QPoint to;
        std::vector<int32_t> clicked;
        bool dropped;
    };
    const QImage dropCursor = zirovezo::controlCursorImage(1);
    const QPoint tile3(280, 30);
    const QPoint tile7(280, 90);
    const Case cases[] = {
        {"click", false, tile3, {3}, false},
        {"drop onto 7", true, tile7, {3, 7}, true},
        {"drag not allowed", false, tile7, {3}, false},
        {"five pixels", true, tile3 + QPoint(5, 5), {3}, false},
        {"back onto itself", true, tile3 + QPoint(20, 0), {3}, false},
        {"outside the tiles", true, QPoint(330, 30), {3}, false},
    };
    for (const Case& c : cases) {
        ControlSite site;
        host(site);
        ASSERT_EQ(site.put(kDragDroppable, Variant::boolean(c.dragDroppable)), S_OK);
        std::vector<int32_t> clicked;
        site.onEvent(kCameraClicked, [&clicked](const ControlSite::EventArgs& args) { clicked.push_back(args[0]->iVal); });
        ASSERT_EQ(site.advise(), S_OK);
        ASSERT_TRUE(init(site, 2));
        shown();
        QWidget* control = platform::ui::CWnd::fromHandle(site.window())->widget();
        QTest::mousePress(control, Qt::LeftButton, {}, tile3);
        // Two moves: the first starts the drag, the second marks the target.
        QTest::mouseMove(control, (tile3 + c.to) / 2);
        QTest::mouseMove(control, c.to);
        // Over a tile that takes the drop the control's own cursor shows, outside every tile the no-entry one.
        if (c.dropped) {
            EXPECT_EQ(control->cursor().shape(), Qt::BitmapCursor) << c.name;
            EXPECT_EQ(control->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                      dropCursor.convertToFormat(QImage::Format_ARGB32));
            EXPECT_EQ(control->cursor().hotSpot(), QPoint(0, 0));
        } else if (c.dragDroppable && c.to.x() > 320) {
            EXPECT_EQ(control->cursor().shape(), Qt::ForbiddenCursor) << c.name;
        }
        QTest::mouseRelease(control, Qt::LeftButton, {}, c.to);
        const QImage after = shown();
        EXPECT_EQ(clicked, c.clicked) << c.name;
        if (c.dropped) after.save(QString::fromStdString(pngPath("control-dropped-3-onto-7")));
    }
}

TEST_F(ControlLifecycle, GeneralMethods) {
    ControlSite site;
    host(site);
    ASSERT_TRUE(init(site, 2));
    Variant result;
    ASSERT_EQ(site.call(0x102, {}, &result), S_OK);
    EXPECT_EQ(bstrText(result.bstrVal), L"1.0.0.229");
    for (int16_t camera : {-1, 0, 64}) {
        Variant connected;
        ASSERT_EQ(site.call(0x105, {Variant::i2(camera)}, &connected), S_OK);
        EXPECT_EQ(connected.boolVal, VARIANT_FALSE) << camera;
    }
    // Drag feedback: the tile under the point, -1 outside every tile.
    const struct {
        int32_t x, y;
        int16_t tile;
    } drags[] = {{280, 90, 7}, {10, 10, 0}, {400, 10, -1}};
    for (const auto& d : drags) {
        Variant tile;
        ASSERT_EQ(site.call(0x112, {Variant::i4(d.x), Variant::i4(d.y)}, &tile), S_OK);
        EXPECT_EQ(tile.iVal, d.tile) << d.x << "," << d.y;
    }
    Variant stopped;
    ASSERT_EQ(site.call(0x113, {Variant::boolean(true), Variant::i4(280), Variant::i4(90)}, &stopped), S_OK);
    EXPECT_EQ(stopped.iVal, 7);
    // Message windows stay hidden while messages are not visible, and do not come back with the property.
    ASSERT_EQ(site.put(0x14, Variant::boolean(false)), S_OK);
    ASSERT_EQ(site.call(0x10E, {Variant::text(L"Hidden"), Variant::ui4(0)}), S_OK);
    ASSERT_EQ(site.put(0x14, Variant::boolean(true)), S_OK);
    shown();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != _host.widget()) {
            EXPECT_FALSE(top->isVisible());
        }
    }
    ASSERT_EQ(site.call(0x10E, {Variant::text(L"Shown"), Variant::ui4(0)}), S_OK);
    int visible = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) visible += top != _host.widget() && top->isVisible();
    EXPECT_EQ(visible, 1);
    Variant bps;
    ASSERT_EQ(site.call(0x115, {}, &bps), S_OK);
    EXPECT_EQ(bps.dblVal, 0.0);

    // The screenshot is a PNG of the client size that shows what the window shows; a stream the host holds
    // keeps its picture when the next screenshot is taken.
    const QImage window = shown();
    ComPtr<IStream> held = screenshot(site);
    ASSERT_TRUE(held);
    const std::vector<uint8_t> first = readAll(*held.get());
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(first.data(), int(first.size()), "PNG"));
    EXPECT_EQ(picture.size(), QSize(320, 240));
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), window);
    picture.save(QString::fromStdString(pngPath("control-screenshot")));
    ASSERT_EQ(site.put(kLayout, Variant::i4(0)), S_OK);
    shown();
    ComPtr<IStream> next = screenshot(site);
    ASSERT_TRUE(next);
    EXPECT_NE(readAll(*next.get()), first);
    EXPECT_EQ(readAll(*held.get()), first);
}

// The boards show the control's own images: the speed of a playback and the turning animation.
TEST_F(ControlLifecycle, BoardsShowTheControlsImages) {
    ControlSite site;
    host(site);
    ASSERT_EQ(site.put(0x4, Variant::i2(255)), S_OK);
    ASSERT_TRUE(init(site, 2));
    const struct {
        DISPID show;
        std::vector<Variant> args;
        const char* png;
    } boards[] = {
        {0x117, {Variant::i2(-4), Variant::ui4(0)}, "control-playback-board"},
        {0x10C, {Variant::text(L"Connecting")}, "control-loading-board"},
    };
    for (const auto& board : boards) {
        ASSERT_EQ(site.call(board.show, board.args), S_OK);
        shown();
        QWidget* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != _host.widget() && top->isVisible()) window = top;
        }
        ASSERT_NE(window, nullptr) << board.png;
        const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(QString::fromStdString(pngPath(board.png)));
        // The images' light strokes lie on the board's black, never their magenta ground.
        int light = 0, magenta = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                light += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
                magenta += (pixel & 0xFFFFFF) == 0xFF00FFu;
            }
        }
        EXPECT_GT(light, 40) << board.png;
        EXPECT_EQ(magenta, 0) << board.png;
        window->hide();
    }
}

// A dewarping command stores its mode for the tile of the last right press; the menu's items show it.
TEST_F(ControlLifecycle, DewarpingCommandsFollowTheRightPressedTile) {
    ControlSite site;
    host(site);
    ASSERT_TRUE(init(site, 2));
    QWidget* control = platform::ui::CWnd::fromHandle(site.window())->widget();
    platform::ui::CMenu menu;
    menu.createPopupMenu();
    const uint32_t items[] = {32772, 32769, 32770, 32771};
    for (uint32_t item : items) menu.appendMenu(platform::ui::MF_STRING, item, L"item");
    auto checked = [&]() {
        platform::ui::sendMessage(site.window(), platform::ui::WM_INITMENUPOPUP, reinterpret_cast<uintptr_t>(&menu), 0);
        std::vector<uint32_t> on;
        for (uint32_t item : items) {
            const int previous = menu.checkMenuItem(item, platform::ui::MF_BYCOMMAND | platform::ui::MF_CHECKED);
            if (previous == static_cast<int>(platform::ui::MF_CHECKED)) on.push_back(item);
        }
        return on;
    };
    const QPoint tile3(280, 30), tile7(280, 90);
    QTest::mousePress(control, Qt::RightButton, {}, tile3);
    EXPECT_EQ(checked(), std::vector<uint32_t>{32772});
    platform::ui::sendMessage(site.window(), platform::ui::WM_COMMAND, 32770, 0);
    EXPECT_EQ(checked(), std::vector<uint32_t>{32770});
    QTest::mousePress(control, Qt::RightButton, {}, tile7);
    EXPECT_EQ(checked(), std::vector<uint32_t>{32772});
    platform::ui::sendMessage(site.window(), platform::ui::WM_COMMAND, 32771, 0);
    QTest::mousePress(control, Qt::RightButton, {}, tile3);
    EXPECT_EQ(checked(), std::vector<uint32_t>{32770});
}

// Full screen covers the monitor the control is on (the test runs on two, screens.json) and ends on a key, a
// left or a right press over its picture, not on the wheel or the middle button; the control's window has its
// screen back afterwards.
TEST_F(ControlLifecycle, FullScreenCoversTheControlsMonitorUntilAKeyOrPress) {
    const struct {
        platform::gfx::CRect host;
        QRect monitor;
        const char* ending;
    } cases[] = {
        {platform::gfx::CRect(0, 0, 320, 240), QRect(0, 0, 1920, 1080), "key"},
        {platform::gfx::CRect(2000, 100, 2320, 340), QRect(1920, 0, 1280, 1024), "left"},
        {platform::gfx::CRect(2000, 100, 2320, 340), QRect(1920, 0, 1280, 1024), "right"},
    };
    for (const auto& c : cases) {
        _host.moveWindow(c.host, true);
        ControlSite site;
        host(site);
        ASSERT_TRUE(init(site, 2));
        QRect covered;
        bool stayed = false;
        const std::string how = c.ending;
        QTimer::singleShot(50, [&] {
            QWidget* full = QApplication::activeModalWidget();
            if (!full) return;
            covered = full->geometry();
            for (int i = 0; i < 5; ++i) platform::ui::pumpMessages();
            // Presses land on the picture control that fills the window.
            QWidget* picture = full->childAt(100, 100);
            QWidget* target = picture ? picture : full;
            QTest::mouseClick(target, Qt::MiddleButton, {}, QPoint(10, 10));
            QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
            stayed = QApplication::activeModalWidget() == full;
            full->grab().save(QString::fromStdString(pngPath(std::string("control-full-screen-") + how)));
            if (how == "key") QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : full,
                                              Qt::Key_Space);
            else QTest::mousePress(target, how == "left" ? Qt::LeftButton : Qt::RightButton, {}, QPoint(100, 100));
        });
        ASSERT_EQ(site.call(0x110), S_OK);
        EXPECT_EQ(covered, c.monitor) << how;
        EXPECT_TRUE(stayed) << how;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << how;
        const QImage image = shown();
        int background = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) background += (image.pixel(x, y) & 0xFFFFFF) == 0x202020u;
        EXPECT_GT(background, 320 * 240 / 2) << how;
    }
}

TEST(ControlProfile, TraceSwitchAndLookFolder) {
    struct Case {
        const char* text;  // nullptr: no file
        bool trace;
        const char* lnf;
    };
    const Case cases[] = {
        {nullptr, false, ""},
        {"[ZEZOZ2]\nTRACE=true\nLnf=Dark\n", true, "Dark"},
        {"[zezoz2]\ntrace=TRUE\n", true, ""},
        {"[ZEZOZ2]\nTRACE=True\n", false, ""},
        {"[ZEZOZ2]\nTRACE=1\n", false, ""},
        {"[ZEZOZ2]\nTRACE=yes\n", false, ""},
        {"[ZEZOZ2]\nTRACE=\n", false, ""},
        {"[OTHER]\nTRACE=true\n", false, ""},
    };
    for (const Case& c : cases) {
        TempDir folder;
        const std::string path = zirovezo::controlIniPath(folder.path());
        if (c.text) std::ofstream(path) << c.text;
        EXPECT_EQ(zirovezo::readTraceSwitch(path), c.trace) << (c.text ? c.text : "no file");
        EXPECT_EQ(zirovezo::readLnfName(path), c.lnf) << (c.text ? c.text : "no file");
    }
}

} // namespace

// A host that gave the control's window a new size posts the relayout message (the backup player does when
// its timeline shows or hides): the control lays its screen out again for the window and draws the whole
// wall anew, tiles and grid, in either drawing mode.
TEST_F(ControlLifecycle, TheRelayoutMessageRedrawsTheWholeWall) {
    constexpr uint32_t kRelayout = 0x4C8;
    for (int16_t mode : {1, 2}) {
        ControlSite site;
        host(site);
        ASSERT_EQ(site.put(kLayout, Variant::i4(3)), S_OK);
        ASSERT_TRUE(init(site, mode));
        platform::ui::CWnd* control = platform::ui::CWnd::fromHandle(site.window());
        ASSERT_NE(control, nullptr);
        control->moveWindow(platform::gfx::CRect(0, 0, 320, 200), true);
        platform::ui::postMessage(site.window(), kRelayout, 0, 0);
        const QImage image = shown();
        image.save(QString::fromStdString(pngPath("control-relayout-mode" + std::to_string(mode))));
        int background = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) background += (image.pixel(x, y) & 0xFFFFFF) == 0x202020u;
        EXPECT_GT(background, 320 * 200 / 2) << mode;
        // The grid's lines between the four rows of tiles, 50 pixels each.
        for (int row = 1; row < 4; ++row) {
            bool border = false;
            for (int y = row * 50 - 2; y <= row * 50 + 1 && !border; ++y) {
                border = (image.pixel(100, y) & 0xFFFFFF) == 0x00FF00u;
            }
            EXPECT_TRUE(border) << mode << " row " << row;
        }
    }
}
