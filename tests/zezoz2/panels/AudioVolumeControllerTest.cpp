// The volume pop-up: the level by mouse and keys, mute and unmute, the clamp of show, hiding when it loses
// activation, and its pictures.
#include <QApplication>
#include <QTest>

#include "fixtures/PanelFixture.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "uikit/ImageButton.h"
#include "uikit/LevelBar.h"
#include "zezoz2/panels/AudioVolumeController.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {

// One call of the listener kept as a value. The defaulted equality compares both fields, so a test
// checks level and mute flag in a single expectation, and the order of calls through the index in
// reports.
struct Report {
    int16_t volume;
    bool muted;
    bool operator==(const Report&) const = default;
};

// The fixture is itself the listener handed to the pop-up, so what the pop-up reports lands in
// reports. Members are destroyed in reverse order of declaration: _popup goes first and reports
// still exists while it does.
class AudioVolumeControllerTest : public PanelTest, public IAudioVolumeListener {
protected:
    // Sets the edition and language before the pop-up is built. EXPECT is used because ASSERT
    // needs a function returning void. The reference returned holds only until the next make or
    // reset of _popup.
    AudioVolumeController& make(int32_t language = kEnglish, bool listening = true) {
        useEdition("DIVEZ11", language);
        _popup = std::make_unique<AudioVolumeController>(listening ? this : nullptr);
        EXPECT_TRUE(_popup->create(_parent));
        return *_popup;
    }
    void volumeChanged(int16_t volume, bool muted) override { reports.push_back({volume, muted}); }
    std::vector<Report> reports;
    std::unique_ptr<AudioVolumeController> _popup;
};
} // namespace

TEST_F(AudioVolumeControllerTest, ShowClampsTheValueAndShowsTheMuteState) {
    make();
    // 150 lies above the range and must be cut to 100; the -5 further down must be raised to 0.
    _popup->show(150, false, 100, 80);
    EXPECT_TRUE(_popup->isWindowVisible());
    EXPECT_EQ(_popup->levelBar()->getValue(), 100);
    EXPECT_TRUE(_popup->levelBar()->isWindowEnabled());
    EXPECT_TRUE(_popup->muteButton()->isWindowVisible());
    EXPECT_FALSE(_popup->unmuteButton()->isWindowVisible());
    EXPECT_EQ(_popup->getWindowRect().left, 100);
    EXPECT_EQ(_popup->getWindowRect().top, 80);
    // Shown again without hiding first, so the second call must also swap the buttons and disable
    // the bar.
    _popup->show(-5, true, 100, 80);
    EXPECT_EQ(_popup->levelBar()->getValue(), 0);
    EXPECT_FALSE(_popup->levelBar()->isWindowEnabled());
    EXPECT_TRUE(_popup->unmuteButton()->isWindowVisible());
    EXPECT_TRUE(reports.empty()) << "showing reports nothing";
}

TEST_F(AudioVolumeControllerTest, TheLevelFollowsDragAndKeys) {
    struct Case {
        const char* what;
        std::function<void(LevelBar&)> act;
        int32_t start;
        int32_t expected;
    };
    // Cases start at 50, which leaves room both ways: a page key moves the level by 10, a keypad
    // key by 1, and Home and End go to the limits.
    const Case cases[] = {
        {"drag to the top", [](LevelBar& bar) {
             // The bar is vertical with 100 at the top, so y 0 means the full level whatever the
             // height of the bar.
             const CRect r = bar.getClientRect();
             mousePress(bar, QPoint(r.width() / 2, r.height() / 2));
             mouseMove(bar, QPoint(r.width() / 2, 0));
             mouseRelease(bar, QPoint(r.width() / 2, 0));
         }, 50, 100},
        {"page up", [](LevelBar& bar) { QTest::keyClick(bar.widget(), Qt::Key_PageUp); }, 50, 60},
        {"page down", [](LevelBar& bar) { QTest::keyClick(bar.widget(), Qt::Key_PageDown); }, 50, 40},
        {"home", [](LevelBar& bar) { QTest::keyClick(bar.widget(), Qt::Key_Home); }, 50, 0},
        {"end", [](LevelBar& bar) { QTest::keyClick(bar.widget(), Qt::Key_End); }, 50, 100},
        {"keypad plus", [](LevelBar& bar) { QTest::keyClick(bar.widget(), Qt::Key_Plus, Qt::KeypadModifier); }, 50, 51},
        {"keypad minus", [](LevelBar& bar) { QTest::keyClick(bar.widget(), Qt::Key_Minus, Qt::KeypadModifier); }, 50, 49},
    };
    make();
    for (const Case& c : cases) {
        _popup->show(c.start, false, 0, 0);
        // Cleared after show, so that only what the action causes is looked at and no report of
        // the previous case remains.
        reports.clear();
        c.act(*_popup->levelBar());
        pump();
        // back() on an empty vector is undefined, hence ASSERT here and not EXPECT.
        ASSERT_FALSE(reports.empty()) << c.what;
        // Only the last report counts, as a drag may pass through levels on its way.
        EXPECT_EQ(reports.back(), (Report{static_cast<int16_t>(c.expected), false})) << c.what;
    }
}

