// The event search panel: its enabling rules, the editions' type boxes, the row texts and icons, the
// references its rows hold, the selection it tells, a language change and its pictures.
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
#include "zezoz2/panels/search/EventSearchPanel.h"

using namespace uikit_test;
using namespace platform::ui;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {
// Drives an EventSearchPanel through its public controls and checks what it shows, what it sends
// to its parent and how long it keeps the objects behind its rows. A test builds the panel with
// make(), gives it a camera count, then days, then results, because the enabling of boxes and
// buttons follows from those calls. Real mouse clicks go in at one end, and notification counts,
// row texts and button states come out at the other. The fixture keeps its own reference to the
// info objects it creates, so a reference leaked by the panel can still be counted after the rows
// are gone.
const Date kDay(2024, 3, 5);
constexpr uint32_t kSensorBox = EventSearchPanel::kFirstTypeBox;
constexpr uint32_t kMotionBox = EventSearchPanel::kFirstTypeBox + 1;

// Owns the panel under test and the info objects behind its rows, and rebuilds the panel when a
// test asks for another edition or language.
class EventSearchPanelTest : public PanelTest {
protected:
    // The display formats live in a singleton that outlasts a test, so they go back to 0 here;
    // otherwise a 24-hour setting would leak into the row texts of the next test.
    void TearDown() override {
        AppConstants::getInstance()->setDateFormatId(0);
        AppConstants::getInstance()->setTimeFormatId(0);
    }
    // Destroys the old panel before switching the edition, and creates the new one afterwards so
    // that it is built under that edition and language. A reference from an earlier call dangles
    // once this runs again. The parent is shown because visibility checks on the child controls
    // depend on it.
    EventSearchPanel& make(const std::string& brand = "DIVEZ11", int32_t language = kEnglish) {
        _panel.reset();
        useEdition(brand, language);
        _panel = std::make_unique<EventSearchPanel>();
        _panel->create(0, 0, 760, 272, _parent, EventSearchPanel::kControlId);
        _parent->showWindow(SW_SHOW);
        return *_panel;
    }
    bool enabled(uint32_t id) { return _panel->checkBox(id).isWindowEnabled(); }
    // The point is relative to the window's top left corner and lies inside even the smallest type
    // box checked here, which is 14 pixels high.
    void click(CWnd& window) { mouseClick(window, QPoint(6, 7)); }
    // Aims 20 pixels in from the row's left edge and at half its height. The rectangle is asked
    // for at the time of the click, so the row must already exist.
    void clickRow(int32_t row) {
        const CRect r = _panel->results().getItemRect(row);
        mouseClick(_panel->results(), QPoint(r.left + 20, r.top + r.height() / 2));
    }
    // Items of a motion event each, at 10:00:00 plus the index in minutes, with their info objects.
    std::vector<EventListItem> items(int count, int32_t type = 0x01) {
        // The index becomes the minute, which limits count to 60. Index 2 gives 10:02:30 both in
        // the item and in its info object, so the two agree until a test changes one of them on
        // purpose.
        std::vector<EventListItem> list;
        for (int i = 0; i < count; ++i) {
            // The smart pointer takes over the reference the new object starts with. The copy
            // stored in _infos then keeps the object alive after this loop and after the panel has
            // let go.
            auto info = ComPtr<FakeInfo>::attach(new FakeInfo);
            info->time = platform::com::partsToDate({2024, 3, 5, 10, i, 30});
            _infos.push_back(info);
            list.push_back({EventListItem::iconOf(type), DateTime(kDay, Time(10, i, 30, 0)), i,
                            ComPtr<IDispatch>(static_cast<IDispatch*>(info.get()))});
        }
        return list;
    }
    // Sums over all objects made so far in the test, including those of replaced lists. The
    // fixture's own reference is not counted: the sum is 0 when no row holds anything. After three
    // rows are replaced by two, a result of 5 would mean the old three were kept.
    uint32_t held() {
        uint32_t total = 0;
        for (auto& info : _infos) total += info->held();
        return total;
    }
    // Counts since the parent was last cleared, so a test calls _parent->clear() before the clicks
    // it wants to measure.
    int told(int32_t code) const { return _parent->notificationCount(code); }

    // Declared before _panel and therefore destroyed after it, so the rows give up their
    // references while the fixture still holds the objects.
    std::vector<ComPtr<FakeInfo>> _infos;
    std::unique_ptr<EventSearchPanel> _panel;
};
} // namespace

