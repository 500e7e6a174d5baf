// The real application in playback: a command-line site on the simulated playback recorder found through the
// calendar search panel, a click in the time table, the go-to dialog, the playback buttons and the
// disconnection; a backup file opened by its path and played across midnight.
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "fixtures/ProgramFixture.h"
#include "fixtures/PanelFixture.h"
#include "tests/reelwick/PlayerStorage.h"
#include "uikit/AppConstants.h"
#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupDatabase.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/com/Date.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "support/recorder/PlaybackRecorder.h"
#include "uikit/CalendarDayButton.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"
#include "zezoz2/panels/search/GotoTimeDialog.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

using platform::gfx::CRect;
using platform::gfx::CSize;
namespace Layout = zezoz2::MainWindowLayout;

namespace {

Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

CalendarSearchPanel& panel() {
    return *mainWindow().calendarPanel();
}

void command(uint32_t id) {
    platform::ui::sendMessage(mainWindow().getSafeHwnd(), platform::ui::WM_COMMAND, id, 0);
}

void click(platform::ui::CWnd& control, QPoint at = QPoint()) {
    QWidget* widget = control.widget();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
}

// Clicks in a camera's row (0 to 15) of the time table at the time.
void clickRow(int32_t camera, const Time& time) {
    TimeTable& table = panel().timeTable();
    const int32_t y = table.headerHeight() + TimeTable::kBandHeight + camera * TimeTable::kRowHeight +
                      TimeTable::kRowHeight / 2;
    click(table, QPoint(table.xOfTime(time), y));
}

// The calendar's button of the day of the month shown.
platform::ui::CWnd& dayButton(int32_t day) {
    for (int32_t index = 0;; ++index) {
        if (CalendarDayButton* button = panel().calendar().dayButton(index); button->getDay() == day) {
            return *button;
        }
    }
}

bool near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 60) {
            return false;
        }
    }
    return true;
}

// The middle of tile t of an n x n layout, below its title.
uint32_t tileColour(const QImage& image, int32_t tile, int32_t n) {
    const CRect viewer = Layout::viewerRect(*OemIdentifier::getInstance()->getLnf(), CSize(image.width(), image.height()),
                                            {mainWindow().isLeftPanelShown(), mainWindow().isRightPanelShown()});
    const int width = viewer.width() / n, height = viewer.height() / n;
    return image.pixel(viewer.left + (tile % n) * width + width / 2, viewer.top + (tile / n) * height + height / 3) &
           0xFFFFFF;
}

constexpr uint32_t kNone = 0xFFFFFFFF;

// Waits until the first tiles of the n x n layout show the colours (kNone: any).
bool tilesShow(const std::vector<uint32_t>& colours, int32_t n, const std::string& png) {
    QImage image;
    const bool shown = pumpUntil([&] {
        image = mainWindow().widget()->grab().toImage();
        for (size_t tile = 0; tile < colours.size(); ++tile) {
            if (colours[tile] != kNone && !near(tileColour(image, static_cast<int32_t>(tile), n), colours[tile])) {
                return false;
            }
        }
        return true;
    });
    image.save(QString::fromStdString(png));
    return shown;
}

class MainWindowPlaybackTest : public ProgramFixture {
protected:
    explicit MainWindowPlaybackTest(playbackrecording::Recording recording = playbackrecording::Recording::coloured())
        : _recorder(std::move(recording)) {}

