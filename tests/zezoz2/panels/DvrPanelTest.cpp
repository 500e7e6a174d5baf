// The recorder status page: the table a status leaves, the camera it proposes for a pop-up, the alarm
// outputs and their rights, the refresh timer and its pictures.
#include <QTest>

#include "fixtures/PanelFixture.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "lnf/LanguageIdentifier.h"
#include "uikit/ImageBox.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageCheckBox.h"
#include "uikit/ImageCheckButton.h"
#include "zezoz2/panels/DvrPanel.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
constexpr int32_t kOff = DvrStatusIndicator::kOff;
constexpr int32_t kGone = DvrStatusIndicator::kNotPresent;
constexpr int32_t kOn = DvrStatusIndicator::kOn;

// Tests feed the panel a status and look at its two results: the states of the indicators and the
// messages that arrive at the parent window, which records them in panelMessages.
class DvrPanelTest : public PanelTest {
protected:
    // Builds a panel in the given edition, language and rights and gives it four camera titles.
    // The edition is set first, since the panel is constructed under it.
    DvrPanel& make(const std::string& brand = "DIVEZ11", int32_t language = kEnglish, uint32_t rights = kAllRights) {
        useEdition(brand, language, rights);
        _panel = std::make_unique<DvrPanel>();
        _panel->create(0, 0, 308, 534, _parent);
        DvrInfo info{L"Warehouse", L"127.0.0.1", L"North gate", L"2.4.1", {L"Dock", L"Gate", L"Yard", L"Office"}};
        _panel->setDvrInfo(info);
        // Messages posted during the set-up are delivered and then dropped, so that a test counts
        // only those its own actions cause.
        pump();
        _parent->panelMessages.clear();
        return *_panel;
    }
    // Reads one column from top to bottom. The index in the result is the row, which is also the
    // zero-based number of the camera, sensor or output.
    std::vector<int32_t> states(DvrPanel::Family family) {
        std::vector<int32_t> all;
        for (int32_t row = 0; row < DvrPanel::kRows; ++row) {
            all.push_back(_panel->indicator(family, row).getState());
        }
        return all;
    }
    // The cameras proposed for a pop-up since the last look.
    std::vector<uintptr_t> proposed() {
        // Posted messages reach the parent only when the event loop runs, so an empty result
        // without this pump would prove nothing.
        pump();
        std::vector<uintptr_t> cameras;
        for (const PanelMessage& message : _parent->panelMessages) {
            if (message.message == DvrPanel::WM_POPUP_CAMERA) {
                cameras.push_back(message.wParam);
            }
        }
        // Drops the whole list, messages of other kinds too. A test that also wants those must
        // read them before calling this.
        _parent->panelMessages.clear();
        return cameras;
    }
    // Expects the switch to be off: the click toggles it. The messages are dropped afterwards so
    // that the click itself does not count as a proposal.
    void checkEventPopup() {
        mouseClick(*_panel->eventPopupCheck(), QPoint(5, 5));
        ASSERT_TRUE(_panel->eventPopupCheck()->isChecked());
        _parent->panelMessages.clear();
    }
    // Fills a column up to kRows: row({kOn, kOff}, kGone) is on, off and then not present down to
    // the last row. A list longer than kRows would be cut.
    static std::vector<int32_t> row(std::initializer_list<int32_t> first, int32_t rest) {
        std::vector<int32_t> all(first);
        all.resize(DvrPanel::kRows, rest);
        return all;
    }
    std::unique_ptr<DvrPanel> _panel;
};
} // namespace

TEST_F(DvrPanelTest, FourCamerasShowTheirStatesAndTheRestAsNotPresent) {
    make();
    // In the masks bit n stands for row n. The value 0b0100 in videoLoss therefore lights the
    // third row, and 0b0010 in motion the second.
    DvrStatus status;
    status.cameraCount = 4;
    status.videoLoss = 0b0100;
    status.motion = 0b0010;
    status.sensorCount = 2;
    status.sensor = 0b01;
    status.alarmCount = 1;
    _panel->applyStatus(status);
    EXPECT_EQ(states(DvrPanel::kVideoLoss), row({kOff, kOff, kOn, kOff}, kGone));
    EXPECT_EQ(states(DvrPanel::kMotion), row({kOff, kOn, kOff, kOff}, kGone));
    // The sensor column has a count of its own: with two sensors the third row is already not
    // present, although there are four cameras.
    EXPECT_EQ(states(DvrPanel::kSensor), row({kOn, kOff}, kGone));
    EXPECT_EQ(states(DvrPanel::kAlarm), row({kOff}, kGone));
    // One alarm output is reported, so only the first button may be used.
    EXPECT_TRUE(_panel->alarmButton(0)->isWindowEnabled());
    EXPECT_FALSE(_panel->alarmButton(1)->isWindowEnabled());
}

