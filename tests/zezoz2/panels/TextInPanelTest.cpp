// The live text-in page: transactions framed in both orders, the 1000 rows, the follow, hold and jump
// flags, the queue held back by a selection, the wide column and the heading.
#include <QTest>

#include "fixtures/PanelFixture.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "zezoz2/panels/TextInPanel.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
// Expected frame rows: 51 dashes in the narrow column, 95 once a long line has widened it.
const std::wstring kSeparator(51, L'-');
const std::wstring kWideSeparator(95, L'-');

// Builds the text-in panel on the recording parent and offers short ways to fill, select and read
// its list.
class TextInPanelTest : public PanelTest {
protected:
    TextInPanel& make(int32_t language = kEnglish) {
        useEdition("DIVEZ11", language);
        _panel = std::make_unique<TextInPanel>();
        _panel->create(0, 0, 308, 534, _parent);
        return *_panel;
    }
    std::vector<std::wstring> rows() {
        std::vector<std::wstring> all;
        for (int32_t row = 0; row < _panel->list().getItemCount(); ++row) {
            all.push_back(_panel->list().getItemText(row, 0));
        }
        return all;
    }
    void fill(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            _panel->addLine(L"line " + std::to_wstring(i), false, false);
        }
    }
    // Marks the row only. Tests follow it with clickList, the notification on which the panel
    // looks at the selection.
    void select(int32_t row) { _panel->list().setItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
    // The list tells the panel of a click, as after a click that left the selection as it is.
    void clickList() {
        // The header can live on the stack because sendMessage returns only after the panel has
        // handled it.
        NMHDR header{_panel->list().getSafeHwnd(), TextInPanel::kListId, NM_CLICK};
        sendMessage(_panel->getSafeHwnd(), WM_NOTIFY, TextInPanel::kListId, reinterpret_cast<LPARAM>(&header));
    }
    std::unique_ptr<TextInPanel> _panel;
};
} // namespace

TEST_F(TextInPanelTest, ATransactionIsFramedInBothOrders) {
    struct Case {
        bool atBottom;
        std::vector<std::wstring> rows;
    };
    // The separator of the start comes before its line and that of the end after it. With the
    // newest at the top each row goes in above the others, so the same five inserts read in
    // reverse and x ends up last.
    const Case cases[] = {
        {true, {L"x", kSeparator, L"a", L"b", L"c", kSeparator}},
        {false, {kSeparator, L"c", L"b", L"a", kSeparator, L"x"}},
    };
    make();
    for (const Case& c : cases) {
        _panel->setNewestAtBottom(c.atBottom);
        _panel->addLine(L"x", false, false);
        _panel->addLine(L"a", true, false);
        _panel->addLine(L"b", false, false);
        _panel->addLine(L"c", false, true);
        EXPECT_EQ(rows(), c.rows) << "newest at bottom " << c.atBottom;
        // Switching the order empties the list, which is also what lets the next case reuse the
        // same panel.
        _panel->setNewestAtBottom(!c.atBottom);
        EXPECT_TRUE(rows().empty());
    }
}

TEST_F(TextInPanelTest, TheRowsAfterAnAddLineAreAsTheyShould) {
    struct Case {
        const char* what;
        std::function<void(TextInPanel&)> before;
        std::wstring text;
        bool start, end;
        int32_t count;
        std::wstring first;
        std::wstring last;
        size_t queued;
    };
    const Case cases[] = {
        {"the 1001st row removes the oldest", [this](TextInPanel&) { fill(1000); }, L"new", false, false, 1000,
         L"line 1", L"new", 0},
        {"newest at the top removes the last", [this](TextInPanel& p) { p.setNewestAtBottom(false); fill(1000); },
         L"new", false, false, 1000, L"new", L"line 1", 0},
        {"a selection holds lines back at 1000 rows",
         [this](TextInPanel&) { fill(1000); select(500); clickList(); }, L"held", false, false, 1000, L"line 0",
         L"line 999", 1},
        {"the hold drops a line", [](TextInPanel& p) { p.setHold(true); }, L"dropped", false, false, 0, L"", L"", 0},
        {"a jump lets it through", [](TextInPanel& p) { p.setHold(true); p.setJump(true); }, L"jumped", false, false,
         1, L"jumped", L"jumped", 0},
        {"a queued line keeps its whole text", [this](TextInPanel&) { fill(1000); select(900); clickList(); },
         std::wstring(200, L'q'), false, false, 1000, L"line 0", L"line 999", 1},
    };
    for (const Case& c : cases) {
        make();
        c.before(*_panel);
        _panel->addLine(c.text, c.start, c.end);
        const std::vector<std::wstring> all = rows();
        EXPECT_EQ(static_cast<int32_t>(all.size()), c.count) << c.what;
        // The dropped-line case leaves no rows, and front and back must not be called on an empty
        // vector.
        if (!all.empty()) {
            EXPECT_EQ(all.front(), c.first) << c.what;
            EXPECT_EQ(all.back(), c.last) << c.what;
        }
        // Asserted, since back below needs a queued entry.
        ASSERT_EQ(_panel->queue().size(), c.queued) << c.what;
        if (c.queued) {
            EXPECT_EQ(_panel->queue().back().text, c.text) << c.what;
        }
    }
}