TEST_F(AudioVolumeControllerTest, MutingKeepsTheValueAndUnmutingReportsIt) {
    make();
    _popup->show(80, false, 0, 0);
    mouseMove(*_popup->muteButton(), QPoint(3, 3));
    mouseClick(*_popup->muteButton(), QPoint(3, 3));
    pump();
    ASSERT_EQ(reports.size(), 1u);
    // The report carries 80 and not 0: muting is a flag beside the level, which is why unmuting
    // can report the same 80 again.
    EXPECT_EQ(reports[0], (Report{80, true}));
    EXPECT_FALSE(_popup->levelBar()->isWindowEnabled());
    EXPECT_TRUE(_popup->unmuteButton()->isWindowVisible());
    mouseMove(*_popup->unmuteButton(), QPoint(3, 3));
    mouseClick(*_popup->unmuteButton(), QPoint(3, 3));
    pump();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], (Report{80, false}));
    EXPECT_TRUE(_popup->levelBar()->isWindowEnabled());
}

TEST_F(AudioVolumeControllerTest, LosingActivationHidesWithoutAReport) {
    make();
    _popup->show(30, false, 0, 0);
    ASSERT_TRUE(_popup->isWindowVisible());
    // The message is sent directly, so no second window has to take the activation.
    sendMessage(_popup->getSafeHwnd(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(_popup->isWindowVisible());
    EXPECT_TRUE(reports.empty());
}

TEST_F(AudioVolumeControllerTest, WithoutAListenerItStillWorks) {
    // The pop-up gets a null listener here. Level and mute state are therefore read from the
    // pop-up itself.
    make(kEnglish, false);
    _popup->show(40, false, 0, 0);
    QTest::keyClick(_popup->levelBar()->widget(), Qt::Key_End);
    mouseClick(*_popup->muteButton(), QPoint(3, 3));
    pump();
    EXPECT_EQ(_popup->levelBar()->getValue(), 100);
    EXPECT_TRUE(_popup->isMuted());
}

TEST_F(AudioVolumeControllerTest, PicturesMutedAndNot) {
    for (int32_t language : {kEnglish, kKorean}) {
        for (bool muted : {false, true}) {
            // make builds the new pop-up before the assignment destroys the old one; the reset
            // keeps two from existing at once.
            _popup.reset();
            make(language);
            _popup->show(70, muted, 0, 0);
            pump();
            const QImage image = png(*_popup, std::string("volume_") + (muted ? "muted" : "sound") +
                                                  (language == kKorean ? "_ko" : "_en"));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.width(), 40);
            EXPECT_EQ(image.height(), 124);
            // Segments at or below 70 in the level colour, those above in the empty one; muted, both dimmed.
            EXPECT_TRUE(near(image.pixelColor(20, 88), muted ? QColor(0x66, 0x78, 0x5F) : QColor(0x6F, 0xD3, 0x5A)));
            // Both points lie on the middle of the 40 pixel width. Row 88 is low enough to belong
            // to the filled part at 70, row 13 is near the top and belongs to the empty part.
            EXPECT_TRUE(near(image.pixelColor(20, 13), muted ? QColor(0x3A, 0x3E, 0x46) : QColor(0x4A, 0x50, 0x5C)));
        }
    }
}
