// The PTZ page: its buttons by edition, clicks and holds as messages, the enabling of one edition, and the
// preset menus and dialogs.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "fixtures/PanelFixture.h"
#include "appdata/Authorizer.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/gfx/MeasureString.h"
#include "platform/ui/ToolTipCtrl.h"
#include "oem/OemCode.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/panels/PtzPanel.h"
#include "zezoz2/panels/PtzPresetDialogs.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {

// Builds a PTZ panel on the recording parent. The panel is a member of this derived class, so it
// is destroyed before the base destructor resets the parent it was created on.
class PtzPanelTest : public PanelTest {
protected:
    PtzPanel& make(const std::string& brand, int32_t language = kEnglish, uint32_t rights = kAllRights) {
        // Must come first, as it creates the parent passed to create below. Tests that call make
        // in a loop reset the panel beforehand, because this call also destroys the previous
        // parent.
        useEdition(brand, language, rights);
        _panel = std::make_unique<PtzPanel>();
        _panel->create(0, 0, 308, 534, _parent);
        return *_panel;
    }
    QPoint centreOf(uint32_t id) {
        const CRect place = _panel->childRect(*_panel->button(id));
        return QPoint(place.left + place.width() / 2, place.top + place.height() / 2);
    }
    bool waitForMessages(size_t count) {
        // Returns as soon as the count is reached and gives up after three seconds, so a hold that
        // starts on a timer needs no fixed delay.
        return QTest::qWaitFor([&] { return _parent->panelMessages.size() >= count; }, 3000);
    }
    void pickFromMenu(const std::wstring& text, std::vector<std::wstring>* shown = nullptr) {
        pickMenuItem(_shown, text, shown);
    }
    // A preset button clicks on press: its flow runs before the release.
    void click(uint32_t id) {
        // For a preset button the press returns only after its menu and dialog have closed. Steps
        // for those windows must therefore be armed before click is called, or the test would wait
        // in the menu's loop.
        mousePress(*_panel->button(id), QPoint(3, 3));
        mouseRelease(*_panel->button(id), QPoint(3, 3));
    }
    std::unique_ptr<PtzPanel> _panel;
};

// Expected 0x516 message. The low word of wParam is the command; the high word is 1 for the start
// of a hold, 2 for its end, or the zero-based preset index with commands 14 and 15.
PanelMessage ptz(uintptr_t wParam, const std::wstring& label = L"") {
    return {0x516, wParam, label};
}

} // namespace

TEST_F(PtzPanelTest, CommandOfEachButtonIsOneTable) {
    // Indexed by button id minus 288, with 23 entries for ids 288 to 310. The order is not plain
    // counting: index 12 (id 300) gives 13 and index 13 (id 301) gives 12, while the last three
    // share 24. A new button needs an entry here, since the loop reads the array by kButtonCount.
    const uint16_t expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12, 14, 15, 16, 20, 18, 23, 24, 24, 24};
    for (int32_t index = 0; index < PtzPanel::kButtonCount; ++index) {
        EXPECT_EQ(PtzPanel::ptzCommandOfButton(index), expected[index]) << index;
    }
}

TEST_F(PtzPanelTest, ButtonsExistPerEditionAtTheirPlaces) {
    struct Case {
        const char* brand;
        uint32_t id;
        bool exists;
        CPoint place;
    };
    // Rows of one brand must stay together, because the panel is rebuilt only when the brand
    // changes: sixteen rows need four panels. A row for an absent button leaves its place empty,
    // as it is not compared.
    const Case cases[] = {
        {"DIVEZ11", 288, true, {94, 248}},  {"DIVEZ11", 300, true, {91, 424}},  {"DIVEZ11", 302, true, {109, 462}},
        {"DIVEZ11", 304, true, {9, 126}},   {"DIVEZ11", 308, false, {}},        {"DIVEZ11", 310, true, {128, 232}},
        {"LARCH", 300, false, {}},          {"LARCH", 302, true, {109, 424}},   {"LARCH", 308, true, {9, 151}},
        {"LARCH", 309, true, {83, 151}},    {"BIRCH", 288, true, {87, 250}},    {"BIRCH", 291, true, {147, 315}},
        {"BIRCH", 304, false, {}},          {"BIRCH", 301, false, {}},          {"MAPLE", 303, true, {165, 424}},
        {"MAPLE", 306, false, {}},
    };
    std::string brand;
    for (const Case& c : cases) {
        if (brand != c.brand) {
            _panel.reset();
            make(c.brand);
            brand = c.brand;
        }
        // An edition without the button yields a null pointer, so the existence check comes before
        // the place is read.
        PtzButton* button = _panel->button(c.id);
        ASSERT_EQ(button != nullptr, c.exists) << c.brand << " " << c.id;
        if (button) {
            EXPECT_EQ(_panel->childRect(*button).left, c.place.x) << c.brand << " " << c.id;
            EXPECT_EQ(_panel->childRect(*button).top, c.place.y) << c.brand << " " << c.id;
        }
    }
}

