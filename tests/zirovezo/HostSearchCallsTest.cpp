// The typed wrapper's search, jump and storage-change calls reach a recorder through the real control:
// event and text-in calendars and pages of a busy recording, jumps to an event and a text-in line, and the
// storage the recorder is told to play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/wait.h>

#include "basekit/thread/Thread.h"
#include "platform/com/Bstr.h"
#include "platform/com/Date.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "support/TempDir.h"
#include "support/recorder/PlaybackRecorder.h"
#include "zirovezo/host/Zirovezo.h"

using namespace platform::com;

namespace {
constexpr const char* kClassId = "DBC0684C-77A5-41B6-A6F6-D2B4F5668654";
enum : DISPID { kLayout = 0x7, kInit = 0x100, kCleanup = 0x101, kSetPlaybackCamera = 0x201, kConnectPlayback = 0x202 };
// The events the fixture subscribes to. The handler counts them under these numbers, and the tests
// wait on those counts.
enum : DISPID {
    evPlaybackConnected = 0x100, evEventCalendar = 0x109, evEventList = 0x10A, evTextInCalendar = 0x10B,
    evTextInList = 0x10C, evPlayStarted = 0x10D, evStorageList = 0x305, evStorageChanged = 0x306,
    evBackupProgress = 0x10F, evBackupCompleted = 0x110, evBackupSectionList = 0x316,
};

DATE dateOf(int year, int month, int day, int hour, int minute, int second) {
    return partsToDate({year, month, day, hour, minute, second});
}

// The dispatch elements of an event's array argument, each with one reference of the caller's.
std::vector<ComPtr<IDispatch>> objectsOf(const VARIANT* value) {
    std::vector<ComPtr<IDispatch>> objects;
    // A missing value, one that is no array and a null array all give an empty list.
    if (!value || !(value->vt & VT_ARRAY) || !value->parray) return objects;
    for (uint32_t i = 0; i < value->parray->count; ++i) {
        const int32_t index = static_cast<int32_t>(i);
        IDispatch* object = nullptr;
        SafeArrayGetElement(value->parray, &index, &object);
        // The element came with a reference already added for the caller. Attaching takes that one
        // over; adding another would leak the object.
        objects.push_back(ComPtr<IDispatch>::attach(object));
    }
    return objects;
}

Variant propertyOf(IDispatch* object, DISPID id) {
    Variant value;
    DISPPARAMS none{};
    object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    return value;
}

// Runs the registered control in a real window against a simulated recorder. A test sends a
// request, pumps messages until the matching event has been counted, and then checks what the
// handler stored.
class HostSearchCalls : public testing::Test {
protected:
    void SetUp() override {
        // Set before the registration program starts, since that process inherits the environment.
        // What is kept under the XDG configuration folder then lands in the temporary folder.
        setenv("XDG_CONFIG_HOME", _folder.path().c_str(), 1);
        const int status = std::system((std::string(DVR_TEST_REGSVR) + " /s " + DVR_TEST_ZIROVEZO).c_str());
        // Both parts are needed: the exit code only has a meaning if the process ended by itself
        // and not by a signal.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(_host.create(L"", L"", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE,
                                 platform::gfx::CRect(0, 0, 320, 240), nullptr, 0));
        const std::vector<DISPID> events = {evPlaybackConnected, evEventCalendar, evEventList, evTextInCalendar,
                                            evTextInList,        evPlayStarted,   evStorageList, evStorageChanged,
                                            evBackupProgress,    evBackupCompleted, evBackupSectionList};
        ASSERT_TRUE(control.create(kClassId, 1, _host.getSafeHwnd(), platform::gfx::CRect(0, 0, 320, 240), events,
                                   [this](DISPID id, const ControlSite::EventArgs& args) { onEvent(id, args); }));
        control.setProperty(kLayout, Variant::i4(1));
        ASSERT_EQ(control.invoke(kInit, {Variant::i2(2)}).boolVal, VARIANT_TRUE);
    }
    // The stored pages go first, as their items are references to objects the control delivered.
    // The control is then cleaned up and released while the recorder still runs, and while the
    // maps its event callback writes to still exist.
    void TearDown() override {
        pages.clear();
        control.invoke(kCleanup);
        control.release();
        recorder.reset();
    }

    void onEvent(DISPID id, const ControlSite::EventArgs& args) {
        ++counts[id];
        if (id == evStorageList) {
            // A new storage list replaces the old one, while pages and backup results pile up so
            // that a test can look back at earlier ones.
            storages.clear();
            // Property 1 is the storage's name. The temporary variant owns the string and lives to
            // the end of this statement, long enough for the text to be taken.
            for (const auto& storage : objectsOf(args[3])) storages.push_back(bstrText(propertyOf(storage.get(), 1).bstrVal));
        } else if (id == evBackupCompleted) {
            backupResults.push_back(args[3]->lVal);
        } else if (id == evEventList || id == evTextInList) {
            // Arguments 3 and 4 say whether there is a page before and after this one; argument 5
            // holds the items. Event and text-in lists share this layout.
            pages[id].push_back({args[3]->boolVal != 0, args[4]->boolVal != 0, objectsOf(args[5])});
        }
    }

    // The condition is tested before the clock, so one that already holds returns at once.
    // Otherwise messages are dispatched with 2 ms pauses, and after more than 10 seconds the
    // answer is false, which fails the caller's assert instead of hanging the test.
    bool pumpUntil(const std::function<bool()>& done) {
        const uint32_t start = platform::sys::getTickCount();
        while (!done()) {
            if (platform::sys::ticksSince(start, platform::sys::getTickCount()) > 10000) return false;
            platform::ui::pumpMessages();
            Thread::sleep(2);
        }
        return true;
    }

    // Tiles 0 to 3 show the recorder's cameras 0 to 3.
    void connect() {
        for (int16_t tile = 0; tile < 4; ++tile) {
            control.invoke(kSetPlaybackCamera, {Variant::i2(tile), Variant::text(L"SIM"), Variant::text(L"127.0.0.1"),
                                                Variant::i2(static_cast<int16_t>(recorder->port())),
                                                Variant::text(L"admin"), Variant::text(L"1234"), Variant::i2(tile),
                                                Variant::text(L"site-1"), Variant::ui4(7)});
        }
        // One connect serves all four tiles, so they are all set before it, and a single connected
        // event is expected.
        control.invoke(kConnectPlayback);
        ASSERT_TRUE(pumpUntil([&] { return counts[evPlaybackConnected] == 1; }));
    }

    // The items keep their references, so an object from an earlier page can still be handed back
    // for a jump.
    struct Page {
        bool previous, next;
        std::vector<ComPtr<IDispatch>> items;
    };

    TempDir _folder;
    platform::ui::CWnd _host;
    // 250 events and 150 text-in lines: with pages of 100 that makes 100, 100 and 50 events, and
    // 100 and 50 lines.
    std::unique_ptr<PlaybackRecorder> recorder =
        std::make_unique<PlaybackRecorder>(playbackrecording::Recording::busy(250, 150));
    zirovezo::host::Zirovezo control;
    std::map<DISPID, int> counts;
    std::vector<std::wstring> storages;
    std::vector<int32_t> backupResults;
    std::map<DISPID, std::vector<Page>> pages;
};
} // namespace

