// The real application object on a program folder of the test: registration, start-up, login and failures.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <clocale>
#include <filesystem>

#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/StoredSecrets.h"
#include "appdata/UserContainer.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/com/Variant.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "support/FileText.h"
#include "support/SqliteShell.h"
#include "zezoz2/LoginDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

// The text that opens the fatal boxes; an error line may follow it.
const std::wstring kFatal = L"A fatal error has occurred during initialization.\r\n"
                            L"Please reinstall this product if this problem persists.";

// Valid only while the program has its window, so the tests call it from steps that run inside
// runProgram.
Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

std::string loggedInUser() {
    return Authorizer::getInstance()->user().getName();
}

// Tests queue their login steps, box answers and closing step on the driver before runProgram,
// because that call does not return until the program ends. The results are checked afterwards, or
// inside the closing step where the window must still exist.
class ProgramTest : public ProgramFixture {
protected:
    // The registration tool logs each run and registers as the real one does.
    void countRegistrations() {
        // The script adds a line to a log and then turns into the built tool with the same
        // arguments, so the program sees the real tool's exit status.
        replaceRegistrationTool("echo run >> \"" + _root.file("registrations") + "\"\nexec \"" +
                                std::string(DVR_BIN_DIR) + "/regsvr\" \"$@\"");
    }
    int registrations() const {
        const std::string log = readFileText(_root.file("registrations"));
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }
    // Closes the main window once a user is logged in, after the check.
    void closeWhenLoggedIn(std::function<void()> check = {}) {
        // The condition looks at the name of the authorizer's user. That object outlives a run, so
        // a test that starts the program repeatedly may have to clear the user first.
        _driver.finally([] { return !loggedInUser().empty(); }, [check] {
            if (check) {
                check();
            }
            closeMainWindow();
        });
    }
};