TEST_F(PtzPanelTest, ClicksHoldsReleasesAndLeavesBecomeMessages) {
    // kHoldLeave moves off the button and does not release it; kLeaveThenRelease also releases
    // outside, which must not add a second end message.
    enum Gesture { kClick, kHoldRelease, kHoldLeave, kLeaveThenRelease };
    struct Case {
        uint32_t id;
        Gesture gesture;
        std::vector<PanelMessage> sent;
    };
    // A hold sends 0x10000 plus the command when it starts and 0x20000 plus the command when it
    // ends. Button 300 has command 13, hence 0x1000D and 0x2000D; a short click sends the bare
    // command.
    const std::vector<Case> cases = {
        {288, kClick, {ptz(0)}},
        {289, kHoldRelease, {ptz(0x10001), ptz(0x20001)}},
        {296, kHoldLeave, {ptz(0x10008), ptz(0x20008)}},
        {300, kHoldRelease, {ptz(0x1000D), ptz(0x2000D)}},
        {301, kClick, {ptz(12)}},
        {299, kLeaveThenRelease, {ptz(0x1000B), ptz(0x2000B)}},
        {304, kClick, {ptz(16)}},
        {305, kClick, {ptz(20)}},
        {307, kClick, {ptz(23)}},
        {310, kClick, {ptz(24)}},
        // A plain button does not repeat: a hold is one click on release.
        {306, kHoldRelease, {ptz(18)}},
    };
    make("DIVEZ11");
    for (const Case& c : cases) {
        _parent->panelMessages.clear();
        PtzButton& button = *_panel->button(c.id);
        const QPoint inside(3, 3);
        mouseMove(button, inside);
        mousePress(button, inside);
        if (c.gesture != kClick) {
            // Ids up to 301 announce a hold while still pressed, so the test waits for that
            // message. The others send nothing yet and just get time to pass.
            if (c.id <= 301) {
                ASSERT_TRUE(waitForMessages(1)) << c.id;
            } else {
                pump(250);
            }
            // Holding longer sends nothing more.
            pump(450);
        }
        // Leaving has to end the hold by itself: button 296 gets no release and is still expected
        // to send 0x20008.
        if (c.gesture == kHoldLeave || c.gesture == kLeaveThenRelease) {
            mouseMove(button, QPoint(-20, -20));
        }
        if (c.gesture != kHoldLeave) {
            mouseRelease(button, c.gesture == kLeaveThenRelease ? QPoint(-20, -20) : inside);
        }
        // Lets messages that are still queued reach the parent before the comparison.
        pump();
        EXPECT_EQ(_parent->panelMessages, c.sent) << c.id << " gesture " << c.gesture;
        // Takes the pointer off the button so that the next row does not start with this one under
        // the mouse.
        mouseMove(button, QPoint(-20, -20));
    }
}

