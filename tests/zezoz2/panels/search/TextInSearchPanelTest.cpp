// The text-in search panel: the search texts' limits and enabling rules with non-ASCII texts, texts that
// survive clears, paging, the rows' references and texts, the selection it tells and its pictures.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "fixtures/FakeInfo.h"
#include "fixtures/PanelFixture.h"
#include "appdata/SetupKeys.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/com/Date.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Window.h"
#include "uikit/AppConstants.h"
#include "zezoz2/panels/search/TextInSearchPanel.h"

using namespace uikit_test;
using namespace platform::ui;
using platform::com::ComPtr;

namespace {
// Exercises the text-in search panel: the user's search texts go in through simulated keys and the
// add button, results go in through showResults, and notifications, row texts and button states
// are read back. Search needs both a day and at least one text, so the tests supply these in
// different orders. Texts survive a clear while the days and rows do not. As the info objects are
// also held by the fixture, the references kept by the rows can be counted after a list is
// replaced or cleared.
const Date kDay(2024, 3, 5);
using Panel = TextInSearchPanel;

// Holds the info objects in _infos beside the panel, which is destroyed first because it is
// declared last.
class TextInSearchPanelTest : public PanelTest {
protected:
    void TearDown() override { AppConstants::getInstance()->setTimeFormatId(0); }
    // The language must be set before the panel is constructed. The old panel goes first, so
    // references returned by an earlier call are no longer valid.
    Panel& make(int32_t language = kEnglish) {
        _panel.reset();
        useEdition("DIVEZ11", language);
        _panel = std::make_unique<Panel>();
        _panel->create(0, 0, 760, 272, _parent, Panel::kControlId);
        _parent->showWindow(SW_SHOW);
        return *_panel;
    }
    void click(CWnd& window) { mouseClick(window, QPoint(6, 7)); }
    bool enabled(uint32_t id) { return _panel->button(id).isWindowEnabled(); }
    // Types the text into the search-text box as key presses, one character each.
    void type(const QString& text) {
        QWidget* edit = _panel->textBox().widget();
        edit->setFocus();
        for (const QChar character : text) {
            // The character travels as the event's text with an unknown key code, so Hangul and
            // other scripts can be entered without a key that stands for them.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(edit, &release);
        }
        pump();
    }
    // Expects an empty, enabled box. A successful add empties it again, which is why calls can
    // follow one another without the texts running together.
    void add(const QString& text) {
        type(text);
        click(_panel->button(Panel::kAddButton));
    }
    void clickRow(ListBox& list, int32_t row) {
        const CRect r = list.getItemRect(row);
        mouseClick(list, QPoint(r.left + 20, r.top + r.height() / 2));
    }
    std::vector<TextInListItem> items(const std::vector<std::wstring>& texts) {
        std::vector<TextInListItem> list;
        for (size_t i = 0; i < texts.size(); ++i) {
            auto info = ComPtr<FakeInfo>::attach(new FakeInfo);
            const int minute = static_cast<int>(i);
            info->time = platform::com::partsToDate({2024, 3, 5, 14, minute, 5});
            _infos.push_back(info);
            // The mask moves up one bit per row: 0x6 for the first, 0xC for the second, 0x18 for
            // the third. The index is also the minute, as in 14:02:05 for the third row.
            list.push_back({DateTime(kDay, Time(14, minute, 5, 0)), BitMask32(0x6u << i), texts[i],
                            ComPtr<IDispatch>(static_cast<IDispatch*>(info.get()))});
        }
        return list;
    }
    // Counts references beyond the fixture's own over all objects made so far, so rows that were
    // replaced but not released would raise the sum.
    uint32_t held() {
        uint32_t total = 0;
        for (auto& info : _infos) total += info->held();
        return total;
    }
    int told(int32_t code) const { return _parent->notificationCount(code); }

    std::vector<ComPtr<FakeInfo>> _infos;
    std::unique_ptr<Panel> _panel;
};
} // namespace

