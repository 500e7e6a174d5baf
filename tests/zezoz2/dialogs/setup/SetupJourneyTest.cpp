// The operator's journey through the setup dialog in the real application: the setup menu opens it, the
// system page's values reach the store, the log and the control, users are added, a settings file is saved
// and loaded back over the defaults, a display change reaches the control and the notification program's
// window, and the rights of the users that log in afterwards grey what they may not use.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "fixtures/DialogOperator.h"
#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/Site.h"
#include "appdata/StoredSecrets.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/com/Variant.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowChannel.h"
#include "support/FileText.h"
#include "support/SqliteShell.h"
#include "support/recorder/EventSender.h"
#include "support/x11/XDisplay.h"
#include "support/x11/XProgram.h"
#include "support/x11/XServer.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/dialogs/setup/AuthoritySetupPage.h"
#include "zezoz2/dialogs/setup/DisplaySetupPage.h"
#include "zezoz2/dialogs/users/PasswordOnlySetupDialog.h"
#include "zezoz2/dialogs/users/PasswordSetupDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/setup/SetupDialog.h"
#include "zezoz2/dialogs/setup/SystemSetupPage.h"
#include "zezoz2/dialogs/users/UserSetupDialog.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {
// Property ids that the first journey reads back from the main window's control after the dialog
// has closed: kReconnectable as a boolean, kDateFormat as a long.
constexpr DISPID kDateFormat = 0x2;
constexpr DISPID kReconnectable = 0x15;

// Dereferences the pointer without a check, so call it only while the program runs; here that
// means from inside the steps given to runAs.
Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

// Tells runAs when the main window's steps may start. It only looks for a user name, so a name
// left from an earlier run would make it true too early; runAs clears the user first.
bool loggedIn() {
    return !Authorizer::getInstance()->user().getName().empty();
}

// The notification program's window as the main program reaches it: each request of the window channel
// taken on a thread of its own and answered, its message and lParam kept.
class NotificationWindow {
public:
    // Binds and listens before the thread starts, so a sender can connect as soon as the
    // constructor returns. The address is zeroed and strncpy leaves its last byte alone, which
    // keeps the path terminated.
    NotificationWindow() {
        _listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        _path = WindowChannel::pathOf(L"QuvelCallback2");
        std::strncpy(address.sun_path, _path.c_str(), sizeof address.sun_path - 1);
        // A socket file left at this path would make bind fail with "address in use".
        unlink(_path.c_str());
        EXPECT_EQ(bind(_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(_listener, 4), 0);
        // Started in the constructor body, when _mutex and _flags already exist; they are declared
        // after _thread, and the lambda uses both.
        _thread = std::thread([this] {
            // One client is served at a time and closed by the loop's own step expression. The
            // loop ends when accept fails, which the destructor brings about.
            for (int client; (client = accept(_listener, nullptr, nullptr)) >= 0; close(client)) {
                uint8_t request[24];
                size_t got = 0;
                // A stream socket may deliver the 24 bytes in pieces, so reading goes on until the
                // request is full. An early close or an error ends it short, and such a request is
                // neither kept nor answered.
                for (ssize_t n; got < sizeof request && (n = recv(client, request + got, sizeof request - got, 0)) > 0;) {
                    got += static_cast<size_t>(n);
                }
                if (got == sizeof request) {
                    std::lock_guard<std::mutex> lock(_mutex);
                    // Puts bytes 16 to 19 together with the lowest first: 04 00 00 00 becomes 4.
                    // The value is stored before the reply goes out, so a sender that has its
                    // answer can count on flags() holding it.
                    _flags.push_back(static_cast<int32_t>(request[16] | request[17] << 8 | request[18] << 16 |
                                                          request[19] << 24));
                    const uint8_t reply[8] = {};
                    // MSG_NOSIGNAL turns a client that has already gone into a failed send;
                    // without it SIGPIPE would end the whole test process.
                    send(client, reply, sizeof reply, MSG_NOSIGNAL);
                }
            }
        });
    }
    // The order matters: shutdown makes the blocked accept return with an error, join waits for
    // the thread to leave its loop, and only then is the descriptor closed. Closing it first could
    // leave the thread waiting or let it use a reused descriptor number.
    ~NotificationWindow() {
        shutdown(_listener, SHUT_RDWR);
        _thread.join();
        close(_listener);
        unlink(_path.c_str());
    }
    // Returns a copy taken under the lock, so the caller can compare it while the thread goes on
    // adding.
    std::vector<int32_t> flags() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _flags;
    }

private:
    int _listener = -1;
    std::string _path;
    std::thread _thread;
    std::mutex _mutex;
    // Guarded by _mutex and kept in order of arrival; entries are only appended, so an earlier
    // size marks where later ones begin.
    std::vector<int32_t> _flags;
};

