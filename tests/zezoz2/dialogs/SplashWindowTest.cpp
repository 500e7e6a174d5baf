// The splash on its own: its picture over magenta, centred and top-most, the presses that close it, its time,
// and the themes that show none.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "fixtures/SettingsWindowFixture.h"
#include "platform/ui/Messages.h"
#include "zezoz2/dialogs/SplashWindow.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {
// Fully opaque, so it must come back from the splash unchanged, whatever the background.
constexpr QRgb kOpaque = 0xFF2040C0;
// Alpha 0x80 is 128 of 255. Over magenta the blue that remains is 255 * (255 - 128) / 255 = 127,
// while red stays 255 and green 0.
constexpr QRgb kHalfRed = 0x80FF0000;

// 200 x 100: an opaque third, a half-transparent red third and a transparent third.
void writeSplash(const std::string& path) {
    QImage picture(200, 100, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the loop below sets only columns 0 to 132. This fill
    // is what makes columns 133 to 199 transparent.
    picture.fill(Qt::transparent);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 133; ++x) {
            // Columns 0 to 65 are opaque and 66 to 132 half red. The format is not premultiplied,
            // so the red is stored as given beside its alpha.
            picture.setPixel(x, y, x < 66 ? kOpaque : kHalfRed);
        }
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
}

class SplashWindowTest : public SettingsWindowFixture {
protected:
    SplashWindowTest() : SettingsWindowFixture("DIVEZ11_Oakt") {}
    // The folder given to CSplashWindow::show as the theme. writeSplash saves into it without
    // creating it, so it has to exist by then.
    std::string theme() const { return _folder.file("lnf"); }
};
} // namespace

TEST_F(SplashWindowTest, ShowsItsPictureOverMagentaCentredAboveEveryWindow) {
    writeSplash(theme() + "/splash.png");
    // The caller owns the splash, while current() only points to it. The 200 x 100 picture on the
    // 1280 x 800 screen puts the left edge at (1280 - 200) / 2 = 540 and the top at (800 - 100) /
    // 2 = 350.
    std::unique_ptr<CSplashWindow> splash = CSplashWindow::show(theme());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(CSplashWindow::current(), splash.get());
    EXPECT_TRUE(splash->isWindowVisible());
    // The screen is 1280 x 800.
    EXPECT_EQ(splash->getWindowRect(), CRect(540, 350, 740, 450));
    EXPECT_TRUE(splash->widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(CSplashWindow::show(theme()), nullptr) << "one at a time";
    ASSERT_TRUE(renderToPng(*splash, png("splash")));
    const QImage shown(QString::fromStdString(png("splash")));
    ASSERT_EQ(shown.size(), QSize(200, 100));
    // One sample for each third of the picture: x = 30 is opaque, 190 transparent and 100 half
    // red.
    EXPECT_EQ(shown.pixel(30, 50), kOpaque);
    EXPECT_EQ(shown.pixel(190, 50), CSplashWindow::kBackground) << "magenta behind the transparent pixels";
    const QRgb half = shown.pixel(100, 50);
    EXPECT_EQ(qRed(half), 255);
    EXPECT_EQ(qGreen(half), 0);
    EXPECT_NEAR(qBlue(half), 127, 2) << "half red over magenta";
    // Destroying the object also clears current(), so no pointer to a dead window is left behind.
    splash.reset();
    EXPECT_EQ(CSplashWindow::current(), nullptr);
}

TEST_F(SplashWindowTest, KeyAndButtonPressesCloseItAndNothingElseDoes) {
    writeSplash(theme() + "/splash.png");
    constexpr uint32_t kNcLeft = 0xA1, kNcRight = 0xA4, kNcMiddle = 0xA7, kSysKey = 0x104;
    const struct {
        uint32_t message;
        bool closes;
    } cases[] = {
        {WM_KEYDOWN, true},     {kSysKey, true},        {WM_LBUTTONDOWN, true}, {WM_RBUTTONDOWN, true},
        {WM_MBUTTONDOWN, true}, {kNcLeft, true},        {kNcRight, true},       {kNcMiddle, true},
        {WM_KEYUP, false},      {WM_LBUTTONUP, false},  {WM_MOUSEMOVE, false},  {WM_LBUTTONDBLCLK, false},
        {WM_CHAR, false},       {WM_PAINT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A new splash for each message. The one before is destroyed at the end of its round,
        // which matters after messages that do not close it: show refuses a second splash while
        // one is up.
        std::unique_ptr<CSplashWindow> splash = CSplashWindow::show(theme());
        ASSERT_NE(splash, nullptr);
        // Returns true exactly when the message closed the splash. Closing hides the window and
        // clears current(), but the object lives on with its owner, so isClosed can still be
        // asked.
        EXPECT_EQ(CSplashWindow::preTranslate(c.message), c.closes);
        EXPECT_EQ(splash->isClosed(), c.closes);
        EXPECT_EQ(splash->isWindowVisible(), !c.closes);
        EXPECT_EQ(CSplashWindow::current() == nullptr, c.closes);
    }
    EXPECT_FALSE(CSplashWindow::preTranslate(WM_KEYDOWN)) << "nothing to close";

    // Qt's input events, as the program's pre-translation hands them over.
    const QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
    const QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                            Qt::NoModifier);
    const QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                         Qt::NoModifier);
    // Pointers to QEvent let key and mouse events share one loop; the event's own type then
    // decides. Only the first pair spells out its type, and the other entries are converted to it.
    for (const auto& [event, closes] : {std::pair<const QEvent*, bool>{&key, true}, {&release, false}, {&right, true},
                                        {&up, false}}) {
        SCOPED_TRACE(event->type());
        std::unique_ptr<CSplashWindow> splash = CSplashWindow::show(theme());
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(CSplashWindow::preTranslate(*event), closes);
        EXPECT_EQ(splash->isClosed(), closes);
    }
}

TEST_F(SplashWindowTest, ItsTimeClosesIt) {
    writeSplash(theme() + "/splash.png");
    std::unique_ptr<CSplashWindow> splash = CSplashWindow::show(theme());
    ASSERT_NE(splash, nullptr);
    // No key or button is sent in this test, so the splash has to end by itself. When the wait
    // returns, it is already closed, hidden and no longer current.
    splash->waitUntilClosed();
    EXPECT_TRUE(splash->isClosed());
    EXPECT_FALSE(splash->isWindowVisible());
    EXPECT_EQ(CSplashWindow::current(), nullptr);
}

TEST_F(SplashWindowTest, NoFolderNoPictureOrAnUnreadableOneShowNone) {
    EXPECT_EQ(CSplashWindow::show(""), nullptr) << "an empty Lnf";
    // The steps build on each other: first a folder without the file, then an unreadable file,
    // which is removed again so that only the differently spelled name is left to find.
    EXPECT_EQ(CSplashWindow::show(theme()), nullptr) << "no splash.png";
    std::ofstream(theme() + "/splash.png") << "not a picture";
    EXPECT_EQ(CSplashWindow::show(theme()), nullptr) << "unreadable";
    fs::remove(theme() + "/splash.png");
    // Its name is matched without regard to case.
    writeSplash(theme() + "/Splash.PNG");
    // The returned splash is a temporary and is destroyed at the end of this statement, so the
    // next line finds no current one.
    EXPECT_NE(CSplashWindow::show(theme()), nullptr);
    EXPECT_EQ(CSplashWindow::current(), nullptr) << "gone with its object";
}
