// The login dialog on its own: its list, limits, the "Add..." button and the logo of one edition.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "appdata/Site.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "zezoz2/CommandLineInfo.h"
#include "zezoz2/LoginDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

// The main window as the dialog's "Add..." reaches it: the sites it was asked to store.
class MainWindowStandIn : public Zezoz2Dlg {
public:
    explicit MainWindowStandIn(zezoz2::CommandLineInfo& info) : Zezoz2Dlg(info) {}
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == LoginDialog::WM_ADD_SITE) {
            // wParam carries the address of a Site that belongs to the sender. The account is
            // copied out at once, so the checks made after the dialog has closed do not depend on
            // that object.
            const Site& site = *reinterpret_cast<Site*>(wParam);
            added.push_back({site.getUser(), site.getPassword(), site.getAutoLogin()});
            return 0;
        }
        return Zezoz2Dlg::windowProc(message, wParam, lParam);
    }
    struct Account {
        std::string user;
        std::string password;
        bool autoLogin;
    };
    std::vector<Account> added;
};

class LoginDialogTest : public ::testing::Test {
protected:
    // A program folder whose theme is the default one under the brand word.
    explicit LoginDialogTest(const std::string& brand = "DIVEZ11") {
        // The theme is copied because its Lnf.xml is rewritten below and a test may add files to
        // it; the built theme stays untouched for other tests.
        const fs::path built(DVR_BIN_DIR);
        fs::copy(built / "lnf", _folder.file("lnf"), fs::copy_options::recursive);
        std::string xml = readFileText(_folder.file("lnf/Lnf.xml"));
        // 13 is the length of the replaced text: oem= has 4 characters, the two quotes 2 and
        // DIVEZ11 7. The text has to be in the file, since replace throws std::out_of_range when
        // find returns npos.
        xml.replace(xml.find("oem=\"DIVEZ11\""), 13, "oem=\"" + brand + "\"");
        writeFileText(_folder.file("lnf/Lnf.xml"), xml);
        writeFileText(_folder.file("app.ini"), "[ZEZOZ2]\nLanguage=lang\nLnf=lnf\n");
        ProgramState::setProgramFolder(_folder.path());
        LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lang"));
        // 1033 is the Windows language id of US English, the language of the titles and button
        // texts the tests expect.
        LanguageIdentifier::getInstance()->setLanguage(1033);
        OemFactory factory;
        OemIdentifier::getInstance()->init(factory, platform::sys::utf8ToWide(_folder.file("lnf")));
    }
    // Both singletons outlive the fixture, so the theme and the languages loaded by the
    // constructor are given back here and do not carry over into the next test.
    ~LoginDialogTest() override {
        OemIdentifier::getInstance()->release();
        LanguageIdentifier::getInstance()->clear();
    }

    // Runs the dialog and the step in its modal loop; the step closes it.
    static intptr_t runWith(LoginDialog& dialog, std::function<void()> step) {
        // The timer is set before doModal because doModal blocks until the dialog closes. It can
        // fire only once an event loop runs, so the step meets the dialog's controls in place.
        QTimer::singleShot(0, [step] { step(); });
        return dialog.doModal();
    }
    static QComboBox* combo(LoginDialog& dialog) {
        // The cast gives null for a widget of another class and the callers use the result
        // unchecked, so the control behind this id has to stay a combo box.
        return qobject_cast<QComboBox*>(dialog.getDlgItem(LoginDialog::kUserCombo)->widget());
    }
    static QLineEdit* password(LoginDialog& dialog) {
        return qobject_cast<QLineEdit*>(dialog.getDlgItem(LoginDialog::kPasswordEdit)->widget());
    }
    static void click(LoginDialog& dialog, uint32_t id) {
        // QAbstractButton::click does nothing on a disabled button, so a test that depends on its
        // effect also shows that the button was enabled.
        qobject_cast<QAbstractButton*>(dialog.getDlgItem(id)->widget())->click();
    }
    static std::string png(const std::string& name) {
        fs::create_directories(DVR_TEST_PNG_DIR);
        return std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png";
    }

    TempDir _folder;
};

