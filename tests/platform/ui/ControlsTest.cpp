/*
 * Simulates a user's keys and clicks on real Qt widgets and checks what the Win32-style wrappers
 * report and which commands and notices reach the parent dialog. The fixture creates a fresh
 * dialog for each of its tests and empties its record, so counts start at zero. Commands are
 * counted after pumpMessages has let waiting messages arrive, while the notices of tabs and date
 * picker are read straight after the input. A recurring rule is that a change made by the program
 * is not announced as the user's choice.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include "ControlsDialog.h"
#include "QtApp.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/TabCtrl.h"

using namespace platform::ui;
using namespace controls;

namespace {
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        addTemplate();
        ASSERT_TRUE(dialog.create(kTemplate));
        // Drops whatever creating the dialog recorded, so that the tests count only their own
        // input.
        dialog.clear();
    }

    // The dynamic_cast checks that the dialog made the wrapper class that belongs to the control's
    // window class.
    template <class Control> Control& item(uint32_t id) {
        auto* control = dynamic_cast<Control*>(dialog.getDlgItem(id));
        EXPECT_NE(control, nullptr) << id;
        return *control;
    }
    QWidget* widgetOf(uint32_t id) { return dialog.getDlgItem(id)->widget(); }

    RecordingDialog dialog;
};
} // namespace

TEST_F(ControlsTest, EditsTellEveryChangeAndKeepTheirRules) {
    QTest::keyClicks(widgetOf(kName), "ab");
    QTest::keyClicks(widgetOf(kPassword), "secret");
    // ES_NUMBER lets only digits through, so these six keys leave 123.
    QTest::keyClicks(widgetOf(kDigits), "a1b2-3");
    pumpMessages();
    // One EN_CHANGE for each of the two typed characters.
    EXPECT_EQ(dialog.countCommands(kName, EN_CHANGE), 2u);
    EXPECT_EQ(dialog.getDlgItemText(kPassword), L"secret");
    EXPECT_EQ(static_cast<QLineEdit*>(widgetOf(kPassword))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.getDlgItemText(kDigits), L"123");

    CEdit& name = item<CEdit>(kName);
    name.limitText(3);
    EXPECT_EQ(name.getLimitText(), 3);
    // The text ab has room for one more character under the limit of 3: c is taken and def is
    // refused.
    QTest::keyClicks(widgetOf(kName), "cdef");
    EXPECT_EQ(name.getWindowText(), L"abc");
    // A limit below the present text keeps the text.
    name.limitText(1);
    EXPECT_EQ(name.getWindowText(), L"abc");
    // Selects the first two characters of abc, so replacing them with X leaves Xc. That is longer
    // than the limit of 1 still in force, which shows that the limit does not cut the text left
    // over.
    name.setSel(0, 2);
    name.replaceSel(L"X");
    EXPECT_EQ(name.getWindowText(), L"Xc");
    // A longer text set by the program is kept whole; only typing is held to the limit.
    name.limitText(3);
    name.setWindowText(L"abcdef");
    EXPECT_EQ(name.getWindowText(), L"abcdef");
    QTest::keyClicks(widgetOf(kName), "g");
    EXPECT_EQ(name.getWindowText(), L"abcdef");
    name.setWindowText(L"a");
    QTest::keyClicks(widgetOf(kName), "bcd");
    EXPECT_EQ(name.getWindowText(), L"abc");

    CEdit& notes = item<CEdit>(kNotes);
    notes.setWindowText(L"first\r\nsecond");
    // The widget holds CR LF as a single break between two blocks, while getWindowText gives both
    // characters back.
    EXPECT_EQ(static_cast<QPlainTextEdit*>(widgetOf(kNotes))->document()->blockCount(), 2);
    EXPECT_EQ(notes.getWindowText(), L"first\r\nsecond");
    notes.limitText(14);
    QTest::keyClicks(widgetOf(kNotes), "xyz");
    // 14 characters, CR LF counted as two: what is typed beyond the limit is refused, the rest stays.
    EXPECT_EQ(notes.getWindowText(), L"xyfirst\r\nsecond");
}

TEST_F(ControlsTest, ButtonsCheckThemselvesAndRadioGroupsFollowWsGroup) {
    QTest::mouseClick(widgetOf(kRemember), Qt::LeftButton);
    QTest::mouseClick(widgetOf(kDay), Qt::LeftButton);
    // Other is clicked between Day and Night. Night then clears Day, which is in its group, but
    // not Other, which has a group of its own.
    QTest::mouseClick(widgetOf(kOther), Qt::LeftButton);
    QTest::mouseClick(widgetOf(kNight), Qt::LeftButton);
    QTest::mouseClick(widgetOf(kApply), Qt::LeftButton);
    pumpMessages();
    EXPECT_EQ(item<CButton>(kRemember).getCheck(), BST_CHECKED);
    EXPECT_EQ(item<CButton>(kDay).getCheck(), BST_UNCHECKED);
    EXPECT_EQ(item<CButton>(kNight).getCheck(), BST_CHECKED);
    EXPECT_EQ(item<CButton>(kOther).getCheck(), BST_CHECKED);
    // Day was clicked once and later cleared by Night; its count of 1 shows that being cleared
    // sends no BN_CLICKED.
    for (uint32_t id : {kRemember, kDay, kOther, kNight, kApply}) {
        EXPECT_EQ(dialog.countCommands(static_cast<uint16_t>(id), BN_CLICKED), 1u) << id;
    }
    // A push button keeps no check state, even after a click.
    EXPECT_EQ(item<CButton>(kApply).getCheck(), BST_UNCHECKED);
    item<CButton>(kRemember).setCheck(BST_UNCHECKED);
    EXPECT_EQ(item<CButton>(kRemember).getCheck(), BST_UNCHECKED);
    EXPECT_EQ(item<CButton>(kGroup).getWindowText(), L"Options");
}

TEST_F(ControlsTest, NotifyingStaticTellsClicks) {
    QTest::mouseClick(widgetOf(kLabel), Qt::LeftButton);
    QTest::mouseDClick(widgetOf(kLabel), Qt::LeftButton);
    pumpMessages();
    // The double click may bring plain clicks of its own, so the number of STN_CLICKED has only a
    // lower bound.
    EXPECT_GE(dialog.countCommands(kLabel, STN_CLICKED), 1u);
    EXPECT_EQ(dialog.countCommands(kLabel, STN_DBLCLK), 1u);
}

TEST_F(ControlsTest, ComboBoxStartsEmptyAndTellsOnlyTheUsersChoice) {
    CComboBox& combo = item<CComboBox>(kChoice);
    EXPECT_EQ(combo.addString(L"Low"), 0);
    EXPECT_EQ(combo.addString(L"Medium"), 1);
    EXPECT_EQ(combo.addString(L"High"), 2);
    // Adding strings selects nothing; the box stays without a choice until one is made.
    EXPECT_EQ(combo.getCurSel(), CB_ERR);
    combo.setItemData(2, 0xBEEF);
    EXPECT_EQ(combo.setCurSel(1), 1);
    // An index out of range answers CB_ERR and also clears the selection that was there.
    EXPECT_EQ(combo.setCurSel(7), CB_ERR);
    EXPECT_EQ(combo.getCurSel(), CB_ERR);
    combo.setCurSel(1);
    pumpMessages();
    EXPECT_EQ(dialog.countCommands(kChoice, CBN_SELCHANGE), 0u);

    widgetOf(kChoice)->setFocus();
    // Down moves the choice from 1 to 2 as a user would, so this change is told, unlike the calls
    // of setCurSel above.
    QTest::keyClick(widgetOf(kChoice), Qt::Key_Down);
    pumpMessages();
    EXPECT_EQ(dialog.countCommands(kChoice, CBN_SELCHANGE), 1u);
    EXPECT_EQ(combo.getCurSel(), 2);
    EXPECT_EQ(combo.getLBText(2), L"High");
    EXPECT_EQ(combo.getWindowText(), L"High");
    EXPECT_EQ(combo.getItemData(2), 0xBEEFu);
    // The search ignores case, begins after the given index and wraps round: from 1 it looks at 2
    // and then finds LOW at 0. The whole text must match, so Med finds nothing.
    EXPECT_EQ(combo.findStringExact(-1, L"medium"), 1);
    EXPECT_EQ(combo.findStringExact(1, L"LOW"), 0);
    EXPECT_EQ(combo.findStringExact(-1, L"Med"), CB_ERR);
    // The answer is the number of strings left, 2 of 3, not an index.
    EXPECT_EQ(combo.deleteString(0), 2);
    EXPECT_EQ(combo.getCount(), 2);
}

TEST_F(ControlsTest, ListBoxTellsSelectionsAndDoubleClicksOfTheUser) {
    CListBox& list = item<CListBox>(kList);
    for (const wchar_t* text : {L"one", L"two", L"three"}) {
        list.addString(text);
    }
    list.setCurSel(0);
    pumpMessages();
    EXPECT_EQ(dialog.countCommands(kList, LBN_SELCHANGE), 0u);

    auto* widget = static_cast<QListWidget*>(widgetOf(kList));
    // visualItemRect is in viewport coordinates, so the clicks below go to the viewport and not to
    // the list widget itself.
    const QPoint second = widget->visualItemRect(widget->item(1)).center();
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, second);
    pumpMessages();
    EXPECT_EQ(list.getCurSel(), 1);
    EXPECT_EQ(list.getText(1), L"two");
    // The click moves the selection from 0 to 1; the double click lands on the row already
    // selected and adds no second change.
    EXPECT_EQ(dialog.countCommands(kList, LBN_SELCHANGE), 1u);
    EXPECT_EQ(dialog.countCommands(kList, LBN_DBLCLK), 1u);
    EXPECT_EQ(list.findStringExact(-1, L"THREE"), 2);
}

TEST_F(ControlsTest, TabControlAsksBeforeChangingAndDoesNotTellItsOwnChanges) {
    CTabCtrl& tabs = item<CTabCtrl>(kTabs);
    EXPECT_EQ(tabs.insertItem(0, L"General"), 0);
    EXPECT_EQ(tabs.insertItem(1, L"Network"), 1);
    // The first tab inserted becomes the selected one without any notice.
    EXPECT_EQ(tabs.getCurSel(), 0);
    EXPECT_TRUE(dialog.notices.empty());

    auto* bar = widgetOf(kTabs)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // The dialog now refuses TCN_SELCHANGING: the selection stays at 0 and no TCN_SELCHANGE
    // follows.
    dialog.vetoCode = TCN_SELCHANGING;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabs.getCurSel(), 0);
    ASSERT_EQ(dialog.notices.size(), 1u);
    EXPECT_EQ(dialog.notices[0].code, TCN_SELCHANGING);

    dialog.clear();
    dialog.vetoCode = 0;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabs.getCurSel(), 1);
    ASSERT_EQ(dialog.notices.size(), 2u);
    EXPECT_EQ(dialog.notices[0].code, TCN_SELCHANGING);
    EXPECT_EQ(dialog.notices[1].code, TCN_SELCHANGE);
    EXPECT_EQ(dialog.notices[1].id, kTabs);

    dialog.clear();
    // setCurSel answers the previous index, here 1, and asks nobody.
    EXPECT_EQ(tabs.setCurSel(0), 1);
    EXPECT_TRUE(dialog.notices.empty());
    EXPECT_EQ(tabs.getItemText(1), L"Network");
    CRect area = tabs.getClientRect();
    // With false the rectangle shrinks to the page area below the tabs; with true the same margins
    // are added back, so the round trip must give the client area again.
    tabs.adjustRect(false, area);
    EXPECT_GT(area.top, tabs.getItemRect(0).top);
    CRect back = area;
    tabs.adjustRect(true, back);
    EXPECT_EQ(back, tabs.getClientRect());
}

TEST_F(ControlsTest, ProgressBarKeepsItsPositionInRange) {
    CProgressCtrl& progress = item<CProgressCtrl>(kProgress);
    progress.setRange(0, 200);
    EXPECT_EQ(progress.setPos(150), 0);
    // setPos answers the old position, 150, and holds the new one to the range, so 500 becomes
    // 200.
    EXPECT_EQ(progress.setPos(500), 150);
    EXPECT_EQ(progress.getPos(), 200);
    // Narrowing the range pulls the position along, from 200 to 100.
    progress.setRange(0, 100);
    EXPECT_EQ(progress.getPos(), 100);
    progress.setStep(30);
    progress.setPos(90);
    // A step past the end wraps round: 90 + 30 = 120 is 20 beyond 100, so the position becomes 20.
    // The answer is the position before the step.
    EXPECT_EQ(progress.stepIt(), 90);
    EXPECT_EQ(progress.getPos(), 20);
}

TEST_F(ControlsTest, DateTimePickerTellsTheUsersChangeWithTheNewTime) {
    CDateTimeCtrl& picker = item<CDateTimeCtrl>(kDate);
    ASSERT_TRUE(picker.setFormat(L"yyyy'-'MM'-'dd"));
    SYSTEMTIME day;
    day.wYear = 2024;
    day.wMonth = 2;
    day.wDay = 28;
    ASSERT_TRUE(picker.setTime(day));
    EXPECT_TRUE(dialog.notices.empty());
    auto* edit = static_cast<QDateTimeEdit*>(widgetOf(kDate));
    EXPECT_EQ(edit->text(), "2024-02-28");

    edit->setFocus();
    // Up changes only the current section. 2024 is a leap year, so 28 February becomes the 29th
    // and the month stays.
    edit->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(edit, Qt::Key_Up);
    ASSERT_EQ(dialog.noticesFrom(kDate).size(), 1u);
    const NMDATETIMECHANGE change = dialog.noticesFrom(kDate)[0].date;
    EXPECT_EQ(change.dwFlags, GDT_VALID);
    EXPECT_EQ(change.st.wDay, 29);
    SYSTEMTIME read;
    EXPECT_EQ(picker.getTime(read), GDT_VALID);
    EXPECT_EQ(read.wYear, 2024);
    EXPECT_EQ(read.wMonth, 2);
    EXPECT_EQ(read.wDay, 29);
    // Days of the week count from Sunday as 0.
    EXPECT_EQ(read.wDayOfWeek, 4); // a Thursday
}

TEST(DateTimeFormatTest, PicturesBecomeQtFormats) {
    // Both t and tt become AP, but quoted text is copied as it is: the t inside 'at' must not be
    // taken for a marker.
    const struct {
        const wchar_t* picture;
        const char* format;
    } cases[] = {
        {L"yyyy'-'MM'-'dd", "yyyy'-'MM'-'dd"},
        {L"hh':'mm':'ss tt", "hh':'mm':'ss AP"},
        {L"HH':'mm", "HH':'mm"},
        {L"h:mm t", "h:mm AP"},
        {L"'at' tt", "'at' AP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qtDateTimeFormat(c.picture), QString::fromLatin1(c.format));
    }
}
