// The system log viewer in a host: paging over the copy of the log, the contents texts, and the export.
#include <QAbstractButton>
#include <QMessageBox>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "fixtures/SettingsWindowFixture.h"
#include "support/UserFolders.h"
#include "appdata/SystemLogger.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Window.h"
#include "support/FileText.h"
#include "basekit/CalendarFormat.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/logs/SystemLogDialog.h"
#include "zezoz2/dialogs/logs/SystemLogTexts.h"
#include "zezoz2/panels/backup/BackupRules.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {
// Checks the system log viewer: paging, the texts of its columns, and the export to text and CSV.
// Entries are written to the logger before the dialog runs, because the dialog shows a copy taken
// at loading and sees later entries only after a reload. The checks run inside the function given
// to runWith, which has to end the dialog, and answers to file choices and message boxes are
// arranged before the step that opens them. The export test compares the files with rows rebuilt
// from the logger's own records.
class SystemLogDialogTest : public SettingsWindowFixture {
protected:
    // The cast is unchecked and relies on kList being the id of a list control.
    static CListCtrl& list(SystemLogDialog& dialog) {
        return *static_cast<CListCtrl*>(dialog.getDlgItem(SystemLogDialog::kList));
    }
    static bool enabled(SystemLogDialog& dialog, uint32_t id) { return dialog.getDlgItem(id)->isWindowEnabled(); }
    // "<<" "<" ">" ">>" as four letters: e enabled, d disabled.
    static std::string buttons(SystemLogDialog& dialog) {
        std::string states;
        // The ids are in screen order, and their names are easily misread: kForwardButton is "<",
        // towards the newer entries, and kBackwardButton is ">", towards the older ones.
        for (uint32_t id : {SystemLogDialog::kBeginButton, SystemLogDialog::kForwardButton,
                            SystemLogDialog::kBackwardButton, SystemLogDialog::kEndButton}) {
            states += enabled(dialog, id) ? 'e' : 'd';
        }
        return states;
    }
    static std::wstring readOut(SystemLogDialog& dialog) {
        return dialog.getDlgItemText(SystemLogDialog::kPageText);
    }

    // Reads the CSV file back with Python's csv module: one line per row, fields joined by "|", line
    // breaks inside fields written as "\n".
    static std::string pythonCsv(const std::string& path) {
        // The script stands in single quotes for the shell, so it must not contain one itself. The
        // path follows unquoted and must be free of spaces. Opening with newline="" leaves line
        // ends to the csv module, and utf-8-sig drops the byte order mark, which would otherwise
        // stick to the first title.
        const std::string command =
            "python3 -c 'import csv,sys\n"
            "with open(sys.argv[1], newline=\"\", encoding=\"utf-8-sig\") as f:\n"
            "    for row in csv.reader(f): print(\"|\".join(x.replace(\"\\n\", \"\\\\n\") for x in row))' " +
            path;
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        size_t read = 0;
        // The output can be longer than the buffer, so it is gathered piece by piece until nothing
        // more is read.
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, read);
        }
        pclose(pipe);
        return output;
    }
};

