// The message bar and the sign board over a stand-in for the control's window.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWidget>

#include "platform/ui/Window.h"
#include "platform/ui/WindowRegion.h"
#include "uikit/WindowAlphaBlender.h"
#include "zirovezo/AbstractMessageWindow.h"
#include "zirovezo/LoadingSignBoard.h"
#include "zirovezo/PlaybackSignBoard.h"
#include "TestPictures.h"
#include "platform/gfx/MeasureString.h"

namespace {

using testpictures::pngPath;

// Gives each test a fresh, visible 640x480 owner window and a theme with three opaque greys. The
// boards are locals of the test bodies, so they are destroyed before the owner and the maps, which
// live as long as the fixture.
class MessageWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs without an owner
        // window.
        ASSERT_TRUE(_owner.create(L"", L"", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE,
                                  platform::gfx::CRect(0, 0, 640, 480), nullptr, 0));
        _maps.setColor(0, 0xFF000000u);
        _maps.setColor(1, 0xFF808080u);
        _maps.setColor(2, 0xFFD3D3D3u);
    }
    // The blender is shared by the whole process, so an alpha set in one test would carry over to
    // the next. gtest also runs this after a failed ASSERT has left the body early.
    void TearDown() override { WindowAlphaBlender::getInstance()->setAlpha(0); }

    // Handling one message can post others, hence several passes.
    static void pump() {
        for (int i = 0; i < 5; ++i) platform::ui::pumpMessages();
    }
    // Returns true as soon as the window is hidden, or false once the time is used up. Expecting
    // true makes the limit a mere cap; expecting false costs the full wait.
    static bool waitHidden(const platform::ui::CWnd& window, int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (window.isWindowVisible() && clock.elapsed() < milliseconds) {
            platform::ui::pumpMessages();
            // Runs Qt's event loop for 10 ms, which lets timers fire and keeps the loop from
            // spinning.
            QTest::qWait(10);
        }
        return !window.isWindowVisible();
    }

    platform::ui::CWnd _owner;
    ThemeMaps _maps;
};

TEST_F(MessageWindowTest, SignBoardSizeAndShape) {
    struct Case {
        uint8_t alpha;
        bool round;
    };
    // Opaque boards are expected to have rounded corners, translucent ones square corners. The
    // alpha is set before the board is built, and each case gets a new board.
    for (const Case c : {Case{255, true}, Case{128, false}}) {
        WindowAlphaBlender::getInstance()->setAlpha(c.alpha);
        SignBoard board(_maps);
        ASSERT_TRUE(board.createOver(_owner));
        EXPECT_EQ(board.getClientRect().width(), 80);
        EXPECT_EQ(board.getClientRect().height(), 45);
        // With round corners the pixel at (0, 0) lies outside the window region; (40, 22) is the
        // middle of the 80x45 board and is inside in both cases.
        EXPECT_EQ(!platform::ui::regionContains(board, 0, 0), c.round) << int(c.alpha);
        EXPECT_TRUE(platform::ui::regionContains(board, 40, 22));

        const std::wstring text = L"Connecting to the recorder";
        board.show(&text, 0);
        pump();
        // The board widens to hold the text (156 pixels wide in the narrow face).
        EXPECT_GT(board.getClientRect().width(), 80 + 60);
        board.widget()->grab().toImage().save(
            QString::fromStdString(pngPath("signboard-alpha" + std::to_string(c.alpha))));
        // Escape and Enter leave the board up.
        QTest::keyClick(board.widget(), Qt::Key_Escape);
        QTest::keyClick(board.widget(), Qt::Key_Return);
        pump();
        EXPECT_TRUE(board.isWindowVisible());
        // A null text keeps the previous one.
        board.show(nullptr, 0);
        EXPECT_EQ(board.getText(), text);
    }
}