    std::vector<std::string> commandLine(const std::vector<std::string>& more = {}) {
        std::string secret = passwordArgument("1234");
        secret.replace(0, std::string("/passwdfd:").size(), "/sitepasswdfd:");
        std::vector<std::string> arguments{"/service:playback", "/sitename:Front", "/siteaddr:127.0.0.1",
                                           "/siteport:" + std::to_string(_recorder.port()), "/siteuser:admin",
                                           secret};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    // Whether the time table's cursor is past the time.
    static bool cursorAfter(const Time& time) {
        const Time cursor = panel().timeTable().cursor;
        return cursor.getWord() != Time::kInvalidWord && time < cursor;
    }

    // Connected, its storage chosen, and the calendar search open with the calendar and its day's table in.
    static bool openCalendar(const Date& selected) {
        if (!pumpUntil([] { return mainWindow().connectionState() == Zezoz2Dlg::kConnected; })) {
            return false;
        }
        return pumpUntil([&] {
            return panel().calendar().getSelectedDate() == selected && !panel().timeTable().rows().empty() &&
                   panel().isWindowVisible();
        });
    }

    PlaybackRecorder _recorder;
};

TEST_F(MainWindowPlaybackTest, ACommandLineSiteIsFoundByDayAndTimeAndPlayedWithTheButtons) {
    const auto& colours = playbackrecording::Recording::kCameraColours;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    CRect goToPlace, viewerPlace;
    Time goToOpenedAt, playedWhenOpened;
    _driver.dialog<GotoTimeDialog>([&](GotoTimeDialog& dialog) {
        goToOpenedAt = dialog.time;
        playedWhenOpened = panel().timeTable().cursor;
        dialog.widget()->grab().save(QString::fromStdString(pngPath("GoToTimeAtThePlayedPosition")));
        goToPlace = dialog.getWindowRect();
        viewerPlace = platform::ui::CWnd::fromHandle(mainWindow().control().window())->getWindowRect();
        auto* edit = qobject_cast<QDateTimeEdit*>(dialog.picker().widget());
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(edit, "100003");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    bool walked = false;
    const auto walk = [&] {
        Zezoz2Dlg& window = mainWindow();
        ASSERT_TRUE(openCalendar(Date(2024, 3, 7)));
        EXPECT_EQ(panel().calendar().getYear(), 2024);
        EXPECT_EQ(panel().calendar().getMonth(), 3);
        EXPECT_EQ(panel().calendar().getRecordedDays(), (std::set<Date>{Date(2024, 3, 5), Date(2024, 3, 7)}));
        // The band and cameras 1 to 4.
        EXPECT_EQ(panel().timeTable().rows().size(), 5u);
        // No stored site and 8 cameras: 9 tiles; the last recording on them.
        EXPECT_EQ(window.screenLayout(), 2);
        EXPECT_EQ(window.playbackCameraCount(), 8);
        // The jump backward from the end lands on the last key frame: camera 4's.
        EXPECT_TRUE(tilesShow({kNone, kNone, kNone, colours[3]}, 3, pngPath("MainWindowPlaybackLast")));

        // Day 5, then camera 2's row at 14:00: section 2 is played from there.
        click(dayButton(5));
        ASSERT_TRUE(pumpUntil([&] {
            return panel().calendar().getSelectedDate() == Date(2024, 3, 5) &&
                   panel().timeTable().rows().count(1) && panel().calendar().isWindowEnabled();
        }));
        ASSERT_TRUE(pumpUntil([&] { return panel().timeTable().sections().count(2) != 0; }));
        clickRow(1, Time(14, 0, 0, 0));
        EXPECT_EQ(panel().timeTable().selectedCamera, 1);
        EXPECT_EQ(panel().timeTable().selectedSection, 2u);
        ASSERT_TRUE(pumpUntil([&] { return cursorAfter(Time(13, 59, 59, 0)); }));
        // Forward from 14:00:00: the section's first key frame, camera 1's.
        EXPECT_TRUE(tilesShow({colours[0]}, 3, pngPath("MainWindowPlaybackClicked")));

        // Go to 10:00:03, typed in the dialog.
        // Typed in the 24-hour format (the 12-hour one is the dialog's own test).
        AppConstants::getInstance()->setTimeFormatId(1);
        EXPECT_TRUE(panel().button(CalendarSearchPanel::kGoToTimeButton).isWindowEnabled());
        platform::ui::sendMessage(panel().getSafeHwnd(), platform::ui::WM_COMMAND, CalendarSearchPanel::kGoToTimeButton, 0);
        AppConstants::getInstance()->setTimeFormatId(0);
        EXPECT_TRUE(_driver.dialogsDone());
        // Opened at the position being played (after 14:00 on camera 2's row), not at the clock's time.
        EXPECT_TRUE(Time(13, 59, 59, 0) < playedWhenOpened);
        EXPECT_EQ(goToOpenedAt, Time(playedWhenOpened.getHour(), playedWhenOpened.getMinute(),
                                     playedWhenOpened.getSecond(), 0));
        // Opened over the viewer's middle, not at the window's corner.
        EXPECT_LE(std::abs(goToPlace.centerPoint().x - viewerPlace.centerPoint().x), 1);
        EXPECT_LE(std::abs(goToPlace.centerPoint().y - viewerPlace.centerPoint().y), 1);
        EXPECT_EQ(window.gotoMoment(), DateTime(Date(2024, 3, 5), Time(10, 0, 3, 0)))
            << window.gotoMoment().getHour() << ":" << window.gotoMoment().getMinute() << ":"
            << window.gotoMoment().getSecond();
        ASSERT_TRUE(pumpUntil([&] { return panel().timeTable().cursor == Time(10, 0, 3, 0); }));

        // Play, faster up to 32 and back to normal, pause, step.
        _recorder.setPaceMs(150);
        command(4129);
        const PlaybackCommandState& state = window.pendingPlayback().state;
        EXPECT_EQ(state.mode, PlaybackCommandState::kNormal);
        EXPECT_FALSE(window.button(4129)->isWindowVisible());
        EXPECT_TRUE(window.button(4130)->isWindowVisible());
        command(4130);
        EXPECT_EQ(state.speed, 2);
        EXPECT_TRUE(window.button(4131)->isWindowVisible());
        for (int32_t speed : {4, 8, 16, 32, 1}) {
            command(4131);
            EXPECT_EQ(state.speed, speed);
        }
        EXPECT_EQ(state.mode, PlaybackCommandState::kNormal);
        command(4127);
        ASSERT_TRUE(pumpUntil([&] { return window.button(4122)->isWindowEnabled() && state.mode == 0; }));
        EXPECT_TRUE(window.button(4129)->isWindowVisible());
        EXPECT_FALSE(window.button(4130)->isWindowVisible());
        const Time paused = panel().timeTable().cursor;
        // A step is one frame of the four cameras' two a second: nine of them pass a second.
        bool stepped = false;
        for (int step = 0; step < 9 && !stepped; ++step) {
            command(4128);
            stepped = pumpUntil([&] { return cursorAfter(paused); }, 1000);
        }
        ASSERT_TRUE(stepped);

        // To the beginning while playing: a pause, then the day's first recording after timer 259.
        command(4129);
        ASSERT_TRUE(pumpUntil([&] { return cursorAfter(Time(10, 0, 4, 0)); }));
        command(4122);
        ASSERT_TRUE(pumpUntil([&] { return panel().timeTable().cursor == Time(10, 0, 0, 0) && state.mode == 0; }));


        // Played forward past the day's last section: one pause, the next recorded day selected, and playing
        // goes on there forward at normal speed. The jump's own pause report comes before the play.
        window.enablePlaybackControls(false);
        clickRow(0, Time(14, 0, 0, 0));
        ASSERT_TRUE(pumpUntil([&] { return window.button(4129)->isWindowEnabled(); }));
        command(4129);
        ASSERT_TRUE(pumpUntil([&] { return panel().calendar().getSelectedDate() == Date(2024, 3, 7); }, 30000));
        ASSERT_TRUE(pumpUntil([&] { return cursorAfter(Time(9, 30, 1, 0)); }));
        EXPECT_EQ(state.mode, PlaybackCommandState::kNormal);
        EXPECT_EQ(state.speed, 1);
        EXPECT_TRUE(state.forward);
        EXPECT_FALSE(window.button(4129)->isWindowVisible());

        // Disconnect: the panel is emptied and the window idle.
        _driver.answer(QMessageBox::Yes);
        command(4107);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kIdle; }));
        EXPECT_TRUE(panel().calendar().getRecordedDays().empty());
        EXPECT_TRUE(panel().timeTable().rows().empty());
        EXPECT_EQ(window.pendingPlayback().selection, PendingPlayback::kLatest);
        EXPECT_FALSE(window.button(4129)->isWindowEnabled());
        walked = true;
        // Close, with Yes at the question: nothing is left to wait for.
        _driver.answer(QMessageBox::Yes);
        platform::ui::postMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, Zezoz2Dlg::kCloseCommand, 0);
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        walk();
        if (!walked) {
            closeMainWindow();
        }
    });
    EXPECT_EQ(runProgram(commandLine()), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

TEST_F(MainWindowPlaybackTest, ATimeOnTheCommandLineSelectsItsDayOrTheLatestWhenItHasNoRecording) {
    struct Case {
        const char* time;
        Date day;
        Time cursor;
        bool notFound;
        int32_t language;
        const char* png;
    };
    const Case cases[] = {
        {"/time:2024-03-05 14:00:01", Date(2024, 3, 5), Time(14, 0, 1, 0), false, 1033, "MainWindowPlaybackTime-en"},
        // The latest recording instead: section 3 from 09:30:00.
        {"/time:2024-03-06 14:00:01", Date(2024, 3, 7), Time(9, 30, 0, 0), true, 1042, "MainWindowPlaybackTime-ko"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ::Setup& setup = *::Setup::getInstance();
        std::filesystem::create_directories(dataFile(""));
        setup.open(dataFile("setup.db"));
        {
            SetupBatch batch(setup);
            batch.database().setInt("display/Language", c.language);
            batch.commit(0);
        }
        setup.close();
        Authorizer::getInstance()->user() = User();
        _driver.reset();
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        bool walked = false;
        std::wstring notFound;
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
            notFound = languageText("IDS_NOT_FOUND");
            walked = openCalendar(c.day);
            EXPECT_TRUE(pumpUntil([&] { return panel().timeTable().cursor.getWord() != Time::kInvalidWord; }));
            const Time cursor = panel().timeTable().cursor;
            EXPECT_EQ(cursor.getHour() * 60 + cursor.getMinute(), c.cursor.getHour() * 60 + c.cursor.getMinute());
            if (!c.notFound) {
                EXPECT_EQ(cursor, c.cursor);
            }
            EXPECT_EQ(languageText("IDS_SUNDAY_ABBR_1"), c.language == 1042 ? L"\uC77C" : L"S");
            mainWindow().widget()->grab().toImage().save(QString::fromStdString(pngPath(c.png)));
            EXPECT_EQ(mainWindow().pendingPlayback().selection, PendingPlayback::kLatest);
            closeMainWindow();
        });
        EXPECT_EQ(runProgram(commandLine({c.time})), Zezoz2App::kExitClosed);
        EXPECT_TRUE(walked);
        EXPECT_EQ(_driver.texts(), c.notFound ? std::vector<std::wstring>{notFound}
                                              : std::vector<std::wstring>{});
    }
}