TEST_F(TextInSearchPanelTest, FiveTextsOfSixtyThreeCharactersKeptAsTyped) {
    Panel& panel = make();
    EXPECT_TRUE(panel.textBox().isWindowEnabled());
    EXPECT_FALSE(enabled(Panel::kAddButton));
    EXPECT_FALSE(enabled(Panel::kRemoveButton));
    EXPECT_FALSE(enabled(Panel::kSearchButton));
    EXPECT_FALSE(enabled(Panel::kReloadButton));

    // The sixty-fourth character is refused, whatever its script.
    type(QString(64, QChar(0xAC00)));
    EXPECT_EQ(panel.textBox().getWindowText(), std::wstring(63, L'\xAC00'));
    EXPECT_TRUE(enabled(Panel::kAddButton));
    click(panel.button(Panel::kAddButton));
    EXPECT_EQ(panel.textBox().getWindowText(), L"");
    EXPECT_FALSE(enabled(Panel::kAddButton));
    // Duplicates are kept and nothing is trimmed.
    for (const QString& text : {QStringLiteral(" 영수증 "), QStringLiteral(" 영수증 "), QStringLiteral("Kasse №5"),
                                QStringLiteral("  ")}) {
        add(text);
    }
    const std::vector<std::wstring> texts = {std::wstring(63, L'\xAC00'), L" 영수증 ", L" 영수증 ", L"Kasse №5", L"  "};
    // The long text and the four added ones make five, the maximum, so the box itself is disabled
    // and not just the add button.
    EXPECT_EQ(panel.searchTexts(), texts);
    EXPECT_FALSE(panel.textBox().isWindowEnabled());
    EXPECT_FALSE(enabled(Panel::kAddButton));
    // Without a day search stays disabled; a day enables it.
    EXPECT_FALSE(enabled(Panel::kSearchButton));
    panel.setDates({kDay});
    EXPECT_TRUE(enabled(Panel::kSearchButton));

    // Removing one opens the box again; add follows once it holds text.
    EXPECT_FALSE(enabled(Panel::kRemoveButton));
    // Rows 1 and 2 hold the same text. Removing the selected one must leave the other in place, so
    // removal cannot go by text and delete both.
    clickRow(panel.textList(), 1);
    EXPECT_TRUE(enabled(Panel::kRemoveButton));
    click(panel.button(Panel::kRemoveButton));
    EXPECT_EQ(panel.searchTexts(), (std::vector<std::wstring>{texts[0], texts[2], texts[3], texts[4]}));
    EXPECT_TRUE(panel.textBox().isWindowEnabled());
    EXPECT_FALSE(enabled(Panel::kAddButton));
    // The removal also drops the selection, so a second click on Remove cannot take a neighbouring
    // row by accident.
    EXPECT_FALSE(enabled(Panel::kRemoveButton));
    type(QStringLiteral("x"));
    EXPECT_TRUE(enabled(Panel::kAddButton));

    // A clear keeps the texts for the next day; search waits for a day again.
    panel.clearResults(true);
    EXPECT_EQ(panel.searchTexts().size(), 4u);
    EXPECT_TRUE(panel.dates().isWindowEnabled());
    // Four texts are still listed, so it is the missing day that disables search here; the new day
    // set below is enough to bring it back.
    EXPECT_FALSE(enabled(Panel::kSearchButton));
    EXPECT_FALSE(enabled(Panel::kAddButton));
    EXPECT_TRUE(enabled(Panel::kReloadButton));
    EXPECT_FALSE(panel.needsRequest());
    panel.setDates({Date(2024, 3, 6)});
    EXPECT_TRUE(enabled(Panel::kSearchButton));
    // Removing every text disables search.
    for (int i = 0; i < 4; ++i) {
        // Row 0 is clicked again on each pass because the rest move up and the selection is lost
        // after a removal.
        clickRow(panel.textList(), 0);
        click(panel.button(Panel::kRemoveButton));
    }
    EXPECT_TRUE(panel.searchTexts().empty());
    EXPECT_FALSE(enabled(Panel::kSearchButton));
}

