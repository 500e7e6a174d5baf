// The real application object: the debug dialog reached by the key row after the login, and the log viewer
// and the display page in the running program.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <regex>

#include "fixtures/DisplayHost.h"
#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/OsVersion.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/Window.h"
#include "zezoz2/dialogs/logs/DebugDialog.h"
#include "zezoz2/dialogs/logs/DebugLogPage.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/logs/SystemDebugPage.h"
#include "zezoz2/dialogs/logs/SystemLogDialog.h"
#include "support/FileText.h"
#include "support/SqliteShell.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;

namespace {
// Runs the whole program from login to exit while steps queued beforehand answer its dialogs. Each
// test registers the login, the dialog steps in the order the dialogs will open, and last the
// action that starts the chain once a user is logged in; only then does it call runProgram. Inside
// the run, work that opens a dialog is posted with a zero timer so that the step posting it can
// return. What the dialogs showed is copied into locals of the test, and most of it is checked
// after the program has exited.
class SettingsJourneyTest : public ProgramFixture {
protected:
    // An empty user name stands for nobody logged in; the driver gets this function as the
    // condition for its final action.
    static bool loggedIn() { return !Authorizer::getInstance()->user().getName().empty(); }
    // Language and fonts sit in two separate singletons, so both must get the same id, here 1042
    // for Korean.
    static void useLanguage(int32_t languageId) {
        LanguageIdentifier::getInstance()->setLanguage(languageId);
        FontFactory::getInstance()->setLanguage(languageId);
    }
    // Backspace, Home, End and Delete pressed on the main window, as the window system delivers them.
    static void pressDebugRow() {
        // The keys go to the QWindow, not to a widget, so Qt routes them to whatever has the
        // focus, as with real typing.
        for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Home, Qt::Key_End, Qt::Key_Delete}) {
            QTest::keyClick(ProgramState::mainWindow()->widget()->windowHandle(), key);
        }
    }
    // As in Win32, selecting a tab by code sends no notification, so TCN_SELCHANGE is delivered by
    // hand to make the dialog swap its pages.
    static void showTab(DebugDialog& dialog, int index) {
        dialog.tab().setCurSel(index);
        NMHDR header{dialog.tab().handle(), DebugDialog::kTab, TCN_SELCHANGE};
        dialog.windowProc(WM_NOTIFY, DebugDialog::kTab, reinterpret_cast<LPARAM>(&header));
    }

    // Holds copies of the texts, because the dialog is closed by the time the test compares them.
    struct DebugSeen {
        bool systemFirst = false;
        std::wstring product, version, system;
        std::vector<std::wstring> startedTimes;
    };
    // Reads the dialog, renders both tabs and closes it.
    std::function<void(DebugDialog&)> readDebugDialog(DebugSeen& seen, const std::string& language) {
        // The returned step runs long after this call, so the language is captured by value; seen
        // is captured by reference and must outlive the program run.
        return [this, &seen, language](DebugDialog& shown) {
            DebugDialog* dialog = &shown;
            // Read before any tab is switched, so it tells which page the dialog opens with.
            seen.systemFirst = dialog->page(0)->isWindowVisible() && !dialog->page(1)->isWindowVisible();
            auto& system = *static_cast<CDialog*>(dialog->page(0));
            seen.product = system.getDlgItemText(SystemDebugPage::kProductEdit);
            seen.version = system.getDlgItemText(SystemDebugPage::kVersionEdit);
            seen.system = system.getDlgItemText(SystemDebugPage::kSystemEdit);
            EXPECT_TRUE(renderToPng(*dialog, pngPath("DebugDialog-system-" + language)));
            showTab(*dialog, 1);
            SortableListCtrl& log = static_cast<DebugLogPage*>(dialog->page(1))->list();
            for (int row = 0; row < log.getItemCount(); ++row) {
                // Searching back from position 0 can match only there, so this is a prefix test;
                // column 1 holds the text and column 0 the time.
                if (log.getItemText(row, 1).rfind(L"System started: ", 0) == 0) {
                    seen.startedTimes.push_back(log.getItemText(row, 0));
                }
            }
            EXPECT_TRUE(renderToPng(*dialog, pngPath("DebugDialog-log-" + language)));
            dialog->endDialog(IDOK);
        };
    }
};