// The helpers share one pattern: the answer to a dialog, file prompt or message box is queued on
// _driver first, and then the command that opens it is sent. The command comes back when the
// dialog is over, so a test reads the results on the next line. Reversing the two would leave the
// dialog with nobody to operate it.
class SetupJourneyTest : public ProgramFixture {
protected:
    // Opens the setup menu, looks at it (a picture when named) and chooses item 0 when it can be chosen, else
    // closes it; whether item 0 was enabled.
    static bool chooseSetup(const std::string& png = "") {
        Zezoz2Dlg& window = mainWindow();
        PopupMenu& menu = window.setupPopupMenu();
        bool enabled = false;
        // The zero timer fires once an event loop runs, which is the one serving the menu opened
        // by the WM_COMMAND below. It must be queued before that call, and it may capture locals
        // by reference because it runs before the call returns.
        QTimer::singleShot(0, [&] {
            // If no menu came up, enabled stays false and the caller sees the same result as for a
            // greyed item.
            if (!menu.getSafeHwnd()) {
                return;
            }
            if (!png.empty()) {
                // Taken before the mouse messages, since those end the menu.
                menu.widget()->grab().toImage().save(QString::fromStdString(png));
            }
            const PopupMenuItem& item = *menu.findItem(0, false);
            enabled = !(item.flags & PopupMenuItem::kDisabled);
            // The middle of the item in the menu's own coordinates: x 2 and width 100 give 52.
            const LPARAM at = makePointLParam(item.x + item.width / 2, item.y + item.height / 2);
            if (enabled) {
                sendMessage(menu.handle(), WM_MOUSEMOVE, 0, at);
                sendMessage(menu.handle(), WM_LBUTTONDOWN, 0, at);
            } else {
                // A greyed item cannot be chosen, so the menu has to be ended another way for the
                // WM_COMMAND below to return.
                sendMessage(menu.handle(), WM_RBUTTONDOWN, 0, 0);
            }
        });
        sendMessage(window.handle(), WM_COMMAND, 4103, 0);
        return enabled;
    }
    // Setting the current tab from code sends no TCN_SELCHANGE, so the notification is built and
    // delivered by hand; without it the dialog would not learn of the change.
    static void showTab(SetupDialog& dialog, int32_t index) {
        dialog.tab().setCurSel(index);
        NMHDR header{dialog.tab().handle(), SetupDialog::kTab, TCN_SELCHANGE};
        dialog.windowProc(WM_NOTIFY, SetupDialog::kTab, reinterpret_cast<LPARAM>(&header));
    }
    // Packs the id into the low word and BN_CLICKED into the high word, as a button's own click
    // would. The window procedure is called directly, so the handler has finished on return, and
    // whether the button is enabled is not looked at.
    static void press(CWnd& window, uint32_t id) {
        window.windowProc(WM_COMMAND, makeWParam(static_cast<uint16_t>(id), BN_CLICKED), 0);
    }
    // Compares the name with column 0 and adds the row to the selection without clearing others. A
    // name that is not listed selects nothing and reports no failure. The pump afterwards lets
    // queued messages run before the caller reads what depends on the selection.
    static void selectUser(AuthoritySetupPage& page, const std::wstring& name) {
        for (int32_t row = 0; row < page.userList().getItemCount(); ++row) {
            if (page.userList().getItemText(row, 0) == name) {
                page.userList().setItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            }
        }
        pumpMessages();
    }
    // The shell ends each row with a newline, so a stored 30 comes back as "30\n", and a key
    // without a row gives an empty string.
    std::string stored(const char* key) {
        return sqliteShell(dataFile("setup.db"), std::string("SELECT value FROM setup WHERE key = '") + key + "';");
    }
    // Runs the program logged in as the user; the steps run in the main window, which then closes.
    void runAs(const std::wstring& user, const std::wstring& password, std::function<void()> steps) {
        // Clears the name loggedIn looks at; otherwise a second run in the same process would
        // start its steps before its own login.
        Authorizer::getInstance()->user() = User();
        _driver.reset();
        // Queued before runProgram, which does not return until the main window has closed.
        _driver.login(ModalDriver::typeAndOk(user, password));
        // An ASSERT_ macro that fails inside the steps leaves only that lambda, so closeMainWindow
        // still runs and the program can end.
        _driver.finally(loggedIn, [steps] {
            steps();
            closeMainWindow();
        });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
        // Catches a queued dialog that never opened, whose checks would otherwise be skipped in
        // silence.
        EXPECT_TRUE(_driver.dialogsDone());
    }
};

