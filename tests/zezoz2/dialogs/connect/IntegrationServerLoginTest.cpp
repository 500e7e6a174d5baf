// The operator's login to the integration server, against the simulator on 127.0.0.1.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>

#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/UserContainer.h"
#include "support/ims/ImsSimulator.h"
#include "support/recorder/RecorderSimulator.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/Window.h"
#include "zezoz2/dialogs/connect/ConnectPage.h"
#include "zezoz2/dialogs/connect/ConnectSiteIMSPage.h"
#include "zezoz2/dialogs/connect/ConnectionDialog.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace {

// The question put when the program closes. The failure cases below expect it as the second box
// text, after the reason the login failed.
const std::wstring kClose = L"Do you want to close the program?";

// Each test queues its steps on the driver first, then calls runProgram, which returns once the
// program has closed. Values seen while it runs are therefore kept in locals of the test and
// checked afterwards.
class IntegrationServerLoginTest : public ProgramFixture {
protected:
    IntegrationServerLoginTest() {
        // Members are built before this body runs, so the simulator already has a port to write
        // here. The first address pair stays blank and the second one leads to the simulator.
        writeIni("[ZEZOZ2]\nLanguage=lang\nLnf=lnf\n\n[IMS]\nAddress1=\nPort1=\nAddress2=127.0.0.1\nPort2=" +
                 std::to_string(_server.port()) + "\n");
        // A second operator beside the default one.
        std::filesystem::create_directories(dataFile(""));
        UserContainer& users = *UserContainer::getInstance();
        users.open(dataFile("app.db"), false);
        users.addDefaultUser("Administrator");
        auto user = std::make_unique<User>();
        user->setName("operator");
        user->setPassword("pass word");
        user->setAuthority(0xFFFFFFFFu);
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(users.add(user));
        users.close();
    }

    // Dereferences the current main window, so call it just from steps that run while runProgram
    // is active.
    static Zezoz2Dlg& main() { return *ProgramState::mainWindow(); }

    ims::ImsSimulator _server;
};

// One outcome of the server login and the exact error text that must follow it.
struct ResultCase {
    int32_t status;  // 0: the server is down
    std::wstring box;
};

TEST_F(IntegrationServerLoginTest, AFailedServerLoginShowsWhyAndAsksAgain) {
    const ResultCase cases[] = {
        {405, L"통합관리시스템의 사용자 인증에 실패했습니다."},
        {406, L"통합관리시스템의 사용자 인증에 실패했습니다."},
        {0, L"통합관리시스템에 연결할 수 없습니다.\r\n\r\n네트워크 상태를 확인하여 주십시오."},
        {500, L"통합관리시스템에 연결할 수 없습니다.\r\n\r\n오류 코드 : 500."},
    };
    for (const ResultCase& test : cases) {
        SCOPED_TRACE(test.status);
        // The authorizer is a singleton shared by the four runs in this process, so the user of
        // the last pass is cleared before the next one.
        Authorizer::getInstance()->user() = User();
        _driver.reset();
        if (test.status == 0) {
            _server.stop();
        } else {
            // The ini file keeps the port written by the constructor, so the 500 case, which
            // follows the stopped server, needs the restarted simulator on that same port.
            _server.start();
            _server.setStatus("Login", test.status);
        }
        // The refused login brings the login dialog up a second time, and cancelling it leads to
        // the closing question. That makes two dialogs and two boxes: OK answers the error, Yes
        // answers the question.
        _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
        _driver.login(ModalDriver::cancel());
        _driver.answer(QMessageBox::Ok);
        _driver.answer(QMessageBox::Yes);
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
        EXPECT_EQ(_driver.texts(), (std::vector<std::wstring>{test.box, kClose}));
        // Stops the test here on an empty list, since front() on an empty vector is undefined.
        ASSERT_FALSE(_driver.boxes().empty());
        EXPECT_EQ(_driver.boxes().front().icon, QMessageBox::Critical);
        EXPECT_EQ(_driver.loginDialogs(), 2);
    }
}