TEST_F(EventSearchPanelTest, NothingButReloadWithoutADayAndTheCamerasFollowTheCount) {
    EventSearchPanel& panel = make();
    // A new panel has no calendar yet and says that one has to be requested; the loop below relies
    // on the ids of the All box, the sixteen cameras and the seven types being consecutive.
    EXPECT_TRUE(panel.needsRequest());
    for (uint32_t id = EventSearchPanel::kAllBox; id < EventSearchPanel::kFirstTypeBox + 7; ++id) {
        EXPECT_FALSE(enabled(id)) << id;
    }
    EXPECT_FALSE(panel.button(EventSearchPanel::kReloadButton).isWindowEnabled());
    EXPECT_TRUE(panel.button(DaySearchPanel::kClose).isWindowEnabled());
    // Reload needs no day, so it comes on here while the boxes stay unusable.
    panel.enableSearch();
    EXPECT_TRUE(panel.button(EventSearchPanel::kReloadButton).isWindowEnabled());
    // Checked boxes without a day still leave search disabled.
    panel.checkBox(kMotionBox).setChecked(true);
    panel.checkBox(EventSearchPanel::kFirstCameraBox).setChecked(true);
    EXPECT_FALSE(panel.canSearch());

    // The count has to be in place before the days arrive, since the check below expects exactly
    // four cameras to be enabled by setDates.
    panel.cameraCount = 4;
    // The days are deliberately out of order, with the latest in the middle: the panel must pick 5
    // March by value, not by taking the first or last entry.
    panel.setDates({Date(2024, 3, 1), kDay, Date(2024, 2, 29)});
    EXPECT_FALSE(panel.needsRequest());
    Date date;
    EXPECT_EQ(panel.getSelectedDate(date), kDay);
    EXPECT_EQ(panel.dates().getList()->getItemCount(), 3);
    EXPECT_EQ(panel.dates().getCurrentText(), L"2024-03-05");
    for (uint32_t camera = 0; camera < 16; ++camera) {
        EXPECT_EQ(enabled(EventSearchPanel::kFirstCameraBox + camera), camera < 4) << camera;
    }
    EXPECT_TRUE(enabled(EventSearchPanel::kAllBox));
    EXPECT_TRUE(enabled(kSensorBox));
    // Search is on at once because the motion box and the first camera were checked earlier and
    // the missing day was the last condition.
    EXPECT_TRUE(panel.button(EventSearchPanel::kSearchButton).isWindowEnabled());

    // A type alone, a camera alone, then both.
    struct Case {
        bool type, camera, search;
    };
    // The order of the cases matters. The sensor box is not reset at the top of the loop, so a
    // click checks it only if it was clear before: the second case clears it, which lets the third
    // case check it again.
    for (const Case& c : {Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
        panel.checkBox(kMotionBox).setChecked(false);
        for (uint32_t camera = 0; camera < 16; ++camera) {
            panel.checkBox(EventSearchPanel::kFirstCameraBox + camera).setChecked(false);
        }
        panel.checkBox(EventSearchPanel::kAllBox).setChecked(false);
        if (c.type) click(panel.checkBox(kSensorBox));
        if (c.camera) click(panel.checkBox(EventSearchPanel::kFirstCameraBox + 2));
        if (!c.type) panel.checkBox(kSensorBox).setChecked(false);
        // Two clicks leave the motion box as it was but pass through the panel's click handling,
        // so the button is judged after the states set directly by setChecked have been taken into
        // account.
        click(panel.checkBox(kMotionBox));
        click(panel.checkBox(kMotionBox));
        EXPECT_EQ(panel.button(EventSearchPanel::kSearchButton).isWindowEnabled(), c.search)
            << c.type << " " << c.camera;
    }
    // "All" sets all sixteen cameras though only four are enabled; unchecking one camera keeps "All".
    click(panel.checkBox(EventSearchPanel::kAllBox));
    EXPECT_EQ(panel.channelMask().getFlags(), 0xFFFFu);
    // Clearing the first camera drops bit 0, so 0xFFFF becomes 0xFFFE, while the All box keeps its
    // mark.
    click(panel.checkBox(EventSearchPanel::kFirstCameraBox));
    EXPECT_EQ(panel.channelMask().getFlags(), 0xFFFEu);
    EXPECT_TRUE(panel.checkBox(EventSearchPanel::kAllBox).isChecked());
    // As All is still marked, this click unchecks it and clears the remaining fifteen cameras as
    // well.
    click(panel.checkBox(EventSearchPanel::kAllBox));
    EXPECT_EQ(panel.channelMask().getFlags(), 0u);
    EXPECT_FALSE(panel.button(EventSearchPanel::kSearchButton).isWindowEnabled());
    // The sensor box is still checked from the last case. It is the first type box yet stands for
    // 0x02, while motion is 0x01, so a box's position must not be used as its bit number.
    EXPECT_EQ(panel.eventMask(), 0x02u);

    // An empty calendar clears the panel with only reload enabled.
    panel.setDates({});
    // An empty calendar still counts as an answer, so no new request is wanted; it is
    // clearResults(false) below that makes the panel ask again.
    EXPECT_FALSE(panel.needsRequest());
    EXPECT_EQ(panel.getSelectedDate(date).getWord(), Date::kInvalidWord);
    EXPECT_EQ(panel.dates().getList()->getItemCount(), 0);
    EXPECT_FALSE(panel.dates().isWindowEnabled());
    EXPECT_FALSE(enabled(kSensorBox));
    EXPECT_FALSE(enabled(EventSearchPanel::kFirstCameraBox));
    EXPECT_TRUE(panel.button(EventSearchPanel::kReloadButton).isWindowEnabled());
    panel.clearResults(false);
    EXPECT_TRUE(panel.needsRequest());
    EXPECT_FALSE(panel.button(EventSearchPanel::kReloadButton).isWindowEnabled());
}

TEST_F(EventSearchPanelTest, ButtonsSendTheirCodesAndCloseHidesThePanel) {
    EventSearchPanel& panel = make();
    panel.cameraCount = 16;
    panel.setDates({kDay});
    // The flags are independent of the rows: with an empty list both paging buttons are still
    // enabled, which lets the test click them.
    panel.showResults({}, true, true);
    panel.enableSearch();
    click(panel.checkBox(kMotionBox));
    click(panel.checkBox(EventSearchPanel::kAllBox));
    // Forgets what the preparation sent, so that the counts below belong to the five button clicks
    // alone.
    _parent->clear();
    for (uint32_t id : {EventSearchPanel::kSearchButton, EventSearchPanel::kPreviousButton,
                        EventSearchPanel::kNextButton, EventSearchPanel::kReloadButton}) {
        click(panel.button(id));
    }
    click(panel.button(DaySearchPanel::kClose));
    // Runs the pending events before counting, so messages that were posted rather than sent
    // directly have arrived too.
    pump();
    for (int32_t code : {0x200, 0x201, 0x202, 0x203}) {
        EXPECT_EQ(told(code), 1) << std::hex << code;
    }
    // Positions are taken relative to the panel's own left edge, which keeps the numbers valid
    // wherever the parent window stands on the screen.
    EXPECT_EQ(panel.button(EventSearchPanel::kPreviousButton).getWindowRect().left -
                  panel.getWindowRect().left, 577);
    EXPECT_EQ(panel.button(EventSearchPanel::kNextButton).getWindowRect().left - panel.getWindowRect().left, 620);
    // Closing reaches the parent as a panel message with its own arguments and not as one of the
    // four notification codes.
    EXPECT_EQ(_parent->panelMessages, (std::vector<PanelMessage>{{0x506, 2, L""}}));
}

TEST_F(EventSearchPanelTest, EditionsShowTheirEventTypes) {
    struct Case {
        std::string brand;
        bool textIn, gSensor, ipCamera;
        CRect gSensorPlace;
    };
    // Without the text-in box, the fifth type box moves from x 246 to 141 and is one pixel wider
    // and one lower in height. LARCH hides that box, but its rectangle is still checked and stays
    // at the usual place.
    const std::vector<Case> cases = {
        {"DIVEZ11", true, true, true, CRect(CPoint(246, 119), CSize(104, 15))},
        {"LARCH", true, false, false, CRect(CPoint(246, 119), CSize(104, 15))},
        {"BIRCH", false, true, true, CRect(CPoint(141, 119), CSize(105, 14))},
    };
    for (const Case& c : cases) {
        EventSearchPanel& panel = make(c.brand);
        auto shown = [&](int index) {
            return panel.checkBox(EventSearchPanel::kFirstTypeBox + static_cast<uint32_t>(index)).isWindowVisible();
        };
        EXPECT_EQ(shown(3), c.textIn) << c.brand;
        EXPECT_EQ(shown(4), c.gSensor) << c.brand;
        EXPECT_EQ(shown(6), c.ipCamera) << c.brand;
        EXPECT_TRUE(shown(0) && shown(1) && shown(2) && shown(5)) << c.brand;
        const CRect box = panel.checkBox(EventSearchPanel::kFirstTypeBox + 4).getWindowRect();
        const CRect origin = panel.getWindowRect();
        // Window rectangles are in screen coordinates, so the panel's origin is subtracted before
        // comparing with the place in the table.
        EXPECT_EQ(CRect(CPoint(box.left - origin.left, box.top - origin.top), box.size()), c.gSensorPlace)
            << c.brand;
    }
}

TEST_F(EventSearchPanelTest, RowTextsFollowTheDisplayFormats) {
    const DateTime moment(kDay, Time(15, 4, 9, 0));
    // The format id selects the order in steps of three (year first, month first, day first) and
    // the separator within each step (dash, dot, slash). Id 4 is month first with dots, giving
    // 03.05.2024.
    const std::vector<std::wstring> dates = {L"2024-03-05", L"2024.03.05", L"2024/03/05",
                                             L"03-05-2024", L"03.05.2024", L"03/05/2024",
                                             L"05-03-2024", L"05.03.2024", L"05/03/2024"};
    AppConstants* constants = AppConstants::getInstance();
    for (int32_t format = 0; format < 9; ++format) {
        constants->setDateFormatId(format);
        // Alternating the clock format along with the date format covers both clocks in one loop:
        // even ids expect 03:04:09 PM, odd ids 15:04:09.
        constants->setTimeFormatId(format % 2);
        const std::wstring time = format % 2 ? L"15:04:09" : L"03:04:09 PM";
        EXPECT_EQ(EventSearchPanel::rowText(0, moment), L"  01   " + dates[static_cast<size_t>(format)] + L" " + time);
    }
    constants->setDateFormatId(0);
    constants->setTimeFormatId(1);
    // The number shown is the first argument plus one, padded to at least two digits: 0 gives 01,
    // 99 gives 100 and -1 gives 00.
    EXPECT_EQ(EventSearchPanel::rowText(99, moment), L"  100   2024-03-05 15:04:09");
    // The largest 32-bit value must be widened before one is added; in 32 bits the sum would
    // overflow instead of giving 2147483648.
    EXPECT_EQ(EventSearchPanel::rowText(2147483647, moment), L"  2147483648   2024-03-05 15:04:09");
    EXPECT_EQ(EventSearchPanel::rowText(-1, moment), L"  00   2024-03-05 15:04:09");
    // An invalid time shows what the formatter gives and nothing breaks.
    EventSearchPanel::rowText(5, DateTime());
}

// The result list's bar shows only while its rows overflow it.
TEST_F(EventSearchPanelTest, TheResultsBarShowsOnlyForMoreRowsThanTheListHolds) {
    EventSearchPanel& panel = make();
    panel.cameraCount = 8;
    panel.setDates({kDay});
    // The reference is taken once and used across both result lists, so the panel has to keep the
    // same bar object and just show or hide it.
    const CWnd& bar = *panel.results().getVerticalBar();
    EXPECT_FALSE(bar.isWindowVisible()) << "empty";
    panel.showResults(items(30), false, true);
    // Polls while the event loop runs, since the bar may appear later than showResults returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.isWindowVisible(); })) << "30 rows";
    // The list gives the bar its room inside the panel.
    EXPECT_EQ(panel.childRect(bar).right, panel.getClientRect().right);
    png(panel, "event_search_overflow");
    panel.showResults(items(2), false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.isWindowVisible(); })) << "2 rows";
}

