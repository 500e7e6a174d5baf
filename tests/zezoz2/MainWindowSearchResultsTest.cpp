// The real application in playback on a recorder with four storages and a busy day: the storage menu, the
// event search paged a hundred at a time with a row played, the text-in search with a jump that moves the
// camera, a storage change that clears the panels, a pressed tab pressed again and the disconnection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "ControlTestSupport.h"
#include "fixtures/ProgramFixture.h"
#include "tests/reelwick/PlayerStorage.h"
#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupDatabase.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Messages.h"
#include "support/recorder/PlaybackRecorder.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"
#include "zezoz2/panels/search/EventSearchPanel.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/panels/search/TextInSearchPanel.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

using uikit_test::mouseClick;

namespace {

// Dereferences the program's window pointer without a check, so it is for callbacks that run while
// runProgram has the window open, not for the test body before or after that call.
Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

// Goes through sendMessage, so the command's handler has finished by the next line. A command that
// opens a menu or a message box therefore needs its answer prepared before this call.
void command(uint32_t id) {
    platform::ui::sendMessage(mainWindow().getSafeHwnd(), platform::ui::WM_COMMAND, id, 0);
}

// The point lies 6 pixels right and 7 down from the control's own corner, so the control has to be
// larger than that for the click to land on it.
void click(platform::ui::CWnd& control) {
    mouseClick(control, QPoint(6, 7));
}

// Aims 20 pixels in from the row's left edge and at half its height, from the rectangle the list
// reports at that moment. The list must already hold the row.
void clickRow(ListBox& list, int32_t row) {
    const CRect r = list.getItemRect(row);
    mouseClick(list, QPoint(r.left + 20, r.top + r.height() / 2));
}

// Sends a press and a release for each character to the edit widget, so the box's own input
// handling decides what is accepted. Setting the text directly would bypass the length limit
// checked below. The text is added to what the box already holds.
void type(TextBox& box, const QString& text) {
    QWidget* edit = box.widget();
    edit->setFocus();
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(edit, &release);
    }
}

// Takes the control id of one of the panel's buttons. The answer is the state at this moment, so
// callers first wait for the search that changes it.
bool enabled(const DaySearchPanel& panel, uint32_t id) {
    return panel.button(id).isWindowEnabled();
}

void savePng(const std::string& path) {
    mainWindow().widget()->grab().toImage().save(QString::fromStdString(path));
}

class MainWindowSearchResultsTest : public ProgramFixture {
protected:
    // The recorder is built and filled before any test body runs, so its port is known when the
    // command line is put together. The paging test counts on 250 motion events on the busy day.
    MainWindowSearchResultsTest() : _recorder(playbackrecording::Recording::busy(250, 150)) {
        // A recorder new enough to keep several storages.
        RecorderConfig config;
        config.productVersion = "2.0.0";
        _recorder.simulator().setConfig(config);
        // The order of this list is the order of the menu. The one storage of kind 0, REC-0,
        // stands at position 1, which is why the tests expect storage 1 to be current at the
        // start.
        _recorder.setStorages({{1, "RO-1"}, {0, "REC-0"}, {4, "ROSD-2"}, {1, "RO-3"}});
    }

    // Connects the program to the recorder straight from its arguments, without the connection
    // dialog. The port is read from the running recorder at each call.
    std::vector<std::string> commandLine() {
        std::string secret = passwordArgument("1234");
        // Keeps the value that passwordArgument prepared and swaps the switch in front of it, so
        // the password goes to the site and not to the program's login. The replacement cuts by
        // length, so the argument has to begin with exactly that switch.
        secret.replace(0, std::string("/passwdfd:").size(), "/sitepasswdfd:");
        return {"/service:playback", "/sitename:Front", "/siteaddr:127.0.0.1",
                "/siteport:" + std::to_string(_recorder.port()), "/siteuser:admin", secret};
    }

    PlaybackRecorder _recorder;
};

} // namespace