// A backup file named by the connection dialog's message (0x513) opens at its earliest recording; its section
// across midnight shows on both days' tables.
TEST_F(MainWindowPlaybackTest, ABackupFileOpensAtItsEarliestRecording) {
    const std::string file = _root.file("backups") + "/Night.strg";
    std::filesystem::create_directories(_root.file("backups"));
    playerstorage::write(file, 4);
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    const auto walk = [&] {
        Zezoz2Dlg& window = mainWindow();
        command(4105);
        const std::wstring path = platform::sys::utf8ToWide(file);
        // Modes other than 1 and 4 open nothing.
        platform::ui::sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_OPEN_BACKUP_FILE,
                                  reinterpret_cast<platform::ui::WPARAM>(path.c_str()), 2);
        EXPECT_EQ(window.connectionState(), Zezoz2Dlg::kIdle);
        platform::ui::sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_OPEN_BACKUP_FILE,
                                  reinterpret_cast<platform::ui::WPARAM>(path.c_str()), 1);
        EXPECT_EQ(window.playbackSource(), Zezoz2Dlg::kLocalStorageSource);
        EXPECT_EQ(window.pendingPlayback().selection, PendingPlayback::kEarliest);
        ASSERT_TRUE(openCalendar(Date(2024, 3, 5)));
        EXPECT_EQ(panel().calendar().getRecordedDays(), (std::set<Date>{Date(2024, 3, 5), Date(2024, 3, 6)}));
        EXPECT_EQ(window.screenLayout(), 1);
        // Every tile was handed the file, with port 0 and the name "Storage".
        const auto info = window.control().GetPlaybackSiteInfo(15);
        EXPECT_EQ(info.address, path);
        EXPECT_EQ(info.siteName, L"Storage");
        EXPECT_EQ(info.siteCamera, 15);
        EXPECT_TRUE(pumpUntil([&] { return panel().timeTable().cursor == Time(10, 0, 0, 0); }));
        // Four cameras of a storage: four tiles; the jump shows the first key frame, camera 1's.
        EXPECT_TRUE(tilesShow({playerstorage::kColours[0]}, 2, pngPath("MainWindowPlaybackStorage")));
        // The section across midnight ends on this day's table at 23:59:59.
        EXPECT_TRUE(panel().timeTable().hasRecording(Time(23, 59, 59, 0), 0));
        EXPECT_TRUE(panel().timeTable().hasRecording(Time(23, 55, 0, 0), 3));
        EXPECT_FALSE(panel().timeTable().hasRecording(Time(0, 0, 0, 0), 0));

        // The next day's table starts at 00:00:00: its slice is held to the day asked for.
        click(dayButton(6));
        ASSERT_TRUE(pumpUntil([&] {
            return panel().calendar().getSelectedDate() == Date(2024, 3, 6) && !panel().timeTable().rows().empty();
        }));
        EXPECT_TRUE(panel().timeTable().hasRecording(Time(0, 0, 0, 0), 0));
        EXPECT_TRUE(panel().timeTable().hasRecording(Time(0, 4, 59, 0), 3));
        EXPECT_FALSE(panel().timeTable().hasRecording(Time(0, 5, 1, 0), 0));
        walked = true;
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        walk();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

} // namespace