TEST_F(PtzPanelTest, LarchEnablesMovingForAControllableCameraOnlyWithTheRight) {
    struct Case {
        bool right;
        bool enabled;
        int16_t controllable;
        int16_t model;
        bool move;
        bool zoom;
        bool menu;
    };
    // In these rows moving needs the right and either the enabled flag or controllable 1. Zoom
    // needs the right and the enabled flag; the menu needs whatever moving needs and model 0. So
    // {true, false, 1, 0} gives moving and menu but no zoom, and model 23 or 32 takes away only
    // the menu.
    const Case cases[] = {
        {true, true, 0, 0, true, true, true},    {true, true, 1, 23, true, true, false},
        {true, true, 0, 32, true, true, false},  {true, false, 1, 0, true, false, true},
        {true, false, 0, 0, false, false, false}, {false, false, 1, 0, false, false, false},
        {false, false, 0, 23, false, false, false},
    };
    for (const Case& c : cases) {
        _panel.reset();
        // 0x100 serves as a set of rights that does not include the one for moving the camera.
        make("LARCH", kEnglish, c.right ? kAllRights : 0x100);
        LiveSiteInfo info;
        info.siteName = L"Yard";
        info.controllable = c.controllable;
        info.ptzModel = c.model;
        // The site info goes in before the enabling, since the outcome depends on its controllable
        // and model values.
        _panel->setSiteInfo(info);
        _panel->setPtzEnabled(c.enabled);
        // In this edition the panel window stays enabled even when every button checked below is
        // disabled.
        EXPECT_TRUE(_panel->isWindowEnabled());
        for (uint32_t id : {288u, 295u, 308u}) {
            EXPECT_EQ(_panel->button(id)->isWindowEnabled(), c.move) << id << " right " << c.right;
        }
        EXPECT_EQ(_panel->button(296)->isWindowEnabled(), c.zoom);
        EXPECT_EQ(_panel->button(310)->isWindowEnabled(), c.menu) << "model " << c.model;
    }
}

TEST_F(PtzPanelTest, OtherEditionsEnableThePanelAndClearItWhenDisabled) {
    make("DIVEZ11");
    LiveSiteInfo info;
    info.siteName = L"Yard";
    _panel->setSiteInfo(info);
    _panel->setPresetLabels(std::vector<std::wstring>(16, L"x"));
    _panel->setPtzEnabled(true);
    EXPECT_TRUE(_panel->button(288)->isWindowEnabled());
    EXPECT_EQ(_panel->siteInfo().siteName, L"Yard");
    // Disabling does more than grey the panel: it also drops the site info and blanks the labels.
    // The label list keeps its sixteen entries, all empty, so code that indexes by preset still
    // finds them.
    _panel->setPtzEnabled(false);
    EXPECT_FALSE(_panel->isWindowEnabled());
    EXPECT_FALSE(_panel->button(310)->isWindowEnabled());
    EXPECT_TRUE(_panel->siteInfo().siteName.empty());
    EXPECT_EQ(_panel->presetLabels(), std::vector<std::wstring>(16));
}

// Runs the whole store flow: the press asks the parent for labels with 0x519, the hook supplies
// them, the menu offers them, the dialog edits one and the result leaves as command 14. Preset 3
// is index 2, so wParam is (2 << 16) | 14 = 0x2000E.
TEST_F(PtzPanelTest, StoringPresetThreeAsGateSendsItsLabel) {
    make("DIVEZ11");
    std::vector<std::wstring> labels(16);
    labels[2] = L"Old";
    // Stands in for the main window's answer to 0x519. The labels are set while the request is
    // being handled, early enough for the menu to show "3.Old".
    _parent->onPresetLabels = [&] { _panel->setPresetLabels(labels); };
    std::vector<std::wstring> shown;
    pickFromMenu(L"3.Old", &shown);
    whenShown<PtzPresetLabelDialog>([](PtzPresetLabelDialog& dialog) {
        auto* edit = qobject_cast<QLineEdit*>(dialog.getDlgItem(PtzPresetLabelDialog::kLabelEdit)->widget());
        EXPECT_EQ(dialog.getWindowText(), L"PTZ preset 3");
        // Selects the old label so that the typed text replaces it; otherwise the keys would be
        // added to "Old".
        edit->selectAll();
        QTest::keyClicks(edit, "Gate");
        sendMessage(dialog.getSafeHwnd(), WM_COMMAND, IDOK, 0);
    });
    click(302);
    // Asserted before front and back are used, which are undefined on an empty vector, as it would
    // be had no menu appeared.
    ASSERT_EQ(shown.size(), 16u) << "the set menu never offers \"...\"";
    EXPECT_EQ(shown.front(), L"1.");
    EXPECT_EQ(shown.back(), L"16.");
    const std::vector<PanelMessage> sent = {{0x519, 0, L""}, ptz((2 << 16) | 14, L"Gate")};
    EXPECT_EQ(_parent->panelMessages, sent);
}

