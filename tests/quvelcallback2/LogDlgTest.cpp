/*
 * Drives the log dialog through its controls while it runs modally: each test queues a step with
 * whenShown, calls doModal, and the step presses buttons, checks the results and ends the dialog.
 * The rows come from a fresh event log per test, written before the search. Searching, paging, the
 * remembered period, export and resizing are covered. A step has to call endDialog, as doModal
 * returns after that.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DialogFixture.h"
#include "EventLogFixture.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/WindowPos.h"
#include "quvelcallback2/LogDlg.h"
#include "support/SqliteShell.h"
#include "support/TempDir.h"

using namespace platform::ui;

namespace {
// Loads the shared resources and points the process's logger at a file in this test's own folder,
// so no test sees another's rows.
class LogDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        useDefaultResources();
        log = &eventLogAt(dir.file("callback.log"));
    }

    const platform::gfx::ImageList* eventImages() const {
        // Valid after useDefaultResources, which loads the theme these images belong to.
        return OemIdentifier::getInstance()->getLnf()->getImageList(1);
    }

    TempDir dir;
    CallbackLogger* log = nullptr;
};

// The cast is unchecked, so the id must be that of a button in the dialog.
CButton& button(const LogDlg& dialog, uint32_t id) {
    return *static_cast<CButton*>(dialog.getDlgItem(id));
}

CListCtrl& results(const LogDlg& dialog) {
    return *static_cast<CListCtrl*>(dialog.getDlgItem(LogDlg::kList));
}

SYSTEMTIME pickerTime(const LogDlg& dialog, uint32_t id) {
    SYSTEMTIME time;
    static_cast<CDateTimeCtrl*>(dialog.getDlgItem(id))->getTime(time);
    return time;
}

// Takes the date from the first value and the time from the second, because the dialog has
// separate pickers for them. The fixed width lets callers cut the text by position.
std::string shown(const SYSTEMTIME& date, const SYSTEMTIME& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", date.wYear, date.wMonth, date.wDay,
                  time.wHour, time.wMinute, time.wSecond);
    return text;
}

std::string rangeOf(const LogDlg& dialog) {
    return shown(pickerTime(dialog, LogDlg::kFromDate), pickerTime(dialog, LogDlg::kFromTime)) + " to " +
           shown(pickerTime(dialog, LogDlg::kToDate), pickerTime(dialog, LogDlg::kToTime));
}

// Both pickers get the full moment; rangeOf later reads the date from one and the time from the
// other.
void setPickers(const LogDlg& dialog, uint32_t dateId, uint32_t timeId, const DateTime& value) {
    SYSTEMTIME time;
    time.wYear = static_cast<uint16_t>(value.getYear());
    time.wMonth = static_cast<uint16_t>(value.getMonth());
    time.wDay = static_cast<uint16_t>(value.getDay());
    time.wHour = static_cast<uint16_t>(value.getHour());
    time.wMinute = static_cast<uint16_t>(value.getMinute());
    time.wSecond = static_cast<uint16_t>(value.getSecond());
    static_cast<CDateTimeCtrl*>(dialog.getDlgItem(dateId))->setTime(time);
    static_cast<CDateTimeCtrl*>(dialog.getDlgItem(timeId))->setTime(time);
}

// Delivers the click as a command message straight to the dialog, with the control's id in the low
// word and the notification in the high word. The call returns after the handler has run, so
// results can be checked on the next line.
void press(LogDlg& dialog, uint32_t id) {
    dialog.windowProc(WM_COMMAND, makeWParam(static_cast<uint16_t>(id), BN_CLICKED), 0);
}

void check(LogDlg& dialog, uint32_t id, bool on) {
    // The mark is set before the click is reported, so the handler finds the new state.
    button(dialog, id).setCheck(on ? BST_CHECKED : BST_UNCHECKED);
    press(dialog, id);
}

std::string fileBytes(const std::string& path) {
    // Binary mode, so that line ends and the byte order mark are compared exactly as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Chooses the file in the next save dialog.
void saveAs(const std::string& path) {
    // Call this before pressing the button that opens the save dialog: its modal loop runs the
    // timer. The path is copied, so a temporary may be passed.
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(path));
        // QFileDialog makes accept protected, while it is public in QDialog, hence the cast.
        static_cast<QDialog*>(dialog)->accept();
    });
}
} // namespace

TEST_F(LogDlgTest, FirstOpensOnTodayUpToItsEnd) {
    // Events of the day after the program started are found at once; tomorrow's only with "Last".
    const DateTime endOfDay(Date::today(), Time(23, 59, 59, 0));
    CallbackLog lateToday = sampleEvent(1);
    lateToday.dateTime = endOfDay;
    log->add(lateToday);
    CallbackLog tomorrow = sampleEvent(2);
    // One second past 23:59:59 is midnight of the next day, the first moment outside the default
    // period.
    tomorrow.dateTime = endOfDay.addSeconds(1);
    log->add(tomorrow);
    LogDlg dialog(eventImages());
    whenShown(dialog, [&] {
        EXPECT_EQ(dialog.getWindowText(), L"Log");
        EXPECT_EQ(button(dialog, LogDlg::kFirstCheck).getCheck(), BST_UNCHECKED);
        EXPECT_EQ(button(dialog, LogDlg::kLastCheck).getCheck(), BST_UNCHECKED);
        const SYSTEMTIME from = pickerTime(dialog, LogDlg::kFromDate);
        const SYSTEMTIME fromTime = pickerTime(dialog, LogDlg::kFromTime);
        EXPECT_EQ(Date(from.wYear, from.wMonth, from.wDay), Date::today());
        // The first 11 characters are the date and the space after it, so this compares the time
        // alone.
        EXPECT_EQ(shown(from, fromTime).substr(11), "00:00:00");
        const SYSTEMTIME to = pickerTime(dialog, LogDlg::kToDate);
        const SYSTEMTIME toTime = pickerTime(dialog, LogDlg::kToTime);
        const DateTime upper(to.wYear, to.wMonth, to.wDay, toTime.wHour, toTime.wMinute, toTime.wSecond, 0);
        EXPECT_EQ(upper, endOfDay);
        EXPECT_FALSE(dialog.getDlgItem(LogDlg::kPrintButton)->isWindowVisible());
        EXPECT_FALSE(dialog.getDlgItem(LogDlg::kMoreButton)->isWindowEnabled());
        EXPECT_FALSE(dialog.getDlgItem(LogDlg::kExportButton)->isWindowEnabled());
        EXPECT_EQ(dialog.getDlgItemText(LogDlg::kExportButton), L"Export...");
        EXPECT_EQ(results(dialog).getColumnCount(), 5);

        press(dialog, LogDlg::kSearchButton);
        // The event at 23:59:59 is found, so the upper bound belongs to the period; the one a
        // second later is not.
        EXPECT_EQ(results(dialog).getItemCount(), 1);
        // With "Last" checked the period has no upper end, so its pickers are disabled and
        // tomorrow's event is found too.
        check(dialog, LogDlg::kLastCheck, true);
        EXPECT_FALSE(dialog.getDlgItem(LogDlg::kToDate)->isWindowEnabled());
        EXPECT_FALSE(dialog.getDlgItem(LogDlg::kToTime)->isWindowEnabled());
        press(dialog, LogDlg::kSearchButton);
        EXPECT_EQ(results(dialog).getItemCount(), 2);
        EXPECT_TRUE(dialog.getDlgItem(LogDlg::kExportButton)->isWindowEnabled());
        renderForLooking(dialog, "callback_log_dialog.png");
        // Ends the modal loop; the value given here is what doModal returns below.
        dialog.endDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
}

TEST_F(LogDlgTest, PagesThroughTheWholeLogAThousandAtATime) {
    std::vector<CallbackLog> events;
    for (int32_t i = 1; i <= 2500; ++i) {
        events.push_back(sampleEvent(i));
    }
    log->write(events);
    LogDlg dialog(eventImages());
    whenShown(dialog, [&] {
        check(dialog, LogDlg::kFirstCheck, true);
        check(dialog, LogDlg::kLastCheck, true);
        // The buttons to press in this order, with the rows, the state of the "more" button and
        // the DVR name of the top row expected after each.
        const struct {
            uint32_t command;
            int count;
            bool more;
            std::wstring firstName;
        } pages[] = {{LogDlg::kSearchButton, 1000, true, L"Gate 2500"},
                     {LogDlg::kMoreButton, 1000, true, L"Gate 1500"},
                     {LogDlg::kMoreButton, 500, false, L"Gate 500"}};
        for (const auto& page : pages) {
            press(dialog, page.command);
            // Each page replaces the one before it: the last shows 500 rows, not 2500.
            ASSERT_EQ(results(dialog).getItemCount(), page.count);
            EXPECT_EQ(dialog.getDlgItem(LogDlg::kMoreButton)->isWindowEnabled(), page.more);
            EXPECT_EQ(results(dialog).getItemText(0, 1), page.firstName);
        }
        // The newest row of the last page, column by column.
        CListCtrl& list = results(dialog);
        EXPECT_EQ(list.getItemText(0, 0), L"10.0.0.20");
        EXPECT_EQ(list.getItemText(0, 2), L"2018-02-21 10:25:10 AM");
        EXPECT_EQ(list.getItemText(0, 3), L"Sensor"); // type 500 % 20
        // Type 0 has image 2, the same pair that the event type functions give.
        EXPECT_EQ(list.getItemImage(0), 2);
        EXPECT_EQ(list.getItemText(0, 4), L"Door 500");
        // The second row is event 499, and 499 % 20 = 19 is the type "Sabotage" with image 15.
        EXPECT_EQ(list.getItemText(1, 3), L"Sabotage");
        EXPECT_EQ(list.getItemImage(1), 15);
        dialog.endDialog(IDCANCEL);
    });
    dialog.doModal();
}

TEST_F(LogDlgTest, ASearchThatFindsNothingKeepsTheRemberedRange) {
    log->add(sampleEvent(1)); // 2018-02-21 10:25:10
    // Exactly the event's own time, to test the lower edge of the period.
    const DateTime from(2018, 2, 21, 10, 25, 10, 0);
    const DateTime to(2018, 2, 21, 11, 0, 0, 0);
    {
        // The first dialog makes a search that finds something, which is what stores its period
        // for later dialogs.
        LogDlg dialog(eventImages());
        whenShown(dialog, [&] {
            check(dialog, LogDlg::kFirstCheck, false);
            check(dialog, LogDlg::kLastCheck, false);
            setPickers(dialog, LogDlg::kFromDate, LogDlg::kFromTime, from);
            setPickers(dialog, LogDlg::kToDate, LogDlg::kToTime, to);
            press(dialog, LogDlg::kSearchButton);
            EXPECT_EQ(results(dialog).getItemCount(), 1); // the lower bound is included
            dialog.endDialog(IDCANCEL);
        });
        dialog.doModal();
    }
    {
        LogDlg dialog(eventImages());
        std::wstring information;
        whenShown(dialog, [&] {
            // A new dialog opens on the period of the last successful search instead of today.
            EXPECT_EQ(rangeOf(dialog), "2018-02-21 10:25:10 to 2018-02-21 11:00:00");
            // Starts after the only event in the log, so the search comes back empty.
            setPickers(dialog, LogDlg::kFromDate, LogDlg::kFromTime, DateTime(2019, 1, 1, 0, 0, 0, 0));
            check(dialog, LogDlg::kLastCheck, true);
            // Queued before the search, because press does not return until the message box is
            // closed.
            answerMessageBox(information);
            press(dialog, LogDlg::kSearchButton);
            dialog.endDialog(IDCANCEL);
        });
        dialog.doModal();
        EXPECT_EQ(information, L"No events were found in this period.");
    }
    LogDlg dialog(eventImages());
    whenShown(dialog, [&] {
        // Neither the "Last" mark nor the 2019 start of the empty search was kept.
        EXPECT_EQ(button(dialog, LogDlg::kLastCheck).getCheck(), BST_UNCHECKED);
        EXPECT_EQ(rangeOf(dialog), "2018-02-21 10:25:10 to 2018-02-21 11:00:00");
        dialog.endDialog(IDCANCEL);
    });
    dialog.doModal();
}

TEST_F(LogDlgTest, ExportsTheShownPageByTheFilesExtension) {
    CallbackLog plain = sampleEvent(1);
    CallbackLog tricky = sampleEvent(2);
    tricky.dvrName = "\xEC\xB0\xBD\xEA\xB3\xA0, \"north\""; // Korean, a comma and quotes
    // Values that begin with = or - are ones a spreadsheet would take for a formula.
    tricky.eventTitle = "=HYPERLINK(\"x\")";
    tricky.siteAddress = "-10.0.0.21";
    CallbackLog wide = sampleEvent(3);
    wide.dvrName.clear();
    wide.eventTitle.clear();
    // 300 characters of three bytes each make 900 bytes, more than the export keeps of a field.
    for (int i = 0; i < 300; ++i) {
        wide.dvrName += "\xEC\xB0\xBD"; // three bytes each
        wide.eventTitle += "\xEC\xB0\xBD";
    }
    log->write(std::vector<CallbackLog>{plain, tricky, wide});

    // The expected rest of the long fields: 255 whole characters, or 765 bytes. Cutting by bytes
    // would leave fewer characters.
    const std::string korean255 = [] {
        std::string text;
        for (int i = 0; i < 255; ++i) {
            text += "\xEC\xB0\xBD";
        }
        return text;
    }();
    const std::string bom = "\xEF\xBB\xBF";
    const std::string equals(129, '=');
    const std::string hyphens(129, '-');
    // Short values are padded to the column width and separated by tabs; the long ones run past
    // it. The rows are numbered from 1 with the newest first, so the event written last is row 1.
    const std::string expectedText = bom + equals + "\r\n" +
                                     "     Address             \tDVR Name            \tDate/Time         "
                                     "\tEvent Type      \tTitle           \r\n" +
                                     hyphens + "\r\n" + "   1 10.0.0.20           \t" + korean255 +
                                     "\t2018-02-21 10:25:10 AM\tText-In         \t" + korean255 + "\r\n" +
                                     "   2 -10.0.0.21          \t\xEC\xB0\xBD\xEA\xB3\xA0, \"north\"       "
                                     "\t2018-02-21 10:25:10 AM\tVideo Loss      \t=HYPERLINK(\"x\") \r\n" +
                                     "   3 10.0.0.20           \tGate 1            \t2018-02-21 10:25:10 "
                                     "AM\tMotion          \tDoor 1          \r\n" +
                                     equals + "\r\n";
    const std::string expectedCsv = bom + "Address,DVR Name,Date/Time,Event Type,Title\r\n" + "10.0.0.20," +
                                    korean255 + ",2018-02-21 10:25:10 AM,Text-In," + korean255 + "\r\n" +
                                    "'-10.0.0.21,\"\xEC\xB0\xBD\xEA\xB3\xA0, \"\"north\"\"\",2018-02-21 "
                                    "10:25:10 AM,Video Loss,\"'=HYPERLINK(\"\"x\"\")\"\r\n" +
                                    "10.0.0.20,Gate 1,2018-02-21 10:25:10 AM,Motion,Door 1\r\n";

    LogDlg dialog(eventImages());
    whenShown(dialog, [&] {
        check(dialog, LogDlg::kFirstCheck, true);
        check(dialog, LogDlg::kLastCheck, true);
        press(dialog, LogDlg::kSearchButton);
        ASSERT_EQ(results(dialog).getItemCount(), 3);
        // The extension picks the format whatever its case, so .TXT gives text. An unknown one
        // such as .log must write no file.
        for (const char* name : {"events.TXT", "events.csv", "events.log"}) {
            saveAs(dir.file(name));
            press(dialog, LogDlg::kExportButton);
        }
        dialog.endDialog(IDCANCEL);
    });
    dialog.doModal();

    // Compared whole, without printing kilobytes of text on a mismatch.
    EXPECT_TRUE(fileBytes(dir.file("events.TXT")) == expectedText);
    EXPECT_TRUE(fileBytes(dir.file("events.csv")) == expectedCsv);
    EXPECT_FALSE(std::filesystem::exists(dir.file("events.log")));

    // A spreadsheet reader gets the fields back, commas and quotes included.
    const std::string table = dir.file("import.db");
    // The table does not exist yet, so the import takes the column names from the header line.
    EXPECT_EQ(sqliteShell(table, ".import --csv " + dir.file("events.csv") + " events"), "");
    // Row 2 is the event with the comma and quotes. The apostrophe is part of the stored title.
    EXPECT_EQ(sqliteShell(table, "SELECT \"DVR Name\" || '|' || Title FROM events WHERE rowid = 2;"),
              "\xEC\xB0\xBD\xEA\xB3\xA0, \"north\"|'=HYPERLINK(\"x\")\n");
    // SQLite counts characters in a text, not bytes, so 255 shows that no character was cut in
    // half.
    EXPECT_EQ(sqliteShell(table, "SELECT COUNT(*), length(\"DVR Name\") FROM events WHERE rowid = 1;"),
              "1|255\n");
}

TEST_F(LogDlgTest, ResizingKeepsTheMarginsAndNeverShrinksBelowTheFirstSize) {
    LogDlg dialog(eventImages());
    whenShown(dialog, [&] {
        const CRect client = dialog.getClientRect();
        const CRect list = dialog.childRect(*dialog.getDlgItem(LogDlg::kList));
        const CRect close = dialog.childRect(*dialog.getDlgItem(IDCANCEL));
        const CRect exportButton = dialog.childRect(*dialog.getDlgItem(LogDlg::kExportButton));
        // SWP_NOMOVE makes the position 0, 0 count for nothing; the dialog just grows by 100 and
        // 60.
        setWindowPos(dialog, HWND_TOP, 0, 0, client.width() + 100, client.height() + 60,
                     SWP_NOMOVE | SWP_NOZORDER);
        // Lets the pending resize events reach the dialog before the controls are measured.
        QApplication::processEvents();
        const CRect grown = dialog.childRect(*dialog.getDlgItem(LogDlg::kList));
        EXPECT_EQ(grown.left, list.left);
        EXPECT_EQ(grown.top, list.top);
        // The list takes up all the new space while its top left corner stays.
        EXPECT_EQ(grown.width(), list.width() + 100);
        EXPECT_EQ(grown.height(), list.height() + 60);
        const CRect movedClose = dialog.childRect(*dialog.getDlgItem(IDCANCEL));
        // The close button keeps its distance to the right and bottom edges, so it moves by the
        // full growth.
        EXPECT_EQ(movedClose.left, close.left + 100);
        EXPECT_EQ(movedClose.top, close.top + 60);
        const CRect movedExport = dialog.childRect(*dialog.getDlgItem(LogDlg::kExportButton));
        // The export button is tied to the left and bottom edges, so it moves down but not
        // sideways.
        EXPECT_EQ(movedExport.left, exportButton.left);
        EXPECT_EQ(movedExport.top, exportButton.top + 60);
        renderForLooking(dialog, "callback_log_dialog_grown.png");

        // Asks for less than the first size in both directions.
        setWindowPos(dialog, HWND_TOP, 0, 0, client.width() - 200, client.height() - 100,
                     SWP_NOMOVE | SWP_NOZORDER);
        QApplication::processEvents();
        // The dialog stops at the size it opened with, not at the size asked for.
        EXPECT_EQ(dialog.getClientRect().width(), client.width());
        EXPECT_EQ(dialog.getClientRect().height(), client.height());
        dialog.endDialog(IDCANCEL);
    });
    dialog.doModal();
}