TEST(MainWindowStorageTexts, ReadOnlyKindsAreNumberedAndTheLastRecordStorageIsCurrent) {
    // Stands in for the language lookup by returning the key itself, so the table below can name
    // the keys and needs no language file. Widening character by character is enough for these
    // ASCII names.
    const auto key = [](const char* name) { return std::wstring(name, name + std::strlen(name)); };
    struct Case {
        std::vector<int32_t> types;
        std::vector<std::wstring> texts;
        size_t current;
    };
    // One counter runs through both read-only kinds: 1, 0, 4, 1 gives 1, no number, 2, 3. The
    // current storage is the last of kind 0, so 0, 1, 0 gives index 2. Kind 3 does not count as
    // one: 2, 3, 7, -1 falls back to 0. An empty list gives 0 as well, so that result does not
    // prove there is an entry.
    const Case cases[] = {
        {{1, 0, 4, 1},
         {L"IDS_READONLY_STORAGE 1", L"IDS_RECORD_STORAGE", L"IDS_READONLY_STORAGE_SD 2", L"IDS_READONLY_STORAGE 3"},
         1},
        {{0}, {L"IDS_RECORD_STORAGE"}, 0},
        {{2, 3, 7, -1}, {L"IDS_ARCHIVE_STORAGE", L"IDS_RECORD_STORAGE_SD", L"IDS_UNKNOWN_STORAGE", L"IDS_UNKNOWN_STORAGE"}, 0},
        {{0, 1, 0}, {L"IDS_RECORD_STORAGE", L"IDS_READONLY_STORAGE 1", L"IDS_RECORD_STORAGE"}, 2},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainWindowUtilities::storageMenuTexts(c.types, key), c.texts);
        EXPECT_EQ(MainWindowUtilities::initialStorage(c.types), c.current);
    }
}