namespace {

// A system information object that answers only its camera count.
class CameraCountInfo : public IDispatch {
public:
    explicit CameraCountInfo(int16_t cameras) : _cameras(cameras) {}
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = this;
        return S_OK;
    }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT GetTypeInfoCount(uint32_t* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const* names, uint32_t, LCID, DISPID* ids) override {
        *ids = 1;
        return std::u16string(names[0]) == u"CameraCount" ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, uint16_t, DISPPARAMS*, VARIANT* result, EXCEPINFO*, uint32_t*) override {
        result->vt = VT_I2;
        result->iVal = _cameras;
        return S_OK;
    }

private:
    int16_t _cameras;
};

// Hands an event with the site triple of an unknown site and the values to the main window.
void fire(DISPID id, std::vector<platform::com::Variant> values) {
    std::vector<platform::com::Variant> all{platform::com::Variant::text(L"Unknown"),
                                            platform::com::Variant::text(L"10.0.0.9"),
                                            platform::com::Variant::text(L"")};
    for (auto& value : values) {
        all.push_back(std::move(value));
    }
    platform::com::ControlSite::EventArgs args;
    for (const auto& value : all) {
        args.push_back(&value);
    }
    EXPECT_TRUE(mainWindow().onPlaybackEvent(id, args));
}