TEST_F(SetupJourneyTest, TheOperatorSetsUpTheProgramAndItsUsers) {
    // Created before the program starts and kept for the whole test, so that no request sent
    // during the first run is missed.
    NotificationWindow notification;
    const std::string file = _root.file("settings.db");
    std::wstring product, version, expectedVersion, summary, expectedSummary, loadedDuration;
    // This and the next line start with values the checks below reject, so a step that never ran
    // shows up as a failure.
    bool loadedReconnect = true;
    int32_t reconnectable = -1, dateFormat = -1;
    std::vector<int32_t> flagsBeforeDisplay;
    runAs(L"Administrator", L"", [&] {
        // 1, 2: the system page's values.
        _driver.dialog<SetupDialog>([&](SetupDialog& dialog) {
            // The cast is unchecked, so index and type must agree: in this test page 0 is the
            // system page, 1 the display page and 3 the page with the users.
            auto& page = *static_cast<SystemSetupPage*>(dialog.page(0));
            product = page.getDlgItemText(SystemSetupPage::kProductEdit);
            version = page.getDlgItemText(SystemSetupPage::kVersionEdit);
            expectedVersion = SystemSetupPage::versionText();
            // This 30 and the cleared check box are the values followed through the whole test:
            // stored, saved to the file, overwritten by the defaults and loaded back.
            page.setDlgItemText(SystemSetupPage::kDurationEdit, L"30");
            static_cast<CButton*>(page.getDlgItem(SystemSetupPage::kReconnectCheck))->setCheck(BST_UNCHECKED);
            press(dialog, IDOK);
        });
        ASSERT_TRUE(chooseSetup());
        // An automation "true" is -1 and not 1, hence the comparison with 0.
        reconnectable = platform::com::Variant(mainWindow().control().getProperty(kReconnectable)).boolVal != 0;

        // 3: two users; 4: a settings file saved, defaults stored, the file loaded back.
        _driver.dialog<SetupDialog>([&](SetupDialog& dialog) {
            showTab(dialog, 3);
            auto& users = *static_cast<AuthoritySetupPage*>(dialog.page(3));
            // The editor's answers are queued before each press of Add, because the press opens
            // the editor and returns only when it is closed.
            _driver.editUser({L"op", {UserSetupDialog::kLiveCheck, UserSetupDialog::kPlaybackCheck}, L"pw", L""});
            press(users, AuthoritySetupPage::kAddButton);
            _driver.editUser({L"op2",
                              {UserSetupDialog::kSetupCheck, UserSetupDialog::kLiveCheck},
                              L"pw2",
                              L""});
            press(users, AuthoritySetupPage::kAddButton);
            selectUser(users, L"op");
            summary = users.getDlgItemText(AuthoritySetupPage::kRightsBox);
            // One heading line in brackets, then one "+" line for each right given to "op" above,
            // each ending in a line break.
            expectedSummary = L" [" + languageText("IDS_AUTHORITY") + L"]\r\n  + " + languageText("IDS_REMOTE_LIVE") +
                              L"\r\n  + " + languageText("IDS_REMOTE_PLAYBACK") + L"\r\n";
            // The file is saved before the defaults are applied, so it holds 30 and the cleared
            // box while the OK below puts the defaults into the store. The next dialog can then
            // get 30 only from the file.
            _driver.chooseFile(file);
            press(dialog, SetupDialog::kSaveButton);
            _driver.answer(QMessageBox::Yes);
            press(dialog, SetupDialog::kDefaultButton);
            press(dialog, IDOK);
        });
        ASSERT_TRUE(chooseSetup());
        _driver.dialog<SetupDialog>([&](SetupDialog& dialog) {
            _driver.chooseFile(file);
            press(dialog, SetupDialog::kLoadButton);
            auto& page = *static_cast<SystemSetupPage*>(dialog.page(0));
            loadedDuration = page.getDlgItemText(SystemSetupPage::kDurationEdit);
            loadedReconnect =
                static_cast<CButton*>(page.getDlgItem(SystemSetupPage::kReconnectCheck))->getCheck() == BST_CHECKED;
            // Writes the loaded values back to the store; the checks after the run read these and
            // not the ones from the first OK.
            press(dialog, IDOK);
        });
        ASSERT_TRUE(chooseSetup());

        // 5: the date format on the display page.
        flagsBeforeDisplay = notification.flags();
        _driver.dialog<SetupDialog>([&](SetupDialog& dialog) {
            showTab(dialog, 1);
            auto& page = *static_cast<DisplaySetupPage*>(dialog.page(1));
            // Selecting an entry from code sends no CBN_SELCHANGE, so the page is told by the
            // message below.
            static_cast<CComboBox*>(page.getDlgItem(DisplaySetupPage::kDateFormatList))->setCurSel(3);
            page.windowProc(WM_COMMAND, makeWParam(DisplaySetupPage::kDateFormatList, CBN_SELCHANGE), 0);
            press(dialog, IDOK);
        });
        ASSERT_TRUE(chooseSetup());
        dateFormat = platform::com::Variant(mainWindow().control().getProperty(kDateFormat)).lVal;
    });

    EXPECT_EQ(product, L"QUVEL (Network Monitoring Software)");
    EXPECT_EQ(version, expectedVersion);
    // rfind with start position 0 can match only at the beginning, which makes this a test for the
    // prefix.
    EXPECT_EQ(version.rfind(L"2.0.0.", 0), 0u);
    EXPECT_EQ(reconnectable, 0);
    // The values and the log after the first OK, and again after the load (the defaults' OK between).
    EXPECT_EQ(stored("system/EventPopupDuration"), "30\n");
    EXPECT_EQ(stored("system/LiveReconnectable"), "0\n");
    EXPECT_EQ(loadedDuration, L"30");
    EXPECT_FALSE(loadedReconnect);
    const std::string log = sqliteShell(dataFile("system.log"), "SELECT type FROM log WHERE type IN (6, 7) ORDER BY id;");
    // One 6 and one 7 for each of the four dialogs closed with OK, always in that order; saving
    // and loading the file add none of these types.
    EXPECT_EQ(log, "6\n7\n6\n7\n6\n7\n6\n7\n");
    EXPECT_EQ(summary, expectedSummary);
    // The expected text comes from the same language table as the shown one, so two missing
    // strings would compare equal. The literal text rules that out.
    EXPECT_NE(summary.find(L"Remote live"), std::wstring::npos);
    // The users table holds the digest of the password, not the password as typed.
    EXPECT_EQ(sqliteShell(dataFile("app.db"), "SELECT password FROM users WHERE name = 'op';"), passwordDigest("pw") + "\n");
    EXPECT_EQ(dateFormat, 3);
    EXPECT_EQ(stored("display/DateFormat"), "3\n");
    const std::vector<int32_t> flags = notification.flags();
    // The pages' saves in tab order: system, display, sequence.
    const std::vector<int32_t> sent(flags.begin() + static_cast<std::ptrdiff_t>(flagsBeforeDisplay.size()), flags.end());
    EXPECT_EQ(sent, (std::vector<int32_t>{0x1, 0x2, 0x4}));

    // 6: "op" has no setup right: the setup menu's entries are greyed, and so are the PTZ and backup commands.
    for (const auto& [language, name] : {std::pair{1033, "en"}, std::pair{1042, "ko"}}) {
        // The language is written between two runs. The batch refers to the store, so the inner
        // block ends it before close, and the store is closed again before the program starts.
        Setup::getInstance()->open(dataFile("setup.db"));
        {
            SetupBatch batch(*Setup::getInstance());
            batch.database().setInt("display/Language", language);
            batch.commit(0);
        }
        Setup::getInstance()->close();
        // Each flag starts opposite to what is expected, so steps that did not run fail the
        // checks.
        bool setupEnabled = true, remoteEnabled = true, backupEnabled = true, liveEnabled = false;
        runAs(L"op", L"pw", [&] {
            // No dialog is queued here: with item 0 greyed, chooseSetup only takes the picture and
            // closes the menu. The language in the name keeps the second picture from replacing
            // the first.
            setupEnabled = chooseSetup(pngPath(std::string("setup-menu-greyed-") + name));
            remoteEnabled = !(mainWindow().setupPopupMenu().findItem(1, false)->flags & PopupMenuItem::kDisabled);
            backupEnabled = mainWindow().button(4147)->isWindowEnabled();
            // "op" was given the live right, so this button must stay usable; it shows that the
            // greying goes by right and does not hit everything.
            liveEnabled = mainWindow().button(4104)->isWindowEnabled();
        });
        EXPECT_FALSE(setupEnabled) << name;
        EXPECT_FALSE(remoteEnabled) << name;
        EXPECT_FALSE(backupEnabled) << name;
        EXPECT_TRUE(liveEnabled) << name;
    }

    // 7: "op2" removes its own live right: the live command greys at once.
    bool liveBefore = false, liveAfter = true;
    runAs(L"op2", L"pw2", [&] {
        liveBefore = mainWindow().button(4104)->isWindowEnabled();
        _driver.dialog<SetupDialog>([&](SetupDialog& dialog) {
            showTab(dialog, 3);
            auto& users = *static_cast<AuthoritySetupPage*>(dialog.page(3));
            selectUser(users, L"op2");
            _driver.dialog<UserSetupDialog>([](UserSetupDialog& editor) {
                // A click toggles the box, so this removes the right only because "op2" was
                // created with it. The setup right stays, which is why the dialog could be opened
                // at all.
                DialogOperator::click(editor.widget(), UserSetupDialog::kLiveCheck);
                DialogOperator::click(editor.widget(), IDOK);
            });
            press(users, AuthoritySetupPage::kEditButton);
            // Read after the editor has closed but before the setup dialog's OK, which is what
            // proves that the change does not wait for that OK.
            liveAfter = mainWindow().button(4104)->isWindowEnabled();
            press(dialog, IDOK);
        });
        ASSERT_TRUE(chooseSetup());
    });
    EXPECT_TRUE(liveBefore);
    EXPECT_FALSE(liveAfter);
}
} // namespace