TEST_F(SystemLogDialogTest, PagesAThousandNewestFirstWithTheReadOutAndButtons) {
    // A page holds 1000 entries, and the cases sit on both sides of that limit: 1000 fill one
    // page, 1001 need a second with a single row, and 2500 make three with 500 on the last. An
    // empty log has 0 pages but still reads "1 / 0 (0)".
    const struct {
        int32_t entries;
        int32_t pages;
        int32_t lastRows;
    } cases[] = {{0, 0, 0}, {1000, 1, 1000}, {1001, 2, 1}, {2500, 3, 500}, {10000, 10, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        // The entries' messages are numbered from user1 to the count, so the number in a row tells
        // which entry it shows.
        writeSystemLog(c.entries, 4, "user");
        SystemLogDialog dialog;
        runWith(dialog, [&] {
            const std::wstring total = std::to_wstring(c.pages) + L" (" + std::to_wstring(c.entries) + L")";
            EXPECT_EQ(list(dialog).getItemCount(), std::min(c.entries, 1000));
            EXPECT_EQ(readOut(dialog), L"1 / " + total);
            const bool several = c.entries > 1000;
            // On the first page the two buttons towards newer entries are disabled. With a single
            // page all four are.
            EXPECT_EQ(buttons(dialog), several ? "ddee" : "dddd");
            // This is the full page count while the first page is shown, not the count less one,
            // and 0 when everything fits on one page.
            EXPECT_EQ(dialog.pagesLeft(), several ? c.pages : 0);
            EXPECT_EQ(dialog.morePages(), several);
            if (c.entries > 0) {
                // Row 0 holds the entry written last, so its number equals the count.
                EXPECT_EQ(list(dialog).getItemText(0, 3), L"Login: user" + std::to_wstring(c.entries));
            }
            if (several) {
                click(dialog, SystemLogDialog::kEndButton);
                EXPECT_EQ(readOut(dialog), std::to_wstring(c.pages) + L" / " + total);
                EXPECT_EQ(list(dialog).getItemCount(), c.lastRows);
                // The bottom row of the last page is the very first entry.
                EXPECT_EQ(list(dialog).getItemText(c.lastRows - 1, 3), L"Login: user1");
                EXPECT_EQ(buttons(dialog), "eedd");
                click(dialog, SystemLogDialog::kBeginButton);
                EXPECT_EQ(readOut(dialog), L"1 / " + total);
                EXPECT_EQ(buttons(dialog), "ddee");
                EXPECT_EQ(dialog.pagesLeft(), c.pages);
                // Page by page to the last one and one back.
                for (int32_t page = 2; page <= c.pages; ++page) {
                    click(dialog, SystemLogDialog::kBackwardButton);
                    EXPECT_EQ(readOut(dialog), std::to_wstring(page) + L" / " + total);
                    // A page in the middle has all four buttons enabled, and the last one only the
                    // two towards newer entries. With two pages the loop runs once and sees only
                    // the last.
                    EXPECT_EQ(buttons(dialog), page == c.pages ? "eedd" : "eeee");
                }
                EXPECT_EQ(list(dialog).getItemCount(), c.lastRows);
                EXPECT_FALSE(dialog.morePages());
                click(dialog, SystemLogDialog::kForwardButton);
                EXPECT_EQ(readOut(dialog), std::to_wstring(c.pages - 1) + L" / " + total);
                EXPECT_EQ(list(dialog).getItemCount(), 1000);
                // One step back from the last of two pages is the first page, hence "ddee"; with
                // three or more it is a page in the middle.
                EXPECT_EQ(buttons(dialog), c.pages == 2 ? "ddee" : "eeee");
                EXPECT_TRUE(dialog.morePages());
            }
            dialog.endDialog(IDOK);
        });
    }
}

TEST_F(SystemLogDialogTest, ShowsTheCopyTakenAtLoadUntilReload) {
    writeSystemLog(1000, 6, "");
    SystemLogDialog dialog;
    runWith(dialog, [&] {
        // Logged while the dialog is open. The read-out and the top row must stay as they were
        // until Reload, which then counts 1001 entries and so a second page.
        ASSERT_TRUE(SystemLogger::getInstance()->log("late", 4));
        EXPECT_EQ(readOut(dialog), L"1 / 1 (1000)");
        EXPECT_EQ(list(dialog).getItemText(0, 3), L"Setup began");
        click(dialog, SystemLogDialog::kReloadButton);
        EXPECT_EQ(readOut(dialog), L"1 / 2 (1001)");
        EXPECT_EQ(list(dialog).getItemText(0, 3), L"Login: late");
        EXPECT_EQ(buttons(dialog), "ddee");
        dialog.endDialog(IDOK);
    });
}

TEST_F(SystemLogDialogTest, ContentsTextsOfEveryCodeWithAndWithoutMessage) {
    // The codes with a text, and whether they carry the message.
    const std::map<int32_t, std::pair<const char*, bool>> texts = {
        {1, {"System started", false}},       {2, {"Shutdown", false}},
        {3, {"Power failure", false}},        {4, {"Login", true}},
        {6, {"Setup began", false}},          {7, {"Setup ended", false}},
        {8, {"Remote login", false}},         {9, {"Remote logout", false}},
        {10, {"Remote setup began", false}},  {11, {"Remote setup ended", false}},
        {13, {"Playback began", false}},      {14, {"Playback ended", false}},
        {25, {"Backup", true}},               {47, {"Remote live began", true}},
        {48, {"Remote live ended", true}},    {49, {"Remote playback began", true}},
        {50, {"Remote playback ended", true}}, {51, {"Remote setup began", true}},
        {52, {"Remote setup ended", true}},   {61, {"Add site", true}},
        {62, {"Edit site", true}},          {63, {"Add favorite", true}},
        {64, {"Edit favorite", true}},      {65, {"Remote playback mode", false}},
        {66, {"Remote live mode", false}},    {67, {"Calendar search", false}},
        {68, {"Event search", false}},        {69, {"Text-in search", false}},
        {70, {"PTZ", false}},                 {71, {"GPS", false}},
        {72, {"DVR", false}},                 {73, {"Text-In", false}},
        {74, {"Disconnected.", false}},        {75, {"Connection", true}},
    };
    // The range goes one past the table at each end, so 0 and 76 are covered as well as gaps such
    // as 5 and 12. A code without a text must give an empty string.
    for (int32_t code = 0; code <= 76; ++code) {
        SCOPED_TRACE(code);
        const auto found = texts.find(code);
        const std::wstring plain = found == texts.end() ? L"" : platform::sys::utf8ToWide(found->second.first);
        EXPECT_EQ(systemLogContentsText(code, ""), plain);
        const bool withMessage = found != texts.end() && found->second.second;
        EXPECT_EQ(systemLogContentsText(code, "10.0.0.5"), withMessage ? plain + L": 10.0.0.5" : plain);
    }
    EXPECT_EQ(systemLogLevelText(1), L"Error");
    EXPECT_EQ(systemLogLevelText(2), L"Warning");
    EXPECT_EQ(systemLogLevelText(3), L"Information");
    EXPECT_EQ(systemLogLevelText(0), L"");
    EXPECT_EQ(systemLogLevelText(4), L"");
}

TEST_F(SystemLogDialogTest, ColumnsOfARunOfEntriesAreTheirOwnTextsAcrossDaysCodesAndLevels) {
    const AppConstants& constants = *AppConstants::getInstance();
    const struct {
        int32_t level;
        int32_t type;
        const char* message;
        int32_t day;
    } entries[] = {{3, 4, "user", 1},      {1, 47, "10.0.0.5", 1}, {2, 6, "not shown", 2},
                   {7, 99, "unknown", 2}, {-1, 4, "", 2},         {3, 4, "\xEC\x9A\xB4\xEC\x98\x81", 1}};
    // One columns object and one vector serve the whole run, so a text left over from the entry
    // before would show as a mismatch. Levels 7 and -1 and type 99 have no text of their own, and
    // the last entry returns to the level, type and day of the first.
    SystemLogColumns columns;
    std::vector<std::wstring> reused;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.message);
        SystemLog log;
        log.setLevel(e.level);
        log.setType(e.type);
        log.setMessage(e.message);
        log.setDateTime(DateTime(2024, 2, e.day, 13, 5, e.day, 0));
        const std::vector<std::wstring> expected = {
            systemLogLevelText(e.level),
            platform::sys::ansiToWide(formatDate(constants.getDateFormat(constants.getDateFormatId()),
                                                 log.getDateTime().getDate())),
            platform::sys::ansiToWide(formatTime(constants.getTimeFormat(constants.getTimeFormatId()),
                                                 log.getDateTime().getTime())),
            systemLogContentsText(e.type, e.message)};
        EXPECT_EQ(columns.of(log), expected);
        // fill must replace what the vector holds from the previous entry, not add to it.
        columns.fill(log, reused);
        EXPECT_EQ(reused, expected);
    }
    // The six UTF-8 bytes of the message must come out as two Korean characters.
    EXPECT_EQ(systemLogContentsText(4, "\xEC\x9A\xB4\xEC\x98\x81"), L"Login: \uC6B4\uC601");
}