// Releasing the queue by a click appends everything held, in arrival order, and does not trim the
// list: 1000 rows and two queued lines give 1002.
TEST_F(TextInPanelTest, ClickingWithoutASelectionAddsTheQueuedLines) {
    make();
    fill(1000);
    select(500);
    clickList();
    EXPECT_FALSE(_panel->isFollowing());
    _panel->addLine(L"one", false, false);
    _panel->addLine(L"two", false, false);
    ASSERT_EQ(_panel->queue().size(), 2u);
    // State 0 under the mask LVIS_SELECTED clears the mark; the panel acts on it only with the
    // click that follows.
    _panel->list().setItemState(500, 0, LVIS_SELECTED);
    clickList();
    EXPECT_TRUE(_panel->isFollowing());
    EXPECT_TRUE(_panel->queue().empty());
    const std::vector<std::wstring> all = rows();
    ASSERT_EQ(all.size(), 1002u);
    EXPECT_EQ(all[1000], L"one");
    EXPECT_EQ(all[1001], L"two");
}

TEST_F(TextInPanelTest, TheQueueReleasesTheSelectionBeforeItWouldScrollAway) {
    make();
    fill(1000);
    select(1);
    clickList();
    _panel->addLine(L"one", false, false);
    _panel->addLine(L"two", false, false);
    ASSERT_EQ(_panel->queue().size(), 2u);
    _panel->addLine(L"three", false, false);
    EXPECT_TRUE(_panel->queue().empty());
    EXPECT_TRUE(_panel->isFollowing());
    EXPECT_EQ(_panel->list().getSelectedCount(), 0) << "the row that was selected loses its mark";
    const std::vector<std::wstring> all = rows();
    ASSERT_EQ(all.size(), 1000u);
    EXPECT_EQ(all[997], L"one");
    EXPECT_EQ(all[998], L"two");
    EXPECT_EQ(all[999], L"three");
}

TEST_F(TextInPanelTest, ALongLineWidensTheColumnUntilCleared) {
    make();
    const int32_t narrow = _panel->list().getColumnWidth(0);
    // 31 characters is the longest line that still fits the narrow column; the 32nd, in the next
    // line added, widens it.
    _panel->addLine(std::wstring(31, L'a'), true, false);
    EXPECT_EQ(_panel->list().getColumnWidth(0), narrow);
    EXPECT_EQ(_panel->separator(), kSeparator);
    _panel->addLine(std::wstring(32, L'b'), false, true);
    EXPECT_EQ(_panel->list().getColumnWidth(0), 490);
    // The line that widens the column also ends the transaction, so its closing separator is
    // already the wide one.
    EXPECT_EQ(rows().back(), kWideSeparator);
    // Set only to show that clear resets the jump along with the rows, the column width and the
    // separator.
    _panel->setJump(true);
    _panel->clear();
    EXPECT_EQ(_panel->list().getColumnWidth(0), narrow);
    EXPECT_EQ(_panel->separator(), kSeparator);
    EXPECT_FALSE(_panel->isJumping());
    EXPECT_TRUE(rows().empty());
}

TEST_F(TextInPanelTest, AMegabyteLineIsKeptWhole) {
    make();
    const std::wstring huge(1 << 20, L'm');
    _panel->addLine(huge, true, true);
    // Start and end on one line frame it with two separators, so the text is row 1 of 3. Its
    // length is 1 << 20 = 1048576 characters.
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[1].size(), huge.size());
    EXPECT_EQ(_panel->separator(), kWideSeparator);
}

TEST_F(TextInPanelTest, ARecorderDiskShowsAsDisk) {
    // A drive number or a device name after the known prefix becomes "Disk" and that part. All
    // else stays as it is, including a prefix with nothing or with a non-digit behind it, and the
    // empty address.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\\\\.\\PHYSICALDRIVE2", L"Disk 2"}, {L"/dev/sdb", L"Disk sdb"}, {L"192.168.0.10", L"192.168.0.10"},
        {L"/dev/", L"/dev/"}, {L"", L""}, {L"\\\\.\\PHYSICALDRIVEx", L"\\\\.\\PHYSICALDRIVEx"},
    };
    for (const auto& [address, shown] : cases) {
        EXPECT_EQ(TextInPanel::shownAddress(address), shown);
    }
}

TEST_F(TextInPanelTest, EnablingWaitsForThePanelsTimer) {
    make();
    _panel->requestEnabled(false);
    // The request alone changes nothing yet; the state follows only once events are processed and
    // the timer fires.
    EXPECT_TRUE(_panel->isWindowEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !_panel->isWindowEnabled(); }, 3000));
}

TEST_F(TextInPanelTest, PicturesOfBothOrdersAndAWideColumn) {
    for (int32_t language : {kEnglish, kKorean}) {
        for (bool atBottom : {true, false}) {
            _panel.reset();
            make(language);
            _panel->setSiteInfo(LiveSiteInfo{L"Shop", L"/dev/sdb", L"Till 1", L"1.Counter", -1, 0});
            _panel->setNewestAtBottom(atBottom);
            _panel->addLine(L"RECEIPT 0042", true, false);
            _panel->addLine(L"COFFEE            2.50", false, false);
            _panel->addLine(L"TOTAL             2.50", false, true);
            if (!atBottom) {
                // At 39 characters this widens the column, so the pictures with the newest at the
                // top also show the wide layout.
                _panel->addLine(L"A LINE WIDER THAN THIRTY-ONE CHARACTERS", true, true);
            }
            // Handles pending events before the picture is taken, so the added rows are laid out.
            pump();
            const std::string name = std::string("textin_") + (atBottom ? "bottom" : "top_wide") +
                                     (language == kKorean ? "_ko" : "_en");
            const QImage image = png(*_panel, name);
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(near(image.pixelColor(12, 90), QColor(255, 255, 255)));
        }
    }
}