// Types seventeen letters, A to Q, and expects the Q to be refused both in the edit field and in
// the message. No hook is set, so the menu entry is the bare "1."; index 0 leaves the high word
// empty and wParam is just 14.
TEST_F(PtzPanelTest, TheLabelDialogTakesSixteenCharacters) {
    make("DIVEZ11");
    std::wstring typed;
    pickFromMenu(L"1.");
    whenShown<PtzPresetLabelDialog>([&](PtzPresetLabelDialog& dialog) {
        auto* edit = qobject_cast<QLineEdit*>(dialog.getDlgItem(PtzPresetLabelDialog::kLabelEdit)->widget());
        QTest::keyClicks(edit, "ABCDEFGHIJKLMNOPQ");
        typed = edit->text().toStdWString();
        sendMessage(dialog.getSafeHwnd(), WM_COMMAND, IDOK, 0);
    });
    click(302);
    EXPECT_EQ(typed, L"ABCDEFGHIJKLMNOP");
    // The first message is the 0x519 request for labels, the second the store command.
    ASSERT_EQ(_parent->panelMessages.size(), 2u);
    EXPECT_EQ(_parent->panelMessages[1], ptz(14, L"ABCDEFGHIJKLMNOP"));
}

// Covers both dialogs: cancelling the label entry and cancelling the choice of a higher preset.
// Each press still asks for the labels, so two 0x519 messages remain and no 0x516 follows.
TEST_F(PtzPanelTest, CancelSendsNothing) {
    make("DIVEZ11");
    pickFromMenu(L"4.");
    whenShown<PtzPresetLabelDialog>([](PtzPresetLabelDialog& dialog) {
        sendMessage(dialog.getSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    click(302);
    // Armed only now, after the first flow has ended; two menu steps armed together would both
    // compete for the first menu.
    pickFromMenu(L"...");
    whenShown<CGotoPresetDialog>([](CGotoPresetDialog& dialog) {
        sendMessage(dialog.getSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    click(303);
    const std::vector<PanelMessage> sent = {{0x519, 0, L""}, {0x519, 0, L""}};
    EXPECT_EQ(_parent->panelMessages, sent);
}

TEST_F(PtzPanelTest, MorePresetsAreChosenFromSeventeenTo255) {
    struct Case {
        const char* brand;
        int position;
        std::vector<PanelMessage> sent;
    };
    // List position 0 is preset 17, sent as index 16, and position 238 is preset 255, sent as
    // index 254. The index is thus the position plus 16, placed in the high word above command 15.
    const std::vector<Case> cases = {
        {"DIVEZ11", 0, {{0x519, 0, L""}, ptz((16 << 16) | 15)}},
        {"DIVEZ11_Willow", 238, {{0x519, 0, L""}, ptz((254 << 16) | 15)}},
    };
    for (const Case& c : cases) {
        _panel.reset();
        make(c.brand);
        std::vector<std::wstring> shown;
        pickFromMenu(L"...", &shown);
        // Filled by the dialog step, which has run by the time click returns. If the dialog never
        // shows they keep 0 and empty, and the checks fail.
        int32_t entries = 0;
        std::wstring first;
        whenShown<CGotoPresetDialog>([&](CGotoPresetDialog& dialog) {
            auto* list = qobject_cast<QComboBox*>(dialog.getDlgItem(CGotoPresetDialog::kPresetList)->widget());
            entries = list->count();
            first = list->itemText(0).toStdWString();
            list->setCurrentIndex(c.position);
            sendMessage(dialog.getSafeHwnd(), WM_COMMAND, IDOK, 0);
        });
        click(303);
        // Sixteen presets and the "..." entry.
        EXPECT_EQ(shown.size(), 17u) << c.brand;
        // 255 - 17 + 1 = 239.
        EXPECT_EQ(entries, 239);
        EXPECT_EQ(first, L"17");
        EXPECT_EQ(_parent->panelMessages, c.sent) << c.brand;
    }
}

TEST_F(PtzPanelTest, MovingToALabelledPresetSendsItsIndex) {
    make("LARCH");
    std::vector<std::wstring> labels(16);
    labels[2] = L"Gate";
    _parent->onPresetLabels = [&] { _panel->setPresetLabels(labels); };
    std::vector<std::wstring> shown;
    pickFromMenu(L"3.Gate", &shown);
    click(303);
    EXPECT_EQ(shown.size(), 16u) << "LARCH reaches no preset above 16";
    // Moving uses command 15 and sends no label, even though the chosen entry has one: (2 << 16) |
    // 15 = 0x2000F.
    const std::vector<PanelMessage> sent = {{0x519, 0, L""}, ptz((2 << 16) | 15)};
    EXPECT_EQ(_parent->panelMessages, sent);
}

TEST_F(PtzPanelTest, PicturesOfThreeEditionsInTwoLanguages) {
    // The panel is reset before make in each round, as make replaces the parent window under it.
    for (const char* brand : {"DIVEZ11", "LARCH", "BIRCH"}) {
        for (int32_t language : {kEnglish, kKorean}) {
            _panel.reset();
            make(brand, language);
            LiveSiteInfo info{L"Warehouse", L"127.0.0.1", L"North gate", L"1.Dock", 0, 1};
            _panel->setSiteInfo(info);
            _panel->setPtzEnabled(true);
            const QImage image = png(*_panel, std::string("ptz_") + brand + (language == kKorean ? "_ko" : "_en"));
            ASSERT_FALSE(image.isNull());
            // The information box is white on the panel's grey.
            EXPECT_TRUE(near(image.pixelColor(12, 90), QColor(255, 255, 255)));
            // Near the bottom of the 534-pixel panel, where its plain background shows.
            EXPECT_TRUE(near(image.pixelColor(5, 520), QColor(0xE9, 0xEC, 0xF1)));
        }
    }
}

// The limit of sixteen also applies to labels that were not typed. The menu shows all twenty
// letters, A to T, the dialog shows A to P, and OK without any edit sends the cut label back.
TEST_F(PtzPanelTest, ALongLabelFromTheControlIsCutToSixteenInTheDialog) {
    make("DIVEZ11");
    const std::wstring longLabel = L"ABCDEFGHIJKLMNOPQRST";
    _parent->onPresetLabels = [&] { _panel->setPresetLabels(std::vector<std::wstring>(16, longLabel)); };
    std::wstring shownText;
    pickFromMenu(L"1." + longLabel);
    whenShown<PtzPresetLabelDialog>([&](PtzPresetLabelDialog& dialog) {
        shownText = dialog.getDlgItem(PtzPresetLabelDialog::kLabelEdit)->getWindowText();
        sendMessage(dialog.getSafeHwnd(), WM_COMMAND, IDOK, 0);
    });
    click(302);
    EXPECT_EQ(shownText, longLabel.substr(0, 16));
    ASSERT_EQ(_parent->panelMessages.size(), 2u);
    EXPECT_EQ(_parent->panelMessages[1], ptz(14, longLabel.substr(0, 16)));
}

TEST_F(PtzPanelTest, ALanguageChangeRenamesTheTips) {
    make("DIVEZ11");
    LanguageIdentifier::getInstance()->setLanguage(kKorean);
    // Setting the language changes the shared text table only; the panel fetches its tips anew
    // when it is told of the changed setup.
    _panel->onSetupChanged(0x20000);
    EXPECT_EQ(_panel->button(302)->widget()->toolTip().toStdWString(), L"프리셋 설정");
    EXPECT_EQ(_panel->button(303)->widget()->toolTip().toStdWString(), L"프리셋으로 이동");
}

TEST_F(PtzPanelTest, TheZoomFocusIrisAndFunctionButtonsCarryTipsInTheLanguage) {
    const struct {
        const char* brand;
        uint32_t id;
        const wchar_t* english;
        const wchar_t* korean;
    } cases[] = {
        {"DIVEZ11", 296, L"Zoom in", L"줌 인"},          {"DIVEZ11", 297, L"Zoom out", L"줌 아웃"},
        {"DIVEZ11", 298, L"Focus near", L"초점 가까이"}, {"DIVEZ11", 299, L"Focus far", L"초점 멀리"},
        {"DIVEZ11", 300, L"Close the iris", L"조리개 닫기"}, {"DIVEZ11", 301, L"Open the iris", L"조리개 열기"},
        {"DIVEZ11", 304, L"Auto pan", L"자동 팬"},       {"DIVEZ11", 307, L"Stop the automatic function", L"자동 기능 중지"},
        {"DIVEZ11", 310, L"Camera menu", L"카메라 메뉴"}, {"LARCH", 308, L"Open the camera menu", L"카메라 메뉴 열기"},
        {"LARCH", 309, L"Close the camera menu", L"카메라 메뉴 닫기"},
    };
    for (const auto& c : cases) {
        // Every row needs a fresh panel, because the row before left the language at Korean; make
        // sets it back to English so the first tip check holds.
        _panel.reset();
        make(c.brand);
        // The brand in each row has to be one that owns the button: 308 is listed under LARCH
        // because DIVEZ11 has none.
        ASSERT_NE(_panel->button(c.id), nullptr) << c.id;
        EXPECT_EQ(_panel->button(c.id)->widget()->toolTip().toStdWString(), c.english) << c.id;
        LanguageIdentifier::getInstance()->setLanguage(kKorean);
        _panel->onSetupChanged(0x20000);
        EXPECT_EQ(_panel->button(c.id)->widget()->toolTip().toStdWString(), c.korean) << c.id;
    }
}

TEST_F(PtzPanelTest, EachRowShowsItsPictogramBetweenItsButtons) {
    make("DIVEZ11");
    const QImage image = png(*_panel, "ptz_rows");
    ASSERT_FALSE(image.isNull());
    // The zoom, focus and iris rows: the picture behind the panel marks the gap between "-" and "+".
    for (const int32_t top : {348, 386, 424}) {
        int32_t marked = 0;
        for (int32_t y = top; y < top + 30; ++y) {
            for (int32_t x = 128; x < 183; ++x) {
                // Adds one for each pixel that is not the background grey. The gap is 55 by 30, or
                // 1650 pixels, of which more than 60 must differ for a pictogram to count as
                // present.
                marked += !near(image.pixelColor(x, y), QColor(0xE9, 0xEC, 0xF1));
            }
        }
        EXPECT_GT(marked, 60) << "row at " << top;
    }
}

// The menu must already be wide enough for the longest preset name while its own entries are still
// as short as "1.".
TEST_F(PtzPanelTest, ThePresetMenuHoldsTheLastPresetsNameBeforeTheLabelsArrive) {
    for (int32_t language : {kEnglish, kKorean}) {
        _panel.reset();
        make("DIVEZ11", language);
        int32_t menuWidth = 0;
        int32_t itemWidth = 0;
        int32_t needed = 0;
        _shown.when<PopupMenu>([&](PopupMenu& menu) {
            menuWidth = menu.getWindowRect().width();
            itemWidth = menu.findItem(0, true)->width;
            std::wstring last = languageText("IDS_PTZ_PRESET_WITH_ID");
            // Builds that name from the language's text by putting 255 in place of the two
            // characters "%d". A text without "%d" would make replace throw.
            last.replace(last.find(L"%d"), 2, L"255");
            needed = static_cast<int32_t>(
                platform::gfx::measureString(last, *FontFactory::getInstance()->getFont(0)).width);
            render(menu, std::string("panels_preset_menu_empty_") + (language == kKorean ? "ko" : "en"));
            // Closes the menu without a choice, which lets the press in click return.
            mouseClick(menu, QPoint(-5, -5));
        });
        // No labels yet: the entries are "1." to "16." alone.
        click(302);
        // Guards the next check: a name measured at almost nothing would make the width comparison
        // meaningless.
        EXPECT_GT(needed, 40);
        EXPECT_GE(menuWidth, needed + 10) << language;
        // The entry spans the menu except for one pixel on either side, taken as two in total.
        EXPECT_EQ(itemWidth, menuWidth - 2) << language;
    }
}