// Fills up to 20 characters, so "Type" gets 16 spaces. Longer text is returned whole and simply
// pushes the rest of its line to the right.
std::wstring padded(const std::wstring& text) {
    return text.size() >= 20 ? text : text + std::wstring(20 - text.size(), L' ');
}

TEST_F(SystemLogDialogTest, ExportsTheWholeLogAsTextAndCsvAndRefusesOtherFiles) {
    // Each message tests one difficulty of the export: a comma, quotes, a line break inside a
    // field, a leading equals sign, and a text far longer than its column.
    const std::vector<std::string> tricky = {"a,b", "say \"hi\"", "two\r\nlines", "=SUM(A1)",
                                             std::string(600, 'x')};
    SystemLogger& logger = *SystemLogger::getInstance();
    // 2495 plain entries come first and the five tricky ones after them, making 2500. Being
    // newest, the tricky ones lead the export in reverse order, with the 600 x's at the top.
    for (int32_t i = 1; i <= 2500 - static_cast<int32_t>(tricky.size()); ++i) {
        ASSERT_TRUE(logger.log(("user" + std::to_string(i)).c_str(), SystemLog::kLogin));
    }
    for (const std::string& message : tricky) {
        ASSERT_TRUE(logger.log(message.c_str(), SystemLog::kLogin));
    }
    // A plain file where the later path expects a folder, which makes that export fail with "Not a
    // directory".
    writeFileText(_folder.file("folder-as-file"), "");
    SystemLogDialog dialog;
    std::wstring warning;
    std::wstring failure;
    runWith(dialog, [&] {
        // Two steps lead to the third page with its 500 rows. The export must still contain all
        // 2500 entries.
        click(dialog, SystemLogDialog::kBackwardButton);
        click(dialog, SystemLogDialog::kBackwardButton);
        EXPECT_EQ(list(dialog).getItemCount(), 500);
        for (const char* name : {"LOG.TXT", "a.csv"}) {
            // The file choice is answered in advance, because the click opens it.
            saveAs(_folder.file(name));
            click(dialog, SystemLogDialog::kExportButton);
        }
        // The ending .dat is neither of the two known kinds. The warning's text is kept for the
        // check below, and no file may be created.
        saveAs(_folder.file("log.dat"), [&] { answerBox(warning); });
        click(dialog, SystemLogDialog::kExportButton);
        // The box's answer is arranged before exportTo, which reports its failure in that box.
        answerBox(failure);
        dialog.exportTo(platform::sys::utf8ToWide(_folder.file("folder-as-file/LOG.TXT")), L"TXT");
        dialog.endDialog(IDOK);
    });
    EXPECT_FALSE(fs::exists(_folder.file("log.dat")));
    EXPECT_EQ(warning, languageText("IDS_EXPORT_TYPE_UNKNOWN"));
    EXPECT_NE(failure.find(L"Not a directory"), std::wstring::npos);
    // No file whose name continues after "LOG.TXT." may remain in the folder once the exports are
    // over.
    for (const auto& entry : fs::directory_iterator(_folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find("LOG.TXT."), std::string::npos) << entry.path();
    }

    // Newest first, every entry whatever page is shown.
    std::vector<std::vector<std::wstring>> rows;
    {
        const AppConstants& constants = *AppConstants::getInstance();
        // The lock is held while the records are walked. Walking from the end gives the newest
        // first, as in the export.
        MutexLock lock(logger.mutex());
        for (auto entry = logger.records().rbegin(); entry != logger.records().rend(); ++entry) {
            const SystemLog& log = *entry->second;
            rows.push_back({L"Information",
                            platform::sys::utf8ToWide(formatDate(constants.getDateFormat(0), log.getDateTime().getDate())),
                            platform::sys::utf8ToWide(formatTime(constants.getTimeFormat(0), log.getDateTime().getTime())),
                            L"Login: " + platform::sys::utf8ToWide(log.getMessage())});
        }
    }
    ASSERT_EQ(rows.size(), 2500u);
    // The text file starts with a byte order mark and a header between rules. The five spaces
    // before the first title stand over the row number, which takes four places and a space.
    std::wstring expected = L"\uFEFF" + std::wstring(129, L'=') + L"\r\n     " + padded(L"Type") + L" " +
                            padded(L"Date") + L" " + padded(L"Time") + L" " + padded(L"Contents") + L"\r\n" +
                            std::wstring(129, L'-') + L"\r\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        // Numbers go up to 2500, so four digits, the space and the terminating null need six of
        // the eight places.
        wchar_t number[8];
        std::swprintf(number, 8, L"%4d ", static_cast<int>(i + 1));
        expected += number + padded(rows[i][0]) + L" " + padded(rows[i][1]) + L" " + padded(rows[i][2]) + L" " +
                    padded(rows[i][3]) + L"\r\n";
    }
    expected += std::wstring(129, L'=') + L"\r\n";
    const std::string text = readFileText(_folder.file("LOG.TXT"));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts of 2500 entries.
    EXPECT_TRUE(text == platform::sys::wideToUtf8(expected));
    // The longest line is written whole, its line end included.
    EXPECT_NE(text.find("   1 Information          " + platform::sys::wideToUtf8(padded(rows[0][1]))),
              std::string::npos);
    EXPECT_NE(text.find(std::string(600, 'x') + "\r\n"), std::string::npos);

    // Python's csv module reads every field back whole.
    const std::string csv = pythonCsv(_folder.file("a.csv"));
    // pythonCsv has turned line breaks inside fields into a backslash and n, so one line here is
    // exactly one CSV row: the titles plus 2500 entries.
    std::istringstream lines(csv);
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);) {
        read.push_back(line);
    }
    ASSERT_EQ(read.size(), 2501u);
    EXPECT_EQ(read[0], "Type|Date|Time|Contents");
    const auto fields = [&](size_t row) {
        return platform::sys::wideToUtf8(rows[row][0] + L"|" + rows[row][1] + L"|" + rows[row][2] + L"|" +
                                         rows[row][3]);
    };
    EXPECT_EQ(read[1], fields(0));
    EXPECT_NE(read[1].find(std::string(600, 'x')), std::string::npos);
    EXPECT_NE(read[2].find("Login: =SUM(A1)"), std::string::npos);
    // Only the line feed was rewritten, so the carriage return is still there in front of the
    // backslash and n.
    EXPECT_NE(read[3].find("Login: two\r\\nlines"), std::string::npos);
    EXPECT_NE(read[4].find("Login: say \"hi\""), std::string::npos);
    EXPECT_NE(read[5].find("Login: a,b"), std::string::npos);
    // The titles take index 0, so entry n is found at n + 1, and the oldest entry is the last
    // line.
    EXPECT_EQ(read[2500], fields(2499));
}

