/*
 * Runs the player once for each of two locales and checks that its title, its message boxes and
 * the message on its control are in that locale's language. The fixture puts the locale into
 * LC_ALL before the player opens. The test then opens it twice: without a file, which brings an
 * error box and, on closing, a question, and then on an empty backup. Answers are queued before
 * the boxes appear, and the collected texts are compared with those of expectedFor.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "PlayerFixture.h"
#include "PlayerStorage.h"
#include "platform/ui/Messages.h"

namespace {
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class PlayerLanguage : public ::testing::TestWithParam<const char*>, public PlayerFixture {
protected:
    void SetUp() override { setenv("LC_ALL", GetParam(), 1); }
    void TearDown() override {
        // The player closes first, while the test's locale is still set.
        close();
        unsetenv("LC_ALL");
    }
    // For "en_US.UTF-8", box2004 becomes box2004_en, so one language's pictures do not overwrite
    // the other's.
    std::string name(const std::string& what) const { return what + "_" + std::string(GetParam()).substr(0, 2); }
    // The middle of the tiles holds light pixels: the control shows a message there.
    static bool showsText(const QImage& image) {
        // The band is 120 rows high and half the width wide; one pixel brighter than grey 180 is
        // enough.
        for (int y = image.height() / 2 - 60; y < image.height() / 2 + 60; ++y) {
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
                if (qGray(image.pixel(x, y)) > 180) return true;
            }
        }
        return false;
    }
};

struct Expected {
    std::wstring title;
    std::wstring cannotRead;
    std::wstring close;
    std::vector<std::wstring> ok;
    std::vector<std::wstring> yesNo;
};
Expected expectedFor(const std::string& locale) {
    // Searching back from position 0 tests the prefix alone; a locale without it gets the English
    // texts.
    if (locale.rfind("ko", 0) == 0) {
        return {L"백업 미디어 플레이어", L"미디어에서 데이터를 읽을 수 없습니다.", L"종료하시겠습니까?", {L"확인"},
                {L"예", L"아니요"}};
    }
    return {L"Backup Media Player", L"Can't read data from media.", L"Are you sure to close?", {L"OK"}, {L"Yes", L"No"}};
}
} // namespace

TEST_P(PlayerLanguage, TitleBoxesAndMessagesSpeakTheUsersLanguage) {
    const Expected expected = expectedFor(GetParam());
    answerNextBox(L"", name("box2004"));
    ReelwickDlg& refused = open({});
    ASSERT_TRUE(pumpUntil([&] { return !boxTexts().empty(); }));
    EXPECT_EQ(refused.getWindowText(), expected.title);
    EXPECT_EQ(boxTexts().back(), expected.cannotRead);
    answerNextBox(L"", name("box2001"));
    // The close question has been answered by the time sendMessage returns, so the second box is
    // checked without pumping.
    platform::ui::sendMessage(refused.handle(), platform::ui::WM_CLOSE, 0, 0);
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(boxTexts().back(), expected.close);
    // The boxes' titles and buttons speak the player's language too.
    EXPECT_EQ(boxTitles(), std::vector<std::wstring>(2, expected.title));
    // Index 0 is the box of the refused opening, index 1 the close question.
    EXPECT_EQ(boxButtons()[0], expected.ok);
    EXPECT_EQ(boxButtons()[1], expected.yesNo);
    close();

    // An empty backup: "No recording data." on the control for 1.5 s.
    const std::string path = folder().file("empty.strg");
    playerstorage::writeEmpty(path, 4);
    ReelwickDlg& player = open({wide(path), L"0"});
    ASSERT_TRUE(pumpUntil([&] { return hasWindowOver(); }));
    const QImage picture = screen();
    picture.save(QString::fromStdString(pngPath(name("no_recording_data"))));
    EXPECT_TRUE(showsText(picture));
    EXPECT_TRUE(player.timeline()->calendar()->getRecordedDays().empty());
    EXPECT_EQ(player.timeline()->calendar()->getSelectedDate(), Date());
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayerLanguage, ::testing::Values("en_US.UTF-8", "ko_KR.UTF-8"));