// The first start has neither a registered control nor a user database, so it must create both.
// The second start uses the same folder and must find them again.
TEST_F(ProgramTest, FirstStartRegistersTheControlMakesTheOperatorAndLogsIn) {
    countRegistrations();
    QStringList offered;
    QString proposed;
    int limit = 0;
    // The box is read before anything is typed, so the values are those the dialog offers by
    // itself. The step that typeAndOk returns is then called directly on the same dialog.
    _driver.login([&](LoginDialog& dialog) {
        auto* combo = qobject_cast<QComboBox*>(dialog.getDlgItem(LoginDialog::kUserCombo)->widget());
        for (int i = 0; i < combo->count(); ++i) {
            offered << combo->itemText(i);
        }
        proposed = combo->currentText();
        limit = combo->lineEdit()->maxLength();
        ModalDriver::typeAndOk(proposed.toStdWString(), L"")(dialog);
    });
    std::map<DISPID, int64_t> properties;
    std::map<DISPID, int64_t> colors;
    std::string png;
    closeWhenLoggedIn([&] {
        zezoz2::Zirovezo& control = mainWindow().control();
        for (DISPID id : {0x1, 0x5, 0x6, 0x7, 0x16}) {
            const Variant read = control.getProperty(id);
            // The properties may come in different Variant types; converting them to one type lets
            // them be compared as plain numbers. A Boolean true becomes -1 in this conversion.
            Variant value;
            VariantChangeType(&value, &read, 0, VT_I4);
            properties[id] = value.lVal;
        }
        Lnf& lnf = *OemIdentifier::getInstance()->getLnf();
        for (DISPID id = 0x8; id <= 0xE; ++id) {
            const Variant read = control.getProperty(id);
            Variant value;
            VariantChangeType(&value, &read, 0, VT_UI4);
            colors[id] = value.ulVal;
            // Property 0x8 pairs with theme colour 108 and so on up to 0xE with 114, which makes
            // the seven entries counted after the run.
            EXPECT_EQ(value.ulVal, lnf.getColor(static_cast<int32_t>(108 + id - 0x8))) << id;
        }
        // Handles waiting messages a few times, so that outstanding painting is done before the
        // picture is taken.
        for (int i = 0; i < 5; ++i) {
            platform::ui::pumpMessages();
        }
        png = pngPath("MainWindow");
        const QImage picture = mainWindow().widget()->grab().toImage();
        picture.save(QString::fromStdString(png));
        // The control's empty wall: tiles in the background colour.
        EXPECT_EQ(picture.pixel(100, 100) & 0xFFFFFFu, lnf.getColor(108) & 0xFFFFFFu);
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(registrations(), 1);
    EXPECT_TRUE(Zezoz2App::isControlRegistered(bin()));
    EXPECT_EQ(offered, QStringList{"Administrator"});
    EXPECT_EQ(proposed, "Administrator");
    EXPECT_EQ(limit, LoginDialog::kMaxLength);
    EXPECT_EQ(properties[0x1], 1033);
    EXPECT_EQ(properties[0x5], 64);
    EXPECT_EQ(properties[0x6], 0);
    EXPECT_EQ(properties[0x7], 3);
    EXPECT_EQ(properties[0x16], -1);
    EXPECT_EQ(colors.size(), 7u);
    EXPECT_TRUE(fs::exists(png));
    EXPECT_TRUE(_driver.boxes().empty());

    // The password column holds the digest of the empty password, not an empty text.
    EXPECT_EQ(sqliteShell(dataFile("app.db"), "SELECT name, description, authority, password FROM users;"),
              "Administrator|Administrator|-1|" + passwordDigest("") + "\n");
    EXPECT_NE(sqliteShell(dataFile("debugex.log"), "SELECT message FROM debug_log;").find("System started: "),
              std::string::npos);

    // A second start finds the control registered; the command line's layout shows, a camera past the
    // last one selects the first.
    int16_t camera = -1;
    // The first start read 3 from property 0x7 without any argument; the 2 expected below shows
    // that the command line took effect.
    int32_t layout = -1;
    closeWhenLoggedIn([&] {
        camera = mainWindow().control().GetCamera();
        layout = mainWindow().control().getProperty(0x7).lVal;
    });
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    EXPECT_EQ(runProgram({"/layout:9", "/camera:65"}), Zezoz2App::kExitClosed);
    // The log still has a single line, so the second start did not run the registration tool.
    EXPECT_EQ(registrations(), 1);
    EXPECT_EQ(camera, 0);
    EXPECT_EQ(layout, 2);
}

// One run of the program: steps answer the login dialogs in order and answers the message boxes.
// The boxes, the number of dialogs and the login state are what the run must show.
struct LoginCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string descriptorPassword;  // with "/passwdfd:" when not empty
    std::vector<ModalDriver::LoginStep> steps;
    std::vector<QMessageBox::StandardButton> answers;
    std::vector<std::wstring> boxes;
    int dialogs;
    bool loggedIn;
};

// The cases share one program folder, so the database made by the first run serves the later ones.
// An account from the command line is tried without a dialog; if it is refused, the program shows
// its box and goes on with the normal login dialog.
TEST_F(ProgramTest, LoginRetriesUntilAUserLogsInOrTheOperatorCloses) {
    const std::wstring unknown = L"The user is not registered.";
    const std::wstring invalid = L"The password is not correct.";
    const std::wstring close = L"Do you want to close the program?";
    const auto ok = ModalDriver::typeAndOk(L"Administrator", L"");
    const LoginCase cases[] = {
        {"wrong password", {}, "", {ModalDriver::typeAndOk(L"Administrator", L"x"), ok}, {}, {invalid}, 2, true},
        {"unknown user", {}, "", {ModalDriver::typeAndOk(L"nobody", L""), ok}, {}, {unknown}, 2, true},
        {"cancel, No, then Yes", {}, "", {ModalDriver::cancel(), ModalDriver::cancel()},
         {QMessageBox::No, QMessageBox::Yes}, {close, close}, 2, false},
        {"command-line account", {"/user:Administrator"}, "", {}, {}, {}, 0, true},
        {"command-line account tried once", {"/user:Administrator"}, "wrong", {ok}, {}, {invalid}, 1, true},
    };
    for (const LoginCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Clears the user left by the previous case. Otherwise the closing condition would hold
        // from the beginning, and the login check after the run would see the old name.
        Authorizer::getInstance()->user() = User();
        _driver.reset();
        for (const auto& step : test.steps) {
            _driver.login(step);
        }
        for (QMessageBox::StandardButton answer : test.answers) {
            _driver.answer(answer);
        }
        // Set even for the case where nobody logs in. There the Yes to the closing question ends
        // the program, with the same exit status.
        closeWhenLoggedIn();
        std::vector<std::string> arguments = test.arguments;
        if (!test.descriptorPassword.empty()) {
            // A pipe can be read to its end just once, so each run gets a new one.
            arguments.push_back(passwordArgument(test.descriptorPassword));
        }
        EXPECT_EQ(runProgram(arguments), Zezoz2App::kExitClosed);
        EXPECT_EQ(_driver.texts(), test.boxes);
        for (const ModalDriver::Box& box : _driver.boxes()) {
            EXPECT_EQ(box.icon, box.text == close ? QMessageBox::Question : QMessageBox::Critical);
        }
        EXPECT_EQ(_driver.loginDialogs(), test.dialogs);
        EXPECT_EQ(loggedInUser().empty(), !test.loggedIn);
    }
}

// After a refused login the next dialog shows the name as it was typed, a known or an unknown one.
TEST_F(ProgramTest, ARefusedLoginKeepsTheTypedNameInTheUserBox) {
    Authorizer::getInstance()->user() = User();
    // The program has not run yet and so has not made its data folder; the database needs it
    // before it can be opened.
    fs::create_directories(dataFile(""));
    // This is the process-wide container that the application uses too. It is closed after the
    // users are added, so that the program can open the database by itself.
    UserContainer& users = *UserContainer::getInstance();
    users.open(dataFile("app.db"), false);
    for (const char* name : {"Administrator", "bob"}) {
        auto user = std::make_unique<User>();
        user->setName(name);
        user->setPassword(name == std::string("bob") ? "pw" : "");
        user->setAuthority(0xFFFFFFFFu);
        ASSERT_TRUE(users.add(user));
    }
    users.close();
    std::vector<QString> shown;
    // Wraps a login step so that the name in the box is recorded before the step types over it.
    const auto showsThen = [&shown](ModalDriver::LoginStep step) {
        return [&shown, step](LoginDialog& dialog) {
            shown.push_back(qobject_cast<QComboBox*>(dialog.getDlgItem(LoginDialog::kUserCombo)->widget())->currentText());
            step(dialog);
        };
    };
    _driver.login(showsThen(ModalDriver::typeAndOk(L"bob", L"wrong")));
    _driver.login(showsThen(ModalDriver::typeAndOk(L"bobby", L"")));
    _driver.login(showsThen(ModalDriver::typeAndOk(L"bob", L"pw")));
    closeWhenLoggedIn();
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    // The first dialog proposes Administrator, the second repeats the refused bob and the third
    // the unregistered bobby. An unknown name must not be replaced by one from the list.
    EXPECT_EQ(shown, (std::vector<QString>{"Administrator", "bob", "bobby"}));
    EXPECT_EQ(_driver.texts(), (std::vector<std::wstring>{L"The password is not correct.", L"The user is not registered."}));
    EXPECT_EQ(loggedInUser(), "bob");
}

// Prepare damages a fresh program folder in one way, and error is the line that the fatal box must
// then show.
struct FailureCase {
    const char* name;
    std::function<void(ProgramTest&)> prepare;
    std::wstring error;  // after the fatal text; empty for a box of its own
    std::wstring box;
};

TEST_F(ProgramTest, StartUpFailuresShowTheFatalBoxAndEndWithStatusOne) {
    const FailureCase cases[] = {
        {"no app.ini", [](ProgramTest& t) { fs::remove(t.bin() + "/app.ini"); },
         L"No system file found or may be corrupted.", {}},
        {"empty Lnf", [](ProgramTest& t) { t.writeIni("[ZEZOZ2]\nLanguage=lang\nLnf=\n"); },
         L"No system file found or may be corrupted.", {}},
        {"missing theme", [](ProgramTest& t) { t.writeIni("[ZEZOZ2]\nLanguage=lang\nLnf=none\n"); }, L"", {}},
        {"unknown brand word",
         [](ProgramTest& t) {
             fs::copy(t.bin() + "/lnf", t.bin() + "/other", fs::copy_options::recursive);
             std::string xml = readFileText(t.bin() + "/other/Lnf.xml");
             // The search text is 13 characters long, which is the count replaced here. If the
             // theme no longer contains it, replace throws and the case cannot pass on an
             // unchanged theme.
             xml.replace(xml.find("oem=\"DIVEZ11\""), 13, "oem=\"NOBRAND\"");
             writeFileText(t.bin() + "/other/Lnf.xml", xml);
             t.writeIni("[ZEZOZ2]\nLanguage=lang\nLnf=other\n");
         },
         L"OEM undefined", {}},
        {"registration fails", [](ProgramTest& t) { t.replaceRegistrationTool("exit 3"); },
         L"Zirovezo.ocx not registered.", {}},
        {"registration tool missing", [](ProgramTest& t) { fs::remove(t.bin() + "/regsvr"); },
         L"Zirovezo.ocx not registered.", {}},
        // A damaged database says where it is, not that the user is unknown.
        {"app.db not a database", [](ProgramTest& t) {
             fs::create_directories(t.dataFile(""));
             // A file of nothing but x has no SQLite header, so it is not a database at all. The
             // next case keeps a valid header and loses later pages instead.
             writeFileText(t.dataFile("app.db"), std::string(8192, 'x'));
         },
         L"The database " + platform::sys::utf8ToWide(dataFile("app.db")) + L" cannot be read.", {}},
        {"app.db cut short",
         [](ProgramTest& t) {
             fs::create_directories(t.dataFile(""));
             std::string rows = "CREATE TABLE filler(x); BEGIN;";
             // The 400 rows of 100 random bytes take more than 40,000 bytes, so cutting the file
             // to 8192 surely removes pages that the header still counts.
             for (int i = 0; i < 400; ++i) {
                 rows += "INSERT INTO filler VALUES (randomblob(100));";
             }
             sqliteShell(t.dataFile("app.db"), rows + "COMMIT;");
             fs::resize_file(t.dataFile("app.db"), 8192);
         },
         L"The database " + platform::sys::utf8ToWide(dataFile("app.db")) + L" cannot be read.", {}},
    };
    for (const FailureCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case needs an undamaged folder, since the one before it has broken its own.
        makeProgramFolder();
        _driver.reset();
        test.prepare(*this);
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitStartFailed);
        ASSERT_EQ(_driver.boxes().size(), 1u);
        const ModalDriver::Box& box = _driver.boxes().front();
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        // Without a given error line, just the beginning of the text is compared and the rest is
        // left open.
        if (test.error.empty()) {
            EXPECT_EQ(box.text.rfind(kFatal, 0), 0u) << QString::fromStdWString(box.text).toStdString();
        } else {
            EXPECT_EQ(box.text, kFatal + L"\r\n\r\nERROR: " + test.error);
        }
        EXPECT_EQ(_driver.loginDialogs(), 0);
    }
}

