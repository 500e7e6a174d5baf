#include <gtest/gtest.h>

#include <QWidget>

#include "PlayerFixture.h"
#include "PlayerStorage.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/Wnd.h"

using namespace platform::ui;

namespace {
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

DateTime at(int day, int hour, int minute, int second = 0) {
    return DateTime(2024, 3, day, hour, minute, second, 0);
}

class PlayerJourney : public ::testing::Test, public PlayerFixture {
protected:
    void SetUp() override {
        path = folder().file("backup.strg");
        playerstorage::write(path, 4);
    }
    QImage shown(const std::string& name) {
        pumpMessages();
        const QImage picture = dialog().widget()->grab().toImage();
        picture.save(QString::fromStdString(pngPath(name)));
        return picture;
    }
    // The middle of tile t of the four-screen layout under the tool bar, away from its title and time.
    static QColor tileColour(const QImage& image, int tile, int height) {
        const int width = image.width() / 2;
        return image.pixelColor((tile % 2) * width + width / 2, 28 + (tile / 2) * (height / 2) + height / 4);
    }
    bool tilesShowTheirCameras(const std::string& name) {
        return pumpUntil([&] {
            const QImage image = shown(name);
            const int height = image.height() - 28 - (dialog().isTimelineShown() ? TimeLinePanel::kHeight : 0);
            for (int tile = 0; tile < 4; ++tile) {
                const QColor expected = QColor::fromRgb(playerstorage::kColours[tile]);
                const QColor actual = tileColour(image, tile, height);
                if (std::abs(actual.red() - expected.red()) > 40 || std::abs(actual.green() - expected.green()) > 40 ||
                    std::abs(actual.blue() - expected.blue()) > 40) {
                    return false;
                }
            }
            return true;
        });
    }
    void press(uint32_t id) {
        dialog().tool(id)->click();
        pumpMessages();
    }
    TimeLinePanel& panel() { return *dialog().timeline(); }

    std::string path;
};
} // namespace

