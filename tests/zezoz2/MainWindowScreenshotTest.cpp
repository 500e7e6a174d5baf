// The real application, logged in as the default operator: the screenshot command over a simulated recorder's
// live pictures, saved through its dialog, and the edition's splash at start, closed by a key that goes no
// further.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <filesystem>

#include "fixtures/ProgramFixture.h"
#include "fixtures/StoredRecords.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/SiteContainer.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "support/FileText.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "platform/ui/Monitors.h"
#include "zezoz2/dialogs/logs/DebugDialog.h"
#include "zezoz2/ReplicaDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/ScreenshotDialog.h"
#include "zezoz2/dialogs/SplashWindow.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

using platform::gfx::CRect;
namespace fs = std::filesystem;

namespace {
constexpr uint32_t kCameraColour = 0x30C060;

Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

// Serves the program's events, sleeping in the event loop between them, until the condition holds.
bool waitFor(const std::function<bool()>& done, int milliseconds = 10000) {
    // The condition is tested before the deadline on each turn, so one that already holds succeeds
    // at once, and one that came true during the last wait still counts after the time is up.
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        platform::ui::pumpMessages();
    }
    return true;
}

// Compares red, green and blue separately and ignores alpha. Each may differ by up to 28, which
// leaves room for lossy picture coding: for the camera's green of 0xC0, or 192, values from 164 to
// 220 pass.
bool near(QRgb pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 28) {
            return false;
        }
    }
    return true;
}

// Detects the format from the file's bytes, so a wrong format under a .jpeg name is noticed. A
// file that cannot be opened gives an empty string, which matches no format.
std::string contentFormat(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? QImageReader::imageFormat(&file).toStdString() : std::string();
}

bool loggedIn() {
    return !Authorizer::getInstance()->user().getName().empty();
}

class MainWindowScreenshotTest : public ProgramFixture {
protected:
    // The program folder's theme under another edition's brand word.
    void setBrand(const std::string& brand) {
        const std::string path = bin() + "/lnf/zezoz2/Lnf.xml";
        std::string xml = readFileText(path);
        // The 13 characters are oem=" (5), DIVEZ11 (7) and the closing quote (1). The theme must
        // still hold exactly this text: otherwise find gives npos and replace throws, so a folder
        // already given another brand needs to be made afresh first.
        xml.replace(xml.find("oem=\"DIVEZ11\""), 13, "oem=\"" + brand + "\"");
        writeFileText(path, xml);
    }
    // A 160 x 90 splash: its left half opaque grey, its right half transparent.
    void writeSplash() {
        QImage picture(160, 90, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 80; ++x) {
                picture.setPixel(x, y, 0xFF808080);
            }
        }
        ASSERT_TRUE(picture.save(QString::fromStdString(bin() + "/lnf/zezoz2/splash.png"), "PNG"));
    }
};
} // namespace

