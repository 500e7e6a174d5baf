/*
 * Drives the main window as its user and its network peers do, with UDP datagrams, window messages
 * and commands, and checks pixels, list rows, settings and the log database. The tests run on the
 * window's thread, so nothing that arrives as a message is handled until pumpUntil() or a modal
 * loop runs. A command that opens a box or menu blocks until that closes; its answer is therefore
 * queued with a timer beforehand. Time for the event sound comes from a counter the tests move by
 * hand.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "appdata/Database.h"
#include "MainWindowFixture.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Setup.h"
#include "basekit/Buffer.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Styles.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/Wnd.h"
#include "quvelcallback2/EventHandOver.h"
#include "quvelcallback2/EventTypes.h"
#include "quvelcallback2/SetupDlg.h"
#include "quvelcallback2/logging/CallbackLogger.h"
#include "support/DebugCapture.h"
#include "support/SanitizerBuild.h"
#include "support/SqliteShell.h"
#include "support/recorder/EventSender.h"

using platform::ui::WM_COMMAND;

namespace {
using Command = QuvelCallback2Dlg::Command;

// The clock that the tests put in place of the real one. It is not set back between tests, which
// only add to it, so a test can rely on differences but not on the value itself.
std::atomic<uint32_t> gTicks{1000000};

// Each test gets a new object and with it a fixture with its own folders and port. A window still
// open at the end is destroyed with the fixture member, which is after TearDown() has replaced the
// tick source.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::sys::setTickSource([] { return gTicks.load(); });
    }
    void TearDown() override { platform::sys::setTickSource({}); }

    // Answers the next question box with the button.
    static void answer(QMessageBox::StandardButton choice) {
        // The timer fires inside the box's own message loop, so this must be called before the
        // command that opens the box. A failed assertion leaves only the lambda, not the test.
        QTimer::singleShot(0, [choice] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->button(choice)->click();
        });
    }

    QImage render(const std::string& name) {
        const std::string path = "quvelcallback2_" + name + ".png";
        // The picture goes through a PNG file in the working directory, where it stays to be
        // looked at after a failed pixel check.
        EXPECT_TRUE(platform::ui::renderToPng(fixture.window(), path));
        return QImage(QString::fromStdString(path));
    }

    void sendEvent(EventSender& sender, int32_t type, int32_t number, const std::string& name = "") {
        // A failed assertion here ends only this helper; the calling test goes on and then fails
        // at its wait for the row.
        ASSERT_TRUE(sender.send(fixture.port(), eventDatagram(type, number, name)));
    }

    MainWindowFixture fixture;
};

// The test theme gives each button and the frame a known colour, so a single pixel tells which
// part was painted there. The same places are checked at the design size and maximized.
TEST_F(MainWindowTest, PaintsFrameButtonsAndRowsNormalAndMaximized) {
    ASSERT_TRUE(fixture.open());
    EventSender sender;
    // Six types, from the lowest to 20, must all make a row, so the wait below is for six.
    for (const int32_t type : {0, 1, 2, 13, 19, 20}) {
        sendEvent(sender, type, type);
    }
    ASSERT_TRUE(fixture.waitForRows(6));
    QuvelCallback2Dlg& window = fixture.window();
    EXPECT_FALSE(window.button(Command::kRestore).isWindowVisible());

    const QImage normal = render("normal");
    ASSERT_EQ(normal.size(), QSize(640, 400));
    EXPECT_EQ(normal.pixel(100, 5), ProgramFolder::kCaptionColor);
    EXPECT_EQ(normal.pixel(1, 200), ProgramFolder::kEdgeColor);
    EXPECT_EQ(normal.pixel(639, 398), ProgramFolder::kEdgeColor);
    // Close at its layout place, the tool buttons along the bottom.
    EXPECT_EQ(normal.pixel(570, 10), ProgramFolder::buttonColor(Command::kClose));
    EXPECT_EQ(normal.pixel(20, 370), ProgramFolder::buttonColor(Command::kLive));
    EXPECT_EQ(normal.pixel(620, 10), ProgramFolder::buttonColor(Command::kToTray));

    fixture.command(Command::kMaximize);
    // Maximizing takes effect through later messages. The wait includes the new width, because the
    // positions below are computed from the enlarged window.
    ASSERT_TRUE(pumpUntil([&] { return window.widget()->isMaximized() && window.getClientRect().width() > 640; }));
    EXPECT_FALSE(window.button(Command::kMaximize).isWindowVisible());
    EXPECT_TRUE(window.button(Command::kRestore).isWindowVisible());
    const QImage maximized = render("maximized");
    // The design size is 640 by 400, so a place is moved by what the window grew. With a width of
    // 1920 the close button is looked for at 1920 - 640 + 570 = 1850, which is 70 from the right
    // edge as before.
    const int32_t width = maximized.width();
    const int32_t height = maximized.height();
    // Window buttons keep their distance from the right edge, tool buttons from the bottom.
    EXPECT_EQ(maximized.pixel(width - 640 + 570, 10), ProgramFolder::buttonColor(Command::kClose));
    EXPECT_EQ(maximized.pixel(width - 640 + 590, 10), ProgramFolder::buttonColor(Command::kRestore));
    EXPECT_EQ(maximized.pixel(20, height - 400 + 370), ProgramFolder::buttonColor(Command::kLive));
    EXPECT_GT(window.list().getWindowRect().width(), 640);

    fixture.command(Command::kRestore);
    ASSERT_TRUE(pumpUntil([&] { return !window.widget()->isMaximized(); }));
    EXPECT_TRUE(window.button(Command::kMaximize).isWindowVisible());
    EXPECT_FALSE(window.button(Command::kRestore).isWindowVisible());
}

// Both ways of changing the size are covered: the double click on the caption, and a resize that
// asks for less or more than the design size.
TEST_F(MainWindowTest, CaptionDoubleClickMaximizesAndRestoresAndTheDesignSizeIsTheLeast) {
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    const platform::ui::LPARAM caption = platform::ui::makePointLParam(300, 10);
    fixture.send(platform::ui::WM_LBUTTONDBLCLK, platform::ui::MK_LBUTTON, caption);
    ASSERT_TRUE(pumpUntil([&] { return window.widget()->isMaximized(); }));
    EXPECT_TRUE(window.button(Command::kRestore).isWindowVisible());
    fixture.send(platform::ui::WM_LBUTTONDBLCLK, platform::ui::MK_LBUTTON, caption);
    ASSERT_TRUE(pumpUntil([&] { return !window.widget()->isMaximized(); }));
    // Below the caption a double click is the client's.
    fixture.send(platform::ui::WM_LBUTTONDBLCLK, platform::ui::MK_LBUTTON, platform::ui::makePointLParam(300, 30));
    // The condition is never true, so the messages run for the whole limit. Without this wait a
    // window that maximizes late would still pass the next check.
    pumpUntil([] { return false; }, 1);
    EXPECT_FALSE(window.widget()->isMaximized());

    window.widget()->resize(300, 200);
    pumpUntil([] { return false; }, 1);
    // 300 by 200 is below the least size in both directions, and the window comes back to exactly
    // 640 by 400.
    EXPECT_EQ(window.widget()->size(), QSize(640, 400));
    window.widget()->resize(700, 450);
    ASSERT_TRUE(pumpUntil([&] { return window.getClientRect().width() == 700; }));
    // The close button keeps its distance from the right edge, the live button from the bottom.
    EXPECT_EQ(window.childRect(window.button(Command::kClose)).left, 620);
    // The window is 60 wider and 50 higher than its design size, so the close button moved from
    // 560 to 620 and the live button from 360 to 410.
    EXPECT_EQ(window.childRect(window.button(Command::kLive)).top, 410);
}

// The notification area's messages are sent directly, with the icon's id in wParam and the mouse
// event in lParam, so the test needs no real notification area.
TEST_F(MainWindowTest, TrayMessages) {
    CommandLineInfo hidden;
    hidden.windowMode = CommandLineInfo::kWindowHide;
    ASSERT_TRUE(fixture.open(hidden));
    QuvelCallback2Dlg& window = fixture.window();
    const auto tray = [&](uint32_t event) {
        return fixture.send(QuvelCallback2Dlg::WM_TRAY, QuvelCallback2Dlg::kTrayId, event);
    };
    for (const uint32_t nothing : {platform::ui::WM_LBUTTONDOWN, platform::ui::WM_LBUTTONUP,
                                   platform::ui::WM_RBUTTONDOWN, platform::ui::WM_MBUTTONUP}) {
        EXPECT_EQ(tray(nothing), 0);
        EXPECT_FALSE(window.isWindowVisible()) << nothing;
    }
    EXPECT_EQ(tray(platform::ui::WM_LBUTTONDBLCLK), 0);
    EXPECT_TRUE(window.isWindowVisible());
    // Hidden again behind the tray's back, so that the balloon click has something to show.
    window.widget()->hide();
    EXPECT_EQ(tray(platform::ui::NIN_BALLOONUSERCLICK), 0);
    EXPECT_TRUE(window.isWindowVisible());
    // The menu offers Open and Close; choosing nothing changes nothing.
    QStringList items;
    // The right click returns only when the menu has closed, so the timer has to be queued first.
    // It reads the entries while the menu is open and then closes it without a choice.
    QTimer::singleShot(100, [&items] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            items << action->text();
        }
        menu->close();
    });
    EXPECT_EQ(tray(platform::ui::WM_RBUTTONUP), 0);
    EXPECT_EQ(items, (QStringList{"Open", "Close"}));
    EXPECT_TRUE(window.isWindowVisible());
}

// The dialog is used three times: cancelled, confirmed with a new port and auto run, and confirmed
// with the same port but without auto run. A cancelled dialog must leave both the port and the
// autostart entry alone.
TEST_F(MainWindowTest, SettingsDialogRestartsTheReceiverOnlyForANewPort) {
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    const auto settings = [&](const std::wstring& port, bool autoRun, bool ok) {
        // Fills in the dialog from inside its modal loop and ends it with OK or Cancel. The values
        // are captured by copy, and the command below returns once the dialog has closed.
        QTimer::singleShot(0, [port, autoRun, ok] {
            auto* dialog = dynamic_cast<SetupDlg*>(platform::ui::CWnd::fromWidget(QApplication::activeModalWidget()));
            ASSERT_NE(dialog, nullptr);
            dialog->setDlgItemText(SetupDlg::kPortEdit, port);
            static_cast<platform::ui::CButton*>(dialog->getDlgItem(SetupDlg::kAutoRunCheck))
                ->setCheck(autoRun ? platform::ui::BST_CHECKED : platform::ui::BST_UNCHECKED);
            platform::ui::sendMessage(dialog->handle(), WM_COMMAND, ok ? platform::ui::IDOK : platform::ui::IDCANCEL, 0);
        });
        fixture.command(Command::kSettings);
    };
    // The fixture sets XDG_CONFIG_HOME to this folder, so the autostart entry is written here and
    // not into the real user's session.
    const std::string entry = fixture.home() + "/config/autostart/QUVEL.desktop";
    // Gives a port from 1500 to 31499, which the dialog accepts: 45000 becomes 15000 + 1500 =
    // 16500. The result can never equal the fixture's port, so the first confirmed dialog is a
    // real change.
    const std::wstring samePort = std::to_wstring(fixture.port() % 30000 + 1500);
    // Ports of the test are free ones above 32000; the dialog takes only 1500 to 32000.
    settings(samePort, true, false);
    EXPECT_EQ(window.server().getPort(), fixture.port());
    EXPECT_FALSE(std::filesystem::exists(entry));

    settings(samePort, true, true);
    EXPECT_EQ(window.server().getPort(), std::stoi(samePort));
    EXPECT_EQ(Setup::getInstance()->getInt("callback/Port", 0), std::stoi(samePort));
    EXPECT_TRUE(Setup::getInstance()->getBool("callback/AutoRunnable", false));
    EXPECT_TRUE(std::filesystem::exists(entry));

    // Only the check box differs from the run before: the entry goes and the receiver stays on its
    // port.
    settings(samePort, false, true);
    EXPECT_EQ(window.server().getPort(), std::stoi(samePort));
    EXPECT_FALSE(Setup::getInstance()->getBool("callback/AutoRunnable", true));
    EXPECT_FALSE(std::filesystem::exists(entry));
}

// Writing the setting and telling the window are two steps: the batch stores the language, and
// WM_SETUP_CHANGED with kLanguageChanged in lParam makes the open window take it up.
TEST_F(MainWindowTest, LanguageChangeRetitlesTheColumns) {
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    // Asks the Qt model behind the list, so the check sees the heading the view really shows.
    const auto heading = [&](int column) {
        auto* view = qobject_cast<QTableView*>(window.list().widget());
        return view->model()->headerData(column, Qt::Horizontal).toString().toStdWString();
    };
    EXPECT_EQ(heading(2), L"Date/Time");
    {
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt("display/Language", 1042);
        batch.commit(0);
    }
    fixture.send(QuvelCallback2Dlg::WM_SETUP_CHANGED, 0, QuvelCallback2Dlg::kLanguageChanged);
    // Only a difference from the English text is asked for here; the toolbar test compares exact
    // translations.
    EXPECT_NE(heading(2), L"Date/Time");
    EXPECT_NE(heading(0), L"Address");
}

TEST_F(MainWindowTest, EveryToolbarButtonNamesItselfInTheLanguage) {
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    const auto tips = [&] {
        std::vector<std::wstring> texts;
        // Walks the command ids from kToTray to kSettings, so the nine ids must follow one another
        // without a gap and the texts below stand in the order of the ids.
        for (uint32_t command = QuvelCallback2Dlg::kToTray; command <= QuvelCallback2Dlg::kSettings; ++command) {
            texts.push_back(window.button(command).widget()->toolTip().toStdWString());
        }
        return texts;
    };
    EXPECT_EQ(tips(), (std::vector<std::wstring>{L"Minimize", L"Maximize", L"Restore", L"Close", L"Remote live",
                                                 L"Remote playback", L"Clear", L"Log", L"Setup"}));
    {
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt("display/Language", 1042);
        batch.commit(0);
    }
    fixture.send(QuvelCallback2Dlg::WM_SETUP_CHANGED, 0, QuvelCallback2Dlg::kLanguageChanged);
    const std::vector<std::wstring> korean = tips();
    // Index 4 is the live button and index 6 the clear button, counted from kToTray as 0.
    EXPECT_EQ(korean[4], L"원격 라이브");
    EXPECT_EQ(korean[6], L"지우기");
    for (const std::wstring& tip : korean) EXPECT_FALSE(tip.empty());
}

// Runs the paint code on the default theme instead of the test's coloured one. The theme is put
// into the program folder before the window is made.
TEST_F(MainWindowTest, PaintsWithTheDefaultTheme) {
    fixture.folder().useDefaultTheme();
    ASSERT_TRUE(fixture.open());
    EventSender sender;
    for (const int32_t type : {3, 5, 8, 11, 17}) {
        sendEvent(sender, type, type);
    }
    ASSERT_TRUE(fixture.waitForRows(5));
    fixture.window().list().setItemState(1, platform::ui::LVIS_SELECTED, platform::ui::LVIS_SELECTED);
    // The live button becomes enabled for a selected row. The wait lets that happen before the
    // picture is taken; its result is not checked.
    pumpUntil([&] { return fixture.window().button(Command::kLive).isWindowEnabled(); });
    // The window takes its size from the theme: 800 by 603 here, 640 by 400 with the test theme.
    EXPECT_EQ(render("default_theme").size(), QSize(800, 603));
}

// The shown event id is the sent number plus one, so the event sent as 5001 is awaited as 5002. In
// all 1002 events are shown, and the list holds 1000 of them.
TEST_F(MainWindowTest, ListsEventsNewestFirstUpToAThousand) {
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    EventSender sender("127.0.0.2");
    for (int32_t number = 1; number <= 1001; ++number) {
        sendEvent(sender, number % 20, number);
        // Waiting at every hundredth event keeps the sender from running far ahead of the window.
        // The last wait is for 1000, the most the list holds; a wait for more rows could not
        // succeed.
        if (number % 100 == 0) {
            ASSERT_TRUE(fixture.waitForRows(number));
        }
    }
    sendEvent(sender, 100, 5000);
    sendEvent(sender, 20, 5001);
    ASSERT_TRUE(pumpUntil([&] { return window.recordAt(0) && window.recordAt(0)->eventID == 5002; }));
    ASSERT_EQ(window.list().getItemCount(), 1000);
    // Type 20: no text, image 0; type 100 never shows; the oldest two went.
    EXPECT_EQ(window.list().getItemText(0, 3), L"");
    EXPECT_EQ(window.recordAt(1)->eventID, 1002);
    // Below the top row, row r holds the event sent as 1002 - r. Row 999 is therefore number 3
    // with id 4, and numbers 1 and 2 have been pushed out.
    EXPECT_EQ(window.recordAt(999)->eventID, 4);
    EXPECT_EQ(window.list().getItemText(1, 1), L"Gate 1001");
    // 1001 % 20 is 1, so this row must carry the text of type 1.
    EXPECT_EQ(window.list().getItemText(1, 3), eventTypeText(1));
    EXPECT_EQ(window.list().getItemText(1, 0), L"10.0.0.20");

    // Every shown event is in the log, the dropped type is not.
    pumpUntil([] { return false; }, 1);
    const std::string log = CallbackLogger::logPath();
    // The logger closes its database before the shell reads it. The path is fetched beforehand.
    CallbackLogger::getInstance()->close();
    // The list's limit does not apply to the log: the 1001 numbered events and the one of type 20
    // are all there.
    EXPECT_EQ(sqliteShell(log, "SELECT count(*) FROM logs;"), "1002\n");
    EXPECT_EQ(sqliteShell(log, "SELECT count(*) FROM logs WHERE eventType >= 100;"), "0\n");
}

// A burst sent as fast as one sender can: every event reaches the log. The sender keeps less than what the
// socket's buffer holds ahead of the window (about 10,000 small datagrams at the system's largest buffer,
// which the receiver asks for): a receiver that the machine's load holds back for a moment then loses
// nothing to the buffer, and what the test checks is the path from the socket to the log, not the
// scheduler. In a sanitizer build the receiver's instrumented code is slower per datagram than the sender,
// whose cost lies in the uninstrumented system.
TEST_F(MainWindowTest, ABurstOfFiftyThousandEventsLosesNone) {
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    constexpr int32_t kBurst = kSanitizerBuild ? 8000 : 50000;
    constexpr int32_t kAhead = 3000;
    // The datagrams are built before the thread starts, so that the thread spends its time on
    // sending.
    std::vector<std::string> datagrams;
    for (int32_t number = 1; number <= kBurst; ++number) {
        datagrams.push_back(eventDatagram(1, number));
    }
    std::atomic<int32_t> refused{0};
    std::mutex mutex;
    std::condition_variable progressed;
    // Both this and the stop flag are shared with the sending thread and touched only under the
    // mutex.
    int32_t shown = 0;
    bool stopped = false;
    std::thread burst([&] {
        EventSender sender;
        for (int32_t number = 1; number <= kBurst; ++number) {
            if (number % kAhead == 0) {
                std::unique_lock<std::mutex> lock(mutex);
                // At number 6000 the sender waits until 3000 is shown, then goes on up to 8999. So
                // fewer than 6000 events are ever under way. At number 3000 it passes at once,
                // since 0 is enough.
                progressed.wait(lock, [&] { return stopped || shown >= number - kAhead; });
            }
            refused += sender.send(fixture.port(), datagrams[static_cast<size_t>(number - 1)]) ? 0 : 1;
        }
    });
    // The event number shown first is the last received (one more than its place in the burst).
    const bool last = pumpUntil([&] {
        // Turns the newest row's id back into the number sent; with no row yet it is 0. One sender
        // numbers its events in order, so this tells how far the window has come.
        const int32_t latest = window.recordAt(0) ? window.recordAt(0)->eventID - 1 : 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            shown = latest;
        }
        progressed.notify_one();
        return latest == kBurst;
    }, 60);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // If the wait above ran out, the sender may still be waiting for progress that never
        // comes. The flag releases it, and without it the join below would hang.
        stopped = true;
    }
    progressed.notify_one();
    // The thread is joined before any assertion can leave the test, because destroying a thread
    // that is still joinable ends the whole program.
    burst.join();
    EXPECT_EQ(refused, 0);
    ASSERT_TRUE(last);
    EXPECT_EQ(window.droppedEvents(), 0u);
    // Each event is logged before it is shown.
    const std::string log = CallbackLogger::logPath();
    CallbackLogger::getInstance()->close();
    EXPECT_EQ(sqliteShell(log, "SELECT count(*) FROM logs;"), std::to_string(kBurst) + "\n");
}

// Each step waits for its row before the clock is moved on, so every event is handled at the tick
// meant for it.
TEST_F(MainWindowTest, SoundsAtMostEveryTwoSecondsAndBalloonsOnlyWhileHidden) {
    CommandLineInfo hidden;
    hidden.windowMode = CommandLineInfo::kWindowHide;
    ASSERT_TRUE(fixture.open(hidden));
    QuvelCallback2Dlg& window = fixture.window();
    EXPECT_FALSE(window.isWindowVisible());
    EventSender sender;
    sendEvent(sender, 1, 1);
    ASSERT_TRUE(fixture.waitForRows(1));
    // 1500 ticks after the first sound the second event stays silent. The third comes 1000 later,
    // 2500 after that sound, and is heard, although it follows the silent event by less than two
    // seconds.
    gTicks += 1500;
    sendEvent(sender, 1, 2);
    ASSERT_TRUE(fixture.waitForRows(2));
    EXPECT_EQ(window.soundCount(), 1);
    gTicks += 1000;
    sendEvent(sender, 1, 3);
    ASSERT_TRUE(fixture.waitForRows(3));
    EXPECT_EQ(window.soundCount(), 2);
    // Balloons have no such interval: each of the three events made one while the window was
    // hidden.
    EXPECT_EQ(window.balloonCount(), 3);

    fixture.command(Command::kMenuOpen);
    ASSERT_TRUE(window.isWindowVisible());
    gTicks += 5000;
    sendEvent(sender, 1, 4);
    ASSERT_TRUE(fixture.waitForRows(4));
    EXPECT_EQ(window.soundCount(), 3);
    // With the window visible the fourth event still sounds but adds no balloon.
    EXPECT_EQ(window.balloonCount(), 3);
}

TEST_F(MainWindowTest, HiddenWindowRefusesToBeShownByTheChannelUntilOpened) {
    CommandLineInfo hidden;
    hidden.windowMode = CommandLineInfo::kWindowHide;
    ASSERT_TRUE(fixture.open(hidden));
    QuvelCallback2Dlg& window = fixture.window();
    // The request itself reaches the window and succeeds; what must not follow is the window
    // appearing, so the messages are given time to run before the check.
    ASSERT_TRUE(platform::ui::WindowChannel::requestShow(QuvelCallback2Dlg::kClassName));
    pumpUntil([] { return false; }, 1);
    EXPECT_FALSE(window.isWindowVisible());
    fixture.command(Command::kMenuOpen);
    fixture.command(Command::kToTray);
    // Without a notification area the window only minimises, or it could never come back.
    EXPECT_EQ(window.isShown(), !platform::ui::TrayIcon::isAvailable());
}

// Sends the notice through the window channel, as another program would, first with the port
// unchanged and then with a new one.
TEST_F(MainWindowTest, SetupChangedKeepsOrMovesTheReceiver) {
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    auto sendSetupChanged = [&](uint32_t flags) {
        std::atomic<bool> done{false};
        std::optional<platform::ui::LRESULT> result;
        // The channel's call waits for the window's answer, and the window lives on this thread.
        // The call is therefore made from a second thread while this one keeps handling messages;
        // the result is read only after the join.
        std::thread sender([&] {
            result = platform::ui::WindowChannel::send(QuvelCallback2Dlg::kClassName,
                                                       QuvelCallback2Dlg::WM_SETUP_CHANGED, 0, flags);
            done = true;
        });
        pumpUntil([&] { return done.load(); });
        sender.join();
        return result;
    };
    EventSender sender;
    // An empty result never equals 0, so this also fails when the channel delivered no answer.
    ASSERT_EQ(sendSetupChanged(0), platform::ui::LRESULT(0));
    EXPECT_EQ(window.server().getPort(), fixture.port());
    sendEvent(sender, 1, 1);
    ASSERT_TRUE(fixture.waitForRows(1));

    const uint16_t newPort = MainWindowFixture::freePort();
    {
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt("callback/Port", newPort);
        batch.commit(0);
    }
    // The flag names only the display, yet the receiver moves: the new port is taken up whatever
    // flag came with the notice.
    ASSERT_EQ(sendSetupChanged(QuvelCallback2Dlg::kDisplayChanged), platform::ui::LRESULT(0));
    EXPECT_EQ(window.server().getPort(), newPort);
    // Number 2 goes to the old port, which must no longer be heard. Number 3 goes to the new one
    // and arrives as id 4, so two rows remain, those of numbers 1 and 3.
    sendEvent(sender, 1, 2);
    ASSERT_TRUE(sender.send(newPort, eventDatagram(1, 3)));
    ASSERT_TRUE(pumpUntil([&] { return window.recordAt(0)->eventID == 4; }));
    EXPECT_EQ(window.list().getItemCount(), 2);
}

TEST_F(MainWindowTest, AFailedLogWriteKeepsTheRowAndGoesToTheDebugOutput) {
    ASSERT_TRUE(fixture.open());
    EventSender sender;
    sendEvent(sender, 1, 1);
    ASSERT_TRUE(fixture.waitForRows(1));
    // The first row must be in the file before the table is dropped, or its own write could be the
    // one that fails.
    ASSERT_TRUE(pumpUntil([] {
        return sqliteShell(CallbackLogger::logPath(), "SELECT count(*) FROM logs;") == "1\n";
    }));
    sqliteShell(CallbackLogger::logPath(), "DROP TABLE logs;");
    // Made before the event is sent, so that the message of the failed write cannot come too early
    // to be caught.
    DebugCapture debug;
    sendEvent(sender, 2, 2);
    ASSERT_TRUE(fixture.waitForRows(2));
    ASSERT_TRUE(pumpUntil([&] { return debug.contains("CALLBACK: log write failed"); })) << debug.text();
    EXPECT_TRUE(fixture.window().isWindowVisible());
}

// A log that another connection holds is written once it lets go: no row is lost, and the rows held
// back are written once, not again with the next event.
TEST_F(MainWindowTest, ALogHeldByAnotherConnectionGetsTheRowsAfterwards) {
    ASSERT_TRUE(fixture.open());
    EventSender sender;
    sendEvent(sender, 1, 1);
    ASSERT_TRUE(fixture.waitForRows(1));
    ASSERT_TRUE(pumpUntil([] {
        return sqliteShell(CallbackLogger::logPath(), "SELECT count(*) FROM logs;") == "1\n";
    }));
    Database holder;
    holder.open(CallbackLogger::logPath(), 0, false);
    // An exclusive transaction keeps the logger's connection from writing until the COMMIT below.
    holder.execute("BEGIN EXCLUSIVE;");
    DebugCapture debug;
    sendEvent(sender, 2, 2);
    sendEvent(sender, 3, 3);
    ASSERT_TRUE(fixture.waitForRows(3));
    // The message proves that a write was tried while the lock was held. Committing earlier could
    // let the rows through without the case ever arising.
    ASSERT_TRUE(pumpUntil([&] { return debug.contains("CALLBACK: log write failed"); })) << debug.text();
    holder.execute("COMMIT;");
    holder.close();
    // No new event is sent before this, so the rows held back have to be written without one to
    // prompt it.
    ASSERT_TRUE(pumpUntil([] {
        return sqliteShell(CallbackLogger::logPath(), "SELECT count(*) FROM logs;") == "3\n";
    }));
    sendEvent(sender, 4, 4);
    ASSERT_TRUE(pumpUntil([] {
        // Asks for at least four, so that rows written twice end the wait too and are then shown
        // by the exact comparison.
        return sqliteShell(CallbackLogger::logPath(), "SELECT count(*) >= 4 FROM logs;") == "1\n";
    }));
    EXPECT_EQ(sqliteShell(CallbackLogger::logPath(), "SELECT eventType FROM logs ORDER BY id;"), "1\n2\n3\n4\n");
}

// Goes through the three cases in turn: an empty list, the answer No and the answer Yes. Clearing
// empties the list and disables the live button, while both events stay in the log.
TEST_F(MainWindowTest, ClearAsksAndKeepsTheLog) {
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    // With no rows nothing is asked.
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        // No box is expected, so its absence is not an error here. If one did open, this would
        // answer it, as the command would otherwise block.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(QMessageBox::Yes)->click();
        }
    });
    fixture.command(Command::kClear);
    // Lets the timer above fire now. Left pending, it could go off in the next question and answer
    // it with Yes.
    pumpUntil([] { return false; }, 1);
    EXPECT_FALSE(asked);

    EventSender sender;
    sendEvent(sender, 1, 1);
    sendEvent(sender, 2, 2);
    ASSERT_TRUE(fixture.waitForRows(2));
    answer(QMessageBox::No);
    fixture.command(Command::kClear);
    EXPECT_EQ(window.list().getItemCount(), 2);
    answer(QMessageBox::Yes);
    fixture.command(Command::kClear);
    EXPECT_EQ(window.list().getItemCount(), 0);
    EXPECT_FALSE(window.button(Command::kLive).isWindowEnabled());
    pumpUntil([] { return false; }, 1);
    const std::string log = CallbackLogger::logPath();
    CallbackLogger::getInstance()->close();
    EXPECT_EQ(sqliteShell(log, "SELECT count(*) FROM logs;"), "2\n");
}

// The answer is No, so the window must still be there for the key checks that follow.
TEST_F(MainWindowTest, CloseAsksOnceAndEnterOrEscapeDoNothing) {
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    int32_t questions = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ++questions;
        // A second close request and the tray menu while the question is open do nothing.
        fixture.command(Command::kClose);
        fixture.send(QuvelCallback2Dlg::WM_TRAY, QuvelCallback2Dlg::kTrayId, platform::ui::WM_RBUTTONUP);
        // The open question must still be the active modal widget, which shows that neither
        // request put a second box over it.
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        box->button(QMessageBox::No)->click();
    });
    fixture.command(Command::kClose);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(window.isWindowVisible());
    for (const uint32_t key : {platform::ui::VK_RETURN, platform::ui::VK_ESCAPE, platform::ui::VK_SPACE}) {
        fixture.send(platform::ui::WM_KEYDOWN, key, 1);
    }
    EXPECT_TRUE(window.isWindowVisible());
}

// Writes an event into the block used for dragging and reads it back through ConnectionItem, so
// the writing and the reading side have to agree on the layout.
TEST_F(MainWindowTest, DragBlockReadsBackAsTheEventsSiteAndTime) {
    CallbackLog event;
    event.dvrName = "";
    event.siteAddress = "10.0.0.20";
    event.sitePort = 10101;
    event.dateTime = DateTime(2018, 2, 21, 10, 25, 10, 0);
    std::vector<uint8_t> block = EventHandOver::dragBlockOf(event);
    Buffer buffer(block.data(), static_cast<int32_t>(block.size()), 2);
    // The value does not fit a signed 32-bit number, so it is compared as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(buffer.getInt32At(0)), 0xFF4B0082u);
    EXPECT_EQ(buffer.getInt32At(4), 3);
    ConnectionItem holder;
    ASSERT_TRUE(ConnectionItem::readFrom(buffer, holder));
    // The cast gives null for any other kind of item, so the check below also confirms the kind
    // that was written.
    auto* item = dynamic_cast<ConnectionCallbackItem*>(holder.getItem());
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->site().getName(), "Callback");
    EXPECT_EQ(item->site().getAddress(), "10.0.0.20");
    EXPECT_EQ(item->site().getLivePort(), 10101);
    // The block's three ports follow from the event's single one: live is 10101 itself, playback
    // one more and setup two more.
    EXPECT_EQ(item->site().getPlaybackPort(), 10102);
    EXPECT_EQ(item->site().getSetupPort(), 10103);
    EXPECT_TRUE(item->time() == event.dateTime);
}

} // namespace

namespace {

TEST(MainWindowStartTest, AnAppIniWithoutLanguageEndsWithTheFatalErrorBox) {
    MainWindowFixture fixture(false);
    std::wstring text;
    QTimer::singleShot(0, [&text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text().toStdWString();
        box->buttons().front()->click();
    });
    // open() blocks in the error box until the timer above has read and closed it, then reports
    // the failure.
    EXPECT_FALSE(fixture.open());
    EXPECT_EQ(text, L"A fatal error has occurred during initialization.\r\n"
                    L"Please reinstall this product if this problem persists.\r\n\r\n"
                    L"ERROR: No system file found or may be corrupted.");
    // The window object stays in the fixture after a failed open, so it can still be asked.
    EXPECT_FALSE(fixture.window().isWindowVisible());
}

// Uses run() instead of open(), because the test covers the whole life of the window: started
// hidden, asked to close, and ended by the answer Yes.
TEST(MainWindowStartTest, TheHideSwitchKeepsTheWindowHiddenUntilTheUserClosesIt) {
    MainWindowFixture fixture;
    CommandLineInfo switches;
    switches.parse({"/WINDOW:HIDE"});
    // Starts as true, so a step that was never called fails the check at the end.
    bool wasVisible = true;
    std::wstring question;
    fixture.run(switches, [&] {
        wasVisible = fixture.window().isWindowVisible();
        // Queued inside the step and ahead of the close command, which blocks in its question
        // until this timer answers it.
        QTimer::singleShot(0, [&question] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            question = box->text().toStdWString();
            box->button(QMessageBox::Yes)->click();
        });
        fixture.command(QuvelCallback2Dlg::kMenuClose);
    });
    EXPECT_FALSE(wasVisible);
    EXPECT_EQ(question, L"Do you want to close the program?");
    // run() has returned and the window is destroyed, but its object still exists and reports no
    // handle.
    EXPECT_EQ(fixture.window().getSafeHwnd(), 0u);
}

// The type is written ::Setup in the body because the test base class of GoogleTest has a member
// named Setup, which would hide it.
TEST(MainWindowStartTest, SettingsAreCopiedOnTheFirstStartOnly) {
    MainWindowFixture fixture;
    ASSERT_TRUE(fixture.open());
    EXPECT_EQ(fixture.window().server().getPort(), fixture.port());
    fixture.close();
    // A later installation ships other settings: the user's copy stays.
    ::Setup& setup = *::Setup::getInstance();
    setup.open(fixture.folder().file("setup.db"));
    {
        SetupBatch batch(setup);
        // The shipped port has to differ from the user's, or the check would prove nothing. It is
        // 20000, or 20001 if the fixture happens to use 20000.
        batch.database().setInt("callback/Port", fixture.port() == 20000 ? 20001 : 20000);
        batch.commit(0);
    }
    setup.close();
    ASSERT_TRUE(fixture.open());
    EXPECT_EQ(fixture.window().server().getPort(), fixture.port());
}

// A monitor that does not exist must not keep the window from opening or from being maximized.
TEST(MainWindowStartTest, MaximizedOnTheOnlyMonitorWhenAskedForTheSecondary) {
    MainWindowFixture fixture;
    CommandLineInfo switches;
    switches.windowMode = CommandLineInfo::kWindowMax;
    switches.monitor = CommandLineInfo::kSecondary;
    ASSERT_TRUE(fixture.open(switches));
    EXPECT_TRUE(fixture.window().widget()->isMaximized());
    EXPECT_TRUE(fixture.window().button(QuvelCallback2Dlg::kRestore).isWindowVisible());
}

// Registered a second time with two offscreen screens; skipped on one.
TEST(MainWindowScreensTest, SecondaryMonitorCentresTheWindowThere) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) {
        GTEST_SKIP() << "one screen";
    }
    MainWindowFixture fixture;
    CommandLineInfo switches;
    switches.monitor = CommandLineInfo::kSecondary;
    ASSERT_TRUE(fixture.open(switches));
    const QRect side = screens.at(1)->availableGeometry();
    const QRect frame = fixture.window().widget()->geometry();
    EXPECT_EQ(frame.size(), QSize(640, 400));
    // Halving both centres forgives the odd pixel from rounding: 1118 and 1119 both give 559.
    EXPECT_EQ(frame.center().x() / 2, side.center().x() / 2);
    EXPECT_TRUE(side.contains(frame));
}

} // namespace

TEST_F(MainWindowTest, TheTitleNamesTheProgramInTheLanguageAndTheCaptionBandShowsIt) {
    fixture.folder().useDefaultTheme();
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    // Light text on the dark band: pixels of the band's left half far brighter than the band.
    const auto titlePixels = [&](const std::string& name) {
        const QImage picture = render(name);
        int count = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < picture.width() / 2; ++x) {
                // value() is the brightest of the three colour channels, so dark pixels of the
                // band do not count. Only the left half of the top 24 rows is searched, which
                // leaves out the window buttons on the right.
                count += picture.pixelColor(x, y).value() > 200;
            }
        }
        return count;
    };
    EXPECT_EQ(window.getWindowText(), L"QUVEL - Event notification");
    EXPECT_GT(titlePixels("title_en"), 100);
    {
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt("display/Language", 1042);
        batch.commit(0);
    }
    fixture.send(QuvelCallback2Dlg::WM_SETUP_CHANGED, 0, QuvelCallback2Dlg::kLanguageChanged);
    EXPECT_EQ(window.getWindowText(), L"QUVEL - 이벤트 알림");
    EXPECT_GT(titlePixels("title_ko"), 100);
}

// The language is changed in the open window, and the next question must already use it for its
// buttons as well.
TEST_F(MainWindowTest, TheQuestionsButtonsSpeakTheLanguage) {
    ASSERT_TRUE(fixture.open());
    QuvelCallback2Dlg& window = fixture.window();
    EventSender sender;
    sendEvent(sender, 1, 1);
    ASSERT_TRUE(fixture.waitForRows(1));
    {
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt("display/Language", 1042);
        batch.commit(0);
    }
    fixture.send(QuvelCallback2Dlg::WM_SETUP_CHANGED, 0, QuvelCallback2Dlg::kLanguageChanged);
    QStringList buttons;
    QTimer::singleShot(0, [&buttons] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->grab().save(QStringLiteral("quvelcallback2_clear_question_ko.png"));
        // The texts are taken while the box is open, since it exists only during the command.
        // Answering No leaves the row in place for the last check.
        buttons << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
        box->button(QMessageBox::No)->click();
    });
    fixture.command(Command::kClear);
    EXPECT_EQ(buttons, QStringList({QString::fromUtf8("예"), QString::fromUtf8("아니요")}));
    EXPECT_EQ(window.list().getItemCount(), 1);
}

// The receiver's thread writes the events to the log itself: they are stored while the window's thread is
// busy, and its list shows them once it runs again.
TEST_F(MainWindowTest, EventsReachTheLogWhileTheWindowsThreadIsBusy) {
    ASSERT_TRUE(fixture.open());
    EventSender sender;
    sendEvent(sender, 1, 1);
    sendEvent(sender, 2, 2);
    // This thread is the window's: it runs no message until both rows are in the file.
    CallbackLogger& logger = *CallbackLogger::getInstance();
    const auto stored = [&] {
        // The receiver's thread writes to the logger at the same time, so its row count is read
        // under its mutex.
        MutexLock lock(logger.mutex());
        return logger.rowCount() == 2;
    };
    // A plain loop with its own deadline stands here because pumpUntil() would run the window's
    // messages, and the window has to stay busy for this test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stored() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(stored());
    // Both events are stored, yet the list is empty: it fills only from messages, which
    // waitForRows() below lets through.
    EXPECT_EQ(fixture.window().list().getItemCount(), 0);
    ASSERT_TRUE(fixture.waitForRows(2));
    EXPECT_EQ(sqliteShell(CallbackLogger::logPath(), "SELECT count(*) FROM logs;"), "2\n");
}