TEST_F(DvrPanelTest, TheProposedCameraFollowsTheNewestMotion) {
    make();
    checkEventPopup();
    struct Step {
        uint32_t motion;
        std::vector<uintptr_t> proposed;
    };
    // The steps are one sequence on one panel, not separate cases. The second and third have the
    // same mask, and the answer depends on which camera was already moving and which was proposed
    // last.
    const Step steps[] = {
        {1u << 5, {5}},              // camera 5 starts moving
        {(1u << 5) | (1u << 2), {2}}, // motion starts on 2 while 5 moves
        {(1u << 5) | (1u << 2), {2}}, // nothing new: the last proposed while it moves
        {1u << 5, {5}},              // 2 stops: the highest still moving
        {0, {}},                     // nothing moves: nothing proposed
    };
    // One status is kept through the loop and only its motion mask changes, so nothing else can
    // explain a new proposal.
    DvrStatus status;
    status.cameraCount = 8;
    for (const Step& step : steps) {
        status.motion = step.motion;
        _panel->applyStatus(status);
        EXPECT_EQ(proposed(), step.proposed) << std::hex << step.motion;
    }
}

TEST_F(DvrPanelTest, AnUncheckedSwitchPostsNothingButRemembersTheCamera) {
    make();
    DvrStatus status;
    status.cameraCount = 8;
    status.motion = 1u << 3;
    _panel->applyStatus(status);
    EXPECT_TRUE(proposed().empty());
    // Bit 3 makes camera 3 the proposal. The panel has to work it out even with the switch off,
    // where only the posting is left out.
    EXPECT_EQ(_panel->lastProposedCamera(), 3);
}

TEST_F(DvrPanelTest, CountsAboveSixteenReadAsSixteenAndHighBitsAreIgnored) {
    struct Case {
        int32_t count;
        uint32_t mask;
        std::vector<int32_t> expected;
    };
    const std::vector<int32_t> allOn(DvrPanel::kRows, kOn);
    // A count is held to the range 0 to 16: 20 and 255 give full columns, -3 gives none. In the
    // third case the set bits all lie above bit 15, so the sixteen rows are present but off.
    const Case cases[] = {
        {20, 0xFFFFFFFFu, allOn},
        {255, 0xFFFFFFFFu, allOn},
        {16, 0xFFFF0000u, std::vector<int32_t>(DvrPanel::kRows, kOff)},
        {-3, 0xFFFFFFFFu, std::vector<int32_t>(DvrPanel::kRows, kGone)},
    };
    make("DIVEZ11Poplar");
    // Needed for the motion stay column: without the support its rows are not present whatever the
    // mask says, and the common expectation would fail.
    _panel->setMotionStaySupported(true);
    for (const Case& c : cases) {
        // The fields are filled by position: the first, fourth and sixth are the counts, the
        // others the masks. A new order of the fields in DvrStatus would change what is tested
        // here.
        DvrStatus status{c.count, c.mask, c.mask, c.count, c.mask, c.count, c.mask, c.mask, c.mask};
        _panel->applyStatus(status);
        for (auto family : {DvrPanel::kVideoLoss, DvrPanel::kMotion, DvrPanel::kSensor, DvrPanel::kAlarm,
                            DvrPanel::kMotionStay, DvrPanel::kSabotage}) {
            EXPECT_EQ(states(family), c.expected) << c.count << " family " << family;
        }
        EXPECT_EQ(_panel->alarmCount(), std::clamp(c.count, 0, 16));
    }
}

TEST_F(DvrPanelTest, MotionStayWithoutSupportIsNotPresent) {
    make("DIVEZ11Poplar");
    DvrStatus status;
    status.cameraCount = 4;
    status.motionStay = 0xF;
    _panel->applyStatus(status);
    // All four bits are set, so only the missing support can keep these rows from lighting up.
    EXPECT_EQ(states(DvrPanel::kMotionStay), std::vector<int32_t>(DvrPanel::kRows, kGone));
    _panel->setMotionStaySupported(true);
    // The same status is applied again after the support is switched on, and the column is checked
    // only then.
    _panel->applyStatus(status);
    EXPECT_EQ(states(DvrPanel::kMotionStay), row({kOn, kOn, kOn, kOn}, kGone));
}

