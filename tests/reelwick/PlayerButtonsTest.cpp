#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "PlayerStorage.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/com/VariantDate.h"
#include "platform/sys/TickClock.h"
#include "reelwick/EventValues.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/Messages.h"

using platform::com::Variant;

namespace {
DateTime at(int day, int hour, int minute, int second = 0) {
    return DateTime(2024, 3, day, hour, minute, second, 0);
}

class PlayerButtons : public ::testing::Test, public PlayerFixture {
protected:
    void SetUp() override {
        const std::string path = folder().file("backup.strg");
        playerstorage::write(path, 4);
        open({std::wstring(path.begin(), path.end()), L"0"});
        ASSERT_TRUE(pumpUntil([&] { return panel().currentTime() == at(5, 10, 0); }));
        // The jump to the first recording ends with the control's pause report.
        ASSERT_TRUE(pumpUntil([&] { return fired(0x108) == 1; }));
    }
    TimeLinePanel& panel() { return *dialog().timeline(); }
    void press(uint32_t id) {
        dialog().tool(id)->click();
        platform::ui::pumpMessages();
    }
    // The control's end-of-play report.
    void paused(int32_t reason) {
        const Variant empty = Variant::text(L"");
        const Variant why = Variant::i4(reason);
        dialog().onControlEvent(0x108, {&empty, &empty, &empty, &why});
    }
    // The time the control reports last, after the bar was put elsewhere.
    bool landsAt(const DateTime& time) {
        return pumpUntil([&] { return panel().currentTime() == time; });
    }
    // Presses a button that jumps, and waits for the control's end-of-play report: each frame of the jump
    // reports its time before it, so that no time of the jump comes after the bar is put elsewhere.
    void pressAndWaitForTheJump(uint32_t id) {
        const int pauses = fired(0x108);
        press(id);
        ASSERT_TRUE(pumpUntil([&] { return fired(0x108) > pauses; }));
    }
};
} // namespace

TEST_F(PlayerButtons, StepsAndPlaysLookAtTheDaysRecordingsFirst) {
    // Away from the first picture, so that the jump back to it reports its time.
    press(ReelwickDlg::kPlayForward);
    ASSERT_TRUE(pumpUntil([&] { return at(5, 10, 0, 2) < panel().currentTime(); }));
    const int pauses = fired(0x108);
    press(ReelwickDlg::kPause);
    ASSERT_TRUE(pumpUntil([&] { return fired(0x108) > pauses; }));
    // Before the day's first recording: playing backward does nothing; a step forward jumps to it.
    panel().setCurrentTime(at(5, 9, 0));
    press(ReelwickDlg::kPlayBackward);
    EXPECT_EQ(dialog().buttonState().mode(), PlaybackButtonState::kIdle);
    pressAndWaitForTheJump(ReelwickDlg::kStepForward);
    EXPECT_TRUE(landsAt(at(5, 10, 0)));

    // After the last recording of the second day: a step forward does nothing, a step backward jumps to
    // the last recording.
    panel().setCurrentTime(at(6, 0, 30));
    press(ReelwickDlg::kStepForward);
    EXPECT_EQ(panel().currentTime(), at(6, 0, 30));
    pressAndWaitForTheJump(ReelwickDlg::kStepBackward);
    EXPECT_TRUE(pumpUntil([&] { return panel().currentTime() < at(6, 0, 5) && at(6, 0, 4) < panel().currentTime(); }));

    // On a day without recordings, play forward does nothing.
    panel().setCurrentTime(at(7, 12, 0));
    press(ReelwickDlg::kPlayForward);
    EXPECT_EQ(dialog().buttonState().mode(), PlaybackButtonState::kIdle);
}

TEST_F(PlayerButtons, TheFirstRecordingWhilePlayingPausesAndJumpsOnceTheControlHasPaused) {
    press(ReelwickDlg::kPlayForward);
    ASSERT_TRUE(pumpUntil([&] { return at(5, 10, 0, 2) < panel().currentTime(); }));
    const int pauses = fired(0x108);
    // Straight to the window, so that the control's pause report cannot come before the checks.
    platform::ui::sendMessage(dialog().handle(), platform::ui::WM_COMMAND,
                              platform::ui::makeWParam(static_cast<uint16_t>(ReelwickDlg::kFirst), platform::ui::BN_CLICKED), 0);
    EXPECT_TRUE(dialog().hasPendingAction());
    EXPECT_EQ(dialog().pendingKind(), ReelwickDlg::kPendingJump);
    EXPECT_EQ(dialog().pendingDirection(), 1);
    EXPECT_EQ(dialog().buttonState().mode(), PlaybackButtonState::kIdle);
    ASSERT_TRUE(pumpUntil([&] { return fired(0x108) > pauses; }));
    EXPECT_FALSE(dialog().hasPendingAction());
    EXPECT_TRUE(landsAt(at(5, 10, 0)));
}