platform::com::Variant dates(const std::vector<DATE>& values) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_DATE, 0, static_cast<uint32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        SafeArrayPutElement(array, &index, &values[i]);
    }
    return platform::com::Variant::array(VT_DATE, array);
}

DATE at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return platform::com::partsToDate({year, month, day, hour, minute, second});
}

class PlaybackEventsTest : public ProgramFixture {};

} // namespace

// Crafted playback events: the recorder's camera count held to 0 to 16 for the layout, a calendar with an
// undated value, duplicates and 1899, and playing times that cannot be followed.
TEST_F(PlaybackEventsTest, CraftedCountsCalendarsAndTimesAreHeldOrIgnored) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        Zezoz2Dlg& window = mainWindow();
        command(4105);
        const struct {
            int16_t cameras;
            int32_t count;
            int32_t layout;
        } counts[] = {{1, 1, 0}, {4, 4, 1}, {9, 9, 2}, {40, 16, 3}, {-3, 0, 3}, {2, 2, 1}};
        for (const auto& c : counts) {
            CameraCountInfo info(c.cameras);
            fire(0x102, {platform::com::Variant::dispatch(&info)});
            EXPECT_EQ(window.playbackCameraCount(), c.count) << c.cameras;
            EXPECT_EQ(window.screenLayout(), c.layout) << c.cameras;
        }

        // An undated value is dropped: the latest real day is selected, not the invalid one.
        fire(0x104, {dates({at(2024, 3, 5), -1e9, at(2024, 3, 5, 12), 0.0, at(2024, 3, 7)})});
        EXPECT_EQ(panel().calendar().getRecordedDays(),
                  (std::set<Date>{Date(1899, 12, 30), Date(2024, 3, 5), Date(2024, 3, 7)}));
        EXPECT_EQ(panel().calendar().getSelectedDate(), Date(2024, 3, 7));

        // While playing, a garbled or out-of-range time moves nothing and starts no day change: the pause
        // report that follows ends playing. A real time on another day is followed: the pause continues it.
        const PlaybackCommandState& state = window.pendingPlayback().state;
        panel().setSelectedTime(Time(9, 0, 0, 0));
        for (DATE garbled : {-1e9, at(1999, 12, 31, 10), at(3000, 1, 1, 10)}) {
            command(4129);
            ASSERT_EQ(state.mode, PlaybackCommandState::kNormal);
            fire(0x107, {platform::com::Variant::dateValue(garbled)});
            EXPECT_EQ(panel().timeTable().cursor, Time(9, 0, 0, 0));
            fire(0x108, {platform::com::Variant::i4(1)});
            EXPECT_EQ(state.mode, PlaybackCommandState::kStopped);
        }
        // The first and the last year recorded are followed.
        for (const auto& [bound, cursor] : {std::pair{at(2000, 1, 1, 0, 0, 1), Time(0, 0, 1, 0)},
                                            std::pair{at(2999, 12, 31, 23, 59, 58), Time(23, 59, 58, 0)}}) {
            fire(0x107, {platform::com::Variant::dateValue(bound)});
            EXPECT_EQ(panel().timeTable().cursor, cursor);
        }
        panel().setSelectedTime(Time(9, 0, 0, 0));
        // A day before the calendar's latest is selected at the pause.
        command(4129);
        fire(0x107, {platform::com::Variant::dateValue(at(2024, 3, 6, 0, 0, 1))});
        EXPECT_EQ(panel().timeTable().cursor, Time(0, 0, 1, 0));
        fire(0x108, {platform::com::Variant::i4(1)});
        EXPECT_EQ(state.mode, PlaybackCommandState::kNormal);
        EXPECT_EQ(panel().calendar().getSelectedDate(), Date(2024, 3, 6));
        fire(0x105, {platform::com::Variant::array(VT_DISPATCH, SafeArrayCreateVector(VT_DISPATCH, 0, 0))});
        EXPECT_EQ(state.mode, PlaybackCommandState::kNormal);
        // Until the next playback command, another day is not followed.
        fire(0x107, {platform::com::Variant::dateValue(at(2024, 3, 7, 0, 0, 1))});
        fire(0x108, {platform::com::Variant::i4(1)});
        EXPECT_EQ(state.mode, PlaybackCommandState::kStopped);
        // A day after the latest asks for the calendar, which then selects that day rather than its latest,
        // and the day's slices resume playing.
        command(4129);
        fire(0x107, {platform::com::Variant::dateValue(at(2024, 3, 9, 0, 0, 1))});
        fire(0x108, {platform::com::Variant::i4(1)});
        EXPECT_EQ(panel().calendar().getSelectedDate(), Date(2024, 3, 6));
        fire(0x104, {dates({at(2024, 3, 5), at(2024, 3, 7), at(2024, 3, 9), at(2024, 3, 10)})});
        EXPECT_EQ(panel().calendar().getSelectedDate(), Date(2024, 3, 9));
        fire(0x105, {platform::com::Variant::array(VT_DISPATCH, SafeArrayCreateVector(VT_DISPATCH, 0, 0))});
        EXPECT_EQ(state.mode, PlaybackCommandState::kNormal);
        EXPECT_TRUE(panel().calendar().isClickable());
        fire(0x108, {platform::com::Variant::i4(1)});
        EXPECT_EQ(state.mode, PlaybackCommandState::kStopped);

        // A jump's pause report that comes after the next play command leaves playing alone; the play's
        // own report then stops it.
        SAFEARRAY* one = SafeArrayCreateVector(VT_I4, 0, 1);
        const int32_t first = 0, section = 2;
        SafeArrayPutElement(one, &first, &section);
        fire(0x106, {platform::com::Variant::dateValue(at(2024, 3, 5, 10)),
                     platform::com::Variant::dateValue(at(2024, 3, 5, 11)), platform::com::Variant::array(VT_I4, one)});
        command(4129);
        fire(0x108, {platform::com::Variant::i4(4)});
        EXPECT_EQ(state.mode, PlaybackCommandState::kNormal);
        EXPECT_FALSE(window.button(4129)->isWindowVisible());
        fire(0x108, {platform::com::Variant::i4(3)});
        EXPECT_EQ(state.mode, PlaybackCommandState::kStopped);
        EXPECT_TRUE(window.button(4129)->isWindowVisible());
        walked = true;
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