TEST_F(MainWindowSearchResultsTest, EventsAndTextInAreSearchedPagedAndPlayedOnTheChosenStorage) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    // A failed ASSERT inside a lambda leaves that lambda alone and not the test. This flag is set
    // on the last steps of the walk, so the final check shows that the walk got that far.
    bool walked = false;
    // Kept apart from the callback that runs it, so that an ASSERT returning early from the walk
    // still lets the callback close the window.
    const auto walk = [&] {
        Zezoz2Dlg& window = mainWindow();
        // Three things have to come together: the connection, the visible calendar and the
        // recorder's receipt of the request for REC-0. They need not happen in the same turn of
        // the message loop, and the steps below rely on them all.
        ASSERT_TRUE(pumpUntil([&] {
            return window.connectionState() == Zezoz2Dlg::kConnected && window.calendarPanel()->isWindowVisible() &&
                   _recorder.lastStorageChange() == "REC-0";
        })) << window.connectionState() << window.calendarPanel()->isWindowVisible() << _recorder.lastStorageChange();
        // The menu of the four storages; the record storage is current. The control reports the recorder's
        // kind 4 as its unknown kind, 3 (the table above has the kinds as given).
        PopupMenu& menu = *window.storageMenu();
        // Fatal on a mismatch, because the items found by position below are dereferenced without
        // a check.
        ASSERT_EQ(menu.getItemCount(), 4);
        const std::wstring readOnly = languageText("IDS_READONLY_STORAGE");
        // With the third storage seen as kind 3, the kinds are 1, 0, 3, 1. The third entry then
        // takes the record text without a number, and the fourth becomes read-only 2 where the
        // table above has 3.
        const std::vector<std::wstring> texts = {readOnly + L" 1", languageText("IDS_RECORD_STORAGE"),
                                                 languageText("IDS_RECORD_STORAGE_SD"), readOnly + L" 2"};
        for (int32_t position = 0; position < 4; ++position) {
            EXPECT_EQ(menu.findItem(position, true)->text, texts[static_cast<size_t>(position)]);
        }
        EXPECT_EQ(window.currentStorage(), 1u);
        // Flags of 6 go with the current storage's item and 0 with the others. The mark is waited
        // for separately, since the connection state alone does not show that the menu has been
        // updated.
        ASSERT_TRUE(pumpUntil([&] { return menu.findItem(1, true)->flags == 6; }));
        EXPECT_EQ(menu.findItem(0, true)->flags, 0);
        EXPECT_TRUE(window.button(4146)->isWindowEnabled());
        // The menu as the operator sees it, closed with a right click (no choice).
        QTimer::singleShot(0, [&] {
            // The window handle is tested first because the menu may not have a window yet when
            // the timer fires.
            ASSERT_TRUE(pumpUntil([&] { return menu.getSafeHwnd() && menu.isWindowVisible(); }));
            menu.widget()->grab().toImage().save(QString::fromStdString(pngPath("MainWindowStorageMenu")));
            // Ends the menu without a choice. The command that opened it is still waiting, so
            // without this message the walk would not go on.
            platform::ui::sendMessage(menu.getSafeHwnd(), platform::ui::WM_RBUTTONDOWN, 0, 0);
        });
        // The menu runs inside this call until it is closed. The timer above therefore has to be
        // queued first, and what it captures by reference is still alive when it fires.
        command(4146);
        EXPECT_EQ(window.currentStorage(), 1u);

        // Tab 4134: the latest day with events, the boxes up to the recorder's cameras.
        click(*window.button(4134));
        EventSearchPanel& events = *window.eventPanel();
        // The panel shows at once or nearly so, but its date depends on the recorder's answer
        // about days with events, so both are waited for together.
        ASSERT_TRUE(pumpUntil([&] { return events.isWindowVisible() && events.selectedDate() == Date(2024, 3, 5); }));
        EXPECT_FALSE(window.calendarPanel()->isWindowVisible());
        const int32_t cameras = window.playbackCameraCount();
        ASSERT_GT(cameras, 0);
        EXPECT_EQ(events.cameraCount, cameras);
        EXPECT_TRUE(events.checkBox(EventSearchPanel::kFirstTypeBox + 1).isWindowEnabled());
        // Camera boxes have consecutive ids from kFirstCameraBox, so the last usable one is at the
        // count minus one. With 4 cameras that would be offset 3, and offset 4 the first disabled
        // one.
        EXPECT_TRUE(events.checkBox(EventSearchPanel::kFirstCameraBox + static_cast<uint32_t>(cameras) - 1)
                        .isWindowEnabled());
        // When the recorder has as many cameras as the panel has boxes, the id after the last
        // camera no longer belongs to a camera box, so there is nothing to check.
        if (cameras < EventSearchPanel::kCameras) {
            EXPECT_FALSE(events.checkBox(EventSearchPanel::kFirstCameraBox + static_cast<uint32_t>(cameras))
                             .isWindowEnabled());
        }
        // Motion on all cameras: 100, 100 and 50 events, and back.
        click(events.checkBox(EventSearchPanel::kFirstTypeBox + 1));
        click(events.checkBox(EventSearchPanel::kAllBox));
        ASSERT_TRUE(enabled(events, EventSearchPanel::kSearchButton));
        click(events.button(EventSearchPanel::kSearchButton));
        // The 250 events do not fit one page, so the first answer fills exactly 100 rows.
        ASSERT_TRUE(pumpUntil([&] { return events.results().getItemCount() == 100; }));
        // More rows than the list holds: its bar shows, inside the panel.
        const CWnd& bar = *events.results().getVerticalBar();
        EXPECT_TRUE(pumpUntil([&] { return bar.isWindowVisible(); }));
        EXPECT_LE(events.childRect(bar).right, events.getClientRect().right);
        EXPECT_EQ(events.results().getItemImage(0), 2);
        // Searching backwards from position 0 can match at the very start or not at all, so this
        // line checks that the text begins with two blanks.
        EXPECT_EQ(events.results().getItemText(0, 0).rfind(L"  ", 0), 0u);
        EXPECT_NE(events.results().getItemText(0, 0).find(L"2024-03-05"), std::wstring::npos);
        EXPECT_FALSE(enabled(events, EventSearchPanel::kPreviousButton));
        EXPECT_TRUE(enabled(events, EventSearchPanel::kNextButton));
        const std::wstring first = events.results().getItemText(0, 0);
        struct Page {
            uint32_t button;
            int32_t rows;
            bool previous, next;
        };
        // Starting on page one, the steps lead to page two with 100 rows and both directions open,
        // to page three with the last 50 rows and no next, and back to page two.
        for (const Page& page : {Page{EventSearchPanel::kNextButton, 100, true, true},
                                 Page{EventSearchPanel::kNextButton, 50, true, false},
                                 Page{EventSearchPanel::kPreviousButton, 100, true, true}}) {
            // Pages one and two both have 100 rows, so the count alone could be satisfied by the
            // old page. The first row's text has to change too before the new page counts as
            // shown.
            const std::wstring shown = events.results().getItemText(0, 0);
            click(events.button(page.button));
            ASSERT_TRUE(pumpUntil([&] {
                return events.results().getItemCount() == page.rows && events.results().getItemText(0, 0) != shown;
            }));
            EXPECT_EQ(enabled(events, EventSearchPanel::kPreviousButton), page.previous);
            EXPECT_EQ(enabled(events, EventSearchPanel::kNextButton), page.next);
        }
        // Next, next and previous end on page two, so its first row must differ from the one
        // remembered from page one.
        EXPECT_NE(events.results().getItemText(0, 0), first);
        // A row played: its picture in the panel's preview.
        clickRow(events.results(), 3);
        // The preview can exist before a picture has been decoded into it, so the wait goes on
        // until it holds an image.
        ASSERT_TRUE(pumpUntil([&] { return events.preview() && events.preview()->getImage() != nullptr; }));
        savePng(pngPath("MainWindowEventSearch"));

        // Tab 4135: two texts (the 64th character is refused), one removed and added again.
        click(*window.button(4135));
        TextInSearchPanel& textIn = *window.textInSearchPanel();
        ASSERT_TRUE(pumpUntil([&] { return textIn.isWindowVisible() && textIn.selectedDate() == Date(2024, 3, 5); }));
        EXPECT_FALSE(events.isWindowVisible());
        // Sixty-four characters are typed and sixty-three stay, which places the limit exactly
        // between the two.
        type(textIn.textBox(), QString(64, QChar('x')));
        EXPECT_EQ(textIn.textBox().getWindowText().size(), 63u);
        click(textIn.button(TextInSearchPanel::kAddButton));
        // Works because adding a text empties the box. Otherwise these characters would go after
        // the 63 already there and be refused.
        type(textIn.textBox(), "line 0042");
        click(textIn.button(TextInSearchPanel::kAddButton));
        ASSERT_EQ(textIn.searchTexts().size(), 2u);
        clickRow(textIn.textList(), 0);
        click(textIn.button(TextInSearchPanel::kRemoveButton));
        type(textIn.textBox(), "LINE 0007");
        click(textIn.button(TextInSearchPanel::kAddButton));
        EXPECT_EQ(textIn.searchTexts(), (std::vector<std::wstring>{L"line 0042", L"LINE 0007"}));
        click(textIn.button(TextInSearchPanel::kSearchButton));
        ASSERT_TRUE(pumpUntil([&] { return textIn.results().getItemCount() == 2; }));
        // The jump plays there and moves the camera to the lowest of the record's mask.
        const int32_t lowest = TextInListItem::lowestCamera(TextInListItem::fromInfo(textIn.resultInfo(1)).channels);
        // The index is used as a camera number in the next steps, so a negative result has to stop
        // the walk here.
        ASSERT_GE(lowest, 0);
        // Puts the control on some other camera first: 1 when the expected one is 0, otherwise 0.
        // Without this the check after the jump could pass although nothing had moved.
        window.control().setProperty(0x6, platform::com::Variant::i2(static_cast<int16_t>(lowest == 0 ? 1 : 0)));
        clickRow(textIn.results(), 1);
        // The picture shows that the jump has taken effect, so the camera is read after it and not
        // right after the click.
        ASSERT_TRUE(pumpUntil([&] { return textIn.preview() && textIn.preview()->getImage() != nullptr; }));
        EXPECT_EQ(window.control().GetCamera(), lowest);
        savePng(pngPath("MainWindowTextInSearch"));

        // Another storage: the transport and the tabs wait for the change; then the panels are cleared with
        // reload enabled and the text-in calendar is asked for again.
        window.chooseStorage(0);
        // Checked without pumping messages in between, so the buttons must be disabled by
        // chooseStorage itself and not by a later answer from the recorder.
        EXPECT_FALSE(window.button(4134)->isWindowEnabled());
        EXPECT_FALSE(window.button(4129)->isWindowEnabled());
        // The rows stay until the recorder has confirmed the change. The 100 rows are still page
        // two of the old storage.
        EXPECT_EQ(events.results().getItemCount(), 100);
        // The tab becoming usable again is the sign that the change is complete, so the checks on
        // the cleared panels come after it.
        ASSERT_TRUE(pumpUntil([&] { return window.button(4134)->isWindowEnabled(); }));
        EXPECT_EQ(_recorder.lastStorageChange(), "RO-1");
        EXPECT_EQ(events.results().getItemCount(), 0);
        EXPECT_TRUE(enabled(events, EventSearchPanel::kReloadButton));
        EXPECT_EQ(textIn.results().getItemCount(), 0);
        EXPECT_EQ(menu.findItem(0, true)->flags, 6);
        EXPECT_EQ(menu.findItem(1, true)->flags, 0);
        // The text-in tab is the open one, so its days are fetched again for the new storage and
        // it returns to the same date.
        ASSERT_TRUE(pumpUntil([&] { return textIn.selectedDate() == Date(2024, 3, 5); }));
        // The texts the operator entered outlast the change of storage, while the results found
        // with them do not.
        EXPECT_EQ(textIn.searchTexts().size(), 2u);

        // The pressed tab pressed again closes its pop-up and asks for nothing: the calendar tab's request,
        // sent after it on the same connection, arrives with no calendar of text-in before it.
        const uint32_t eventCalendars = _recorder.eventCalendarRequests();
        const uint32_t recordingCalendars = _recorder.recordingCalendarRequests();
        click(*window.button(4135));
        ASSERT_TRUE(pumpUntil([&] { return !textIn.isWindowVisible(); }));
        EXPECT_FALSE(window.isButtonChecked(4135));
        click(*window.button(4133));
        ASSERT_TRUE(pumpUntil([&] { return _recorder.recordingCalendarRequests() > recordingCalendars; }));
        EXPECT_EQ(_recorder.eventCalendarRequests(), eventCalendars);

        // Disconnect: the three panels are emptied.
        _driver.answer(QMessageBox::Yes);
        // The answer is queued on the line before, because disconnecting asks for confirmation
        // inside this call.
        command(4107);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kIdle; }));
        EXPECT_EQ(events.dates().getList()->getItemCount(), 0);
        EXPECT_EQ(textIn.dates().getList()->getItemCount(), 0);
        EXPECT_TRUE(window.calendarPanel()->calendar().getRecordedDays().empty());
        walked = true;
        _driver.answer(QMessageBox::Yes);
        // Posted and not sent, so the walk returns before the window starts to close. The answer
        // to the closing question is already waiting.
        platform::ui::postMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, Zezoz2Dlg::kCloseCommand, 0);
    };
    // The action is held back until a user name is present, which is the sign that the login has
    // gone through. Until then there may be no main window to work on.
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        walk();
        // After a broken walk the window is still open, and runProgram would not return unless
        // something closed it.
        if (!walked) {
            closeMainWindow();
        }
    });
    // Everything above only prepares answers and callbacks; they run inside this call, which
    // returns when the program has closed.
    EXPECT_EQ(runProgram(commandLine()), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// The storage menu in Korean: the language's names, numbered as in English.
TEST_F(MainWindowSearchResultsTest, TheStorageMenuInKorean) {
    ::Setup& setup = *::Setup::getInstance();
    // The folder has to exist before the settings database can be created in it, and the program
    // has not yet run to create it.
    std::filesystem::create_directories(dataFile(""));
    setup.open(dataFile("setup.db"));
    {
        // The batch has a scope of its own, so it is gone before the settings are closed below.
        SetupBatch batch(setup);
        // 1042 is the Windows language identifier for Korean. It has to be stored before the
        // program starts and reads its settings.
        batch.database().setInt("display/Language", 1042);
        batch.commit(0);
    }
    setup.close();
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        Zezoz2Dlg& window = mainWindow();
        PopupMenu& menu = *window.storageMenu();
        // The count is tested first, so the item at position 1 is not looked up while the menu is
        // still being filled.
        ASSERT_TRUE(pumpUntil([&] { return menu.getItemCount() == 4 && menu.findItem(1, true)->flags == 6; }));
        const std::wstring readOnly = languageText("IDS_READONLY_STORAGE");
        // The literal is needed because both sides of the comparisons below come from the loaded
        // language and would agree in English as well.
        EXPECT_EQ(readOnly, L"\uC77D\uAE30 \uC804\uC6A9 \uC800\uC7A5\uC18C");
        const std::vector<std::wstring> texts = {readOnly + L" 1", languageText("IDS_RECORD_STORAGE"),
                                                 languageText("IDS_RECORD_STORAGE_SD"), readOnly + L" 2"};
        for (int32_t position = 0; position < 4; ++position) {
            EXPECT_EQ(menu.findItem(position, true)->text, texts[static_cast<size_t>(position)]);
        }
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(pumpUntil([&] { return menu.getSafeHwnd() && menu.isWindowVisible(); }));
            menu.widget()->grab().toImage().save(QString::fromStdString(pngPath("MainWindowStorageMenu-ko")));
            // Set before the menu is closed, so the flag proves that the menu was really shown and
            // pictured.
            walked = true;
            platform::ui::sendMessage(menu.getSafeHwnd(), platform::ui::WM_RBUTTONDOWN, 0, 0);
        });
        command(4146);
        closeMainWindow();
    });
    EXPECT_EQ(runProgram(commandLine()), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// A recorder with a single storage: the storage button stays disabled, and that storage is still asked for.
TEST_F(MainWindowSearchResultsTest, ASingleStorageIsRequestedWithItsButtonDisabled) {
    // Replaces the four storages from the constructor, and must come before the program connects
    // and asks for the list.
    _recorder.setStorages({{0, "ONLY-0"}});
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        Zezoz2Dlg& window = mainWindow();
        // The result of the wait is kept as the flag, so a missing request fails the test while
        // the callback still runs on to close the window.
        walked = pumpUntil([&] {
            return window.connectionState() == Zezoz2Dlg::kConnected && _recorder.lastStorageChange() == "ONLY-0";
        });
        EXPECT_TRUE(walked) << _recorder.lastStorageChange();
        // Position 0 is looked up next, so the walk stops here if the menu does not get its one
        // entry.
        ASSERT_TRUE(pumpUntil([&] { return window.storageMenu()->getItemCount() == 1; }));
        EXPECT_EQ(window.storageMenu()->findItem(0, true)->text, languageText("IDS_RECORD_STORAGE"));
        EXPECT_EQ(window.currentStorage(), 0u);
        EXPECT_FALSE(window.button(4146)->isWindowEnabled());
        closeMainWindow();
    });
    EXPECT_EQ(runProgram(commandLine()), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}