TEST_F(SystemLogDialogTest, AFullPageInEnglishAndKorean) {
    writeSystemLog(1500, 4, "operator");
    // A backup's row, as the main window writes it, among the newest.
    const AppConstants& constants = *AppConstants::getInstance();
    // Logged after the 1500 logins, this row becomes row 0, and the login checked for its time
    // moves to row 1.
    const std::string backup =
        BackupRules::logLine(DateTime(2024, 3, 7, 10, 0, 0, 0), DateTime(2024, 3, 7, 11, 0, 0, 0), BitMask32(0x3),
                             constants.getDateFormat(constants.getDateFormatId()), 1, "/home/operator/Videos/dock.mp4");
    ASSERT_TRUE(SystemLogger::getInstance()->log(backup.c_str(), SystemLog::kBackup));
    // 1033 is English and 1042 Korean. The language is set before each dialog is built, so its
    // titles and rows are made in that language.
    for (const int32_t language : {1033, 1042}) {
        useLanguage(language);
        SystemLogDialog dialog;
        runWith(dialog, [&] {
            EXPECT_EQ(list(dialog).getItemCount(), 1000);
            // The rows' times take the language's half-day names (written at 09:30, in the morning).
            EXPECT_NE(list(dialog).getItemText(1, 2).find(language == 1033 ? L"AM" : L"오전"), std::wstring::npos)
                << platform::sys::wideToUtf8(list(dialog).getItemText(1, 2));
            EXPECT_TRUE(renderToPng(dialog, png(language == 1033 ? "SystemLogDialog-en" : "SystemLogDialog-ko")));
            dialog.endDialog(IDOK);
        });
    }
}
} // namespace

TEST_F(SystemLogDialogTest, TheExportStartsInTheDocumentsFolder) {
    UserFolders home;
    // Receives the folder in which the file choice opened. The choice is cancelled, so nothing is
    // exported.
    std::string openedIn;
    SystemLogDialog dialog;
    runWith(dialog, [&] {
        cancelFiles(openedIn);
        click(dialog, SystemLogDialog::kExportButton);
        dialog.endDialog(IDOK);
    });
    // The folder's name is not the English one, so a dialog that simply added "Documents" to the
    // home folder would not pass.
    EXPECT_EQ(openedIn, home.path("Dokumente"));
}
