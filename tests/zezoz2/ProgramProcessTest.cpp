// The built program as a child process.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

#include <unistd.h>

#include <filesystem>

#include "fixtures/ProgramFixture.h"
#include "support/SqliteShell.h"
#include "zezoz2/Zezoz2App.h"

namespace {

// Runs the program as a separate process with its own environment. The destructor kills a child
// that is still running before the base fixture's temporary folder goes away, so a failed check
// leaves no process behind.
class ProgramProcessTest : public ProgramFixture {
protected:
    // A program found through a link would take the link target's folder for its own.
    ProgramProcessTest() {
        std::filesystem::remove(bin() + "/Zezoz2");
        std::filesystem::copy_file(DVR_BIN_DIR "/Zezoz2", bin() + "/Zezoz2");
    }
    ~ProgramProcessTest() override {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(10000);
        }
    }

    void start(const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform draws without a display, on the screen the configuration file
        // describes, and the null driver below does the same for sound.
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" ZEZOZ2_SCREENS "/one-1280x800.json");
        environment.insert("ALSOFT_DRIVERS", "null");
        _process.setProcessEnvironment(environment);
        _process.start(QString::fromStdString(bin() + "/Zezoz2"), arguments);
        ASSERT_TRUE(_process.waitForStarted(10000));
    }

    QProcess _process;
};

TEST_F(ProgramProcessTest, StartsRegistersAndLogsInWithThePasswordFromAPipe) {
    // Nothing is written before the write end is closed, so the child reads the end of the pipe at
    // once, which amounts to an empty password. The read end stays open here until start() has
    // seen the child running with its inherited copy.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    start({"/user:Administrator", QString::fromStdString("/passwdfd:" + std::to_string(ends[0]))});
    ::close(ends[0]);
    bool started = false;
    // Polls for at most 300 times 50 ms, about 15 seconds, and gives up early when the child has
    // ended.
    for (int i = 0; i < 300 && !started && _process.state() == QProcess::Running; ++i) {
        QThread::msleep(50);
        started = sqliteShell(dataFile("debugex.log"), "SELECT message FROM debug_log;").find("System started: ") !=
                  std::string::npos;
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(_process.state(), QProcess::Running);
    EXPECT_TRUE(Zezoz2App::isControlRegistered(bin()));
    EXPECT_NE(sqliteShell(dataFile("app.db"), "SELECT name FROM users;").find("Administrator"), std::string::npos);
    // The login is in the system log once the window has started after it.
    std::string logins;
    for (int i = 0; i < 300 && logins.empty(); ++i) {
        QThread::msleep(50);
        logins = sqliteShell(dataFile("system.log"), "SELECT type, message FROM log WHERE type=4;");
    }
    EXPECT_EQ(logins, "4|Administrator\n");
}

TEST_F(ProgramProcessTest, APasswordOnTheCommandLineIsRefused) {
    start({"/passwd:x"});
    ASSERT_TRUE(_process.waitForFinished(20000));
    EXPECT_EQ(_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(_process.exitCode(), Zezoz2App::kExitRefused);
    EXPECT_NE(_process.readAllStandardError().indexOf("/passwdfd:N"), -1);
    // The refusal must come before the start-up step that registers the control.
    EXPECT_FALSE(Zezoz2App::isControlRegistered(bin()));
}

} // namespace