namespace {

// The coloured recording with its second section moved onto the seconds of the first (5 March from 10:00:00):
// camera 1's pictures in it are camera 4's, so that the tile tells the sections apart.
playbackrecording::Recording overlapping() {
    using namespace playbackrecording;
    const Recording coloured = Recording::coloured();
    std::vector<Section> sections = coloured.sections();
    sections[1].begin = sections[0].begin;
    sections[1].end = sections[0].end;
    std::vector<StoredFrame> frames;
    std::vector<StoredFrame> second;
    for (const StoredFrame& frame : coloured.frames()) {
        if (frame.section == 2) {
            continue;
        }
        frames.push_back(frame);
        if (frame.section != 1) {
            continue;
        }
        StoredFrame copy = frame;
        copy.section = 2;
        if (frame.type == kVideo && frame.camera == 0) {
            for (const StoredFrame& other : coloured.frames()) {
                if (other.section == 1 && other.type == kVideo && other.camera == 3 && other.time == frame.time &&
                    other.sequence == frame.sequence && other.timeStamp == frame.timeStamp) {
                    copy.payload = other.payload;
                    copy.extension = other.extension;
                }
            }
        }
        second.push_back(copy);
    }
    frames.insert(frames.end(), second.begin(), second.end());
    std::stable_sort(frames.begin(), frames.end(), [](const StoredFrame& a, const StoredFrame& b) {
        return a.time < b.time || (a.time == b.time && a.camera < b.camera);
    });
    return Recording(sections, frames);
}

class OverlapPlaybackTest : public MainWindowPlaybackTest {
protected:
    OverlapPlaybackTest() : MainWindowPlaybackTest(overlapping()) {}
};

} // namespace