TEST_F(EventSearchPanelTest, IconsByEventType) {
    // Seven single bits have a picture of their own. Combined bits such as 0x03, unknown bits such
    // as 0x80 and the values 0 and -1 all fall back to icon 0. The numbers do not follow the bit
    // order: 0x20 gives 5 and 0x10 gives 6.
    const std::vector<std::pair<int32_t, uint8_t>> icons = {{0x02, 1}, {0x01, 2}, {0x04, 3}, {0x08, 4}, {0x20, 5},
                                                            {0x10, 6}, {0x40, 7}, {32, 5},   {99, 0},   {0, 0},
                                                            {0x03, 0}, {0x80, 0}, {-1, 0}};
    for (const auto& [type, icon] : icons) {
        EXPECT_EQ(EventListItem::iconOf(type), icon) << type;
    }
}

TEST_F(EventSearchPanelTest, RowsHoldOneReferenceEachAndTellEachNewSelectionOnce) {
    EventSearchPanel& panel = make();
    panel.cameraCount = 16;
    panel.setDates({kDay});
    panel.showResults(items(3), false, true);
    EXPECT_EQ(held(), 3u);
    EXPECT_EQ(panel.results().getItemCount(), 3);
    EXPECT_EQ(panel.results().getItemImage(1), 2);
    EXPECT_FALSE(panel.button(EventSearchPanel::kPreviousButton).isWindowEnabled());
    EXPECT_TRUE(panel.button(EventSearchPanel::kNextButton).isWindowEnabled());
    DateTime moment;
    // With rows present but none selected, the answer is the selected day with an invalid time, so
    // a caller has to check the time before using it.
    EXPECT_EQ(panel.getSelectedDateTime(moment).getDate(), kDay);
    EXPECT_EQ(moment.getTime().getWord(), Time::kInvalidWord);

    _parent->clear();
    clickRow(0);
    EXPECT_EQ(told(EventSearchPanel::kResultChosen), 1);
    EXPECT_EQ(panel.getSelectedDateTime(moment), DateTime(2024, 3, 5, 10, 0, 30, 0));
    clickRow(2);
    EXPECT_EQ(told(EventSearchPanel::kResultChosen), 2);
    EXPECT_EQ(panel.getSelectedDateTime(moment), DateTime(2024, 3, 5, 10, 2, 30, 0));
    // Clicking the row that is already selected must not send a second notification.
    clickRow(2);
    EXPECT_EQ(told(EventSearchPanel::kResultChosen), 2);

    // New results release the old rows' references; an empty list tells nothing.
    panel.showResults(items(2, 0x10), true, false);
    EXPECT_EQ(held(), 2u);
    EXPECT_EQ(panel.results().getItemImage(0), 6);
    EXPECT_TRUE(panel.button(EventSearchPanel::kPreviousButton).isWindowEnabled());
    EXPECT_FALSE(panel.button(EventSearchPanel::kNextButton).isWindowEnabled());
    // An empty list has to release the previous rows too, although there is nothing to put in
    // their place.
    panel.showResults({}, false, false);
    EXPECT_EQ(held(), 0u);
    panel.showResults(items(4), false, false);
    clickRow(3);
    panel.clearResults(true);
    EXPECT_EQ(held(), 0u);
    // The third notification comes from clicking row 3; replacing and clearing lists that had a
    // selected row added none.
    EXPECT_EQ(told(EventSearchPanel::kResultChosen), 3);

    // The rows left when the panel goes are released with it.
    panel.showResults(items(2), false, false);
    // Destroys the panel while its two rows are still filled, which checks the release on
    // destruction and not just the one in clearResults.
    _panel.reset();
    EXPECT_EQ(held(), 0u);
}

