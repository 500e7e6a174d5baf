// The setup dialog and its system page on a settings store of the test: the field limits of the system page,
// OK, Default and Cancel over the pages, the settings and application data files, and the system log.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "fixtures/SettingsWindowFixture.h"
#include "support/UserFolders.h"
#include "appdata/AppDataFile.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/SequenceContainer.h"
#include "appdata/SequencesContainer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "appdata/StoredSecrets.h"
#include "appdata/SystemLogger.h"
#include "appdata/UserContainer.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Edit.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"
#include "uikit/MultiMonitor.h"
#include "support/FileText.h"
#include "support/SqliteShell.h"
#include "zezoz2/dialogs/setup/DisplaySetupPage.h"
#include "zezoz2/dialogs/users/PasswordOnlySetupDialog.h"
#include "zezoz2/dialogs/users/PasswordSetupDialog.h"
#include "zezoz2/dialogs/setup/SetupDialog.h"
#include "zezoz2/dialogs/setup/SystemSetupPage.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {
// Drives the setup dialog against databases in the test's own folder, then checks the result both
// in the controls and in the files. The fixture opens the application data containers on app.db,
// while the settings live in setup.db, which the tests read from outside with an SQLite shell.
// Message boxes and password prompts block the call that opens them, so their answers are queued
// first and wait on a zero timer until the fitting window is active. Derived fixtures repeat this
// setup under another brand, since the brand alters the page layout and how the containers are
// opened.
class SetupDialogTest : public SettingsWindowFixture {
protected:
    // The base class receives the brand first, because the open calls below already ask the
    // current OEM whether it uses an encrypted folder.
    explicit SetupDialogTest(const std::string& brand = "DIVEZ11") : SettingsWindowFixture(brand) {
        SiteContainer::getInstance()->open(appDb(), OemIdentifier::getInstance()->getOem()->usesEncryptedFolder());
        FavoriteContainer::getInstance()->open(appDb());
        SequenceContainer::getInstance()->open(appDb());
        SequencesContainer::getInstance()->open(appDb());
        UserContainer& users = *UserContainer::getInstance();
        users.open(appDb(), OemIdentifier::getInstance()->getOem()->usesEncryptedFolder());
        // Needs the open user container, so it comes after users.open.
        users.addDefaultUser(platform::sys::wideToUtf8(OemIdentifier::getInstance()->getOem()->defaultUserName()));
    }
    // Closes the containers in reverse order of opening. The base class is destroyed after this
    // body, so its folder still exists while the databases are being closed.
    ~SetupDialogTest() override {
        UserContainer::getInstance()->close();
        SequencesContainer::getInstance()->close();
        SequenceContainer::getInstance()->close();
        FavoriteContainer::getInstance()->close();
        SiteContainer::getInstance()->close();
    }