TEST_F(TextInSearchPanelTest, ResultsPageHoldReferencesAndTellEachNewSelectionOnce) {
    Panel& panel = make();
    AppConstants::getInstance()->setTimeFormatId(1);
    panel.setDates({kDay});
    add(QStringLiteral("PAY"));
    std::wstring longText(120, L'가');
    // Line breaks of both kinds are part of the text, and the row is expected to keep them and the
    // full length unchanged.
    longText += L"\r\nline two\nthree";
    panel.showResults(items({L"PAY 1200", longText, L""}), true, false);
    EXPECT_EQ(held(), 3u);
    EXPECT_EQ(panel.results().getItemText(0, 0), L"14:00:05  PAY 1200");
    EXPECT_EQ(panel.results().getItemText(1, 0), L"14:01:05  " + longText);
    EXPECT_EQ(panel.results().getItemText(2, 0), L"14:02:05  ");
    // These rows carry no icon, which the list reports as -1, not as picture 0.
    EXPECT_EQ(panel.results().getItemImage(0), -1);
    EXPECT_TRUE(enabled(Panel::kPreviousButton));
    EXPECT_FALSE(enabled(Panel::kNextButton));
    AppConstants::getInstance()->setTimeFormatId(0);
    // A row text is the time, two spaces and the text, without a date. It follows the clock format
    // in force when it is made, here the 12-hour one.
    EXPECT_EQ(Panel::rowText(TextInListItem{DateTime(kDay, Time(9, 5, 0, 0)), BitMask32(1), L"x", nullptr}),
              L"09:05:00 AM  x");

    _parent->clear();
    clickRow(panel.results(), 1);
    clickRow(panel.results(), 1);
    clickRow(panel.results(), 0);
    // Three clicks give two notifications, as the second one hit the row already selected.
    EXPECT_EQ(told(Panel::kResultChosen), 2);
    DateTime moment;
    EXPECT_EQ(panel.getSelectedDateTime(moment), DateTime(2024, 3, 5, 14, 0, 5, 0));

    // Next is left out because this page was shown without a following one; it gets its click
    // after the next showResults enables it.
    for (uint32_t id : {Panel::kSearchButton, Panel::kPreviousButton, Panel::kReloadButton}) {
        click(panel.button(id));
    }
    panel.showResults(items({L"a"}), false, true);
    // One new row, while the three objects of the earlier page are down to the fixture's own
    // reference.
    EXPECT_EQ(held(), 1u);
    click(panel.button(Panel::kNextButton));
    click(panel.button(DaySearchPanel::kClose));
    pump();
    for (int32_t code : {0x300, 0x301, 0x302, 0x303}) {
        EXPECT_EQ(told(code), 1) << std::hex << code;
    }
    EXPECT_EQ(_parent->panelMessages, (std::vector<PanelMessage>{{0x506, 4, L""}}));
    panel.clearResults(false);
    EXPECT_EQ(held(), 0u);
    // Still two: neither the replaced page nor the clear reported a selection.
    EXPECT_EQ(told(Panel::kResultChosen), 2);
    EXPECT_TRUE(panel.needsRequest());
}