TEST_F(EventSearchPanelTest, ItemsOfTheControlsInfoObjects) {
    struct Case {
        Variant type, id;
        DATE time;
        uint8_t icon;
        int32_t itemId;
        DateTime itemTime;
    };
    // A DATE counts days from 30 December 1899, so 0 is that very day, and -1e9 is out of range
    // and turns all date and time fields into -1. A type given as text yields icon 0, and an empty
    // id yields 0.
    const std::vector<Case> cases = {
        {Variant::i4(0x20), Variant::i4(41), platform::com::partsToDate({2024, 3, 5, 10, 0, 30}), 5, 41,
         DateTime(2024, 3, 5, 10, 0, 30, 0)},
        {Variant::i4(99), Variant::i4(2147483647), -1e9, 0, 2147483647, DateTime(-1, -1, -1, -1, -1, -1, 0)},
        {Variant::text(L"motion"), Variant(), 0, 0, 0, DateTime(1899, 12, 30, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        auto info = ComPtr<FakeInfo>::attach(new FakeInfo);
        // Property 1 carries the event type and property 3 the id; fromInfo must read these same
        // indexes.
        info->properties[1] = c.type;
        info->properties[3] = c.id;
        info->time = c.time;
        {
            // The item lives in an inner scope so that the count can be seen at 1 while it exists
            // and back at 0 once it is destroyed.
            const EventListItem item = EventListItem::fromInfo(info.get());
            EXPECT_EQ(item.icon, c.icon);
            EXPECT_EQ(item.id, c.itemId);
            EXPECT_EQ(item.time, c.itemTime);
            EXPECT_EQ(item.info.get(), info.get());
            EXPECT_EQ(info->held(), 1u);
        }
        EXPECT_EQ(info->held(), 0u);
    }
}

TEST_F(EventSearchPanelTest, CraftedResults) {
    EventSearchPanel& panel = make();
    AppConstants::getInstance()->setTimeFormatId(1);
    panel.setDates({kDay});
    std::vector<EventListItem> crafted = items(3);
    crafted[0].icon = EventListItem::iconOf(0x7F);
    crafted[0].id = 2147483647;
    // Month 13, day 40 and hour 25 do not exist; the row must still be added, as the count of four
    // below shows.
    crafted[1].time = DateTime(2024, 13, 40, 25, 61, 61, 0);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be written as one negated int literal.
    crafted[1].id = -2147483647 - 1;
    // The item was copied earlier and still says 10:02:30. The selected moment below is
    // nevertheless all -1, which shows that a selection reads the info object and not the time
    // stored in the item.
    _infos[2]->time = -1e9;  // beyond any calendar: every field -1
    crafted.push_back({0, DateTime(kDay, Time(1, 0, 0, 0)), 7, nullptr});
    panel.showResults(std::move(crafted), false, false);
    EXPECT_EQ(panel.results().getItemCount(), 4);
    EXPECT_EQ(panel.results().getItemImage(0), 0);
    // The row number comes from the item's id plus one, not from its position in the list: this is
    // row 0.
    EXPECT_EQ(panel.results().getItemText(0, 0), L"  2147483648   2024-03-05 10:00:30");
    clickRow(2);
    DateTime moment;
    EXPECT_EQ(panel.getSelectedDateTime(moment), DateTime(-1, -1, -1, -1, -1, -1, 0));
    // A row without an info object falls back to the day.
    clickRow(3);
    // The item's own 01:00:00 is not used here; the time part stays that of a default Time.
    EXPECT_EQ(panel.getSelectedDateTime(moment), DateTime(kDay, Time()));
    panel.clearResults(false);
    EXPECT_EQ(held(), 0u);
}

TEST_F(EventSearchPanelTest, ALanguageChangeRenamesTheBoxesAndTooltips) {
    EventSearchPanel& panel = make();
    EXPECT_EQ(panel.toolTip()->getText(&panel.button(EventSearchPanel::kPreviousButton)), L"Previous Results");
    // Kept for comparison after the switch: index 0 is All, 1 to 16 are the cameras and 17 onwards
    // the types.
    std::vector<std::wstring> english;
    for (uint32_t id = EventSearchPanel::kAllBox; id < EventSearchPanel::kFirstTypeBox + 7; ++id) {
        english.push_back(panel.checkBox(id).getText());
    }
    EXPECT_EQ(english[0], L"All");
    EXPECT_EQ(english[16], L"16");
    EXPECT_EQ(english[17], L"Sensor");
    // The language table and the fonts are both switched before the panel is notified, because
    // onSetupChanged is the point at which the controls take their new texts.
    LanguageIdentifier::getInstance()->setLanguage(kKorean);
    FontFactory::getInstance()->setLanguage(kKorean);
    panel.onSetupChanged(kSetupGroupLanguage);
    const char* keys[] = {"IDS_SENSOR", "IDS_MOTION", "IDS_VIDEO_LOSS", "IDS_TEXT_IN", "IDS_GSENSOR", "IDS_PANIC",
                          "IDS_IP_CAMERA"};
    EXPECT_EQ(panel.checkBox(EventSearchPanel::kAllBox).getText(), L"전체");
    for (uint32_t camera = 0; camera < 16; ++camera) {
        EXPECT_EQ(panel.checkBox(EventSearchPanel::kFirstCameraBox + camera).getText(), std::to_wstring(camera + 1));
    }
    for (uint32_t index = 0; index < 7; ++index) {
        const std::wstring& korean = LanguageIdentifier::getInstance()->getTable().getString(keys[index]);
        EXPECT_EQ(panel.checkBox(EventSearchPanel::kFirstTypeBox + index).getText(), korean) << keys[index];
        // Guards against a table entry left in English, which the equality check above would
        // accept.
        EXPECT_NE(korean, english[17 + index]) << keys[index];
    }
    EXPECT_EQ(panel.toolTip()->getText(&panel.button(EventSearchPanel::kReloadButton)), L"새로 고침");
    EXPECT_EQ(panel.toolTip()->getText(&panel.button(EventSearchPanel::kPreviousButton)), L"이전 결과");
    EXPECT_EQ(panel.toolTip()->getText(&panel.button(EventSearchPanel::kNextButton)), L"다음 결과");
    panel.cameraCount = 8;
    panel.setDates({kDay});
    panel.showResults(items(3), false, true);
    png(panel, "event_search_ko");
}

TEST_F(EventSearchPanelTest, Pictures) {
    AppConstants::getInstance()->setTimeFormatId(1);
    EventSearchPanel& panel = make();
    panel.cameraCount = 8;
    panel.setDates({Date(2024, 3, 4), kDay});
    click(panel.checkBox(kMotionBox));
    click(panel.checkBox(EventSearchPanel::kAllBox));
    std::vector<EventListItem> list = items(12);
    const int32_t types[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x99};
    // The eight values repeat over twelve rows, so rows 8 to 11 show the same icons as rows 0 to
    // 3. The last value, 0x99, is no single known type and shows icon 0.
    for (size_t i = 0; i < list.size(); ++i) list[i].icon = EventListItem::iconOf(types[i % 8]);
    panel.showResults(std::move(list), false, true);
    clickRow(1);
    png(panel, "event_search_en");
}
