// The control hosted as a host would: created by ProgID, its window put into a host window, then Init,
// Cleanup and release, driven through dispatch.
#include <gtest/gtest.h>

#include <AL/alc.h>
#include <QImage>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/wait.h>

#include "platform/com/Bstr.h"
#include "platform/com/ControlSite.h"
#include "platform/com/Stream.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "tests/support/TempDir.h"
#include "tests/zirovezo/HostedControl.h"
#include "zirovezo/ControlProfile.h"

using namespace platform::com;

namespace {

constexpr DISPID kLayout = 0x7;
constexpr DISPID kBackgroundColor = 0x8;
constexpr DISPID kBorderColor = 0xC;
constexpr DISPID kDragDroppable = 0x16;
constexpr DISPID kCameraClicked = 0x1;
constexpr DISPID kInit = 0x100;
constexpr DISPID kCleanup = 0x101;

int32_t threadCount() {
    int32_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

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

// The full build runs the live client (its dispatcher and 34 media threads), the remote playback client (its
// dispatcher and 33 media threads) and the setup client's dispatcher from Init to Cleanup; the second build
// none of them. Without sessions both rates are 0.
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
        EXPECT_LE(threadCount(), before) << "a client thread outlives Cleanup";
    }
    EXPECT_GE(added[L"ZIROVEZO.ZirovezoCtrl.1"] - added[L"ZIROVEZO.ZirovezoCtrl2.1"], 1 + 34 + 1 + 33 + 1);
    EXPECT_LT(added[L"ZIROVEZO.ZirovezoCtrl2.1"], 5);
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

    // The screenshot is a PNG of the client size.
    shown();
    IDispatch* slot = nullptr;
    Variant out;
    out.vt = VT_BYREF | VT_DISPATCH;
    out.ppdispVal = &slot;
    ASSERT_EQ(site.call(0x114, {out}), S_OK);
    ASSERT_NE(slot, nullptr);
    ComPtr<IStream> stream;
    ASSERT_EQ(slot->QueryInterface(IID_IStream, stream.putVoid()), S_OK);
    slot->Release();
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    uint32_t read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0) {
        bytes.insert(bytes.end(), buffer, buffer + read);
    }
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(bytes.data(), int(bytes.size()), "PNG"));
    EXPECT_EQ(picture.size(), QSize(320, 240));
    picture.save(QString::fromStdString(pngPath("control-screenshot")));
}

// Full screen covers the control's monitor and ends on a key, a left or a right press, not on the wheel or
// the middle button; the control's window has its screen back afterwards.
TEST_F(ControlLifecycle, FullScreenCoversTheMonitorUntilAKeyOrPress) {
    ControlSite site;
    host(site);
    ASSERT_TRUE(init(site, 2));
    const QRect monitor = _host.widget()->screen()->geometry();
    for (const char* ending : {"key", "left", "right"}) {
        QRect covered;
        bool stayedOnWheel = false;
        std::string how = ending;
        QTimer::singleShot(50, [&] {
            QWidget* full = QApplication::activeModalWidget();
            if (!full) return;
            covered = full->geometry();
            QTest::mouseClick(full, Qt::MiddleButton, {}, QPoint(10, 10));
            QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(full, &wheel);
            stayedOnWheel = QApplication::activeModalWidget() == full;
            for (int i = 0; i < 5; ++i) platform::ui::pumpMessages();
            full->grab().save(QString::fromStdString(pngPath("control-full-screen")));
            if (how == "key") QTest::keyClick(full, Qt::Key_Space);
            else QTest::mousePress(full, how == "left" ? Qt::LeftButton : Qt::RightButton, {}, QPoint(100, 100));
        });
        ASSERT_EQ(site.call(0x110), S_OK);
        EXPECT_EQ(covered, monitor) << ending;
        EXPECT_TRUE(stayedOnWheel) << ending;
    }
    const QImage image = shown();
    int background = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) background += (image.pixel(x, y) & 0xFFFFFF) == 0x202020u;
    EXPECT_GT(background, 320 * 240 / 2);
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
