// The program opened on the second monitor after a login, with the real application in the test's
// process: a copy of the main program logged in through a pipe, the notification program, a program that
// is missing, and a single screen. The two-screen cases run where the test process has two screens (see
// CMakeLists.txt).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/User.h"
#include "appdata/UserContainer.h"
#include "platform/ui/Window.h"
#include "support/DebugCapture.h"
#include "support/SqliteShell.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/SecondaryMonitorPrograms.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

namespace fs = std::filesystem;

namespace {

Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

bool twoScreens() {
    return QGuiApplication::screens().size() >= 2;
}

// The arguments a running process was started with, its program first.
std::vector<std::string> commandLineOf(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return arguments;
}

// The arguments once the program's start has set them up: just after the start they read as none.
std::vector<std::string> startedCommandLine(pid_t process) {
    std::vector<std::string> arguments;
    pumpUntil([&] { return !(arguments = commandLineOf(process)).empty(); });
    return arguments;
}

class SecondaryMonitorJourneyTest : public ProgramFixture {
protected:
    // A program found through a link would take the link target's folder for its own. The operator has
    // a password, typed at the login.
    SecondaryMonitorJourneyTest() {
        fs::remove(bin() + "/Zezoz2");
        fs::copy_file(DVR_BIN_DIR "/Zezoz2", bin() + "/Zezoz2");
        fs::create_directories(dataFile(""));
        UserContainer& users = *UserContainer::getInstance();
        users.open(dataFile("app.db"), false);
        users.addDefaultUser("Administrator");
        auto user = std::make_unique<User>();
        user->setName("operator");
        user->setPassword("pass word");
        user->setAuthority(0xFFFFFFFFu);
        EXPECT_TRUE(users.add(user));
        users.close();
    }

    // The setting, in the settings the program copies on its first start.
    void writeSetting(int32_t value) {
        ::Setup& setup = *::Setup::getInstance();
        setup.open(bin() + "/setup.db");
        {
            SetupBatch batch(setup);
            batch.database().setInt(kSetupSecondaryMonitor, value);
            batch.commit(0);
        }
        setup.close();
    }

    // Logs in as the operator, runs the check once the window has started and closes the program.
    void runLoggedIn(std::function<void()> check) {
        _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [check] {
            check();
            closeMainWindow();
        });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    }

    static bool hasEnded(pid_t process) { return ::kill(process, 0) != 0 && errno == ESRCH; }

    std::string logins() const { return sqliteShell(dataFile("system.log"), "SELECT type, message FROM log WHERE type=4;"); }
};

} // namespace

TEST_F(SecondaryMonitorJourneyTest, ALiveCopyLogsInThroughAPipeAndEndsWithTheFirstProgram) {
    if (!twoScreens()) {
        GTEST_SKIP() << "two screens";
    }
    writeSetting(1);
    pid_t copy = 0;
    std::vector<std::string> arguments;
    std::string logged;
    runLoggedIn([&] {
        SecondaryMonitorPrograms* programs = mainWindow().secondaryPrograms();
        ASSERT_TRUE(programs);
        ASSERT_EQ(programs->size(), 1u);
        copy = programs->processId(0);
        // Both programs log the operator in.
        pumpUntil([&] { return (logged = logins()) == "4|operator\n4|operator\n"; }, 30000);
        arguments = startedCommandLine(copy);
        EXPECT_FALSE(hasEnded(copy));
    });
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(arguments[0], bin() + "/Zezoz2");
    EXPECT_EQ((std::vector<std::string>(arguments.begin() + 1, arguments.end() - 1)),
              (std::vector<std::string>{"/run:slave", "/service:live", "/user:operator", "/monitor:secondary",
                                        "/window:max"}));
    EXPECT_EQ(arguments.back().rfind("/passwdfd:", 0), 0u) << arguments.back();
    for (const std::string& argument : arguments) {
        EXPECT_EQ(argument.find("pass word"), std::string::npos) << argument;
    }
    EXPECT_EQ(logged, "4|operator\n4|operator\n");
    EXPECT_TRUE(hasEnded(copy));
}

TEST_F(SecondaryMonitorJourneyTest, TheNotificationProgramGetsOnlyItsTwoSwitches) {
    if (!twoScreens()) {
        GTEST_SKIP() << "two screens";
    }
    fs::copy_file(DVR_BIN_DIR "/QuvelCallback2", bin() + "/QuvelCallback2");
    writeSetting(3);
    pid_t program = 0;
    std::vector<std::string> arguments;
    runLoggedIn([&] {
        SecondaryMonitorPrograms* programs = mainWindow().secondaryPrograms();
        ASSERT_TRUE(programs);
        ASSERT_EQ(programs->size(), 1u);
        program = programs->processId(0);
        arguments = startedCommandLine(program);
    });
    EXPECT_EQ(arguments, (std::vector<std::string>{bin() + "/QuvelCallback2", "/monitor:secondary", "/window:max"}));
    EXPECT_TRUE(hasEnded(program));
}

TEST_F(SecondaryMonitorJourneyTest, AMissingProgramShowsNoBoxAndWritesADebugLine) {
    if (!twoScreens()) {
        GTEST_SKIP() << "two screens";
    }
    writeSetting(3);
    DebugCapture debug;
    size_t kept = 1;
    runLoggedIn([&] { kept = mainWindow().secondaryPrograms() ? mainWindow().secondaryPrograms()->size() : 0; });
    EXPECT_EQ(kept, 0u);
    EXPECT_TRUE(_driver.boxes().empty());
    EXPECT_TRUE(debug.contains("Secondary monitor program not started: " + bin() + "/QuvelCallback2"));
}

TEST_F(SecondaryMonitorJourneyTest, OneScreenStartsNothing) {
    if (twoScreens()) {
        GTEST_SKIP() << "one screen";
    }
    writeSetting(1);
    bool started = true;
    runLoggedIn([&] { started = mainWindow().secondaryPrograms() != nullptr; });
    EXPECT_FALSE(started);
    EXPECT_EQ(logins(), "4|operator\n");
}