TEST_F(ProgramTest, TheOldDatabaseNameIsTakenOver) {
    fs::create_directories(dataFile(""));
    // The loaded file holds the tables of the one in use.
    sqliteShell(dataFile("app.sdb"), "CREATE TABLE stale(x); CREATE TABLE marker(x); INSERT INTO marker VALUES (7);");
    // Both files have a table named stale, so taking over the old file has to cope with a table
    // that already exists. The marker row shows afterwards whose contents won.
    sqliteShell(dataFile("app.db"), "CREATE TABLE stale(x);");
    closeWhenLoggedIn();
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_FALSE(fs::exists(dataFile("app.sdb")));
    EXPECT_EQ(sqliteShell(dataFile("app.db"), "SELECT x FROM marker;"), "7\n");
}

TEST_F(ProgramTest, NumbersKeepThePointWhileTimesFollowTheEnvironment) {
    // LC_ALL overrides the single categories, so it has to go before the two settings below can
    // have an effect.
    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", "C.utf8", 1);
    setenv("LC_TIME", "C.utf8", 1);
    std::string numeric;
    std::string time;
    bool escapeKept = false;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    closeWhenLoggedIn([&] {
        // With a null name setlocale changes nothing and returns the locale in force. C.utf8
        // differs from C by name, which shows whether a category followed the environment.
        numeric = std::setlocale(LC_NUMERIC, nullptr);
        time = std::setlocale(LC_TIME, nullptr);
        // Escape goes to the main window and Return to the control's window; neither key may close
        // the program as it would close an ordinary dialog.
        QTest::keyClick(mainWindow().widget()->windowHandle(), Qt::Key_Escape);
        QTest::keyClick(platform::ui::CWnd::fromHandle(mainWindow().control().window())->widget(), Qt::Key_Return);
        platform::ui::pumpMessages();
        escapeKept = mainWindow().widget()->isVisible();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(numeric, "C");
    EXPECT_EQ(time, "C.utf8");
    EXPECT_TRUE(escapeKept);
    // The environment and the locale belong to the whole process, so they are put back for the
    // tests that follow.
    unsetenv("LC_NUMERIC");
    unsetenv("LC_TIME");
    std::setlocale(LC_ALL, "C");
}

} // namespace