TEST_F(HostSearchCalls, StorageChangeThenEventAndTextInSearchesPageAndJump) {
    RecorderConfig config;
    config.productVersion = "2.0.0";
    recorder->simulator().setConfig(config);
    // Version and storages are set before connecting, so they are in place when the control first
    // reaches the recorder. The list is expected in the order given here, not sorted by number.
    recorder->setStorages({{1, "RO-1"}, {0, "REC-0"}});
    connect();
    control.RequestStorageList();
    ASSERT_TRUE(pumpUntil([&] { return counts[evStorageList] == 1; }));
    EXPECT_EQ(storages, (std::vector<std::wstring>{L"RO-1", L"REC-0"}));
    control.RequestStorageChange(L"REC-0");
    ASSERT_TRUE(pumpUntil([&] { return counts[evStorageChanged] == 1; }));
    // Asks the recorder itself, which shows that the chosen name went all the way through and not
    // just that an event came back.
    EXPECT_EQ(recorder->lastStorageChange(), "REC-0");

    control.RequestEventCalendar(0);
    ASSERT_TRUE(pumpUntil([&] { return counts[evEventCalendar] == 1; }));
    control.RequestTextInCalendar(0);
    ASSERT_TRUE(pumpUntil([&] { return counts[evTextInCalendar] == 1; }));

    const DATE from = dateOf(2024, 3, 5, 0, 0, 0);
    const DATE to = dateOf(2024, 3, 5, 23, 59, 59);
    control.RequestEventList(0, from, to, 0xFFFF, 0x01, 100);
    ASSERT_TRUE(pumpUntil([&] { return pages[evEventList].size() == 1; }));
    // Carries no time range or filter: it goes on from the search above, with true leading to the
    // following page. Each page is awaited before the next is requested.
    control.RequestEventListContinue(0, 100, true);
    ASSERT_TRUE(pumpUntil([&] { return pages[evEventList].size() == 2; }));
    control.RequestEventListContinue(0, 100, true);
    ASSERT_TRUE(pumpUntil([&] { return pages[evEventList].size() == 3; }));
    const std::vector<Page>& events = pages[evEventList];
    EXPECT_EQ(events[0].items.size(), 100u);
    EXPECT_FALSE(events[0].previous);
    // Of the three pages only the middle one has neighbours on both sides.
    EXPECT_TRUE(events[1].previous && events[1].next);
    EXPECT_EQ(events[2].items.size(), 50u);
    EXPECT_FALSE(events[2].next);
    // Taken from the second page although the third has arrived since, so items must stay usable
    // after paging on.
    control.JumpToEvent(0, events[1].items[7].get());
    ASSERT_TRUE(pumpUntil([&] { return counts[evPlayStarted] == 1; }));

    control.RequestTextInList(0, from, to, false, {L"line 0149", L"LINE 0003", L"LINE 0003"}, 100);
    ASSERT_TRUE(pumpUntil([&] { return pages[evTextInList].size() == 1; }));
    ASSERT_EQ(pages[evTextInList][0].items.size(), 2u);
    EXPECT_EQ(bstrText(propertyOf(pages[evTextInList][0].items[0].get(), 3).bstrVal), L"LINE 0003");
    // A term that all 150 lines contain, to fill one page and leave 50 lines for the next.
    control.RequestTextInList(0, from, to, true, {L"LINE"}, 100);
    ASSERT_TRUE(pumpUntil([&] { return pages[evTextInList].size() == 2; }));
    control.RequestTextInListContinue(0, 100, true);
    ASSERT_TRUE(pumpUntil([&] { return pages[evTextInList].size() == 3; }));
    EXPECT_EQ(pages[evTextInList][1].items.size(), 100u);
    EXPECT_EQ(pages[evTextInList][2].items.size(), 50u);
    EXPECT_TRUE(pages[evTextInList][2].previous);
    control.JumpToTextIn(0, pages[evTextInList][2].items[0].get());
    // The count runs on from the jump to the event, so this second start makes it 2.
    ASSERT_TRUE(pumpUntil([&] { return counts[evPlayStarted] == 2; }));
}

