// The real application's main window after a login: what the rights and the command line's service
// start it in, and the toolbar's state in each mode and connection state.
#include <gtest/gtest.h>

#include <QWidget>

#include "fixtures/ProgramFixture.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "appdata/Authorizer.h"
#include "support/SqliteShell.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace {

// Bits of the rights number stored for a user; they combine with OR, so live and playback together
// are 0x10100, written to the database as 65792.
constexpr uint32_t kLive = 0x100;
constexpr uint32_t kPlayback = 0x10000;
constexpr uint32_t kSetup = 0x1;
constexpr uint32_t kRemoteSetup = 0x1000000;

// The window exists only while the program runs, so call this from within a check given to
// runLoggedIn.
Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

class MainWindowModesTest : public ProgramFixture {
protected:
    // Runs the program once logged in as the default operator; the check runs before the window closes.
    void runLoggedIn(const std::vector<std::string>& arguments, std::function<void()> check) {
        // One test may run the program several times in this process. The previous run's user
        // would meet the condition below at once, before the new login.
        Authorizer::getInstance()->user() = User();
        _driver.reset();
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [check] {
            check();
            closeMainWindow();
        });
        // Returns once the window has closed, so whatever the check stored through references is
        // complete and can be compared by the caller afterwards.
        EXPECT_EQ(runProgram(arguments), Zezoz2App::kExitClosed);
    }
};

TEST_F(MainWindowModesTest, RightsAndTheServiceChooseTheStartingMode) {
    // A plain run comes first, because the UPDATE in the loop needs app.db and its users table to
    // be there already.
    runLoggedIn({}, [] {});
    // The service asks for a mode and the rights decide whether it is granted. When it is not, the
    // program starts in the mode the user does have, and warned is true.
    struct Case {
        uint32_t rights;
        const char* service;
        int32_t mode;
        bool warned;
    };
    // With both rights and no service, live wins. Playback rights with /service:live start in
    // playback with a warning; both rights with /service:playback start in playback without one.
    const Case cases[] = {
        {kLive, "", Zezoz2Dlg::kLiveMode, false},
        {kPlayback, "", Zezoz2Dlg::kPlaybackMode, false},
        {kLive | kPlayback, "", Zezoz2Dlg::kLiveMode, false},
        {kLive, "/service:live", Zezoz2Dlg::kLiveMode, false},
        {kPlayback, "/service:live", Zezoz2Dlg::kPlaybackMode, true},
        {kLive | kPlayback, "/service:live", Zezoz2Dlg::kLiveMode, false},
        {kLive | kPlayback, "/service:playback", Zezoz2Dlg::kPlaybackMode, false},
        {kPlayback, "/service:playback", Zezoz2Dlg::kPlaybackMode, false},
        {kLive, "/service:playback", Zezoz2Dlg::kLiveMode, true},
        {kLive | kSetup, "", Zezoz2Dlg::kLiveMode, false},
        {kPlayback | kRemoteSetup, "", Zezoz2Dlg::kPlaybackMode, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " rights " + std::to_string(c.rights));
        // Written between runs, so that the next login finds the new rights. There is no WHERE, so
        // every user row gets them.
        sqliteShell(dataFile("app.db"), "UPDATE users SET authority=" + std::to_string(c.rights) + ";");
        int32_t mode = -1;
        bool liveEnabled = false, playbackEnabled = false, connectEnabled = false, setupEnabled = false;
        std::wstring warning;
        std::vector<std::string> arguments;
        // An empty service adds no argument at all, rather than passing an empty string to the
        // program.
        if (*c.service) {
            arguments.push_back(c.service);
        }
        runLoggedIn(arguments, [&] {
            mode = mainWindow().getMode();
            liveEnabled = mainWindow().button(4104)->isWindowEnabled();
            playbackEnabled = mainWindow().button(4105)->isWindowEnabled();
            connectEnabled = mainWindow().button(4106)->isWindowEnabled();
            setupEnabled = mainWindow().button(4103)->isWindowEnabled();
            // Equality, not a bit test: only the cases with live and nothing else take the
            // picture. There are three, and they share one file name.
            if (c.rights == kLive) {
                platform::ui::renderToPng(mainWindow(), pngPath("MainWindowWithoutSetupRight"));
            }
            // Looked up while the program runs. A case that ends in playback can only have been
            // refused live, and the other way round; the text is used only if the case is warned.
            warning = languageText(c.mode == Zezoz2Dlg::kPlaybackMode ? "IDS_NO_LIVE_PERMISSION"
                                                                      : "IDS_NO_PLAYBACK_PERMISSION");
        });
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(liveEnabled, (c.rights & kLive) != 0);
        EXPECT_EQ(playbackEnabled, (c.rights & kPlayback) != 0);
        EXPECT_TRUE(connectEnabled);
        // The setup menu has nothing to offer without either setup right (this edition has no log-out).
        EXPECT_EQ(setupEnabled, (c.rights & (kSetup | kRemoteSetup)) != 0);
        // Compares the whole list, so a warned case must show exactly one box and an unexpected
        // box fails the others.
        EXPECT_EQ(_driver.texts(), c.warned ? std::vector<std::wstring>{warning} : std::vector<std::wstring>{});
        for (const ModalDriver::Box& box : _driver.boxes()) {
            EXPECT_EQ(box.icon, QMessageBox::Warning);
        }
    }
}