TEST_F(DvrPanelTest, AnAlarmClickAsksAndTheButtonShowsTheRecordersState) {
    make();
    DvrStatus status;
    status.alarmCount = 4;
    _panel->applyStatus(status);
    ImageCheckButton& button = *_panel->alarmButton(1);
    mouseMove(button, QPoint(3, 3));
    mouseClick(button, QPoint(3, 3));
    pump();
    ASSERT_EQ(_parent->panelMessages.size(), 1u);
    // The message names the output by its zero-based number, and its text tells the state asked
    // for: "1" for on, empty for off.
    EXPECT_EQ(_parent->panelMessages[0], (PanelMessage{DvrPanel::WM_ALARM_OUTPUT, 1, L"1"}));
    EXPECT_FALSE(button.isChecked()) << "unchecked until the recorder says it is on";
    // Bit 1 is the output clicked above. The button follows this mask and not the click.
    status.alarm = 0b10;
    _panel->applyStatus(status);
    EXPECT_TRUE(button.isChecked());
    _parent->panelMessages.clear();
    // The button is now checked, so the same click has to ask for the opposite state.
    mouseClick(button, QPoint(3, 3));
    pump();
    ASSERT_EQ(_parent->panelMessages.size(), 1u);
    EXPECT_EQ(_parent->panelMessages[0], (PanelMessage{DvrPanel::WM_ALARM_OUTPUT, 1, L""}));
    mouseClick(*_panel->resetButton(), QPoint(3, 3));
    pump();
    // The earlier message is still in the list, so the newest one is looked at.
    EXPECT_EQ(_parent->panelMessages.back().message, DvrPanel::WM_RESET_ALARMS);
}

TEST_F(DvrPanelTest, WithoutTheAlarmRightIndicatorsStandInForTheButtons) {
    make("DIVEZ11", kEnglish, 0x100);
    // Disabling and enabling the panel touches its children as well. The round trip shows that it
    // does not bring back what the rights withhold.
    _panel->enableWindow(false);
    _panel->enableWindow(true);
    for (int32_t row = 0; row < DvrPanel::kRows; ++row) {
        EXPECT_FALSE(_panel->alarmButton(row)->isWindowVisible()) << row;
        EXPECT_TRUE(_panel->indicator(DvrPanel::kAlarm, row).isWindowVisible()) << row;
    }
    EXPECT_FALSE(_panel->resetButton()->isWindowEnabled());
    // The reload button stays usable, so the missing right affects the alarm controls and not the
    // whole panel.
    EXPECT_TRUE(_panel->reloadButton()->isWindowEnabled());
}

TEST_F(DvrPanelTest, TheTimerAsksForStatusOnlyWhileEnabledAndEnablingAsksAtOnce) {
    make();
    // Counts the refresh messages since the last call and empties the list. The comparison adds 1
    // or 0 for each message.
    auto refreshes = [this] {
        pump();
        size_t count = 0;
        for (const PanelMessage& message : _parent->panelMessages) {
            count += message.message == DvrPanel::WM_REFRESH_STATUS;
        }
        _parent->panelMessages.clear();
        return count;
    };
    // The timer message is sent by hand, so the test need not wait for the real timer.
    sendMessage(_panel->getSafeHwnd(), WM_TIMER, DvrPanel::kRefreshTimer, 0);
    EXPECT_EQ(refreshes(), 1u);
    _panel->enableWindow(false);
    // Called only to empty the list, so that a message still waiting from before is not counted as
    // one sent by the disabled panel.
    refreshes();
    sendMessage(_panel->getSafeHwnd(), WM_TIMER, DvrPanel::kRefreshTimer, 0);
    EXPECT_EQ(refreshes(), 0u);
    _panel->enableWindow(true);
    EXPECT_EQ(refreshes(), 1u) << "sent as the panel is enabled";
    // The panel's own timer posts within its second.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The list was emptied by the last count, so a refresh found here is a new one. The look
        // changes nothing in the list, and it is repeated while events are handled, for up to 3000
        // ms.
        for (const PanelMessage& message : _parent->panelMessages) {
            if (message.message == DvrPanel::WM_REFRESH_STATUS) return true;
        }
        return false;
    }, 3000));
}