namespace {
// The application data file in the edition that offers it: saved with a password, refused with another,
// loaded with its own, and put in place at the next start; a damaged one is put aside at start.
class SetupSdbJourneyTest : public SetupJourneyTest {
protected:
    // Runs before a test starts the program, so the edited theme is the one read at start.
    SetupSdbJourneyTest() {
        const std::string theme = bin() + "/lnf/zezoz2/Lnf.xml";
        std::string xml = readFileText(theme);
        // 13 is the length of the replaced attribute, quotes included. If the attribute is not
        // found, replace throws and the test fails here instead of running with the wrong edition.
        xml.replace(xml.find("oem=\"DIVEZ11\""), 13, "oem=\"LARCH\"");
        writeFileText(theme, xml);
    }
};

TEST_F(SetupSdbJourneyTest, TheCarriedDatabaseTakesOverAtTheNextStart) {
    const std::string carried = _root.file("carried.sdb");
    runAs(L"Administrator", L"", [&] {
        // Put straight into the database so that the file saved below carries it; finding this
        // site later shows which database is in use.
        sqliteShell(dataFile("app.db"), "INSERT INTO sites (id, name, address, live_port, playback_port, setup_port, "
                                        "auto_login, layout, camera_count, audio_count, sensor_count, alarm_count) "
                                        "VALUES ('carried-site', 'Lobby', '127.0.0.1', 1, 2, 3, 0, 0, 4, 0, 0, 0);");
        _driver.dialog<SetupDialog>([&](SetupDialog& dialog) {
            showTab(dialog, 3);
            _driver.editUser({L"carried", {UserSetupDialog::kLiveCheck}, L"pw9", L""});
            press(*dialog.page(3), AuthoritySetupPage::kAddButton);
            // Both the file choice and the password prompt are queued before Save is pressed,
            // since that one press leads through both.
            _driver.chooseFile(carried);
            _driver.dialog<PasswordSetupDialog>([](PasswordSetupDialog& prompt) {
                DialogOperator::type(prompt.widget(), PasswordSetupDialog::kNewEdit, "pw");
                DialogOperator::type(prompt.widget(), PasswordSetupDialog::kConfirmEdit, "pw");
                DialogOperator::click(prompt.widget(), IDOK);
            });
            press(dialog, SetupDialog::kSaveButton);
            press(dialog, IDOK);
        });
        ASSERT_TRUE(chooseSetup());
    });
    // Removes the user and the site from the current database, so that from here on only the
    // carried file has them.
    sqliteShell(dataFile("app.db"), "DELETE FROM users WHERE name = 'carried'; DELETE FROM sites;");
    // Taken after the deletion; the load below must leave these bytes as they are.
    const std::string before = readFileText(dataFile("app.db"));

    runAs(L"Administrator", L"", [&] {
        _driver.dialog<SetupDialog>([&](SetupDialog& dialog) {
            // The wrong password comes first, because the check that no app.sdb exists would mean
            // nothing once the right one had put the file there.
            for (const char* password : {"bad", "pw"}) {
                _driver.chooseFile(carried);
                _driver.dialog<PasswordOnlySetupDialog>([password](PasswordOnlySetupDialog& prompt) {
                    DialogOperator::type(prompt.widget(), PasswordOnlySetupDialog::kEdit, password);
                    DialogOperator::click(prompt.widget(), IDOK);
                });
                press(dialog, SetupDialog::kLoadButton);
                if (std::string(password) == "bad") {
                    EXPECT_FALSE(std::filesystem::exists(dataFile("app.sdb")));
                }
            }
            // Cancel does not take the load back: the file waiting for the next start is still
            // there after the run.
            press(dialog, IDCANCEL);
        });
        ASSERT_TRUE(chooseSetup());
    });
    // The wrong password's box, then the restart notice.
    EXPECT_EQ(_driver.boxes().size(), 2u);
    // Loading only lays the new file beside the old one; the database in use is exchanged at the
    // next start.
    EXPECT_EQ(readFileText(dataFile("app.db")), before);
    EXPECT_TRUE(std::filesystem::exists(dataFile("app.sdb")));

    bool siteFound = false;
    // The login is itself a check, since this user exists only in the carried database.
    runAs(L"carried", L"pw9", [&] {
        Site site;
        siteFound = mainWindow().findSite(UniqueID("carried-site"), site) && site.getName() == std::string("Lobby");
    });
    EXPECT_TRUE(siteFound);
    // The waiting file is used up by the start, so a later start does not apply it again.
    EXPECT_FALSE(std::filesystem::exists(dataFile("app.sdb")));
}

TEST_F(SetupJourneyTest, ADamagedCarriedDatabaseIsPutAsideAtStart) {
    // A first run with no steps creates the database whose bytes are compared afterwards.
    runAs(L"Administrator", L"", [] {});
    const std::string before = readFileText(dataFile("app.db"));
    writeFileText(dataFile("app.sdb"), std::string(4096, 'g'));
    runAs(L"Administrator", L"", [] {});
    EXPECT_EQ(readFileText(dataFile("app.db")), before);
    EXPECT_FALSE(std::filesystem::exists(dataFile("app.sdb")));
    // The damaged file keeps its content under the new name, and the program starts with its old
    // database as if nothing had been carried over.
    EXPECT_EQ(readFileText(dataFile("app.sdb.rejected")), std::string(4096, 'g'));
    EXPECT_EQ(sqliteShell(dataFile("debugex.log"), "SELECT count(*) FROM debug_log WHERE message LIKE '%app.sdb%';"),
              "1\n");
}
} // namespace