TEST_F(PlayerButtons, APickedDayIsJumpedToThoughALateTimeReportMovesTheCalendarBack) {
    // The day picked as a click picks it, then a time of the first day's play reported before the
    // picked day's slices come.
    panel().calendar()->selectDate(Date(2024, 3, 6), false);
    panel().notifyParent(TimeLinePanel::kDayPicked);
    const Variant empty = Variant::text(L"");
    const Variant late = Variant::dateValue(platform::com::toVariantDate(at(5, 10, 0, 5)));
    dialog().onControlEvent(0x107, {&empty, &empty, &empty, &late});
    EXPECT_EQ(panel().calendar()->getSelectedDate(), Date(2024, 3, 5));
    {
        // Later than the half second in which the control drops a jump like the one before it.
        const uint32_t now = platform::sys::getTickCount();
        platform::sys::setTickSource([now] { return now + 1000; });
        const bool jumped = pumpUntil([&] { return panel().currentTime() == at(6, 0, 0); });
        platform::sys::setTickSource(nullptr);
        ASSERT_TRUE(jumped);
    }
    EXPECT_EQ(panel().calendar()->getSelectedDate(), Date(2024, 3, 6));
}

namespace {
// The player without a backup (its box answered): the control reports nothing, the test does.
class PlayerPending : public PlayerButtons {
protected:
    void SetUp() override {
        answerNextBox();
        open({});
        ASSERT_TRUE(pumpUntil([&] { return !boxTexts().empty(); }));
        panel().bar()->addDayList(Date(2024, 3, 5), {{1, Interval(at(5, 10, 0), at(5, 11, 0)), BitMask32(0x1)}});
        panel().setCurrentTime(at(5, 10, 30));
    }
    void command(uint32_t id) {
        platform::ui::sendMessage(dialog().handle(), platform::ui::WM_COMMAND,
                                  platform::ui::makeWParam(static_cast<uint16_t>(id), platform::ui::BN_CLICKED), 0);
    }
};
} // namespace

TEST_F(PlayerPending, OnlyAPauseByTheUserOrAStepCarriesOutThePendingAction) {
    command(ReelwickDlg::kPlayForward);
    ASSERT_EQ(dialog().buttonState().mode(), PlaybackButtonState::kPlaying);
    command(ReelwickDlg::kLast);
    ASSERT_TRUE(dialog().hasPendingAction());
    EXPECT_EQ(dialog().pendingDirection(), 0);

    // The end of the data resets the buttons and keeps the jump waiting.
    command(ReelwickDlg::kPlayForward);
    paused(3);
    EXPECT_EQ(dialog().buttonState().mode(), PlaybackButtonState::kIdle);
    EXPECT_EQ(dialog().buttonState().speed(), 0);
    EXPECT_TRUE(dialog().hasPendingAction());

    // A step's report carries it out once; a second report finds nothing waiting and only resets.
    paused(4);
    EXPECT_FALSE(dialog().hasPendingAction());
    command(ReelwickDlg::kPlayForward);
    paused(1);
    EXPECT_EQ(dialog().buttonState().mode(), PlaybackButtonState::kIdle);
    EXPECT_FALSE(dialog().hasPendingAction());

    // A user's pause carries out a pending jump to the first recording the same way.
    command(ReelwickDlg::kPlayForward);
    command(ReelwickDlg::kFirst);
    ASSERT_TRUE(dialog().hasPendingAction());
    paused(1);
    EXPECT_FALSE(dialog().hasPendingAction());
}

namespace {
// The control's answer with the ids of the sections recorded from the one time to the other.
class PlayerSectionList : public PlayerButtons {
protected:
    void sectionList(const DateTime& from, const DateTime& to, const std::vector<int32_t>& ids) {
        SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<uint32_t>(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i) {
            const int32_t index = static_cast<int32_t>(i);
            SafeArrayPutElement(array, &index, &ids[i]);
        }
        const Variant empty = Variant::text(L"");
        const Variant begin = Variant::dateValue(reelwick::toDate(from));
        const Variant end = Variant::dateValue(reelwick::toDate(to));
        const Variant list = Variant::array(VT_I4, array);
        dialog().onControlEvent(0x106, {&empty, &empty, &empty, &begin, &end, &list});
    }
};
} // namespace

TEST_F(PlayerSectionList, OneSectionIsJumpedToMoreJumpWithoutOneAndNoneIsNotFound) {
    const DateTime dayEnd = at(5, 23, 59, 59);
    // None: "Not found." on the control for a moment, and no jump.
    ASSERT_FALSE(hasWindowOver());
    int pauses = fired(0x108);
    sectionList(at(5, 12, 0), dayEnd, {});
    ASSERT_TRUE(pumpUntil([&] { return hasWindowOver(); }));
    screen().save(QString::fromStdString(pngPath("section_list_none")));
    ASSERT_TRUE(pumpUntil([&] { return !hasWindowOver(); }));
    EXPECT_EQ(fired(0x108), pauses);
    EXPECT_EQ(panel().currentTime(), at(5, 10, 0));

    // One: the jump to the list's start in that section.
    sectionList(at(5, 10, 7), dayEnd, {1});
    ASSERT_TRUE(pumpUntil([&] { return fired(0x108) > pauses; }));
    EXPECT_EQ(panel().currentTime(), at(5, 10, 7));

    // Two: the jump carries no section, which the storage holds none of, so the time stays; with the
    // first id it would have gone to 10:05.
    pauses = fired(0x108);
    sectionList(at(5, 10, 5), dayEnd, {1, 2});
    ASSERT_TRUE(pumpUntil([&] { return fired(0x108) > pauses; }));
    platform::ui::pumpMessages();
    EXPECT_EQ(panel().currentTime(), at(5, 10, 7));
}
