// The debug dialog in a host: its two pages, the operating-system text and the debug log's rows.
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "fixtures/SettingsWindowFixture.h"
#include "appdata/Database.h"
#include "appdata/DebugLogger.h"
#include "basekit/DateTime.h"
#include "platform/sys/OsVersion.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TabCtrl.h"
#include "uikit/AppConstants.h"
#include "zezoz2/dialogs/logs/DebugDialog.h"
#include "zezoz2/dialogs/logs/DebugLogPage.h"
#include "zezoz2/dialogs/logs/SystemDebugPage.h"

using namespace platform::ui;

namespace {
// Checks the debug dialog's texts, its switching between the system page (0) and the debug log
// page (1), and the rows of the log list. Tests that need log rows call writeDebugLog before the
// dialog is run, because the list is filled from the logger. The dialog's checks run inside the
// function given to runWith, which has to finish with endDialog. selectTab changes pages as a
// user's choice would, and logList reaches into page 1 for its list. The text rules are checked
// without a dialog.
class DebugDialogTest : public SettingsWindowFixture {
protected:
    // Debug-log lines at the times, written straight into the log file, then the logger reopened.
    void writeDebugLog(const std::vector<std::pair<DateTime, std::string>>& lines) {
        // The logger lets go of the file before a second Database object opens the same path.
        DebugLogger::getInstance()->close();
        {
            // The inner block ends this object's life before the logger opens the file again.
            Database file;
            file.open(_folder.file("debug.log"), 0, false);
            for (const auto& [when, message] : lines) {
                // Date and time are stored as their packed words, written as signed decimal
                // numbers. The message is pasted between single quotes as it is, so test messages
                // must not contain a single quote.
                const std::string sql = "INSERT INTO debug_log (date, time, message) VALUES (" +
                                        std::to_string(static_cast<int32_t>(when.getDate().getWord())) + ", " +
                                        std::to_string(static_cast<int32_t>(when.getTime().getWord())) + ", '" +
                                        message + "');";
                file.execute(sql.c_str());
            }
        }
        DebugLogger::getInstance()->open(_folder.file("debug.log"));
    }
    static void selectTab(DebugDialog& dialog, int index) {
        dialog.tab().setCurSel(index);
        // Setting the selection does not by itself tell the dialog, so the change notification is
        // built and delivered by hand. The call is synchronous, which lets the header live on the
        // stack.
        NMHDR header{dialog.tab().handle(), DebugDialog::kTab, TCN_SELCHANGE};
        dialog.windowProc(WM_NOTIFY, DebugDialog::kTab, reinterpret_cast<LPARAM>(&header));
    }
    static SortableListCtrl& logList(DebugDialog& dialog) {
        // The cast is unchecked and relies on page 1 being the debug log page.
        return static_cast<DebugLogPage*>(dialog.page(1))->list();
    }
};

TEST_F(DebugDialogTest, OperatingSystemTextByArchitectureAndRelease) {
    // The build is the third number of the release: 5.10.209 gives 209, and 6.6.12+rpt-rpi-v8
    // gives 12 because reading stops at the plus sign. With no third number, as in 4.19 or an
    // empty release, it is 0. Machines such as aarch64 get no architecture word.
    const struct {
        const char* machine;
        const char* release;
        const wchar_t* text;
    } cases[] = {
        {"x86_64", "6.1.0-18-amd64", L"Linux 6.1.0-18-amd64 x64 (build 0)"},
        {"i686", "5.10.209", L"Linux 5.10.209 x86 (build 209)"},
        {"i386", "4.19", L"Linux 4.19 x86 (build 0)"},
        {"ia64", "3.2.102-ia64", L"Linux 3.2.102-ia64 IPF (build 102)"},
        {"aarch64", "6.6.12+rpt-rpi-v8", L"Linux 6.6.12+rpt-rpi-v8 (build 12)"},
        {"riscv64", "", L"Linux  (build 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(SystemDebugPage::operatingSystemText(platform::sys::osVersionOf("Linux", c.release, c.machine)),
                  c.text);
    }
    EXPECT_EQ(SystemDebugPage::operatingSystemText(platform::sys::OsVersion()), L"N/A");
    EXPECT_EQ(SystemDebugPage::versionText(2, 1, 30, 1047, 7), L"2.1.30.1047 b2307267");
}

TEST_F(DebugDialogTest, ShowsTheSystemPageFirstAndSwitchesWithTheTabs) {
    // Set before the dialog is built, so that the version text can contain 1047.
    AppConstants::getInstance()->setControlRevision(1047);
    DebugDialog dialog;
    runWith(dialog, [&] {
        EXPECT_EQ(dialog.getWindowText(), L"Debug");
        ASSERT_EQ(dialog.tab().getItemCount(), 2);
        EXPECT_EQ(dialog.tab().getItemText(0), L"System");
        EXPECT_EQ(dialog.tab().getItemText(1), L"Debug Log");
        EXPECT_TRUE(dialog.page(0)->isWindowVisible());
        EXPECT_FALSE(dialog.page(1)->isWindowVisible());
        AbstractTabPage& system = *dialog.page(0);
        EXPECT_EQ(system.getDlgItemText(SystemDebugPage::kProductEdit), L"QUVEL (Network Monitoring Software)");
        const std::wstring version = system.getDlgItemText(SystemDebugPage::kVersionEdit);
        EXPECT_NE(version.find(L".1047 b230726"), std::wstring::npos) << version;
        EXPECT_EQ(system.getDlgItemText(SystemDebugPage::kSystemEdit),
                  SystemDebugPage::operatingSystemText(platform::sys::osVersion()));
        selectTab(dialog, 1);
        EXPECT_FALSE(dialog.page(0)->isWindowVisible());
        EXPECT_TRUE(dialog.page(1)->isWindowVisible());
        // There is no tab 5, so the notification must leave the page shown before, page 1, in
        // place.
        dialog.tab().setCurSel(5);
        selectTab(dialog, 5);
        EXPECT_TRUE(dialog.page(1)->isWindowVisible());
        selectTab(dialog, 0);
        EXPECT_TRUE(dialog.page(0)->isWindowVisible());
        dialog.endDialog(IDOK);
    });
}

TEST_F(DebugDialogTest, ListsTheDebugLogOldestFirstAndSortsByAClickedTitle) {
    // The second line is dated before the first, so the checks below show that the rows open in
    // the order they were written, with no sort column (-1).
    writeDebugLog({{DateTime(2024, 2, 3, 9, 5, 3, 0), "b second"},
                   {DateTime(2023, 12, 31, 23, 59, 59, 0), "c first"},
                   {DateTime(2024, 2, 3, 10, 0, 0, 0), "a third"}});
    DebugDialog dialog;
    runWith(dialog, [&] {
        SortableListCtrl& list = logList(dialog);
        ASSERT_EQ(list.getItemCount(), 3);
        EXPECT_EQ(list.getItemText(0, 0), L"2024-02-03 09:05:03");
        EXPECT_EQ(list.getItemText(0, 1), L"b second");
        EXPECT_EQ(list.getItemText(1, 0), L"2023-12-31 23:59:59");
        EXPECT_EQ(list.getItemText(2, 1), L"a third");
        EXPECT_EQ(list.getSortColumn(), -1);
        // The page has to be visible before its header can be clicked like a user would.
        selectTab(dialog, 1);
        auto* table = qobject_cast<QTableView*>(list.widget());
        // The list's widget may be the table itself or a container around it, so both are tried.
        if (!table) {
            table = list.widget()->findChild<QTableView*>();
        }
        ASSERT_NE(table, nullptr);
        QHeaderView* header = table->horizontalHeader();
        ASSERT_NE(header, nullptr);
        // The point lies 20 pixels into the second column's title, at half height. It is given in
        // the viewport's coordinates, because the viewport receives the header's mouse events. The
        // click sorts the messages upwards: a, b, c.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
        EXPECT_EQ(list.getSortColumn(), 1);
        EXPECT_EQ(list.getItemText(0, 1), L"a third");
        EXPECT_EQ(list.getItemText(2, 1), L"c first");
        dialog.endDialog(IDOK);
    });
}

TEST_F(DebugDialogTest, AnEmptyLogLeavesTheContentsColumnFillingTheList) {
    DebugDialog dialog;
    runWith(dialog, [&] {
        SortableListCtrl& list = logList(dialog);
        EXPECT_EQ(list.getItemCount(), 0);
        EXPECT_GE(list.getColumnWidth(0), DebugLogPage::kTimeWidth);
        // The time column may be wider than its set width but not narrower; the two columns plus 2
        // pixels take up the whole list.
        EXPECT_EQ(list.getColumnWidth(0) + list.getColumnWidth(1) + 2, list.getWindowRect().width());
        dialog.endDialog(IDOK);
    });
}
} // namespace
