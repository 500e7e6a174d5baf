// The real program, started offscreen from a program folder of the test with temporary user folders.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "MainWindowFixture.h"
#include "appdata/Setup.h"
#include "platform/ui/WindowChannel.h"
#include "support/SqliteShell.h"
#include "support/TempDir.h"
#include "support/recorder/EventSender.h"

namespace {
namespace fs = std::filesystem;

// Gives each test its own copy of the program and its resources, its own runtime, data and config
// folders and its own port, so nothing left by one test reaches the next. A test calls start, then
// waitForStart before it sends anything, and judges the program from outside: by its log, its exit
// code and the files it writes.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() : _port(MainWindowFixture::freePort()) {
        _bin = _root.file("bin");
        fs::create_directories(_bin);
        fs::copy_file(CALLBACK_PROGRAM, _bin + "/QuvelCallback2");
        fs::copy_file(DVR_RESOURCES_DIR "/app.ini", _bin + "/app.ini");
        fs::copy_file(DVR_RESOURCES_DIR "/Callback2.wav", _bin + "/Callback2.wav");
        fs::copy(DVR_RESOURCES_DIR "/lang", _bin + "/lang", fs::copy_options::recursive);
        fs::copy(DVR_RESOURCES_DIR "/lnf", _bin + "/lnf", fs::copy_options::recursive);
        // Set on the test process itself: start hands its environment on to the program, and code
        // in the test that reads these variables sees the same folders.
        setenv("XDG_RUNTIME_DIR", _root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", _root.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", _root.file("config").c_str(), 1);
        writeSettings(false);
    }
    // Runs before the members are destroyed, so the programs are stopped before _root goes.
    ~ProgramTest() override {
        for (auto& process : _processes) {
            process->kill();
            process->waitForFinished(10000);
        }
    }

    // The settings the program copies on its first start: the test's port, and the start-up entry.
    void writeSettings(bool autoRunnable) {
        ::Setup& setup = *::Setup::getInstance();
        // Setup is one shared instance, so it is opened on this test's file and closed again. The
        // inner block ends the batch, which refers to the setup, before that close.
        setup.open(_bin + "/setup.db");
        {
            SetupBatch batch(setup);
            batch.database().setInt("callback/Port", _port);
            batch.database().setBool("callback/AutoRunnable", autoRunnable);
            batch.commit(0);
        }
        setup.close();
    }

    // The process is kept in _processes for the destructor to end. The vector holds pointers, so a
    // returned reference stays valid when a further start makes the vector grow. The check is an
    // EXPECT because ASSERT can't be used in a function that returns a value.
    QProcess& start(const QStringList& arguments, const QString& platform = "offscreen") {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", platform);
        // Selects the null output of OpenAL Soft, so no sound device is needed.
        environment.insert("ALSOFT_DRIVERS", "null");
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QString::fromStdString(_bin + "/QuvelCallback2"), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        _processes.push_back(std::move(process));
        return *_processes.back();
    }

    // Waits until the program's window answers a message sent on its channel. The channel listens before
    // the window's start has bound the receiver; the window answers only from its message loop, once the
    // start is over.
    static bool waitForStart() {
        constexpr uint32_t kNullMessage = 0;
        // 400 tries with 50 ms between them give the program about 20 seconds.
        for (int i = 0; i < 400; ++i) {
            if (platform::ui::WindowChannel::send(QuvelCallback2Dlg::kClassName, kNullMessage, 0, 0)) {
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    // The log lies below the XDG_DATA_HOME set in the constructor, not beside the program.
    std::string logFile() const { return _root.file("data") + "/bin/callback.log"; }

    // Polls the event log until it holds the rows.
    bool waitForLoggedRows(int32_t rows) {
        // The count has to match exactly, newline included: for two rows the shell must print
        // "2\n". Surplus rows therefore end in a timeout, too.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (fs::exists(logFile()) &&
                sqliteShell(logFile(), "SELECT count(*) FROM logs;") == std::to_string(rows) + "\n") {
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }

    TempDir _root;
    std::string _bin;
    // Picked once for each test and written into the settings, so the program and the senders
    // agree on it.
    uint16_t _port;
    std::vector<std::unique_ptr<QProcess>> _processes;
};

TEST_F(ProgramTest, LogsDatagramsFromEverySender) {
    start({"/window:hide"});
    ASSERT_TRUE(waitForStart());
    EventSender first("127.0.0.1");
    EventSender second("127.0.0.2");
    ASSERT_TRUE(first.send(_port, eventDatagram(1, 1)));
    ASSERT_TRUE(second.send(_port, eventDatagram(2, 2)));
    ASSERT_TRUE(waitForLoggedRows(2));
    EXPECT_EQ(sqliteShell(logFile(), "SELECT fromIP, eventType FROM logs ORDER BY eventType;"),
              "127.0.0.1|1\n127.0.0.2|2\n");
}

TEST_F(ProgramTest, ABurstOfTwoThousandDatagramsAllLand) {
    start({"-window:hide"});
    ASSERT_TRUE(waitForStart());
    EventSender sender;
    // Each datagram is due at a fixed time from here, 500 microseconds after the one before, so a
    // late wake-up doesn't add to the following delays; the last is due at 999.5 ms.
    const auto begin = std::chrono::steady_clock::now();
    for (int32_t number = 0; number < 2000; ++number) {
        ASSERT_TRUE(sender.send(_port, eventDatagram(number % 20, number)));
        // Spread over about a second.
        std::this_thread::sleep_until(begin + std::chrono::microseconds(500 * number));
    }
    ASSERT_TRUE(waitForLoggedRows(2000));
    // With 2000 rows already counted, this shows that no two of them share an eventID.
    EXPECT_EQ(sqliteShell(logFile(), "SELECT count(DISTINCT eventID) FROM logs;"), "2000\n");
}

TEST_F(ProgramTest, ASecondStartShowsTheFirstAndEnds) {
    QProcess& first = start({"/WINDOW:HIDE"});
    ASSERT_TRUE(waitForStart());
    QProcess& second = start({});
    // The second process has to end by itself; nothing here stops it.
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first one still receives.
    EventSender sender;
    ASSERT_TRUE(sender.send(_port, eventDatagram(1, 1)));
    EXPECT_TRUE(waitForLoggedRows(1));
}

TEST_F(ProgramTest, AStaleSocketDoesNotBlockAStart) {
    // The temporary stream closes at the end of the statement, so an ordinary file already
    // occupies the channel's path when the program starts.
    std::ofstream(platform::ui::WindowChannel::pathOf(QuvelCallback2Dlg::kClassName)) << "left behind";
    start({"/window:hide"});
    ASSERT_TRUE(waitForStart());
}

TEST_F(ProgramTest, WritesAValidStartUpEntry) {
    // Replaces the setting the constructor wrote as false, and has to happen before start, since
    // the program copies the settings on its first start.
    writeSettings(true);
    start({"/window:hide"});
    ASSERT_TRUE(waitForStart());
    const std::string entry = _root.file("config") + "/autostart/QUVEL.desktop";
    ASSERT_TRUE(fs::exists(entry));
    QProcess validate;
    // Merged channels let readAll show the validator's complaints whichever stream they went to.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {QString::fromStdString(entry)});
    ASSERT_TRUE(validate.waitForFinished(20000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    std::ifstream in(entry);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The expected path has its symbolic links resolved, which matters when the temporary folder
    // is reached through a link. The program's path is quoted, the switch after it is not.
    EXPECT_NE(text.find("Exec=\"" + fs::canonical(_bin).string() + "/QuvelCallback2\" /window:hide\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Path=" + fs::canonical(_bin).string() + "\n"), std::string::npos) << text;
}

} // namespace