    std::string appDb() const { return _folder.file("app.db"); }
    std::string setupDb() const { return _folder.file("setup.db"); }
    // Page 0 is the system page and page 1 the display page. The casts are unchecked, so these
    // indexes must follow the tab order of the dialog.
    static SystemSetupPage& systemPage(SetupDialog& dialog) { return *static_cast<SystemSetupPage*>(dialog.page(0)); }
    static DisplaySetupPage& displayPage(SetupDialog& dialog) {
        return *static_cast<DisplaySetupPage*>(dialog.page(1));
    }
    static void setCheck(CWnd& page, uint32_t id, bool checked) {
        static_cast<CButton*>(page.getDlgItem(id))->setCheck(checked ? BST_CHECKED : BST_UNCHECKED);
    }
    static bool checked(CWnd& page, uint32_t id) {
        return static_cast<CButton*>(page.getDlgItem(id))->getCheck() == BST_CHECKED;
    }
    // Runs the step on the modal window of the kind once it is the active one (the modal windows before it
    // close first).
    template <class W> static void whenActive(std::function<W*(QWidget&)> kind, std::function<void(W&)> step) {
        // Looks once per timer shot and queues itself again until the active modal window fits. It
        // has to be queued before the call that opens the window, and it needs a running event
        // loop, which the modal window itself provides.
        QTimer::singleShot(0, [kind, step] {
            QWidget* modal = QApplication::activeModalWidget();
            // With no modal window, or one of another kind, the result is null and the search goes
            // on; this lets several answers wait side by side, each for its own kind of window.
            if (W* window = modal ? kind(*modal) : nullptr) {
                step(*window);
            } else {
                whenActive(kind, step);
            }
        });
    }
    // The next message box: its text collected, answered with the button.
    static void answer(std::vector<std::wstring>& texts, QMessageBox::StandardButton button = QMessageBox::Ok) {
        // The list of texts is captured by reference and filled when the box appears, so it must
        // outlive the box.
        whenActive<QMessageBox>([](QWidget& modal) { return qobject_cast<QMessageBox*>(&modal); },
                                [&texts, button](QMessageBox& box) {
                                    texts.push_back(box.text().toStdWString());
                                    // button() gives null when the box lacks the wanted button;
                                    // the first button is then clicked, so that the box closes in
                                    // either case.
                                    QAbstractButton* chosen = box.button(button);
                                    (chosen ? chosen : box.buttons().front())->click();
                                });
    }
    // The next dialog of the class, answered by the step.
    template <class D> static void whenDialog(std::function<void(D&)> step) {
        // The dynamic_cast gives null for a dialog of another class, which keeps the step waiting
        // for the right one.
        whenActive<D>([](QWidget& modal) { return dynamic_cast<D*>(CWnd::fromWidget(&modal)); }, step);
    }
    // The password prompt of a load answered with the password, or cancelled.
    static void typePassword(const std::wstring& password, bool ok = true) {
        // Password and choice are captured by value, since the prompt opens only after this
        // function has returned.
        whenDialog<PasswordOnlySetupDialog>([password, ok](PasswordOnlySetupDialog& prompt) {
            prompt.setDlgItemText(PasswordOnlySetupDialog::kEdit, password);
            prompt.windowProc(WM_COMMAND, makeWParam(ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
        });
    }
    // The new-password dialog of a save answered with the password, or cancelled.
    static void newPassword(const std::wstring& password, bool ok = true) {
        whenDialog<PasswordSetupDialog>([password, ok](PasswordSetupDialog& prompt) {
            // Both fields get the same text, so the dialog has no mismatch to complain about.
            prompt.setDlgItemText(PasswordSetupDialog::kNewEdit, password);
            prompt.setDlgItemText(PasswordSetupDialog::kConfirmEdit, password);
            prompt.windowProc(WM_COMMAND, makeWParam(ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
        });
    }
    // Reads the file itself and not the Setup object, so it proves that a value was written. The
    // shell ends the row with a line break, hence expected values such as "30\n".
    std::string storedValue(const char* key) {
        return sqliteShell(setupDb(), std::string("SELECT value FROM setup WHERE key = '") + key + "';");
    }
};

// The system page's duration: only whole numbers from 5 to 3600 are saved; the rest warn and keep it open.
TEST_F(SetupDialogTest, TheDurationTakesFiveToThirtySixHundred) {
    // 4 and 3601 lie just outside the range, 5 and 3600 on its ends. The twenty-digit number is
    // larger than a signed 64-bit integer can hold. 3600 comes last because the check after the
    // dialog expects it in the store.
    const struct {
        const wchar_t* typed;
        bool saved;
    } cases[] = {
        {L"4", false}, {L"3601", false}, {L"", false}, {L"12345678901234567890", false}, {L"0", false},
        {L"5", true},  {L"3600", true},
    };
    SetupDialog dialog(_folder.path());
    runWith(dialog, [&] {
        SystemSetupPage& page = systemPage(dialog);
        for (const auto& c : cases) {
            SCOPED_TRACE(platform::sys::wideToUtf8(c.typed));
            page.setDlgItemText(SystemSetupPage::kDurationEdit, c.typed);
            std::vector<std::wstring> boxes;
            // An answer is queued only where a box is expected; a spare one would go on waiting
            // and take the box of a later case.
            if (!c.saved) {
                answer(boxes);
            }
            // Saves the page directly, not through OK, so one dialog stays open for the whole
            // table.
            EXPECT_EQ(page.saveSettings(), c.saved);
            // Handles what is still pending while boxes exists, because a queued answer refers to
            // this round's vector.
            QApplication::processEvents();
            if (c.saved) {
                EXPECT_TRUE(boxes.empty());
                EXPECT_EQ(Setup::getInstance()->getInt(kSetupEventPopupDuration, 0), std::stoi(c.typed));
            } else {
                EXPECT_EQ(boxes, std::vector<std::wstring>{L"Enter a number from 5 to 3600."});
            }
        }
        dialog.endDialog(IDCANCEL);
    });
    // The dialog was cancelled, yet the last accepted value is stored: saveSettings writes at once
    // and Cancel does not take it back.
    EXPECT_EQ(storedValue(kSetupEventPopupDuration), "3600\n");
}

// One monitor: the list shows "none", is disabled, and a stored other choice is saved as 0.
TEST_F(SetupDialogTest, OnOneMonitorTheSecondaryMonitorIsNoneAndDisabled) {
    // Written before the dialog exists, so that the page meets a choice which one monitor cannot
    // offer.
    Setup::getInstance()->database().setInt(kSetupSecondaryMonitor, 2);
    SetupDialog dialog(_folder.path());
    int selected = -1;
    bool listEnabled = true, labelEnabled = true;
    std::wstring product, version;
    runWith(dialog, [&] {
        // The controls are read before OK is clicked, because OK closes the dialog.
        SystemSetupPage& page = systemPage(dialog);
        selected = static_cast<CComboBox*>(page.getDlgItem(SystemSetupPage::kMonitorList))->getCurSel();
        listEnabled = page.getDlgItem(SystemSetupPage::kMonitorList)->isWindowEnabled();
        labelEnabled = page.getDlgItem(SystemSetupPage::kMonitorLabel)->isWindowEnabled();
        product = page.getDlgItemText(SystemSetupPage::kProductEdit);
        version = page.getDlgItemText(SystemSetupPage::kVersionEdit);
        click(dialog, IDOK);
    });
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(listEnabled);
    EXPECT_FALSE(labelEnabled);
    EXPECT_EQ(storedValue(kSetupSecondaryMonitor), "0\n");
    EXPECT_EQ(product, L"QUVEL (Network Monitoring Software)");
    EXPECT_EQ(version, SystemSetupPage::versionText());
}

// OK stores the pages in tab order and stops at the first that refuses; Default then Cancel stores nothing;
// the dialog writes its opening and closing to the system log.
TEST_F(SetupDialogTest, OkStopsAtTheFirstRefusalAndDefaultThenCancelStoresNothing) {
    // Both values differ from what the test expects later, so a change or a missing write shows
    // up.
    Setup::getInstance()->database().setInt(kSetupEventPopupDuration, 30);
    Setup::getInstance()->database().setBool(kSetupLiveReconnectable, false);
    {
        SetupDialog dialog(_folder.path());
        std::vector<std::wstring> boxes;
        runWith(dialog, [&] {
            // The display page refuses its title size; the system page before it has stored its values.
            setCheck(systemPage(dialog), SystemSetupPage::kReconnectCheck, true);
            // 500 is not an accepted title size, so the display page refuses after the system page
            // has already been saved.
            static_cast<CComboBox*>(displayPage(dialog).getDlgItem(DisplaySetupPage::kTitleSizeCombo))
                ->setWindowText(L"500");
            answer(boxes);
            click(dialog, IDOK);
            EXPECT_TRUE(dialog.isWindowVisible());
            // The dialog stays open and turns to the tab of the page that refused, here index 1.
            EXPECT_EQ(dialog.tab().getCurSel(), 1);
            EXPECT_TRUE(displayPage(dialog).isWindowVisible());
            EXPECT_FALSE(systemPage(dialog).isWindowVisible());
            // Now the system page refuses first: nothing after it is stored.
            systemPage(dialog).setDlgItemText(SystemSetupPage::kDurationEdit, L"4");
            // Would be stored as 0 if the display page were reached, which makes it the marker for
            // a save that ran on too far.
            setCheck(displayPage(dialog), DisplaySetupPage::kAspectRatioCheck, false);
            // Replaces the refused 500, so that only the system page still has a reason to stop
            // this OK.
            static_cast<CComboBox*>(displayPage(dialog).getDlgItem(DisplaySetupPage::kTitleSizeCombo))
                ->setWindowText(L"12");
            answer(boxes);
            click(dialog, IDOK);
            EXPECT_TRUE(dialog.isWindowVisible());
            EXPECT_EQ(dialog.tab().getCurSel(), 0);
            dialog.endDialog(IDCANCEL);
        });
        EXPECT_EQ(boxes.size(), 2u);
    }
    // The first OK failed as a whole, but the system page came before the refusal and its check
    // box was kept.
    EXPECT_EQ(storedValue(kSetupLiveReconnectable), "1\n");
    // The display page was refused in the first round and not reached in the second, so the ratio
    // is still on.
    EXPECT_EQ(storedValue(kSetupAspectRatio), "1\n");

    // The whole file is kept for comparison, so a write to any key would be noticed, not just to
    // the ones used here.
    const std::string before = readFileText(setupDb());
    {
        SetupDialog dialog(_folder.path());
        std::vector<std::wstring> boxes;
        bool defaultsShown = false;
        runWith(dialog, [&] {
            // Default asks for confirmation first; Yes must be queued before the click, which
            // waits for the box.
            answer(boxes, QMessageBox::Yes);
            click(dialog, SetupDialog::kDefaultButton);
            // The duration goes from the stored 30 to 10 in the field only; the file comparison
            // below shows that nothing was saved.
            defaultsShown = systemPage(dialog).getDlgItemText(SystemSetupPage::kDurationEdit) == L"10";
            click(dialog, IDCANCEL);
        });
        EXPECT_EQ(boxes, std::vector<std::wstring>{languageText("IDS_CONFIRM_LOAD_DEFAULT")});
        EXPECT_TRUE(defaultsShown);
    }
    EXPECT_EQ(readFileText(setupDb()), before);
    // The log is closed while the shell reads it and opened again afterwards, leaving the shared
    // logger as it was found.
    SystemLogger::getInstance()->close();
    // Two dialogs ran one after the other, and each left a 6 and then a 7. The refused OKs in the
    // first one added no entries.
    EXPECT_EQ(sqliteShell(_folder.file("system.log"), "SELECT type FROM log ORDER BY id;"), "6\n7\n6\n7\n");
    SystemLogger::getInstance()->open(_folder.file("system.log"));
}

// Save runs the pages' saves first; a refused file leaves the store byte for byte; a load that changes the
// drawing mode asks for a restart, one that keeps it does not.
TEST_F(SetupDialogTest, SettingsFilesSaveAfterThePagesAndLoadOnlyWhenSound) {
    const std::string file = _folder.file("mine.db");
    const std::string refused = _folder.file("refused.db");
    std::vector<std::wstring> boxes;
    std::wstring durationAfterLoad;
    bool reconnectAfterLoad = true;
    SetupDialog dialog(_folder.path());
    runWith(dialog, [&] {
        SystemSetupPage& page = systemPage(dialog);
        // These values are only typed, not confirmed with OK, so they can reach the file only if
        // saveFile saves the pages first.
        page.setDlgItemText(SystemSetupPage::kDurationEdit, L"30");
        setCheck(page, SystemSetupPage::kReconnectCheck, false);
        dialog.saveFile(platform::sys::utf8ToWide(file));
        EXPECT_EQ(storedValue(kSetupEventPopupDuration), "30\n");
        // The copy is a valid database except for one value: 99999 lies outside the range of 5 to
        // 3600.
        fs::copy_file(file, refused);
        sqliteShell(refused, "UPDATE setup SET value = 99999 WHERE key = 'system/EventPopupDuration';");

        // Puts the defaults back into the store, so that it holds 10 while the saved file holds
        // 30. Without this difference the later load would prove nothing.
        answer(boxes, QMessageBox::Yes);
        click(dialog, SetupDialog::kDefaultButton);
        click(dialog, IDOK);
    });
    EXPECT_EQ(storedValue(kSetupEventPopupDuration), "10\n");

    const std::string before = readFileText(setupDb());
    SetupDialog again(_folder.path());
    runWith(again, [&] {
        // Belongs to the refused file. The next load has no answer queued, because the file keeps
        // the drawing mode and must raise no box.
        answer(boxes);
        again.loadFile(platform::sys::utf8ToWide(refused));
        // Checked before the good file is loaded, since that load changes the store.
        EXPECT_EQ(readFileText(setupDb()), before);
        again.loadFile(platform::sys::utf8ToWide(file));
        durationAfterLoad = systemPage(again).getDlgItemText(SystemSetupPage::kDurationEdit);
        reconnectAfterLoad = checked(systemPage(again), SystemSetupPage::kReconnectCheck);
        // The drawing mode changed by the file: the restart notice.
        sqliteShell(file, "UPDATE setup SET value = 0 WHERE key = 'display/VideoDrawMode';");
        // The same file now differs from the running settings in its drawing mode, so this load
        // does bring a box.
        answer(boxes);
        again.loadFile(platform::sys::utf8ToWide(file));
        again.endDialog(IDCANCEL);
    });
    // Three boxes in this order: the confirmation of Default, the refused file and the changed
    // drawing mode. The plain load between the last two leaves no trace.
    EXPECT_EQ(boxes, (std::vector<std::wstring>{languageText("IDS_CONFIRM_LOAD_DEFAULT"),
                                                languageText("IDS_INVALID_FILE_FORMAT"),
                                                languageText("IDS_SETUP_NEED_TO_RESTART")}));
    EXPECT_EQ(durationAfterLoad, L"30");
    EXPECT_FALSE(reconnectAfterLoad);
    // The load wrote the store whatever button closed the dialog.
    EXPECT_EQ(storedValue(kSetupEventPopupDuration), "30\n");
    EXPECT_EQ(storedValue(kSetupVideoDrawMode), "0\n");
}

// Only the ending of the last path part counts, compared with its case: a name that is just "sdb"
// has no extension, and a folder called x.sdb does not turn the file inside it into application
// data.
TEST(SetupDialogPaths, OnlyALowerCaseSdbExtensionNamesAnApplicationDataFile) {
    EXPECT_TRUE(SetupDialog::isAppDataPath(L"/tmp/sites.sdb"));
    EXPECT_FALSE(SetupDialog::isAppDataPath(L"/tmp/sites.SDB"));
    EXPECT_FALSE(SetupDialog::isAppDataPath(L"/tmp/sites.Sdb"));
    EXPECT_FALSE(SetupDialog::isAppDataPath(L"/tmp/sdb"));
    EXPECT_FALSE(SetupDialog::isAppDataPath(L"/tmp/x.sdb/sites.db"));
}

// Hands the brand over through the constructor, because the containers are opened there with that
// brand's settings.
class SetupDialogSdbTest : public SetupDialogTest {
protected:
    SetupDialogSdbTest() : SetupDialogTest("LARCH") {}
};

// The application data file: a cancelled password writes nothing, a wrong password and a damaged
// database are refused with nothing written, the right password brings the restart notice.
TEST_F(SetupDialogSdbTest, ApplicationDataFilesCarryTheDatabaseBehindTheirPassword) {
    // One site with a known name marks the database, so that its contents can be recognised after
    // the round trip.
    sqliteShell(appDb(), "INSERT INTO sites (id, name, address, live_port, playback_port, setup_port, auto_login, "
                         "layout, camera_count, audio_count, sensor_count, alarm_count) "
                         "VALUES ('x', 'Lobby', '127.0.0.1', 1, 2, 3, 0, 0, 4, 0, 0, 0);");
    const std::string carried = _folder.file("carried.sdb");
    const std::string upper = _folder.file("settings.SDB");
    const std::string damaged = _folder.file("damaged.sdb");
    // A successful load leaves the carried database here, beside app.db. Whether this file exists
    // therefore tells if a load got through.
    const std::string pending = _folder.file("app.sdb");
    std::vector<std::wstring> boxes;
    SetupDialog dialog(_folder.path());
    runWith(dialog, [&] {
        // The password dialog is cancelled first, while the target does not exist yet, so any file
        // found afterwards would come from this save.
        newPassword(L"pw", false);
        dialog.saveFile(platform::sys::utf8ToWide(carried));
        EXPECT_FALSE(fs::exists(carried));
        newPassword(L"pw");
        dialog.saveFile(platform::sys::utf8ToWide(carried));
        // In capitals the extension is a settings file's.
        dialog.saveFile(platform::sys::utf8ToWide(upper));

        // Two answers wait at once: the prompt takes the password and the message box the other,
        // because each looks for its own kind of window.
        typePassword(L"bad");
        answer(boxes);
        dialog.loadFile(platform::sys::utf8ToWide(carried));
        EXPECT_FALSE(fs::exists(pending));
        // A cancelled prompt ends the load silently, so no answer for a message box is queued.
        typePassword(L"pw", false);
        dialog.loadFile(platform::sys::utf8ToWide(carried));
        EXPECT_FALSE(fs::exists(pending));

        // Keeps the real header, so the right password is accepted, and fills the rest with 8192
        // letters. The refusal must then come from the contents.
        std::string bytes = readFileText(carried).substr(0, AppDataFile::kHeaderSize) + std::string(8192, 'g');
        writeFileText(damaged, bytes);
        typePassword(L"pw");
        answer(boxes);
        dialog.loadFile(platform::sys::utf8ToWide(damaged));
        EXPECT_FALSE(fs::exists(pending));
        // Eight characters leave no room for the password digest that follows them in a real file.
        // No password is queued, since the file must be refused before the prompt.
        writeFileText(damaged, "EdbMagic");
        answer(boxes);
        dialog.loadFile(platform::sys::utf8ToWide(damaged));

        typePassword(L"pw");
        answer(boxes);
        dialog.loadFile(platform::sys::utf8ToWide(carried));
        dialog.endDialog(IDCANCEL);
    });
    // The 64 characters after the first eight bytes are the digest of the password, so the header
    // stores the digest and not the password itself.
    EXPECT_EQ(readFileText(carried).substr(8, 64), passwordDigest("pw"));
    // The file with the capital extension opens as an ordinary settings database. The comparison
    // prints 1 when it has more than 20 rows.
    EXPECT_EQ(sqliteShell(upper, "SELECT count(*) > 20 FROM setup;"), "1\n");
    // One text for the wrong password, one for each of the two damaged files and one for the good
    // load; the two cancelled dialogs add none.
    EXPECT_EQ(boxes, (std::vector<std::wstring>{languageText("IDS_INVALID_PASSWORD"),
                                                languageText("IDS_INVALID_FILE_FORMAT"),
                                                languageText("IDS_INVALID_FILE_FORMAT"),
                                                languageText("IDS_SETUP_NEED_TO_RESTART")}));
    // The loaded database can be read without a password and contains the site inserted at the
    // start.
    EXPECT_EQ(sqliteShell(pending, "SELECT name FROM sites;"), "Lobby\n");
}

// The dialog with its System and Users tabs, in English and in Korean.
TEST_F(SetupDialogTest, PicturesOfTheSystemAndUsersTabs) {
    for (const auto& [language, name] : {std::pair{1033, "en"}, std::pair{1042, "ko"}}) {
        // Set before the dialog is constructed, so that its texts are built in this language.
        useLanguage(language);
        SetupDialog dialog(_folder.path());
        std::wstring title;
        runWith(dialog, [&] {
            title = dialog.getWindowText();
            EXPECT_TRUE(renderToPng(dialog, png(std::string("SetupDialog-system-") + name)));
            // The rows start at the top of the page.
            SystemSetupPage& system = systemPage(dialog);
            // Measured relative to the page, so a gap above the first row fails the test in either
            // language.
            EXPECT_LT(system.childRect(*system.getDlgItem(SystemSetupPage::kProductLabel)).top, 20);
            // Tab 3 is the Users page. The change is announced by hand, as setting the selection
            // does not swap the pages by itself.
            dialog.tab().setCurSel(3);
            NMHDR header{dialog.tab().handle(), SetupDialog::kTab, TCN_SELCHANGE};
            dialog.windowProc(WM_NOTIFY, SetupDialog::kTab, reinterpret_cast<LPARAM>(&header));
            EXPECT_TRUE(dialog.page(3)->isWindowVisible());
            EXPECT_FALSE(dialog.page(0)->isWindowVisible());
            EXPECT_TRUE(renderToPng(dialog, png(std::string("SetupDialog-users-") + name)));
            dialog.endDialog(IDCANCEL);
        });
        // Compared inside the loop, while the language that produced the title is still the
        // current one.
        EXPECT_EQ(title, languageText("IDS_SETUP"));
    }
}

// Selects the brand whose system page does not show the duration row.
class SetupDialogBirchTest : public SetupDialogTest {
protected:
    SetupDialogBirchTest() : SetupDialogTest("BIRCH") {}
};

// Without the pop-up switch the duration row is hidden, the check box takes its place, and the value is
// still loaded and saved.
TEST_F(SetupDialogBirchTest, AHiddenDurationRowStillLoadsAndSaves) {
    Setup::getInstance()->database().setInt(kSetupEventPopupDuration, 30);
    SetupDialog dialog(_folder.path());
    // Starts as true, so the test also fails if the step that reads the row does not run.
    bool rowShown = true;
    CRect check, edit;
    runWith(dialog, [&] {
        SystemSetupPage& page = systemPage(dialog);
        // isVisibleTo asks about the field relative to its page, so the answer does not depend on
        // whether the page itself is on screen.
        rowShown = page.getDlgItem(SystemSetupPage::kDurationEdit)->widget()->isVisibleTo(page.widget());
        check = page.childRect(*page.getDlgItem(SystemSetupPage::kReconnectCheck));
        edit = page.childRect(*page.getDlgItem(SystemSetupPage::kDurationEdit));
        EXPECT_EQ(page.getDlgItemText(SystemSetupPage::kDurationEdit), L"30");
        // Typed into the hidden field: its content still takes part in the save, which is why 45
        // and not 30 is expected in the store.
        page.setDlgItemText(SystemSetupPage::kDurationEdit, L"45");
        EXPECT_TRUE(renderToPng(dialog, png("SetupDialog-system-birch")));
        click(dialog, IDOK);
    });
    EXPECT_FALSE(rowShown);
    // Only the upper left corner has to agree, since the check box and the field may differ in
    // size.
    EXPECT_EQ(check.left, edit.left);
    EXPECT_EQ(check.top, edit.top);
    EXPECT_EQ(storedValue(kSetupEventPopupDuration), "45\n");
}
} // namespace

namespace {
// On two monitors (the suite runs this once on a two-screen configuration) every choice is offered, the
// stored one is shown and the chosen one saved.
TEST_F(SetupDialogTest, OnTwoMonitorsEveryChoiceIsOffered) {
    // With one monitor the list is disabled and holds no real choice, so there would be nothing to
    // pick.
    if (MultiMonitor::getInstance()->getMonitorCount() < 2) {
        GTEST_SKIP() << "one monitor in this run";
    }
    Setup::getInstance()->database().setInt(kSetupSecondaryMonitor, 2);
    SetupDialog dialog(_folder.path());
    int shown = -1, count = 0;
    bool enabled = false;
    runWith(dialog, [&] {
        auto& list = *static_cast<CComboBox*>(systemPage(dialog).getDlgItem(SystemSetupPage::kMonitorList));
        shown = list.getCurSel();
        count = list.getCount();
        enabled = list.isWindowEnabled();
        // Picks an entry other than the stored one, so that the save has something to change.
        list.setCurSel(3);
        click(dialog, IDOK);
    });
    // The stored number is the position in the list: 2 selects entry 2, and choosing entry 3
    // stores 3. Entry 0 is "none", which makes four entries in all.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(storedValue(kSetupSecondaryMonitor), "3\n");
}
} // namespace

TEST_F(SetupDialogTest, SettingsFilesAreSavedAndLoadedFromTheDocumentsFolder) {
    // Lives for the whole test, because the dialog asks for the documents folder only when a
    // button is clicked.
    UserFolders home;
    std::string saveFolder, loadFolder;
    SetupDialog dialog(_folder.path());
    runWith(dialog, [&] {
        // Queued before the click, as the file dialog blocks it. The start folder is noted and the
        // dialog cancelled, so no file is saved or loaded.
        cancelFiles(saveFolder);
        click(dialog, SetupDialog::kSaveButton);
        cancelFiles(loadFolder);
        click(dialog, SetupDialog::kLoadButton);
        dialog.endDialog(IDCANCEL);
    });
    // The expected folder has a German name, so a path built with a fixed "Documents" would fail
    // here.
    EXPECT_EQ(saveFolder, home.path("Dokumente"));
    EXPECT_EQ(loadFolder, home.path("Dokumente"));
}