TEST_F(MessageWindowTest, MessageBarHidesOnTimerKeyAndPress) {
    MessageBar bar(_maps);
    ASSERT_TRUE(bar.createOver(_owner));
    EXPECT_EQ(bar.getClientRect().width(), 560);
    EXPECT_EQ(bar.getClientRect().height(), 44);
    const std::wstring text = L"The recorder is busy";
    bar.show(&text, 0);
    pump();
    bar.widget()->grab().toImage().save(QString::fromStdString(pngPath("messagebar")));
    EXPECT_FALSE(waitHidden(bar, 300));  // no delay: stays up

    // The bar is still up here, so this call puts a 100 ms delay on a visible window. The two
    // later calls bring it back after it was hidden.
    bar.show(nullptr, 100);
    EXPECT_TRUE(waitHidden(bar, 10000));

    bar.show(nullptr, 0);
    // QTest delivers the event before returning, so the result can be checked without pumping.
    QTest::keyClick(bar.widget(), Qt::Key_A);
    EXPECT_FALSE(bar.isWindowVisible());

    bar.show(nullptr, 0);
    // No release is sent: the press alone must hide the bar, even with the right button.
    QTest::mousePress(bar.widget(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(bar.isWindowVisible());
}

} // namespace

namespace {

TEST_F(MessageWindowTest, PlaybackSignBoardSpeeds) {
    platform::gfx::ImageList images(80, 20, 14);
    QImage strip(80 * 14, 20, QImage::Format_RGB32);
    // Every frame has its own colour, so a pixel tells which one was drawn: frame 6 is (108, 200,
    // 147). Green is 200 throughout, so nothing matches the mask colour (255, 0, 255).
    for (int i = 0; i < 14; ++i) {
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 20; ++y) strip.setPixel(i * 80 + x, y, qRgb(i * 18, 200, 255 - i * 18));
    }
    ASSERT_EQ(images.addMasked(strip, platform::gfx::rgb(255, 0, 255)), 0);
    PlaybackSignBoard board(_maps, images);
    ASSERT_TRUE(board.createOver(_owner));
    EXPECT_EQ(board.getClientRect().width(), 100);
    EXPECT_EQ(board.getClientRect().height(), 70);

    // Frames 0 to 6 serve the negative speeds and 7 to 13 the positive ones. Speeds without a
    // picture, such as 0, 3 and 128, give -1.
    const struct {
        int32_t speed;
        int32_t image;
    } speeds[] = {{-64, 0}, {-1, 6}, {1, 7}, {64, 13}, {3, -1}, {0, -1}, {128, -1}};
    for (const auto& s : speeds) EXPECT_EQ(PlaybackSignBoard::imageOfSpeed(s.speed), s.image) << s.speed;

    // Must come first, while the board is still hidden: a speed without a picture must not show
    // it.
    board.showBoard(3, 0);
    EXPECT_FALSE(board.isWindowVisible());
    board.showBoard(-1, 0);
    EXPECT_TRUE(board.isWindowVisible());
    EXPECT_EQ(board.getImageIndex(), 6);
    pump();
    const QImage shown = board.widget()->grab().toImage();
    shown.save(QString::fromStdString(pngPath("playback-signboard")));
    // Samples the middle of the 100x70 board, with alpha masked off. The coordinates assume a grab
    // at device pixel ratio 1.
    EXPECT_EQ(shown.pixel(50, 35) & 0xFFFFFF, qRgb(6 * 18, 200, 255 - 6 * 18) & 0xFFFFFFu);
}

} // namespace

namespace {

TEST_F(MessageWindowTest, LoadingSignBoardTurnsWhileShown) {
    platform::gfx::ImageList images(32, 32, 12);
    // All 12 frames look the same, so only getFrame() can reveal the turning.
    QImage strip(32 * 12, 32, QImage::Format_RGB32);
    strip.fill(qRgb(0, 160, 255));
    ASSERT_EQ(images.addMasked(strip, platform::gfx::rgb(255, 0, 255)), 0);
    LoadingSignBoard board(_maps, images);
    ASSERT_TRUE(board.createOver(_owner));
    EXPECT_EQ(board.getClientRect().width(), 96);
    EXPECT_EQ(board.getClientRect().height(), 64);
    const std::wstring text = L"Loading";
    board.showBoard(&text);
    EXPECT_TRUE(board.isWindowVisible());
    // The text height is measured rather than fixed, since it depends on the fonts installed.
    EXPECT_EQ(board.getClientRect().height(), 48 + 20 + int(platform::gfx::measureString(text, platform::gfx::Font(
        L"Segoe UI", 12.0f, platform::gfx::FontStyleRegular, platform::gfx::FontUnit::Pixel)).height));
    QElapsedTimer clock;
    clock.start();
    // Stops at the first frame other than 0, so the check below must precede the next pump, which
    // could turn the board further.
    while (board.getFrame() == 0 && clock.elapsed() < 10000) {
        platform::ui::pumpMessages();
        QTest::qWait(10);
    }
    EXPECT_NE(board.getFrame(), 0);
    pump();
    board.widget()->grab().toImage().save(QString::fromStdString(pngPath("loading-signboard")));
    board.hide();
    EXPECT_FALSE(board.isWindowVisible());
    // Hiding also rewinds the animation to its first frame.
    EXPECT_EQ(board.getFrame(), 0);
}

} // namespace