TEST_F(MainWindowScreenshotTest, TheScreenshotOfTheLiveWallIsShownAtItsSizeAndSavedAsJpeg) {
    RecorderConfig config;
    config.cameraCount = 1;
    RecorderSimulator recorder(config);
    LiveStreamer::Options options;
    options.colour = [](int32_t) { return kCameraColour; };
    LiveStreamer stream(recorder, options);
    const std::string saved = _root.file("wall.jpeg");
    // Filled in while the program runs and checked after runProgram returns, so they are declared
    // outside the callbacks that capture them by reference.
    CRect viewer, area;
    QImage shown;
    bool dialogRan = false;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    // Kept as a lambda of its own because a failed ASSERT returns from it alone; the caller then
    // still closes the main window and the program can end.
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        auto site = localSite("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a02", "Front", recorder.port(), 1);
        ConnectionSiteItem item;
        item.site() = *site;
        ASSERT_TRUE(SiteContainer::getInstance()->add(site));
        platform::ui::sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE,
                                  reinterpret_cast<platform::ui::WPARAM>(&item), 0);
        // The & binds tighter than &&, so this reads as connected and bit 0, the only camera,
        // being streamed.
        ASSERT_TRUE(waitFor([&] { return window.connectionState() == Zezoz2Dlg::kConnected && stream.videoMask(0) & 1; }));
        // One camera on a 1 x 1 wall, once its picture is drawn.
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4108, 0);
        const platform::ui::CWnd* control = platform::ui::CWnd::fromHandle(window.control().window());
        ASSERT_NE(control, nullptr);
        viewer = control->getClientRect();
        // Being connected and streamed does not yet mean painted, so the control is grabbed again
        // and again until its middle pixel has the camera's colour.
        ASSERT_TRUE(waitFor([&] {
            const QImage wall = control->widget()->grab().toImage();
            return near(wall.pixel(wall.width() / 2, wall.height() / 2), kCameraColour);
        }));
        // The handler is registered before the screenshot command is sent, so it is in place when
        // the dialog opens.
        _driver.dialog<ScreenshotDialog>([&](ScreenshotDialog& dialog) {
            dialogRan = true;
            area = dialog.pictureArea();
            platform::ui::renderToPng(dialog, pngPath("MainWindowScreenshot"));
            // The dialog is rendered whole and read back, so the picture area's coordinates can
            // index this image directly.
            shown = QImage(QString::fromStdString(pngPath("MainWindowScreenshot")));
            EXPECT_TRUE(dialog.getDlgItem(ScreenshotDialog::kSaveButton)->isWindowEnabled());
            // The answer for the file dialog is prepared before the save command that asks for it.
            _driver.chooseFile(saved);
            dialog.windowProc(platform::ui::WM_COMMAND, ScreenshotDialog::kSaveButton, 0);
            dialog.endDialog(platform::ui::IDCANCEL);
        });
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, Zezoz2Dlg::kScreenshotCommand, 0);
    };
    _driver.finally(loggedIn, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    // Without this check a dialog that never opened would leave the area and the image at their
    // defaults, and the later failures would mislead.
    ASSERT_TRUE(dialogRan);
    EXPECT_EQ(area.size(), viewer.size()) << "the picture area is the viewer's picture";
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(near(shown.pixel(area.left + area.width() / 2, area.top + area.height() / 2), kCameraColour));
    EXPECT_EQ(contentFormat(saved), "jpeg");
    const QImage back(QString::fromStdString(saved));
    EXPECT_EQ(back.size(), QSize(viewer.width(), viewer.height()));
    // JPEG is lossy, so the saved colour is compared within the tolerance while the size above
    // must match exactly.
    EXPECT_TRUE(near(back.pixel(back.width() / 2, back.height() / 2), kCameraColour));
}

TEST_F(MainWindowScreenshotTest, TheEditionsSplashClosesOnAKeyThatDoesNotReachTheDebugSequence) {
    setBrand("DIVEZ11_Oakt");
    writeSplash();
    bool closedByKey = false;
    QImage shown;
    _driver.splash([&](CSplashWindow& splash) {
        platform::ui::renderToPng(splash, pngPath("MainWindowSplash"));
        shown = QImage(QString::fromStdString(pngPath("MainWindowSplash")));
        // Backspace, the debug sequence's first key, at the main window that starts beneath the splash.
        ASSERT_NE(ProgramState::mainWindow(), nullptr);
        // The key is sent to the main window's widget, not to the splash, so closing the splash
        // depends on the key being caught on its way there.
        QTest::keyClick(mainWindow().widget(), Qt::Key_Backspace);
        closedByKey = splash.isClosed() && CSplashWindow::current() == nullptr;
    });
    int debugDialogs = 0;
    // One for the whole sequence, one in case the splash's key counted.
    for (int i = 0; i < 2; ++i) {
        _driver.dialog<DebugDialog>([&](DebugDialog& dialog) {
            ++debugDialogs;
            dialog.endDialog(platform::ui::IDOK);
        });
    }
    // Starts at -1 so that a walk that never got this far fails the comparison with 0 at the end.
    int debugDialogsAfterThreeKeys = -1;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.finally(loggedIn, [&] {
        QWindow* window = mainWindow().widget()->windowHandle();
        // Had the splash's Backspace counted, these three would open the debug dialog.
        for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Delete}) {
            QTest::keyClick(window, key);
        }
        // Gives a debug dialog that was wrongly triggered and is still pending a chance to open
        // before the count is taken.
        for (int i = 0; i < 3; ++i) {
            platform::ui::pumpMessages();
        }
        debugDialogsAfterThreeKeys = debugDialogs;
        for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Home, Qt::Key_End, Qt::Key_Delete}) {
            QTest::keyClick(window, key);
        }
        EXPECT_TRUE(waitFor([&] { return debugDialogs > debugDialogsAfterThreeKeys; })) << "the whole sequence opens it";
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(_driver.splashes(), 1);
    EXPECT_TRUE(closedByKey);
    // Stops the test on a wrong size, so the pixel reads below stay inside the picture. Column 40
    // lies in the opaque half, columns 0 to 79, and column 120 in the transparent one.
    ASSERT_EQ(shown.size(), QSize(160, 90));
    EXPECT_EQ(shown.pixel(40, 45), 0xFF808080);
    EXPECT_EQ(shown.pixel(120, 45), CSplashWindow::kBackground) << "magenta behind the transparent half";
    EXPECT_EQ(debugDialogsAfterThreeKeys, 0);
    // Together with the 0 above this separates the cases: had the splash's Backspace counted, the
    // first three keys would have opened one dialog already.
    EXPECT_EQ(debugDialogs, 1);
    EXPECT_EQ(_driver.loginDialogs(), 1);
}