TEST_F(HostSearchCalls, BackupsThroughTheTypedCalls) {
    connect();
    control.RequestStorageList();
    // The list must also have an entry, because its first storage is used next.
    ASSERT_TRUE(pumpUntil([&] { return counts[evStorageList] == 1 && !storages.empty(); }));
    control.RequestStorageChange(storages[0]);
    ASSERT_TRUE(pumpUntil([&] { return counts[evStorageChanged] == 1; }));
    control.EnableSetupScreenInput(false);
    control.EnableSetupScreenInput(true);
    const DATE from = dateOf(2024, 3, 5, 10, 0, 0);
    const DATE to = dateOf(2024, 3, 5, 10, 0, 5);
    const std::string mp4 = _folder.file("backup.mp4");
    // A span of five seconds from camera 1. The path is widened byte by byte, which suits a plain
    // ASCII path.
    control.StartBackup(1, std::wstring(mp4.begin(), mp4.end()), from, to, 0x1, false);
    // A backup may finish directly or first offer a list of sections. In the second case it goes
    // on only after one is selected, so both outcomes end this wait.
    ASSERT_TRUE(pumpUntil([&] { return !backupResults.empty() || counts[evBackupSectionList] > 0; }));
    if (counts[evBackupSectionList] > 0) control.BackupSectionSelected(1);
    ASSERT_TRUE(pumpUntil([&] { return !backupResults.empty(); }));
    // Compares the whole list, so a second completion for the same backup would fail here too.
    EXPECT_EQ(backupResults, std::vector<int32_t>{0});
    EXPECT_TRUE(std::filesystem::file_size(mp4) > 0);

    const std::string storage = _folder.file("backup.bak");
    control.StartBackupAuth(0, std::wstring(storage.begin(), storage.end()), from, to, 0x3, false, L"s3cret");
    ASSERT_TRUE(pumpUntil([&] { return backupResults.size() == 2 || counts[evBackupSectionList] > 0; }));
    if (backupResults.size() < 2) control.BackupSectionSelected(1);
    ASSERT_TRUE(pumpUntil([&] { return backupResults.size() == 2; }));
    // Results pile up over both backups, so the second one's is at index 1.
    EXPECT_EQ(backupResults[1], 0);
    EXPECT_TRUE(std::filesystem::exists(storage));
    // Cancel after the end does nothing.
    control.CancelBackup();
}
