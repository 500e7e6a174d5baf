// The program on the screens the test process was started with (see CMakeLists.txt): the smallest work
// area it accepts and the copy for the secondary monitor.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "fixtures/ProgramFixture.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "uikit/ImageButton.h"
#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "support/SqliteShell.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

using platform::ui::CWnd;

namespace {

class ScreensTest : public ProgramFixture {
protected:
    // Has to be called before runProgram, which returns only when the program has ended: the login
    // answer and the closing step are set up here and take effect while it runs. A user name in
    // the Authorizer is the sign that the login is through. Then the check runs with the main
    // window still open, and closing that window lets runProgram return.
    void closeWhenLoggedIn(std::function<void()> check) {
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [check] {
            check();
            closeMainWindow();
        });
    }
};

TEST_F(ScreensTest, StartsOnlyOnAWorkAreaOfAtLeast1024By620) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Both sides have to reach their limit: 1280 x 600 is refused for its height alone.
    const bool fits = work.width() >= 1024 && work.height() >= 620;
    closeWhenLoggedIn([] {});
    const int status = runProgram({});
    if (fits) {
        EXPECT_EQ(status, Zezoz2App::kExitClosed);
        EXPECT_TRUE(_driver.boxes().empty());
    } else {
        EXPECT_EQ(status, Zezoz2App::kExitStartFailed);
        // Stops here when there is no box, because front() below needs one.
        ASSERT_EQ(_driver.boxes().size(), 1u);
        EXPECT_EQ(_driver.boxes().front().text,
                  L"The screen resolution is not supported. A work area of at least 1024 x 620 is needed.");
        EXPECT_EQ(_driver.boxes().front().icon, QMessageBox::Critical);
        // The refusal comes before the login, so the answer prepared above is never used.
        EXPECT_EQ(_driver.loginDialogs(), 0);
    }
}

TEST_F(ScreensTest, TheSecondaryMonitorCopyRunsOnTheFirstScreenThatIsNotPrimary) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.front()->availableGeometry().width() < 1024) {
        GTEST_SKIP() << "the program does not start on this screen";
    }
    // Takes the first entry of the list as the primary screen. With a single screen the copy has
    // to open on that one instead.
    QScreen* expected = screens.size() > 1 ? screens.at(1) : screens.front();
    QRect placed;
    // The geometry is copied out while the program runs, since the main window is closed by the
    // time runProgram returns.
    closeWhenLoggedIn([&] { placed = ProgramState::mainWindow()->widget()->frameGeometry(); });
    EXPECT_EQ(runProgram({"/monitor:secondary"}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(expected->geometry().contains(placed.center())) << placed.x() << "," << placed.y();
    EXPECT_TRUE(expected->geometry().contains(placed));
}

TEST_F(ScreensTest, EveryStartResetsTheSecondaryMonitorOnOneScreenAndClosesThePanels) {
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1024) {
        GTEST_SKIP() << "the program does not start on this screen";
    }
    // The settings the program copies on its first start.
    ::Setup& setup = *::Setup::getInstance();
    // Written to the store in the program folder before the start. The values are read back
    // further down from the copy in the data folder, which is the one the program changes.
    setup.open(bin() + "/setup.db");
    {
        // The inner block ends the batch before the store is closed.
        SetupBatch batch(setup);
        batch.database().setInt("system/SecondaryMonitor", 1);
        batch.database().setBool("app/SitePanelVisible", true);
        batch.database().setBool("app/ToolPanelVisible", true);
        batch.commit(0);
    }
    setup.close();
    closeWhenLoggedIn([] {});
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    // The shell ends a row with a newline, hence "0\n" in the comparisons. A missing key would
    // give an empty string and fail too.
    const auto value = [this](const char* key) {
        return sqliteShell(dataFile("setup.db"), std::string("SELECT value FROM setup WHERE key='") + key + "';");
    };
    // The stored 1 survives only where a second screen exists; on one screen the start has to turn
    // it into 0.
    EXPECT_EQ(value("system/SecondaryMonitor"), QGuiApplication::screens().size() > 1 ? "1\n" : "0\n");
    EXPECT_EQ(value("app/SitePanelVisible"), "0\n");
    EXPECT_EQ(value("app/ToolPanelVisible"), "0\n");
}

TEST_F(ScreensTest, BothPanelsStayMaximisedOnlyOnAWorkAreaOf1280) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    if (work.width() < 1024 || work.height() < 620) {
        GTEST_SKIP() << "the program does not start on this screen";
    }
    closeWhenLoggedIn([this, work] {
        Zezoz2Dlg& window = *ProgramState::mainWindow();
        // Pumps the messages after the command, so that work it has queued is done before the
        // sizes are checked.
        const auto command = [&window](uint32_t id) {
            platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, id, 0);
            platform::ui::pumpMessages();
        };
        const QSize restored = window.widget()->size();
        command(4118);
        EXPECT_TRUE(window.isLeftPanelShown());
        // The window grows by the width of the panel instead of shrinking the viewer, and its
        // minimum grows along: 1024 + 220 = 1244.
        EXPECT_EQ(window.widget()->width(), restored.width() + 220);
        EXPECT_EQ(window.widget()->minimumWidth(), 1244);
        command(4120);
        EXPECT_TRUE(window.isRightPanelShown());
        // The second panel adds 320 to the 220 of the first, 540 together, so the minimum becomes
        // 1024 + 540 = 1564.
        EXPECT_EQ(window.widget()->width(), restored.width() + 540);
        EXPECT_EQ(window.widget()->minimumWidth(), 1564);
        window.widget()->grab().save(QString::fromStdString(pngPath("MainWindowPanels")));
        command(4097);
        EXPECT_TRUE(window.widget()->isMaximized());
        EXPECT_FALSE(window.button(4097)->isWindowVisible());
        EXPECT_TRUE(window.button(4099)->isWindowVisible());
        // Maximised, the window can't grow for its panels. Below 1280 the left one gives way and
        // its button 4118 shows again, while the right one stays open at either width.
        EXPECT_EQ(window.isLeftPanelShown(), work.width() >= 1280);
        EXPECT_TRUE(window.isRightPanelShown());
        EXPECT_EQ(window.button(4118)->isWindowVisible(), work.width() < 1280);
        // Both panels are closed while the window is still maximised. The restored window then has
        // to come back without them and with the plain minimum of 1024.
        command(4121);
        command(4119);
        command(4099);
        EXPECT_FALSE(window.widget()->isMaximized());
        EXPECT_FALSE(window.isLeftPanelShown());
        EXPECT_FALSE(window.isRightPanelShown());
        EXPECT_EQ(window.widget()->minimumWidth(), 1024);
        // The viewer follows the window.
        const QRect viewer = CWnd::fromHandle(window.control().window())->widget()->geometry();
        // A margin of 8 on each side makes the 16: a window 1024 wide has a viewer of 1008.
        EXPECT_EQ(viewer.left(), 8);
        EXPECT_EQ(viewer.width(), window.widget()->width() - 16);
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
}

} // namespace