TEST_F(TextInSearchPanelTest, ItemsOfTheControlsInfoObjects) {
    // A text of 255 bytes with line breaks, and a mask with bit 31.
    std::wstring text = L"PAY\r\n";
    // Each of these characters takes three bytes in UTF-8, so 5 for the first part, 83 times 3 and
    // 1 for the last break make 255.
    text += std::wstring(83, L'가');
    text += L"\n";
    auto info = ComPtr<FakeInfo>::attach(new FakeInfo);
    // The property is a signed 32-bit integer, so a mask with bit 31 set arrives as a negative
    // number and must come out with the same bits.
    info->properties[1] = platform::com::Variant::i4(static_cast<int32_t>(0x80000006u));
    info->properties[3] = platform::com::Variant::text(text);
    info->time = platform::com::partsToDate({2024, 3, 5, 23, 59, 59});
    const TextInListItem item = TextInListItem::fromInfo(info.get());
    EXPECT_EQ(item.channels.getFlags(), 0x80000006u);
    EXPECT_EQ(item.text, text);
    EXPECT_EQ(item.time, DateTime(2024, 3, 5, 23, 59, 59, 0));
    EXPECT_EQ(info->held(), 1u);
    // An object without the properties gives an empty item.
    auto bare = ComPtr<FakeInfo>::attach(new FakeInfo);
    // Far outside the range of dates, so the fields become -1; the missing properties become an
    // empty mask and an empty text instead of an error.
    bare->time = -1e9;
    const TextInListItem empty = TextInListItem::fromInfo(bare.get());
    EXPECT_EQ(empty.channels.getFlags(), 0u);
    EXPECT_EQ(empty.text, L"");
    EXPECT_EQ(empty.time, DateTime(-1, -1, -1, -1, -1, -1, 0));
}

TEST_F(TextInSearchPanelTest, TheJumpsCameraIsTheLowestOfTheFirstSixteen) {
    // The answer is the index of the lowest set bit among bits 0 to 15, or -1 if none of them is
    // set. 0x6 has bits 1 and 2 and gives 1; 0x18000 has bits 15 and 16 and gives 15; 0x80010000
    // has just bits 16 and 31 and gives -1.
    const std::vector<std::pair<uint32_t, int32_t>> cases = {
        {0x1u, 0}, {0x6u, 1}, {0x8000u, 15}, {0x80010000u, -1}, {0x0u, -1}, {0xFFFFFFFFu, 0}, {0x18000u, 15}};
    for (const auto& [mask, camera] : cases) {
        EXPECT_EQ(TextInListItem::lowestCamera(BitMask32(mask)), camera) << std::hex << mask;
    }
}

TEST_F(TextInSearchPanelTest, PagingButtonsAndTooltipsAfterALanguageChange) {
    Panel& panel = make();
    const CRect origin = panel.getWindowRect();
    EXPECT_EQ(panel.button(Panel::kPreviousButton).getWindowRect().left - origin.left, 577);
    EXPECT_EQ(panel.button(Panel::kNextButton).getWindowRect().left - origin.left, 620);
    EXPECT_EQ(panel.toolTip()->getText(&panel.button(Panel::kNextButton)), L"Next Results");
    LanguageIdentifier::getInstance()->setLanguage(kKorean);
    FontFactory::getInstance()->setLanguage(kKorean);
    // The tooltips are renewed on this notice, so the table and fonts have to be switched before
    // it is sent.
    panel.onSetupChanged(kSetupGroupLanguage);
    EXPECT_EQ(panel.toolTip()->getText(&panel.button(Panel::kPreviousButton)), L"이전 결과");
    EXPECT_EQ(panel.toolTip()->getText(&panel.button(Panel::kNextButton)), L"다음 결과");
    EXPECT_EQ(panel.toolTip()->getText(&panel.button(Panel::kReloadButton)), L"새로 고침");
}

TEST_F(TextInSearchPanelTest, Pictures) {
    for (int32_t language : {kEnglish, kKorean}) {
        // Drops the fixture's references from the previous language. The old panel's rows still
        // hold theirs until make() destroys that panel.
        _infos.clear();
        Panel& panel = make(language);
        AppConstants::getInstance()->setTimeFormatId(1);
        panel.setDates({Date(2024, 3, 4), kDay});
        add(QStringLiteral("PAY"));
        add(QStringLiteral("영수증"));
        // Typed but not added, so the picture shows a filled box beside the two texts already in
        // the list.
        type(QStringLiteral("CARD"));
        panel.showResults(items({L"PAY 1200 CASH", L"영수증 #0042", L"PAY 80 CARD", L"VOID 영수증 #0041"}), true, true);
        clickRow(panel.results(), 1);
        png(panel, language == kEnglish ? "text_in_search_en" : "text_in_search_ko");
    }
}