TEST_F(LoginDialogTest, OffersTheNamesSortedWithTheProposalAndLimitsBothFields) {
    // The names are passed out of order, and the proposal "car" is only the beginning of a name;
    // "carol" is the entry expected to be selected for it.
    LoginDialog dialog(L"QUVEL", {L"bob", L"Alice", L"carol", L"Administrator"}, false, nullptr, true, L"car");
    QStringList names;
    QString current;
    std::wstring title;
    // Starts as true, so the later check for false can pass only if the step really ran.
    bool addShown = true;
    const intptr_t result = runWith(dialog, [&] {
        for (int i = 0; i < combo(dialog)->count(); ++i) {
            names << combo(dialog)->itemText(i);
        }
        current = combo(dialog)->currentText();
        title = dialog.getWindowText();
        addShown = dialog.getDlgItem(LoginDialog::kAddButton)->isWindowVisible();
        EXPECT_TRUE(renderToPng(dialog, png("LoginDialog")));
        // 20 characters go into each field and 16 are expected back, which shows the limit of
        // both.
        combo(dialog)->lineEdit()->setText(QString(20, 'u'));
        password(dialog)->setText(QString(20, 'p'));
        click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(names, (QStringList{"Administrator", "Alice", "bob", "carol"}));
    EXPECT_EQ(current, "carol");
    EXPECT_EQ(title, L"Login : QUVEL");
    EXPECT_FALSE(addShown);
    EXPECT_EQ(dialog.getUserName(), std::wstring(16, L'u'));
    EXPECT_EQ(dialog.getPassword(), std::wstring(16, L'p'));
}

TEST_F(LoginDialogTest, CancelLeavesTheResultEmptyAndAMissingProposalSelectsNothing) {
    LoginDialog dialog(L"QUVEL", {L"bob"}, false, nullptr, false, L"nobody");
    // The "?" tells an empty text read from the dialog from a step that never ran.
    QString current = "?";
    const intptr_t result = runWith(dialog, [&] {
        current = combo(dialog)->currentText();
        // A name stands in the field when Cancel is clicked, so the empty result shows that the
        // typed text is dropped.
        combo(dialog)->lineEdit()->setText("bob");
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(current.isEmpty());
    EXPECT_TRUE(dialog.getUserName().empty());
}

TEST_F(LoginDialogTest, AddStoresTheSiteWithTheAccountTypedAndStaysOpen) {
    zezoz2::CommandLineInfo info;
    MainWindowStandIn main(info);
    ProgramState::setMainWindow(&main);
    Site site;
    // The site comes with an account and automatic login of its own. Neither may turn up in the
    // stored requests, whose values have to come from the two fields.
    site.setUser("old");
    site.setPassword("old");
    site.setAutoLogin(true);
    LoginDialog dialog(L"Site", {L"admin"}, true, &site, true, L"");
    std::wstring addText;
    CRect ok;
    CRect cancel;
    runWith(dialog, [&] {
        addText = dialog.getDlgItem(LoginDialog::kAddButton)->getWindowText();
        ok = dialog.childRect(*dialog.getDlgItem(IDOK));
        cancel = dialog.childRect(*dialog.getDlgItem(IDCANCEL));
        EXPECT_TRUE(renderToPng(dialog, png("LoginDialogAdd")));
        click(dialog, LoginDialog::kAddButton);
        // Pumping lets a request that was only queued arrive before the fields are changed for the
        // second click.
        pumpMessages();
        combo(dialog)->lineEdit()->setText("admin");
        password(dialog)->setText("1234");
        click(dialog, LoginDialog::kAddButton);
        pumpMessages();
        EXPECT_TRUE(dialog.isWindowVisible());
        click(dialog, IDCANCEL);
    });
    // The registered window is a local object, so the global pointer is cleared before it goes out
    // of scope.
    ProgramState::setMainWindow(nullptr);
    EXPECT_EQ(addText, L"Add...");
    // OK is 85 pixels wide (142 to 227) and Cancel 88 (232 to 320), with a gap of 5 between them.
    EXPECT_EQ(ok.left, 142);
    EXPECT_EQ(ok.right, 227);
    EXPECT_EQ(cancel.left, 232);
    EXPECT_EQ(cancel.right, 320);
    ASSERT_EQ(main.added.size(), 2u);
    // Empty fields give an empty account without automatic login; the typed account below switches
    // it on.
    EXPECT_EQ(main.added[0].user, "");
    EXPECT_EQ(main.added[0].password, "");
    EXPECT_FALSE(main.added[0].autoLogin);
    EXPECT_EQ(main.added[1].user, "admin");
    EXPECT_EQ(main.added[1].password, "1234");
    EXPECT_TRUE(main.added[1].autoLogin);
}

class LogoEditionTest : public LoginDialogTest {
protected:
    LogoEditionTest() : LoginDialogTest("DIVEZ11_Oakt") {}

    // The dialog's height and the top of its user field.
    std::pair<int32_t, int32_t> measured(const std::string& name) {
        // Each call builds a new dialog, so a logo file added between two calls can take effect.
        LoginDialog dialog(L"QUVEL", {L"Administrator"}, false, nullptr, true, L"Administrator");
        std::pair<int32_t, int32_t> size;
        runWith(dialog, [&] {
            size = {dialog.getWindowRect().height(), dialog.childRect(*dialog.getDlgItem(LoginDialog::kUserCombo)).top};
            EXPECT_TRUE(renderToPng(dialog, png(name)));
            click(dialog, IDCANCEL);
        });
        return size;
    }
};

TEST_F(LogoEditionTest, ALogoMakesTheDialog72PixelsHigherWithItsControlsBelowIt) {
    // The plain size has to be measured before the logo file is copied into the theme folder; the
    // second measurement differs from it by that file alone.
    const auto plain = measured("LoginDialogNoLogo");
    fs::copy_file(_folder.file("lnf/callback.png"), _folder.file("lnf/login_logo.png"));
    const auto logo = measured("LoginDialogLogo");
    EXPECT_EQ(logo.first, plain.first + LoginDialog::kLogoMargin);
    EXPECT_EQ(logo.second, plain.second + LoginDialog::kLogoMargin);
}

} // namespace