// A storage file opened through the connection dialog's message (0x513) plays with sixteen camera boxes at
// its earliest recording; its event and text-in searches find the events and lines written in it.
TEST_F(MainWindowSearchResultsTest, ALocalStorageIsSearchedForItsEventsAndTextIn) {
    const std::string file = _root.file("Marks.strg");
    playerstorage::writeWithMarks(file, 4);
    // In Korean, for the panels' pictures.
    ::Setup& setup = *::Setup::getInstance();
    std::filesystem::create_directories(dataFile(""));
    setup.open(dataFile("setup.db"));
    {
        SetupBatch batch(setup);
        batch.database().setInt("display/Language", 1042);
        batch.commit(0);
    }
    setup.close();
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    bool walked = false;
    const auto walk = [&] {
        Zezoz2Dlg& window = mainWindow();
        command(4105);
        // The message carries a bare pointer to this text. Keeping it in a named variable, and
        // sending instead of posting, makes sure the text is alive while the handler reads it.
        const std::wstring path = platform::sys::utf8ToWide(file);
        platform::ui::sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_OPEN_BACKUP_FILE,
                                  reinterpret_cast<platform::ui::WPARAM>(path.c_str()), 1);
        ASSERT_EQ(window.playbackSource(), Zezoz2Dlg::kLocalStorageSource);
        // No data has been played yet at this point, so what can be checked is the pending request
        // to start at the earliest recording. The wait below then sees the cursor arrive at 10:00.
        EXPECT_EQ(window.pendingPlayback().selection, PendingPlayback::kEarliest);
        ASSERT_TRUE(pumpUntil([&] { return window.calendarPanel()->timeTable().cursor == Time(10, 0, 0, 0); }));
        EXPECT_EQ(window.screenLayout(), 1);

        click(*window.button(4134));
        EventSearchPanel& events = *window.eventPanel();
        ASSERT_TRUE(pumpUntil([&] { return events.isWindowVisible() && events.selectedDate() == Date(2024, 3, 5); }));
        // A file does not limit the cameras as a recorder does, so all the boxes are offered, and
        // the loop below finds each one enabled.
        EXPECT_EQ(events.cameraCount, EventSearchPanel::kCameras);
        for (uint32_t camera = 0; camera < EventSearchPanel::kCameras; ++camera) {
            EXPECT_TRUE(events.checkBox(EventSearchPanel::kFirstCameraBox + camera).isWindowEnabled()) << camera;
        }
        click(events.checkBox(EventSearchPanel::kFirstTypeBox + 1));
        click(events.checkBox(EventSearchPanel::kAllBox));
        click(events.button(EventSearchPanel::kSearchButton));
        ASSERT_TRUE(pumpUntil([&] { return events.results().getItemCount() == playerstorage::kMarks; }));
        for (int32_t row = 0; row < playerstorage::kMarks; ++row) {
            EXPECT_EQ(events.results().getItemImage(row), 2);
            // The mark in row n lies at minute n + 1, so row 0 is 10:01:00 and row 2 is 10:03:00.
            // The pattern has room for one digit, so it fits up to row 8.
            const std::wstring minute = L"10:0" + std::to_wstring(row + 1) + L":00";
            EXPECT_NE(events.results().getItemText(row, 0).find(minute), std::wstring::npos)
                << platform::sys::wideToUtf8(events.results().getItemText(row, 0));
        }
        savePng(pngPath("MainWindowEventSearch-ko"));

        click(*window.button(4135));
        TextInSearchPanel& textIn = *window.textInSearchPanel();
        ASSERT_TRUE(pumpUntil([&] { return textIn.isWindowVisible() && textIn.selectedDate() == Date(2024, 3, 5); }));
        type(textIn.textBox(), "TEXT 1");
        click(textIn.button(TextInSearchPanel::kAddButton));
        type(textIn.textBox(), "text 3");
        click(textIn.button(TextInSearchPanel::kAddButton));
        click(textIn.button(TextInSearchPanel::kSearchButton));
        // The search ignores case: lines 1 and 3 of camera 2, line 2 not.
        ASSERT_TRUE(pumpUntil([&] { return textIn.results().getItemCount() == 2; }));
        // Line n was written at 30 seconds past minute n. The second search text was typed in
        // lower case, yet the row shows the recorded spelling, "TEXT 3".
        const struct {
            const char* text;
            Time time;
        } lines[] = {{"TEXT 1", Time(10, 1, 30, 0)}, {"TEXT 3", Time(10, 3, 30, 0)}};
        for (int32_t row = 0; row < 2; ++row) {
            const TextInListItem item = TextInListItem::fromInfo(textIn.resultInfo(row));
            EXPECT_EQ(item.text, platform::sys::utf8ToWide(lines[row].text)) << row;
            EXPECT_EQ(item.time, DateTime(Date(2024, 3, 5), lines[row].time)) << row;
            // Camera indexes start at 0, so the index 1 expected here is the camera that operators
            // know as 2.
            EXPECT_EQ(TextInListItem::lowestCamera(item.channels), 1) << row;
        }
        savePng(pngPath("MainWindowTextInSearch-ko"));
        walked = true;
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        walk();
        // Runs after a failed walk too, since an ASSERT in there returns to this point.
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(walked);
}