TEST_F(SettingsJourneyTest, TheKeyRowOpensTheDebugDialogWithTheSystemAndTheDebugLog) {
    // Taken before the program starts; only its date is compared with the logged start time.
    const DateTime started = DateTime::now();
    DebugSeen english;
    DebugSeen korean;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.dialog<DebugDialog>([&, step = readDebugDialog(english, "en")](DebugDialog& dialog) {
        step(dialog);
        // The same row again, in Korean.
        QTimer::singleShot(0, [] {
            // Runs after the step that closed the first dialog has returned. The language changes
            // before the keys are pressed, so the second dialog is built in Korean.
            useLanguage(1042);
            pressDebugRow();
        });
    });
    _driver.dialog<DebugDialog>([&, step = readDebugDialog(korean, "ko")](DebugDialog& dialog) {
        step(dialog);
        // Closing the main window is what lets runProgram return, so it is left to the last
        // dialog.
        QTimer::singleShot(0, [] { closeMainWindow(); });
    });
    _driver.finally(loggedIn, [] { pressDebugRow(); });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(_driver.dialogsDone());

    // Both rounds face the same expectations: product, version and log text must not change with
    // the language.
    for (const DebugSeen* seen : {&english, &korean}) {
        EXPECT_TRUE(seen->systemFirst);
        EXPECT_EQ(seen->product, L"QUVEL (Network Monitoring Software)");
        EXPECT_TRUE(std::regex_match(platform::sys::wideToUtf8(seen->version),
                                     std::regex("\\d+\\.\\d+\\.\\d+\\.\\d+ b230726\\d+")))
            << platform::sys::wideToUtf8(seen->version);
        EXPECT_EQ(seen->system, SystemDebugPage::operatingSystemText(platform::sys::osVersion()));
        EXPECT_EQ(seen->system.rfind(L"Linux ", 0), 0u);
        // Opening the dialog twice must not log a second start. ASSERT stops here because front()
        // on an empty vector is undefined.
        ASSERT_EQ(seen->startedTimes.size(), 1u);
        const std::wstring& time = seen->startedTimes.front();
        EXPECT_TRUE(std::regex_match(platform::sys::wideToUtf8(time),
                                     std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")));
        wchar_t day[16];
        // The month and day are padded to two digits, as in "2024-03-07", so the text lines up
        // with the first ten characters of the logged time.
        std::swprintf(day, 16, L"%d-%02d-%02d", started.getYear(), started.getMonth(), started.getDay());
        EXPECT_EQ(time.substr(0, 10), day);
    }
}

TEST_F(SettingsJourneyTest, TheLogViewerAndTheDisplayPageRunInTheProgram) {
    std::wstring newest;
    std::wstring readOut;
    std::wstring relabelled;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.dialog<SystemLogDialog>([&](SystemLogDialog& shown) {
        SystemLogDialog* viewer = &shown;
        auto& list = *static_cast<CListCtrl*>(viewer->getDlgItem(SystemLogDialog::kList));
        // Row 0 must be the login entry, which shows that the list puts the latest entry first.
        newest = list.getItemText(0, 3);
        readOut = viewer->getDlgItemText(SystemLogDialog::kPageText);
        // The file choice is queued first, because the export command does not return until its
        // file dialog is answered.
        _driver.chooseFile(_root.file("system-log.csv"));
        viewer->windowProc(WM_COMMAND, makeWParam(SystemLogDialog::kExportButton, BN_CLICKED), 0);
        viewer->endDialog(IDOK);
    });
    _driver.dialog<DisplayHost>([&](DisplayHost& shown) {
        DisplayHost* host = &shown;
        auto& languages = *static_cast<CComboBox*>(host->page.getDlgItem(DisplaySetupPage::kLanguageList));
        // The entry is found by its language id, so the test does not depend on the order or
        // wording of the list.
        for (int entry = 0; entry < languages.getCount(); ++entry) {
            if (languages.getItemData(entry) == 1042) {
                languages.setCurSel(entry);
            }
        }
        host->windowProc(WM_COMMAND, makeWParam(IDOK, BN_CLICKED), 0);
    });
    _driver.finally(loggedIn, [&] {
        QTimer::singleShot(0, [&] {
            Zezoz2Dlg* main = ProgramState::mainWindow();
            SystemLogDialog viewer(main);
            viewer.doModal();
            DisplayHost host(main);
            host.doModal();
            DisplayHost again(main);
            // Queued before doModal, which blocks until endDialog; the timer fires inside the
            // dialog's own event loop.
            QTimer::singleShot(0, [&] {
                relabelled = again.page.getDlgItemText(DisplaySetupPage::kLanguageLabel);
                EXPECT_TRUE(renderToPng(again, pngPath("DisplaySetupPage-program-ko")));
                again.endDialog(IDCANCEL);
            });
            again.doModal();
            closeMainWindow();
        });
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(_driver.dialogsDone());
    EXPECT_EQ(newest, L"Login: Administrator");
    EXPECT_EQ(readOut, L"1 / 1 (1)");
    const std::string csv = readFileText(_root.file("system-log.csv"));
    // The file must start with the UTF-8 byte order mark and the header row. The escape \xBF ends
    // before the T only because T is not a hexadecimal digit.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFType,Date,Time,Contents\r\nInformation,", 0), 0u) << csv;
    EXPECT_NE(csv.find(",Login: Administrator\r\n"), std::string::npos);
    EXPECT_EQ(sqliteShell(dataFile("setup.db"), "SELECT value FROM setup WHERE key = 'display/Language';"), "1042\n");
    EXPECT_EQ(relabelled, L"언어");
}
} // namespace
