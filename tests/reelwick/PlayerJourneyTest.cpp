#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "PlayerStorage.h"
#include <QWidget>

#include "platform/ui/Wnd.h"

namespace {
class PlayerJourney : public ::testing::Test, public PlayerFixture {
protected:
    void SetUp() override {
        path = folder().file("backup.strg");
        playerstorage::write(path, 4);
    }
    std::string path;
};

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}
} // namespace

TEST_F(PlayerJourney, AStorageFileOpensOnItsFirstDayAndPlays) {
    ReelwickDlg& player = open({wide(path), L"0"});
    TimeLinePanel& panel = *player.timeline();
    ASSERT_TRUE(pumpUntil([&] { return panel.calendar()->getRecordedDays().size() == 2; }));
    EXPECT_EQ(panel.calendar()->getSelectedDate(), Date(2024, 3, 5));
    ASSERT_TRUE(pumpUntil([&] { return panel.bar()->firstRecordedTime(Date(2024, 3, 5)) == DateTime(2024, 3, 5, 10, 0, 0, 0); }));
    ASSERT_TRUE(pumpUntil([&] { return panel.currentTime().getDate() == Date(2024, 3, 5) && panel.currentTime().getHour() == 10; }));
    player.tool(ReelwickDlg::kTimeline)->click();
    pumpUntil([] { return false; }, std::chrono::milliseconds(500));
    player.widget()->grab().save(QString::fromStdString(pngPath("player")));
    {
        platform::ui::CWnd* w = platform::ui::CWnd::fromHandle(player.control().window());
        ASSERT_NE(w, nullptr);
        const auto r = player.childRect(*w);
        std::printf("control visible=%d rect=%d,%d,%d,%d widget=%p\n", w->isWindowVisible(), r.left, r.top, r.right, r.bottom, (void*)w->widget());
    }
    player.tool(ReelwickDlg::kPlayForward)->click();
    pumpUntil([] { return false; }, std::chrono::milliseconds(1500));
    player.widget()->grab().save(QString::fromStdString(pngPath("player_playing")));
}