namespace {
// Pixels of the rectangle far from the colour of its corner (drawn text).
int drawnPixels(const QImage& picture, const QRect& rect) {
    // The top left pixel is taken as the background, so the rectangle must begin on a plain spot.
    // If text covered that corner, the background would be counted instead.
    const QRgb face = picture.pixel(rect.topLeft());
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // Adds 1 when the three channel differences together exceed 90. On white, a grey of
            // 220 gives 3 times 35, or 105, and counts; 225 gives exactly 90 and does not.
            count += std::abs(qRed(pixel) - qRed(face)) + std::abs(qGreen(pixel) - qGreen(face)) +
                         std::abs(qBlue(pixel) - qBlue(face)) > 90;
        }
    }
    return count;
}

// The real notification program runs beside the main program with the same user folders: the date format
// chosen on the display page reaches it through message 101, and the events it lists from then on show it.
TEST_F(SetupJourneyTest, TheNotificationProgramListsEventsInTheNewDateFormat) {
    X11_JOURNEY_SERVER(server);
    XDisplay display(server->display());
    ASSERT_TRUE(display.connected());
    // A port the system hands out, for the notification program's receiver.
    uint16_t port = 0;
    {
        // Port 0 in the zeroed address makes the system pick a free one, and getsockname tells
        // which. The socket is closed so that the notification program can bind the port itself.
        const int probe = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t size = sizeof address;
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
        close(probe);
        port = ntohs(address.sin_port);
    }
    // Neither program has run yet, so the folder for the store has to be made here.
    fs::create_directories(dataFile(""));
    Setup::getInstance()->open(dataFile("setup.db"));
    {
        SetupBatch batch(*Setup::getInstance());
        // Stored before the notification program starts, so that it listens on the port the events
        // are sent to.
        batch.database().setInt("callback/Port", port);
        batch.commit(0);
    }
    Setup::getInstance()->close();
    // Its program folder has the main program's name, so that both use one data folder.
    const std::string folder = _root.file("callback/bin");
    fs::create_directories(folder);
    fs::copy_file(DVR_BIN_DIR "/QuvelCallback2", folder + "/QuvelCallback2");
    fs::copy_file(DVR_BIN_DIR "/app.ini", folder + "/app.ini");
    fs::copy_file(DVR_BIN_DIR "/Callback2.wav", folder + "/Callback2.wav");
    fs::copy(DVR_BIN_DIR "/lang", folder + "/lang", fs::copy_options::recursive);
    fs::copy(DVR_BIN_DIR "/lnf", folder + "/lnf", fs::copy_options::recursive);
    XProgram::Options options;
    options.display = server->display();
    // ALSOFT_DRIVERS=null lets OpenAL Soft run on a machine without a sound device.
    options.environment = {"XDG_DATA_HOME=" + _root.file("data"), "XDG_CONFIG_HOME=" + _root.file("config"),
                           "XDG_RUNTIME_DIR=" + _root.file("run"), "ALSOFT_DRIVERS=null", "LANG=C"};
    XProgram program(folder + "/QuvelCallback2", {}, options);
    const auto window = display.waitForWindow("QUVEL");
    ASSERT_TRUE(window) << program.errors();
    // A visible window is not enough: the main program reaches the other one through the channel,
    // so the test goes on only when that exists too.
    ASSERT_TRUE(display.waitFor([] { return WindowChannel::exists(L"QuvelCallback2"); })) << program.errors();
    EventSender sender;
    const std::string event = EventSender::datagram(
        {"Gate", "1", "1", "x", "Door open", "2", "132252181", "661770", "10.0.0.20", "10101", "00:11:22:33:44:55"});
    const auto events = [&] { return sqliteShell(dataFile("callback.log"), "SELECT count(*) FROM logs;"); };
    ASSERT_TRUE(sender.send(port, event));
    // The first event must be listed before the format changes, or both rows could be written in
    // the new one.
    ASSERT_TRUE(display.waitFor([&] { return events() == "1\n"; })) << program.errors();

    runAs(L"Administrator", L"", [&] {
        _driver.dialog<SetupDialog>([&](SetupDialog& dialog) {
            showTab(dialog, 1);
            auto& page = *static_cast<DisplaySetupPage*>(dialog.page(1));
            static_cast<CComboBox*>(page.getDlgItem(DisplaySetupPage::kDateFormatList))->setCurSel(6);
            page.windowProc(WM_COMMAND, makeWParam(DisplaySetupPage::kDateFormatList, CBN_SELCHANGE), 0);
            press(dialog, IDOK);
        });
        ASSERT_TRUE(chooseSetup());
    });
    ASSERT_TRUE(sender.send(port, event));
    ASSERT_TRUE(display.waitFor([&] { return events() == "2\n"; })) << program.errors();
    // The same event twice: the rows differ only where the date is written.
    const QRect first(30, 49, 560, 15), second(30, 66, 560, 15);
    bool differ = false;
    const QImage picture = display.grabUntil(*window, [&](const QImage& p) {
        // The counts make sure that both rows hold text; without them a drawn first row beside a
        // still empty second one would already pass as different.
        return drawnPixels(p, first) > 20 && drawnPixels(p, second) > 20 && p.copy(first) != p.copy(second);
    }, differ);
    // Saved before the check, so that a failed run leaves its picture too.
    picture.save(QString::fromStdString(pngPath("callback-after-date-format")));
    EXPECT_TRUE(differ) << program.errors();
}
} // namespace