TEST_F(MainWindowModesTest, EveryButtonFollowsTheModeAndTheConnectionState) {
    // Visible and enabled, by command, in the state named. No sequence is stored, so the sequence button
    // (4143) is disabled.
    using States = std::map<uint32_t, std::pair<bool, bool>>;
    // The action runs first, then the buttons named in expected are compared; a button left out is
    // not checked in that step.
    struct Step {
        const char* name;
        std::function<void(Zezoz2Dlg&)> action;
        States expected;
    };
    // The steps build on each other in one window, so their order matters: "idle" is still in
    // playback, which is why 4146 and 4147 are visible there. Visible and enabled are independent:
    // {false, true} is a hidden button that would be usable if shown, like 4107 before a
    // connection. 4106 and 4107 take turns, 4106 when idle and 4107 while connecting or connected.
    const Step steps[] = {
        {"live after login", [](Zezoz2Dlg&) {},
         {{4104, {true, true}}, {4105, {true, true}}, {4106, {true, true}}, {4107, {false, true}},
          {4142, {true, false}}, {4143, {true, false}}, {4144, {true, false}}, {4145, {false, true}},
          {4146, {false, false}}, {4147, {false, false}}, {4122, {true, false}}, {4132, {true, false}},
          {4133, {true, false}}, {4135, {true, false}}, {4117, {true, false}}, {4118, {true, true}},
          {4119, {false, true}}, {4120, {true, true}}, {4121, {false, true}}, {4099, {false, true}},
          {4097, {true, true}}}},
        {"playback", [](Zezoz2Dlg& window) { window.changeMode(Zezoz2Dlg::kPlaybackMode); },
         {{4142, {false, false}}, {4143, {false, false}}, {4144, {true, false}}, {4146, {true, false}},
          {4147, {true, false}}, {4122, {true, false}}, {4133, {true, true}}, {4134, {true, true}},
          {4135, {true, true}}, {4137, {false, false}}, {4148, {false, false}}, {4149, {false, false}},
          {4150, {false, true}}, {4151, {false, true}}}},
        {"connecting", [](Zezoz2Dlg& window) { window.setConnectionState(Zezoz2Dlg::kConnecting); },
         {{4106, {false, true}}, {4107, {true, true}}}},
        {"connected", [](Zezoz2Dlg& window) { window.setConnectionState(Zezoz2Dlg::kConnected); },
         {{4106, {false, true}}, {4107, {true, true}}, {4144, {true, true}}}},
        {"idle", [](Zezoz2Dlg& window) { window.setConnectionState(Zezoz2Dlg::kIdle); },
         {{4106, {true, true}}, {4107, {false, true}}, {4144, {true, false}}, {4146, {true, false}},
          {4147, {true, false}}}},
        {"live again", [](Zezoz2Dlg& window) { window.changeMode(Zezoz2Dlg::kLiveMode); },
         {{4142, {true, false}}, {4143, {true, false}}, {4146, {false, false}}, {4147, {false, false}},
          {4133, {true, false}}, {4137, {false, true}}, {4138, {false, true}}, {4148, {false, true}},
          {4149, {false, true}}, {4151, {false, false}}}},
    };
    runLoggedIn({}, [&] {
        Zezoz2Dlg& window = mainWindow();
        for (const Step& step : steps) {
            step.action(window);
            for (const auto& [command, state] : step.expected) {
                ImageButton* button = window.button(command);
                // A failed assertion leaves only this lambda. runLoggedIn then still closes the
                // main window, so the program ends instead of waiting.
                ASSERT_NE(button, nullptr) << command;
                EXPECT_EQ(button->isWindowVisible(), state.first) << step.name << " " << command;
                EXPECT_EQ(button->isWindowEnabled(), state.second) << step.name << " " << command;
            }
        }
        // The state after the last step, back in live mode and idle.
        EXPECT_TRUE(window.isButtonChecked(4104));
        EXPECT_TRUE(window.isButtonChecked(4111));
        EXPECT_TRUE(window.isButtonChecked(4149));
        EXPECT_EQ(window.rightPage(), 0);
    });
}

TEST_F(MainWindowModesTest, ADoubleClickInTheTitleBandMaximisesAndRestores) {
    // Filled while the window exists and compared after the program has ended.
    std::vector<bool> maximised;
    runLoggedIn({}, [&] {
        Zezoz2Dlg& window = mainWindow();
        // The same double click twice: the first maximises, the second restores.
        for (int i = 0; i < 2; ++i) {
            platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_LBUTTONDBLCLK, 0,
                                      platform::ui::makePointLParam(500, 10));
            // The change of window state may arrive through queued events, so they are handled
            // before the state is read.
            platform::ui::pumpMessages();
            maximised.push_back(window.widget()->isMaximized());
        }
        // Below the band a double click does nothing.
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_LBUTTONDBLCLK, 0,
                                  platform::ui::makePointLParam(500, 300));
        platform::ui::pumpMessages();
        maximised.push_back(window.widget()->isMaximized());
    });
    // True after the first click and false after the second. The third, at y 300, starts from the
    // restored window, so a wrongly accepted click would show as true.
    EXPECT_EQ(maximised, (std::vector<bool>{true, false, false}));
}

} // namespace