TEST_F(MainWindowScreenshotTest, OtherEditionsAndAThemeWithoutThePictureShowNoSplash) {
    const struct {
        const char* brand;
        // Each case lacks one of the two conditions the preceding test meets: the first has the
        // picture without the edition's brand, the second the brand without the picture.
        bool picture;
    } cases[] = {{"DIVEZ11", true}, {"DIVEZ11_Oakt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brand);
        // A fresh folder keeps the splash picture written by the first case out of the second,
        // which relies on there being none.
        makeProgramFolder();
        _driver.reset();
        setBrand(c.brand);
        if (c.picture) {
            writeSplash();
        }
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        _driver.finally(loggedIn, [] { closeMainWindow(); });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
        EXPECT_EQ(_driver.splashes(), 0);
        EXPECT_EQ(_driver.loginDialogs(), 1);
    }
}

TEST_F(MainWindowScreenshotTest, MaximisingAndRestoringHappenBehindAStillCoverOfTheMonitor) {
    // What the cover showed each time it was shown: its place and its picture.
    struct Shown {
        CRect place;
        QImage picture;
    };
    std::vector<Shown> covers;
    // An event filter on the cover's widget that records each Show event. It keeps references, so
    // the cover and the list must outlive it, and it returns false so the event still reaches the
    // widget.
    class CoverWatch : public QObject {
    public:
        CoverWatch(ReplicaDialog& cover, std::vector<Shown>& shown) : _cover(cover), _shown(shown) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show) {
                // The picture is copied at the moment of showing, so the second change cannot
                // alter what was recorded for the first.
                _shown.push_back({_cover.getWindowRect(), _cover.picture().toImage()});
            }
            return false;
        }

    private:
        ReplicaDialog& _cover;
        std::vector<Shown>& _shown;
    };
    CRect work;
    bool hiddenAfter = false;
    QImage before;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.finally(loggedIn, [&] {
        Zezoz2Dlg& window = mainWindow();
        ReplicaDialog* cover = window.screenCover();
        ASSERT_NE(cover, nullptr);
        EXPECT_FALSE(cover->isWindowVisible()) << "made hidden with the window";
        platform::ui::MonitorInfo info;
        platform::ui::getMonitorInfo(platform::ui::monitorFromWindow(window.getSafeHwnd(), platform::ui::MONITOR_DEFAULTTONEAREST),
                                     info);
        work = info.work;
        // Place and picture of the window are taken before the first command, as the cover's
        // picture is later compared with this state.
        const CRect frame = window.getWindowRect();
        before = window.widget()->grab().toImage();
        CoverWatch watch(*cover, covers);
        cover->widget()->installEventFilter(&watch);
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4097, 0);
        // Read straight after the message returns, so the cover has to be gone by the time the
        // command is finished. The second reading is joined with &&, so one failure in either
        // change remains.
        hiddenAfter = !cover->isWindowVisible();
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4099, 0);
        hiddenAfter = hiddenAfter && !cover->isWindowVisible();
        cover->widget()->removeEventFilter(&watch);
        if (!covers.empty()) {
            // The window as it was, at its place in the monitor's picture.
            const QImage& first = covers.front().picture;
            // Converts a point of the window into the cover's picture, whose origin is the work
            // area's corner. With a frame at left 300, 800 wide, on a work area starting at 0, x
            // is 700 there and 400 in the window's own grab.
            const int x = frame.left - work.left + frame.width() / 2, y = frame.top - work.top + 20;
            // Alpha is forced to full on both sides, so only the colours are compared.
            EXPECT_EQ(first.pixel(x, y) | 0xFF000000, before.pixel(frame.width() / 2, 20) | 0xFF000000);
        }
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    ASSERT_EQ(covers.size(), 2u) << "once for each change";
    for (const Shown& shown : covers) {
        // Place and picture size both equal the work area, so the picture covers it pixel for
        // pixel without scaling.
        EXPECT_EQ(shown.place, work);
        EXPECT_EQ(shown.picture.size(), QSize(work.width(), work.height()));
    }
    EXPECT_TRUE(hiddenAfter);
}