TEST_F(DvrPanelTest, PicturesOfFourCamerasAndOfTheExtraColumns) {
    for (const char* brand : {"DIVEZ11", "DIVEZ11Poplar"}) {
        for (int32_t language : {kEnglish, kKorean}) {
            _panel.reset();
            make(brand, language);
            _panel->setMotionStaySupported(true);
            // Filled by position: the motion mask 0b0110 lights rows 1 and 2, and the camera count
            // of 4 leaves row 4 as the first one not present.
            DvrStatus status{4, 0b1000, 0b0110, 4, 0b0001, 4, 0b0100, 0b0010, 0b1000};
            _panel->applyStatus(status);
            const QImage image = png(*_panel, std::string("status_") + brand + (language == kKorean ? "_ko" : "_en"));
            ASSERT_FALSE(image.isNull());
            // Motion on camera 2 (row 1) is the motion column's "on" picture: orange at its centre.
            const QColor motion = image.pixelColor(235 + 10, 147 + 21 * 1 + 10);
            // The motion column starts at x 235, the first row at y 147, and rows are 21 apart.
            // With 10 added to reach the middle, row 1 is sampled at 245, 178 and row 4 below at
            // 245, 241.
            EXPECT_TRUE(near(motion, QColor(240, 150, 40), 24)) << motion.name().toStdString();
            // Row 4 is not present.
            EXPECT_FALSE(near(image.pixelColor(235 + 10, 147 + 21 * 4 + 10), QColor(240, 150, 40), 24));
        }
    }
}

TEST_F(DvrPanelTest, EveryColumnHasAHeadWithItsNameAsTipInTheLanguage) {
    // Columns are 21 apart, from motion stay at 172 to the alarm outputs at 277. Each head is
    // listed with its left edge and its tip in both languages.
    const struct {
        DvrPanel::Family family;
        int32_t x;
        const wchar_t* english;
        const wchar_t* korean;
    } heads[] = {{DvrPanel::kVideoLoss, 214, L"Video Loss", L"비디오 손실"}, {DvrPanel::kMotion, 235, L"Motion", L"모션"},
                 {DvrPanel::kSensor, 256, L"Sensor", L"센서"},           {DvrPanel::kAlarm, 277, L"Alarm Output", L"알람 출력"},
                 {DvrPanel::kMotionStay, 172, L"Motion Stay", L"모션 지속"}, {DvrPanel::kSabotage, 193, L"Sabotage", L"사보타주"}};
    for (const char* brand : {"DIVEZ11", "DIVEZ11Poplar"}) {
        const bool poplar = std::string(brand) == "DIVEZ11Poplar";
        _panel.reset();
        make(brand);
        const QImage image = png(*_panel, std::string("status_heads_") + brand);
        for (const auto& head : heads) {
            ImageBox* box = _panel->columnHead(head.family);
            // Motion stay and sabotage have a column in the Poplar edition only. In the other
            // edition columnHead must return null for them.
            const bool shown = poplar || (head.family != DvrPanel::kMotionStay && head.family != DvrPanel::kSabotage);
            ASSERT_EQ(box != nullptr, shown) << brand << " " << head.family;
            if (!box) {
                continue;
            }
            // The heads are 20 pixels square from y 124, so they end at 144, just above the first
            // row at 147.
            EXPECT_EQ(_panel->childRect(*box), CRect(CPoint(head.x, 124), CSize(20, 20))) << head.family;
            EXPECT_EQ(box->widget()->toolTip().toStdWString(), head.english) << head.family;
            // The head's pictogram is drawn above its column, on the panel's grey.
            int marked = 0;
            // Counts the pixels of the head that differ from the panel's background. More than 20
            // of the 400 means that something is drawn, whatever its shape.
            for (int y = 124; y < 144; ++y) {
                for (int x = head.x; x < head.x + 20; ++x) {
                    marked += !near(image.pixelColor(x, y), QColor(0xE9, 0xEC, 0xF1));
                }
            }
            EXPECT_GT(marked, 20) << brand << " " << head.family;
        }
    }
    LanguageIdentifier::getInstance()->setLanguage(kKorean);
    // The panel is not built again: this call has to make it take its tips in the new language. It
    // is the Poplar panel, the last of the loop, so all six heads exist and need no null check.
    _panel->onSetupChanged(0x20000);
    for (const auto& head : heads) {
        EXPECT_EQ(_panel->columnHead(head.family)->widget()->toolTip().toStdWString(), head.korean) << head.family;
    }
}