TEST_F(PlayerJourney, AStorageFilePlaysThroughItsCalendarTimelineAndButtons) {
    ReelwickDlg& player = open({wide(path), L"0"});
    EXPECT_EQ(player.getWindowText(), L"Backup Media Player");
    EXPECT_EQ(player.getClientRect().width(), ReelwickDlg::kClientWidth);
    EXPECT_EQ(player.getClientRect().height(), ReelwickDlg::kClientHeight);

    // 1. The calendar enables the two days and selects the first; the bar has the four cameras' rows and
    // the first day's recording, where the play starts.
    ASSERT_TRUE(pumpUntil([&] { return panel().calendar()->getRecordedDays().size() == 2; }));
    EXPECT_EQ(panel().calendar()->getRecordedDays(), (std::set<Date>{Date(2024, 3, 5), Date(2024, 3, 6)}));
    EXPECT_EQ(panel().calendar()->getSelectedDate(), Date(2024, 3, 5));
    ASSERT_TRUE(pumpUntil([&] { return panel().firstRecordedTime(Date(2024, 3, 5)) == at(5, 10, 0); }));
    EXPECT_EQ(panel().bar()->cameraCount(), 4);
    EXPECT_FALSE(panel().bar()->scrollBar().isWindowVisible());
    EXPECT_EQ(panel().lastRecordedTime(Date(2024, 3, 5)), at(5, 23, 59, 59));
    EXPECT_EQ(panel().firstRecordedTime(Date(2024, 3, 6)), at(6, 0, 0));
    EXPECT_EQ(player.currentLayout(), 1);
    EXPECT_FALSE(player.tool(ReelwickDlg::kNineScreens)->isWindowEnabled());
    EXPECT_FALSE(player.tool(ReelwickDlg::kSixteenScreens)->isWindowEnabled());
    ASSERT_TRUE(pumpUntil([&] { return panel().currentTime().getDate() == Date(2024, 3, 5); }));
    // The jump ends with the control's pause report.
    ASSERT_TRUE(pumpUntil([&] { return fired(0x108) == 1; }));
    press(ReelwickDlg::kTimeline);
    EXPECT_TRUE(player.isTimelineShown());
    EXPECT_EQ(player.childRect(panel()), CRect(0, 568 - 160, 960, 568));
    // The control lays its screen out again and redraws the current picture, which ends with a pause
    // report too; a play sent before that would take its place.
    ASSERT_TRUE(pumpUntil([&] { return fired(0x108) == 2; }));

    // 2. and 3. Play forward, faster on each press: the time moves the red line on.
    std::vector<int32_t> speeds;
    for (int i = 0; i < 4; ++i) {
        press(ReelwickDlg::kPlayForward);
        speeds.push_back(player.buttonState().speed());
    }
    EXPECT_EQ(speeds, (std::vector<int32_t>{1, 2, 4, 8}));
    ASSERT_TRUE(tilesShowTheirCameras("player_playing"));
    const DateTime before = panel().currentTime();
    ASSERT_TRUE(pumpUntil([&] { return before < panel().currentTime(); }));
    press(ReelwickDlg::kPause);
    EXPECT_EQ(player.buttonState().mode(), PlaybackButtonState::kIdle);
    ASSERT_TRUE(pumpUntil([&] { return fired(0x108) == 3; }));

    // 4. Another day picked on the calendar jumps to its first recording; a double click on the first
    // day's part of the second section jumps back, and the calendar follows without a request.
    CalendarDayButton* sixth = nullptr;
    for (int i = 0; i < Calendar::kCells; ++i) {
        if (panel().calendar()->dayButton(i)->getDay() == 6) sixth = panel().calendar()->dayButton(i);
    }
    ASSERT_NE(sixth, nullptr);
    sendMessage(sixth->handle(), WM_LBUTTONDOWN, 0, makePointLParam(5, 5));
    ASSERT_TRUE(pumpUntil([&] { return panel().currentTime().getDate() == Date(2024, 3, 6); }));
    EXPECT_EQ(panel().currentTime().getHour(), 0);
    // That jump, too, ends with a pause report.
    ASSERT_TRUE(pumpUntil([&] { return fired(0x108) == 4; }));
    shown("player_second_day");
    const DateTime onSixth = panel().currentTime();
    // Four minutes before the current time at ten seconds a pixel.
    const int32_t middle = 40 + (panel().bar()->getClientRect().width() - 40) / 2;
    const int32_t x = middle - static_cast<int32_t>(onSixth.secondsBetween(at(5, 23, 57)) / 10);
    {
        // The control drops a jump like the one before it within half a second; the user's double
        // click comes later than that, however fast this machine carried out the day's jump.
        const uint32_t now = platform::sys::getTickCount();
        platform::sys::setTickSource([now] { return now + 1000; });
        sendMessage(panel().bar()->handle(), WM_LBUTTONDBLCLK, 0, makePointLParam(x, 100));
        platform::sys::setTickSource(nullptr);
    }
    EXPECT_EQ(panel().currentTime(), at(5, 23, 57));
    ASSERT_TRUE(pumpUntil([&] { return panel().calendar()->getSelectedDate() == Date(2024, 3, 5); }));
    EXPECT_EQ(panel().selectedSection(), panel().bar()->highestSection());
    ASSERT_TRUE(pumpUntil([&] { return fired(0x108) == 5; }));

    // 5. The last recording while playing: a pause first, the jump when the control has paused.
    press(ReelwickDlg::kPlayForward);
    ASSERT_EQ(player.buttonState().mode(), PlaybackButtonState::kPlaying);
    // Straight to the window, so that the control's pause report cannot come before the checks.
    sendMessage(player.handle(), WM_COMMAND, makeWParam(static_cast<uint16_t>(ReelwickDlg::kLast), BN_CLICKED), 0);
    EXPECT_TRUE(player.hasPendingAction());
    EXPECT_EQ(player.pendingKind(), ReelwickDlg::kPendingJump);
    EXPECT_EQ(player.pendingDirection(), 0);
    EXPECT_EQ(player.buttonState().mode(), PlaybackButtonState::kIdle);
    ASSERT_TRUE(pumpUntil([&] { return !player.hasPendingAction(); }));
    ASSERT_TRUE(pumpUntil([&] { return !(panel().currentTime() < at(6, 0, 4)); }));
    EXPECT_EQ(panel().calendar()->getSelectedDate(), Date(2024, 3, 6));
    shown("player_last_recording");

    // 6. The timeline hides and shows; full screen, left by Escape; the close question, answered Yes.
    press(ReelwickDlg::kTimeline);
    EXPECT_FALSE(panel().isWindowVisible());
    press(ReelwickDlg::kTimeline);
    EXPECT_TRUE(panel().isWindowVisible());
    press(ReelwickDlg::kFullScreen);
    EXPECT_TRUE(player.isFullScreen());
    EXPECT_TRUE(player.widget()->isFullScreen());
    shown("player_full_screen");
    sendMessage(player.handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(player.isFullScreen());
    sendMessage(player.handle(), WM_KEYDOWN, VK_RETURN, 0);
    sendMessage(player.handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(player.isWindowVisible()) << "neither Enter nor Escape closes the player";
    answerNextBox(L"&Yes");
    sendMessage(player.handle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], L"Are you sure to close?");
    EXPECT_FALSE(player.isWindowVisible());
}