TEST_F(IntegrationServerLoginTest, TheServerGetsTheTypedPasswordAndALostConnectionWarns) {
    bool loggedIn = false;
    // Both flags start opposite to the expected value, so a step that never runs fails the test.
    bool flagAfterLoss = true;
    _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
    _driver.finally([] { return main().isImsLoggedIn(); }, [&] {
        loggedIn = true;
        _server.stop();
        // Queued only after the login has been seen and the server stopped. Its condition already
        // holds before the login, so queued at the start it could fire too early.
        _driver.finally([] { return !main().isImsLoggedIn(); }, [&] {
            flagAfterLoss = main().isImsLoggedIn();
            closeMainWindow();
        });
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(loggedIn);
    EXPECT_FALSE(flagAfterLoss);
    const std::vector<ims::Request> logins = _server.received("Login");
    // Exactly one request: the lost connection must not have led to another login by the time the
    // window closes. The check also guards the index below.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].fields.at(u"Name"), u"operator");
    EXPECT_EQ(logins[0].fields.at(u"Password"), u"pass word");
    // One box in the whole run, so closing through closeMainWindow adds no question here, unlike
    // in the failure cases.
    ASSERT_EQ(_driver.boxes().size(), 1u);
    EXPECT_EQ(_driver.boxes().front().text, L"통합관리시스템과의 연결이 끊어졌습니다.");
    EXPECT_EQ(_driver.boxes().front().icon, QMessageBox::Warning);
}

TEST_F(IntegrationServerLoginTest, TheDefaultUserReachesNoServer) {
    bool client = true;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    // Waits for a user name instead of the server login flag, which would not turn true for a user
    // who reaches no server.
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        client = main().hasImsClient();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_FALSE(client);
    EXPECT_EQ(_server.count("Login"), 0);
    EXPECT_TRUE(_driver.boxes().empty());
}

} // namespace

// The connect command with a server: its devices in the dialog, searched there, one opened live with the
// server's account.
TEST_F(IntegrationServerLoginTest, TheServersDevicesAreSearchedAndOpenedFromTheDialog) {
    RecorderSimulator recorder;
    // All three records point at the one recorder simulator and differ just in name and id.
    auto device = [&](const std::u16string& name, int64_t id) {
        ims::Device record;
        record.id = id;
        record.name = name;
        record.address = u"127.0.0.1";
        record.port = recorder.port();
        record.loginName = u"viewer";
        record.password = u"secret";
        record.enabled = true;
        return record;
    };
    // Two names differ only in case, so the search for "DVR" shows that case counts: it must find
    // one row, not two.
    _server.setDevices({device(u"Front DVR", 1), device(u"front dvr", 2), device(u"Back", 3)});
    int32_t mode = -1, listed = 0, matched = 0, all = 0, asked = 0, askedAfter = 0;
    std::wstring match;
    _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
    // Queued now, but run when the command sent further down opens the dialog.
    _driver.dialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        mode = dialog.mode();
        auto& page = *dynamic_cast<ConnectSiteIMSPage*>(dialog.page(0));
        listed = page.list().getItemCount();
        // Taken after the list is filled and compared with the count after both searches.
        asked = _server.count("GetIPDevices");
        page.setDlgItemText(ConnectSiteIMSPage::kSearchEdit, L"DVR");
        platform::ui::sendMessage(page.getSafeHwnd(), platform::ui::WM_COMMAND, ConnectSiteIMSPage::kSearchButton, 0);
        matched = page.list().getItemCount();
        match = page.list().getItemText(0, 0);
        // An empty search text brings back all three rows.
        page.setDlgItemText(ConnectSiteIMSPage::kSearchEdit, L"");
        platform::ui::sendMessage(page.getSafeHwnd(), platform::ui::WM_COMMAND, ConnectSiteIMSPage::kSearchButton, 0);
        all = page.list().getItemCount();
        askedAfter = _server.count("GetIPDevices");
        // Row order may vary: if "Back" is listed first, "Front DVR" is in row 1.
        const int front = page.list().getItemText(0, 0) == L"Front DVR" ? 0 : 1;
        page.list().setItemState(front, platform::ui::LVIS_SELECTED, platform::ui::LVIS_SELECTED);
        platform::ui::sendMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
    });
    _driver.finally([] { return main().isImsLoggedIn(); }, [&] {
        platform::ui::sendMessage(main().getSafeHwnd(), platform::ui::WM_COMMAND, 4106, 0);
        RecorderConnection* connection = recorder.connection(0);
        ASSERT_NE(connection, nullptr);
        // Keeps the event loop turning for up to 10 seconds, so the login can arrive at the
        // simulator in this same thread's loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return connection->lastLogin().wellFormed; }, 10000));
        // The recorder must see the account from the device record, not the operator's own name.
        EXPECT_EQ(connection->lastLogin().plainUserId, "viewer");
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(matched, 1);
    EXPECT_EQ(match, L"Front DVR");
    EXPECT_EQ(all, 3);
    EXPECT_EQ(askedAfter, asked) << "a search never asks the server";
}