// Two sections over the same seconds of camera 1: a click offers both, the one chosen plays, dismissing
// the menu sends nothing, and the first and last recording never ask.
TEST_F(OverlapPlaybackTest, AClickWhereSectionsOverlapAsksWhichOneToPlay) {
    const auto& colours = playbackrecording::Recording::kCameraColours;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    const auto walk = [&] {
        Zezoz2Dlg& window = mainWindow();
        ASSERT_TRUE(openCalendar(Date(2024, 3, 7)));
        click(dayButton(5));
        ASSERT_TRUE(pumpUntil([&] {
            return panel().calendar().getSelectedDate() == Date(2024, 3, 5) && panel().timeTable().sections().size() == 2;
        }));
        ShownWindows menus;
        std::vector<std::wstring> offered;
        pickMenuItem(menus, L"2", &offered);
        window.enablePlaybackControls(false);
        clickRow(0, Time(10, 0, 0, 0));
        EXPECT_EQ(offered, (std::vector<std::wstring>{L"1", L"2"}));
        EXPECT_EQ(panel().timeTable().selectedSection, 2u);
        EXPECT_TRUE(tilesShow({colours[3]}, 3, pngPath("MainWindowPlaybackSection2")));
        // The jump's pause report.
        ASSERT_TRUE(pumpUntil([&] { return window.button(4129)->isWindowEnabled(); }));

        const uint32_t plays = _recorder.playRequests();
        pickMenuItem(menus, L"no such item");
        clickRow(0, Time(10, 0, 0, 0));
        EXPECT_EQ(panel().timeTable().selectedSection, 2u);

        pickMenuItem(menus, L"1");
        clickRow(0, Time(10, 0, 0, 0));
        EXPECT_EQ(panel().timeTable().selectedSection, 1u);
        EXPECT_TRUE(tilesShow({colours[0]}, 3, pngPath("MainWindowPlaybackSection1")));
        // The dismissed menu asked nothing of the recorder: the one jump since is section 1's, which the
        // recorder has answered.
        EXPECT_EQ(_recorder.playRequests(), plays + 1);

        // The first and the last recording take the first and the last section without a menu.
        bool asked = false;
        menus.when<PopupMenu>([&asked](PopupMenu& menu) {
            asked = true;
            uikit_test::mouseClick(menu, QPoint(-5, -5));
        });
        command(4132);
        EXPECT_EQ(panel().timeTable().selectedSection, 2u);
        command(4122);
        EXPECT_EQ(panel().timeTable().selectedSection, 1u);
        EXPECT_FALSE(asked);
        walked = true;
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        walk();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram(commandLine()), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// The text-in panel's box for a backup file: no description (the file was not found on the network), and
// for a tile beyond the file's four cameras no camera; a camera of the file keeps its number and title.
TEST_F(MainWindowPlaybackTest, TheBoxOfABackupFileShowsNothingForWhatIsNotThere) {
    const std::string file = _root.file("backups") + "/Four.strg";
    std::filesystem::create_directories(_root.file("backups"));
    playerstorage::write(file, 4);
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    LiveSiteInfo first, empty;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        Zezoz2Dlg& window = mainWindow();
        command(4105);
        const std::wstring path = platform::sys::utf8ToWide(file);
        platform::ui::sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_OPEN_BACKUP_FILE,
                                  reinterpret_cast<platform::ui::WPARAM>(path.c_str()), 1);
        EXPECT_TRUE(openCalendar(Date(2024, 3, 5)));
        window.setScreenLayout(2);
        window.refreshTextInPanel(true);
        first = window.textInPanel()->siteInfo();
        // The control's Camera property (0x6): tile 5 in focus.
        window.control().setProperty(0x6, platform::com::Variant::i2(4));
        window.refreshTextInPanel(true);
        empty = window.textInPanel()->siteInfo();
        window.textInPanel()->widget()->grab().save(QString::fromStdString(pngPath("TextInBoxEmptyTile-en")));
        LanguageIdentifier::getInstance()->setLanguage(1042);
        FontFactory::getInstance()->setLanguage(1042);
        window.refreshTextInPanel(true);
        window.textInPanel()->widget()->grab().save(QString::fromStdString(pngPath("TextInBoxEmptyTile-ko")));
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(first.siteName, L"Storage");
    EXPECT_EQ(first.description, L"");
    EXPECT_EQ(first.cameraTitle.rfind(L"1.", 0), 0u) << platform::sys::wideToUtf8(first.cameraTitle);
    EXPECT_EQ(empty.description, L"");
    EXPECT_EQ(empty.cameraTitle, L"");
}
