// The control's playback and backup roads as a host drives them: the control hosted by ProgID against the
// simulated playback recorder on loopback, its searches read through the info objects by dispid, play,
// jumps and backups followed through the events and the rendered screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <thread>

#include "basekit/thread/Thread.h"
#include "platform/com/ControlSite.h"
#include "platform/com/Date.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Stream.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Folders.h"
#include "platform/sys/ProcessStart.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "TestMicrophone.h"
#include "support/audio/LoopbackAudio.h"
#include "support/media/AvAudioCodec.h"
#include "protocol/PacketType.h"
#include "protocol/session/SessionAliveChecker.h"
#include "support/TestTickClocks.h"
#include "support/recorder/PlaybackRecorder.h"
#include "support/recorder/TestStreams.h"
#include "support/SharedFolderFiles.h"
#include "tests/support/TempDir.h"
#include "tests/vazava/support/DiskImage.h"
#include "tests/vazava/support/LoopDevice.h"
#include "tests/vazava/support/RecordingWriter.h"
#include "vazava/RecordingTable.h"
#include "vazava/storage/DiskStorage.h"
#include "vazava/storage/FileStorage.h"
#include "zirovezo/SiteTable.h"

using namespace platform::com;

namespace {

// Runs the control inside a test window and checks what it reports and draws. The fixture
// registers and hosts the control, calls Init, installs event handlers and only then subscribes.
// Its methods are called by number, and the handlers store what comes back in fixture members or
// test locals. Events need the message loop of the test's own thread, so a test makes a call and
// then pumps until the stored state shows the answer. A recorder session has to be connected and
// given a storage before it plays. Derived fixtures swap the recording or add sound, interruptions
// and local storages, which the tests first produce as backups.
enum : DISPID {
    kCamera = 0x6, kLayout = 0x7, kBackgroundColor = 0x8, kAudioVolume = 0x10, kInit = 0x100, kCleanup = 0x101,
    kSetPlaybackCamera = 0x201, kConnectPlayback, kDisconnectPlayback, kDisconnectPlaybackAll,
    kRequestRecordingCalendar, kRequestRecordingTimeSlice, kPlay, kPause, kRequestRecordingSectionList,
    kRequestEventCalendar, kRequestEventList, kRequestEventListContinue, kJumpToEvent,
    kRequestTextInCalendar = 0x20E, kRequestTextInList, kRequestTextInListContinue, kJumpToTextIn,
    kStartBackup = 0x212, kCancelBackup = 0x213, kGetPlaybackSiteInfo = 0x220,
    kRequestStorageList = 0x303, kRequestStorageChange = 0x304, kBackupSectionSelected = 0x30A,
    kSetPlaybackCamera2 = 0x30D,
};
// Event numbers are a range of their own and overlap the method numbers above: 0x100 is kInit when
// called and evPlaybackConnected when received. They belong only in onEvent and as keys of counts.
// Values without an initializer follow the one before them, so inserting a name shifts its
// successors up to the next explicit number.
enum : DISPID {
    evPlaybackConnected = 0x100, evPlaybackDisconnected, evSystemInfo, evProductInfo, evRecordingCalendar,
    evTimeSlices, evSectionList, evTimeChanged, evPaused, evEventCalendar, evEventList,
    evPlayStarted = 0x10D, evGps, evBackupProgress, evBackupCompleted, evCameraTitleChanged = 0x112,
    evStorageList = 0x305, evStorageChanged = 0x306, evBackupSectionList = 0x316,
};

// std::system gives a wait status rather than an exit code, so the code is unpacked here. A shell
// or tool ended by a signal gives -1, which the caller's comparison with 0 also refuses.
int regsvr(const std::string& library) {
    int status = std::system((std::string(DVR_TEST_REGSVR) + " /s " + library).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The folder is created on each call because QImage::save does not create missing folders.
// Creating one that already exists is no error.
std::string pngPath(const std::string& name) {
    std::filesystem::create_directories(DVR_TEST_PNG_DIR);
    return std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png";
}

// A DATE is a floating-point number of days and the tests compare it exactly, so expected values
// are built through this one conversion instead of being written as fractions.
DATE dateOf(int year, int month, int day, int hour, int minute, int second) {
    return partsToDate({year, month, day, hour, minute, second});
}

// A missing argument or one of another type reads as empty text, so a check against a non-empty
// text fails instead of crashing.
std::wstring textOf(const VARIANT* value) {
    return value && value->vt == VT_BSTR ? bstrText(value->bstrVal) : std::wstring();
}

// The result of Invoke is dropped. A null object or a refused property leaves the variant as it
// was constructed, and the caller notices only through the value it compares.
Variant propertyOf(IDispatch* object, DISPID id) {
    Variant value;
    DISPPARAMS none{};
    if (object) object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    return value;
}

// The elements of an event's array argument.
template <class T> std::vector<T> elementsOf(const VARIANT* value) {
    std::vector<T> items;
    // Anything that is not an array counts as an empty list. The element type is not checked, so
    // the caller must choose a T that matches what the array holds, such as int32_t for VT_I4.
    if (!value || !(value->vt & VT_ARRAY) || !value->parray) return items;
    for (uint32_t i = 0; i < value->parray->count; ++i) {
        const int32_t index = static_cast<int32_t>(i);
        T item{};
        // The element is copied out, and for interface pointers the copy carries its own
        // reference. Whoever asks for IDispatch pointers therefore has to release each one, as
        // objectsOf and the event tests do.
        SafeArrayGetElement(value->parray, &index, &item);
        items.push_back(item);
    }
    return items;
}

// Every dispatch element read through the given property dispids; the references are dropped.
std::vector<std::vector<Variant>> objectsOf(const VARIANT* value, std::initializer_list<DISPID> ids) {
    std::vector<std::vector<Variant>> objects;
    for (IDispatch* object : elementsOf<IDispatch*>(value)) {
        std::vector<Variant> properties;
        // A null object still gets a full row of empty values, so row numbers keep matching the
        // positions in the array.
        for (DISPID id : ids) properties.push_back(propertyOf(object, id));
        objects.push_back(std::move(properties));
        // Gives back the reference that elementsOf took. The properties were read before it, so
        // nothing touches the object afterwards.
        if (object) object->Release();
    }
    return objects;
}

// Base of the fixtures here: one recorder, one hosted control and the record of its events. The
// helpers use ASSERT, which leaves only the helper itself; the calling test goes on after a failed
// connect or play, so the first failure in the output is the one to read.
class ControlPlayback : public testing::Test {
protected:
    // Hook for the served recording. SetUp calls it, not a constructor, so the override of a
    // derived fixture is in effect.
    virtual playbackrecording::Recording recording() { return playbackrecording::Recording::coloured(); }
    // What a test sets up once the control has its window, before Init.
    virtual void beforeInit() {}

    void SetUp() override {
        recorder = std::make_unique<PlaybackRecorder>(recording());
        // Set before the registration tool starts, since a child process inherits the environment,
        // and before the control is created. Configuration kept under this variable then stays in
        // the test's temporary folder.
        setenv("XDG_CONFIG_HOME", _folder.path().c_str(), 1);
        // The control is created by its ProgID just below, a name that can only be resolved after
        // registration.
        ASSERT_EQ(regsvr(DVR_TEST_ZIROVEZO), 0);
        ASSERT_TRUE(_host.create(L"", L"", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE,
                                 platform::gfx::CRect(0, 0, 320, 240), nullptr, 0));
        ASSERT_EQ(site.create(std::wstring(L"ZIROVEZO.ZirovezoCtrl.1")), S_OK);
        // A dark grey rather than black, which lets the covert test tell a blacked-out tile from
        // an empty one.
        ASSERT_EQ(site.put(kBackgroundColor, Variant::ui4(0xFF202020u)), S_OK);
        ASSERT_EQ(site.put(kLayout, Variant::i4(1)), S_OK);
        ASSERT_EQ(site.createWindow(_host.getSafeHwnd(), 1, 0, 0, 320, 240), S_OK);
        beforeInit();
        Variant result;
        ASSERT_EQ(site.call(kInit, {Variant::i2(2)}, &result), S_OK);
        // The call can succeed while Init itself reports failure in its return value, so both are
        // checked.
        ASSERT_EQ(result.boolVal, VARIANT_TRUE);
        for (DISPID id : {evPlaybackConnected, evPlaybackDisconnected, evPaused, evStorageChanged, evBackupProgress,
                          evEventList, evEventCalendar}) {
            // A later onEvent for the same number takes the place of this handler. Tests that
            // install their own must therefore count for themselves if they go on to read counts,
            // as the event list test does.
            site.onEvent(id, [this, id](const ControlSite::EventArgs&) { ++counts[id]; });
        }
        site.onEvent(evTimeChanged, [this](const ControlSite::EventArgs& args) { times.push_back(args[3]->date); });
        site.onEvent(evStorageList, [this](const ControlSite::EventArgs& args) {
            for (const auto& storage : objectsOf(args[3], {1})) storages.push_back(bstrText(storage[0].bstrVal));
        });
        site.onEvent(evCameraTitleChanged, [this](const ControlSite::EventArgs& args) {
            // Only the latest title of each tile is kept, under the tile number that comes as the
            // first argument.
            titles[args[0]->iVal] = textOf(args[1]);
        });
        site.onEvent(evGps, [this](const ControlSite::EventArgs& args) { gps.insert(textOf(args[4])); });
        site.onEvent(evBackupCompleted, [this](const ControlSite::EventArgs& args) { backupResults.push_back(args[3]->lVal); });
        site.onEvent(evBackupSectionList, [this](const ControlSite::EventArgs& args) {
            backupSections = elementsOf<int32_t>(args[5]);
        });
        site.onEvent(evPlayStarted, [this](const ControlSite::EventArgs& args) {
            ++counts[evPlayStarted];
            playTypes.push_back(args[3]->lVal);
            // The preview is read into an image while the event is being handled, so no reference
            // to the stream outlives the handler.
            previews.push_back(previewOf(args[4]->pdispVal));
        });
        // Subscribing comes last, so no event can arrive before its handler is in place.
        ASSERT_EQ(site.advise(), S_OK);
    }

    // The control is cleaned up and released while the recorder still exists, so its sessions can
    // end against a living peer. The short pump lets messages that are already queued be delivered
    // before the recorder goes.
    void TearDown() override {
        site.call(kCleanup);
        site.release();
        pump(50);
        recorder.reset();
    }

    static QImage previewOf(IDispatch* object) {
        IStream* stream = nullptr;
        // An absent object or one that offers no stream gives a null image, which the tests detect
        // with isNull. QueryInterface adds a reference, released below once the bytes are copied.
        if (!object || FAILED(object->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)))) return QImage();
        uint64_t size = 0;
        stream->GetSize(&size);
        std::vector<uint8_t> bytes(size);
        uint32_t read = 0;
        // The position of a stream is part of its state and may stand at the end after writing, so
        // it is moved to the start before reading.
        stream->Seek(0, 0, nullptr);
        if (size) stream->Read(bytes.data(), static_cast<uint32_t>(size), &read);
        stream->Release();
        return QImage::fromData(bytes.data(), static_cast<int>(read));
    }

    // Keeps delivering messages for the whole time given. Besides settling the screen it serves to
    // show that something does not happen: an unwanted event gets its chance to arrive before the
    // count is checked. It must not run while the tick source is frozen, as it would never end.
    void pump(uint32_t ms) {
        const uint32_t start = platform::sys::getTickCount();
        while (platform::sys::ticksSince(start, platform::sys::getTickCount()) < ms) {
            platform::ui::pumpMessages();
            Thread::sleep(2);
        }
    }

    bool pumpUntil(const std::function<bool()>& done, uint32_t ms = 10000) {
        const uint32_t start = platform::sys::getTickCount();
        // The condition is tested before the first pump, so one that already holds returns at once
        // without delivering anything. After that it is tested once per round, about every 2 ms,
        // and a timeout gives false for the caller to assert on.
        while (!done()) {
            if (platform::sys::ticksSince(start, platform::sys::getTickCount()) > ms) return false;
            platform::ui::pumpMessages();
            Thread::sleep(2);
        }
        return true;
    }

    // Tiles 0 to 3 show the recorder's cameras 0 to 3; the session is ready to play.
    void connect() {
        for (int16_t tile = 0; tile < 4; ++tile) {
            // All four tiles name the same recorder and site and differ only in the camera, and
            // one connected event is expected for them together. The port travels in a signed
            // 16-bit value: a port of 40000 goes as -25536, which has the same 16 bits.
            ASSERT_EQ(site.call(kSetPlaybackCamera, {Variant::i2(tile), Variant::text(L"SIM"), Variant::text(L"127.0.0.1"),
                                                     Variant::i2(static_cast<int16_t>(recorder->port())), Variant::text(L"admin"),
                                                     Variant::text(L"1234"), Variant::i2(tile), Variant::text(L"site-1"),
                                                     Variant::ui4(7)}),
                      S_OK);
        }
        ASSERT_EQ(site.call(kConnectPlayback), S_OK);
        // Compares with exactly 1, so connect can be used once per test and only before any other
        // session has connected.
        ASSERT_TRUE(pumpUntil([&] { return counts[evPlaybackConnected] == 1; }));
        chooseStorage();
    }

    // Picks the first storage the client lists: its machine is then ready to play.
    void chooseStorage() {
        // The old list is dropped first, otherwise the wait below would be met by the storages of
        // an earlier session. The change count is compared with its value from before the request
        // for the same reason.
        storages.clear();
        const int changes = counts[evStorageChanged];
        ASSERT_EQ(site.call(kRequestStorageList), S_OK);
        ASSERT_TRUE(pumpUntil([&] { return !storages.empty(); }));
        ASSERT_EQ(site.call(kRequestStorageChange, {Variant::text(storages.front())}), S_OK);
        ASSERT_TRUE(pumpUntil([&] { return counts[evStorageChanged] == changes + 1; }));
    }

    // Goes through tile 0. Type 0 plays the range, 1 makes a step and 2 jumps to a time;
    // evPlayStarted hands the same number back. Direction 0 runs forward and 1 backward.
    void play(int32_t type, DATE from, DATE to, int32_t direction, int32_t argument) {
        ASSERT_EQ(site.call(kPlay, {Variant::i2(0), Variant::i4(type), Variant::dateValue(from), Variant::dateValue(to),
                                    Variant::i4(direction), Variant::i4(argument)}),
                  S_OK);
    }

    // A backup of the day's recordings (from 00:00 to 23:00) of the cameras into the target.
    void startBackup(int32_t type, const std::string& target, int day, int32_t channels, bool preview) {
        // Type 0 writes a storage file, 1 an MP4, 2 a self-playing file and 3 an AVI. The channels
        // are a bit per camera: 0x8 is camera 3 and 0xF all four. S_OK says only that the call was
        // taken, for an unknown type too; the outcome comes with evBackupCompleted. The path is
        // widened byte by byte, which holds for ASCII paths.
        ASSERT_EQ(site.call(kStartBackup, {Variant::i4(type), Variant::text(std::wstring(target.begin(), target.end())),
                                           Variant::dateValue(dateOf(2024, 3, day, 0, 0, 0)),
                                           Variant::dateValue(dateOf(2024, 3, day, 23, 0, 0)), Variant::i4(channels),
                                           Variant::boolean(preview)}),
                  S_OK);
    }

    // What ffprobe tells of the file's first video stream.
    static std::string probeVideo(const std::string& path, const std::string& entries) {
        std::string probe;
        // Counting frames makes ffprobe decode the whole stream, so the number covers frames that
        // really decode. The fields come in ffprobe's own order, not the requested one: asking for
        // codec_name,nb_read_frames,width,height gives h264,64,48 and then the count. EXPECT is
        // used because ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(teststreams::run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                      "-show_entries", "stream=" + entries, "-of", "csv=p=0", path},
                                     probe));
        return probe;
    }

    // Pumps first so that pending paints reach the widget, then converts to one fixed pixel format
    // so that colours can be compared directly.
    QImage shown() {
        pump(100);
        return _host.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Members are destroyed in reverse order, so the folder goes last, after the recorder, the
    // control and the window that may still use files in it.
    TempDir _folder;
    platform::ui::CWnd _host;
    std::unique_ptr<PlaybackRecorder> recorder;
    ControlSite site;
    // Reading an event that never came inserts and returns 0, so a test can compare any number
    // without checking for it first.
    std::map<DISPID, int> counts;
    // Kept in order of arrival over the whole test, across plays and sessions; nothing clears it.
    std::vector<DATE> times;
    std::vector<std::wstring> storages;
    std::map<int16_t, std::wstring> titles;
    std::set<std::wstring> gps;
    // One entry for each finished job. The tests expect 0 for a complete backup, 1 for a cancelled
    // one and 8 for one whose connection was lost.
    std::vector<int32_t> backupResults;
    // Filled only when the control asks which section to back up, which it does for a range with
    // several sections. An empty list after a finished backup means that no question was put.
    std::vector<int32_t> backupSections;
    std::vector<int32_t> playTypes;
    // Grows together with playTypes, one entry per started play, so equal positions belong to the
    // same play. A play without a readable preview adds a null image.
    std::vector<QImage> previews;
};

// The tiles of the four-camera layout in the 320 x 240 window.
const QRect quarters[] = {{0, 0, 160, 120}, {160, 0, 160, 120}, {0, 120, 160, 120}, {160, 120, 160, 120}};

// The share of the quarter's pixels near the colour.
double shareOf(const QImage& image, const QRect& area, uint32_t rgb) {
    int near = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A channel may be off by up to 59, because coding and colour conversion shift the
            // values. Against pure red a pixel of (200, 30, 30) counts, with differences of 55, 30
            // and 30, while (190, 30, 30) misses by 65.
            near += std::abs(qRed(pixel) - int(rgb >> 16 & 0xFF)) < 60 && std::abs(qGreen(pixel) - int(rgb >> 8 & 0xFF)) < 60 &&
                    std::abs(qBlue(pixel) - int(rgb & 0xFF)) < 60;
        }
    }
    // QRect's bottom and right are the last row and column inside it, so the loops above visit
    // exactly width times height pixels. The area has to lie within the image.
    return double(near) / (area.width() * area.height());
}

TEST_F(ControlPlayback, SearchesReachTheHostAsDatesAndInfoObjects) {
    connect();
    std::vector<DATE> days;
    site.onEvent(evRecordingCalendar, [&](const ControlSite::EventArgs& args) { days = elementsOf<DATE>(args[3]); });
    ASSERT_EQ(site.call(kRequestRecordingCalendar, {Variant::i2(0)}), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return !days.empty(); }));
    // Each recorded day appears once and at midnight, although day 5 holds two sections.
    EXPECT_EQ(days, (std::vector<DATE>{dateOf(2024, 3, 5, 0, 0, 0), dateOf(2024, 3, 7, 0, 0, 0)}));

    std::vector<std::vector<Variant>> slices;
    site.onEvent(evTimeSlices, [&](const ControlSite::EventArgs& args) { slices = objectsOf(args[3], {1, 2, 3, 4}); });
    ASSERT_EQ(site.call(kRequestRecordingTimeSlice, {Variant::i2(0), Variant::dateValue(dateOf(2024, 3, 5, 0, 0, 0)),
                                                     Variant::dateValue(dateOf(2024, 3, 5, 23, 59, 59))}),
              S_OK);
    ASSERT_TRUE(pumpUntil([&] { return !slices.empty(); }));
    // One slice per camera and section, by section.
    ASSERT_EQ(slices.size(), 8u);
    EXPECT_EQ(slices[0][0].lVal, 1);
    EXPECT_EQ(slices[0][1].date, dateOf(2024, 3, 5, 10, 0, 0));
    EXPECT_EQ(slices[0][2].date, dateOf(2024, 3, 5, 10, 0, 5));
    // Day 5 has two sections of four cameras, so rows 0 to 3 belong to section 1 and row 4 is the
    // first of section 2.
    EXPECT_EQ(slices[4][0].lVal, 2);
    EXPECT_EQ(slices[4][1].date, dateOf(2024, 3, 5, 14, 0, 0));

    std::vector<int32_t> sections;
    DATE sectionFrom = 0;
    site.onEvent(evSectionList, [&](const ControlSite::EventArgs& args) {
        sectionFrom = args[3]->date;
        sections = elementsOf<int32_t>(args[5]);
    });
    ASSERT_EQ(site.call(kRequestRecordingSectionList, {Variant::i2(0), Variant::dateValue(dateOf(2024, 3, 5, 0, 0, 0)),
                                                       Variant::dateValue(dateOf(2024, 3, 8, 0, 0, 0))}),
              S_OK);
    ASSERT_TRUE(pumpUntil([&] { return !sections.empty(); }));
    // The range runs past day 7, which brings in section 3 besides the two of day 5.
    EXPECT_EQ(sections, (std::vector<int32_t>{1, 2, 3}));
    // The event returns the start that was searched for, midnight, and not the start of the first
    // recording at 10:00.
    EXPECT_EQ(sectionFrom, dateOf(2024, 3, 5, 0, 0, 0));

    // A continuation asked before the first page arrived is not sent: one page comes.
    std::vector<std::vector<Variant>> events;
    bool hasNext = false;
    site.onEvent(evEventList, [&](const ControlSite::EventArgs& args) {
        // This handler has replaced the fixture's counting one, so it counts the pages itself.
        ++counts[evEventList];
        hasNext = args[4]->boolVal != 0;
        events = objectsOf(args[5], {1, 2, 3, 4});
    });
    ASSERT_EQ(site.call(kRequestEventList, {Variant::i2(0), Variant::dateValue(dateOf(2024, 3, 1, 0, 0, 0)),
                                            Variant::dateValue(dateOf(2024, 3, 31, 0, 0, 0)), Variant::i4(0xF),
                                            Variant::i4(1), Variant::i4(2)}),
              S_OK);
    // Nothing is pumped between the two calls, so the first page cannot have been told to the host
    // yet when the continuation is asked for.
    ASSERT_EQ(site.call(kRequestEventListContinue, {Variant::i2(0), Variant::i4(2), Variant::boolean(true)}), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return counts[evEventList] == 1; }));
    // Leaves time for a second page to arrive if the early continuation had been sent after all.
    pump(300);
    EXPECT_EQ(counts[evEventList], 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(hasNext);
    // Once the page is in, the next one is asked for.
    ASSERT_EQ(site.call(kRequestEventListContinue, {Variant::i2(0), Variant::i4(2), Variant::boolean(true)}), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return counts[evEventList] == 2; }));
}

TEST_F(ControlPlayback, PlayShowsEachCameraWithTitlesTimesGpsAndOnePreview) {
    recorder->setDataInEveryPlay(true);
    connect();
    play(0, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 5), 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPaused] >= 1; }));
    // The pause marks the end of the play. Pumping a little longer would bring in a second start
    // event, which the count of exactly 1 then rules out.
    pump(200);
    ASSERT_EQ(counts[evPlayStarted], 1);
    EXPECT_EQ(playTypes, std::vector<int32_t>{0});
    ASSERT_FALSE(previews[0].isNull());
    EXPECT_EQ(previews[0].size(), QSize(64, 48));

    ASSERT_GE(times.size(), 2u);
    // Sorting accepts equal neighbours, as several cameras may report the same second. The strict
    // comparison after it makes sure that the time moved at all.
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_LT(times.front(), times.back());
    for (int16_t tile = 0; tile < 4; ++tile) EXPECT_EQ(titles[tile], L"Camera " + std::to_wstring(tile + 1));
    EXPECT_TRUE(gps.count(L"$GPRMC,100000,A,3733.00,N,12658.00,E"));
    EXPECT_TRUE(gps.count(L"$GPGGA,100000,3733.00,N,12658.00,E"));

    const QImage image = shown();
    image.save(QString::fromStdString(pngPath("control-playback-four-cameras")));
    for (int c = 0; c < 4; ++c) {
        EXPECT_GT(shareOf(image, quarters[c], playbackrecording::Recording::kCameraColours[c]), 0.4) << c;
    }
}

// The bytes of a stream from its start.
std::vector<uint8_t> bytesOf(IStream* stream) {
    uint64_t size = 0;
    stream->GetSize(&size);
    std::vector<uint8_t> bytes(size);
    uint32_t read = 0;
    stream->Seek(0, 0, nullptr);
    if (size) stream->Read(bytes.data(), static_cast<uint32_t>(size), &read);
    return bytes;
}

TEST_F(ControlPlayback, JumpToEventShowsItsCameraAndAHeldPreviewNeverChanges) {
    connect();
    // Layout 0 shows a single tile over the whole window. It is set before the handlers below
    // exist, so the layout change they record can only come from the jump.
    ASSERT_EQ(site.put(kLayout, Variant::i4(0)), S_OK);
    std::vector<int32_t> cameraChanges;
    std::vector<int32_t> layoutChanges;
    // The pair is assigned rather than appended, so it holds the latest change only, and stays
    // empty if the event never came.
    site.onEvent(0x5, [&](const ControlSite::EventArgs& args) { cameraChanges = {args[0]->iVal, args[1]->iVal}; });
    site.onEvent(0x6, [&](const ControlSite::EventArgs& args) { layoutChanges = {args[0]->lVal, args[1]->lVal}; });
    IDispatch* event = nullptr;
    site.onEvent(evEventList, [&](const ControlSite::EventArgs& args) {
        // Every kind is searched besides the host's: pick the event of camera 3.
        for (IDispatch* item : elementsOf<IDispatch*>(args[5])) {
            // The camera mask has bit 3 alone, 8, for an event of camera 3. The first match keeps
            // the reference from elementsOf until the jump has been made; the other items are
            // released here.
            if (!event && propertyOf(item, 4).lVal == 1 << 3) {
                event = item;
            } else {
                item->Release();
            }
        }
    });
    IStream* held = nullptr;
    site.onEvent(evPlayStarted, [&](const ControlSite::EventArgs& args) {
        ++counts[evPlayStarted];
        playTypes.push_back(args[3]->lVal);
        // The first preview stream is kept by its own reference, taken by QueryInterface and given
        // back at the end of the test. Later plays leave it alone because held is already set.
        if (!held && args[4]->pdispVal) args[4]->pdispVal->QueryInterface(IID_IStream, reinterpret_cast<void**>(&held));
    });
    // Section 2's motion event on camera 3 is recorded with a key frame.
    ASSERT_EQ(site.call(kRequestEventList, {Variant::i2(0), Variant::dateValue(dateOf(2024, 3, 5, 13, 0, 0)),
                                            Variant::dateValue(dateOf(2024, 3, 5, 15, 0, 0)), Variant::i4(0xF),
                                            Variant::i4(1), Variant::i4(10)}),
              S_OK);
    ASSERT_TRUE(pumpUntil([&] { return event != nullptr; }));
    ASSERT_EQ(site.call(kJumpToEvent, {Variant::i2(0), Variant::dispatch(event)}), S_OK);
    event->Release();
    // Checked without pumping, so the control has to raise both changes during the jump call
    // itself. The layout event is expected even though the layout stays at 0.
    EXPECT_EQ(cameraChanges, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(layoutChanges, (std::vector<int32_t>{0, 0}));
    ASSERT_TRUE(pumpUntil([&] { return held != nullptr; }));
    EXPECT_EQ(playTypes, std::vector<int32_t>{2});
    const std::vector<uint8_t> first = bytesOf(held);
    ASSERT_FALSE(first.empty());
    const QImage image = shown();
    image.save(QString::fromStdString(pngPath("control-playback-jump-to-event")));
    EXPECT_GT(shareOf(image, QRect(0, 0, 320, 240), playbackrecording::Recording::kCameraColours[3]), 0.6);

    // The next play's preview goes elsewhere: the stream the host holds keeps its picture.
    play(0, dateOf(2024, 3, 5, 14, 0, 0), dateOf(2024, 3, 5, 14, 0, 5), 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPlayStarted] == 2; }));
    // Reads the same stream again after another play has delivered its own preview; a control that
    // reused one stream for both would change these bytes.
    EXPECT_EQ(bytesOf(held), first);
    held->Release();
}

// Camera 0 of section 1 sends a recorder's covert key frame marked with level 2; section 2 its ordinary
// red pictures.
playbackrecording::Recording covertRecording() {
    using playbackrecording::StoredFrame;
    const DateTime first(2024, 3, 5, 10, 0, 0, 0);
    const DateTime second(2024, 3, 5, 11, 0, 0, 0);
    std::vector<StoredFrame> frames;
    StoredFrame covert;
    covert.section = 1;
    covert.time = first;
    covert.width = 1280;
    covert.height = 720;
    covert.payload.assign(2802, 0);
    const uint8_t start[] = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x20, 0x95, 0xA8, 0x14, 0x01, 0x6E, 0x40};
    std::copy(std::begin(start), std::end(start), covert.payload.begin());
    const std::vector<uint8_t> codec = {0, 2, 0, 20, 'H', 'i', 'S', 'i', '3', '5', '3', '1', 'h', '2', '6', '4', 0, 0, 0, 0, 0, 0, 0, 0};
    // The covert frame's extension opens with 2 and carries two blocks, the shared codec block and
    // the one added after it. The ordinary pictures below open with 1 and carry the codec block
    // alone. Whoever adds a block has to keep the two in step.
    covert.extension = {0, 0, 0, 2};
    covert.extension.insert(covert.extension.end(), codec.begin(), codec.end());
    covert.extension.insert(covert.extension.end(), {0, 9, 0, 4, 2, 0, 0, 0});
    frames.push_back(covert);
    const auto& units = teststreams::colourH264(0xFF0000);
    for (size_t n = 0; n < units.size(); ++n) {
        StoredFrame picture;
        picture.section = 2;
        // The sequence starts again at 0 with every key interval, while the two clocks run on:
        // picture 3 is stored at 11:00:03 with a time stamp of 1500.
        picture.sequence = static_cast<uint16_t>(n % teststreams::kKeyInterval);
        picture.time = second.addSeconds(static_cast<int32_t>(n));
        picture.timeStamp = n * 500;
        picture.payload = units[n].bytes;
        picture.extension = {0, 0, 0, 1};
        picture.extension.insert(picture.extension.end(), codec.begin(), codec.end());
        frames.push_back(picture);
    }
    // Section 1 starts and ends at the same moment because it holds a single frame.
    return playbackrecording::Recording({{1, first, first}, {2, second, second.addSeconds(5)}}, std::move(frames));
}

class ControlPlaybackCovert : public ControlPlayback {
protected:
    playbackrecording::Recording recording() override { return covertRecording(); }
};

TEST_F(ControlPlaybackCovert, ACovertKeyFrameCoversTheTileUntilTheNextOrdinaryOne) {
    connect();
    const QRect tile0(0, 0, 160, 120);
    play(0, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 1), 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPaused] == 1; }));
    QImage image = shown();
    image.save(QString::fromStdString(pngPath("control-playback-covert")));
    // The covert background (black by default) in place of the tile's background and title.
    int covered = 0;
    for (int y = tile0.top() + 2; y < tile0.bottom() - 2; ++y) {
        // Counts pure black only, so both the grey tile background of 0x202020 and any title text
        // left visible would lower the number.
        for (int x = tile0.left() + 2; x < tile0.right() - 2; ++x) covered += (image.pixel(x, y) & 0xFFFFFF) == 0;
    }
    // QRect's bottom is the last row inside it, here 119, so y runs from 2 to 116, which is 115
    // rows or height less 5. In the same way x gives 155 columns, and all 17825 pixels have to be
    // black.
    EXPECT_EQ(covered, (tile0.width() - 5) * (tile0.height() - 5));
    play(0, dateOf(2024, 3, 5, 11, 0, 0), dateOf(2024, 3, 5, 11, 0, 5), 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPaused] == 2; }));
    image = shown();
    EXPECT_GT(shareOf(image, tile0, 0xFF0000), 0.4);
}

// The coloured recording with every frame flagged not to be shown.
playbackrecording::Recording hiddenRecording() {
    const playbackrecording::Recording coloured = playbackrecording::Recording::coloured();
    // Works on a copy of the frames, leaving the coloured recording as it was; only the flag
    // differs, so times, titles and sections stay the same.
    std::vector<playbackrecording::StoredFrame> frames = coloured.frames();
    for (playbackrecording::StoredFrame& frame : frames) frame.shown = false;
    return playbackrecording::Recording(coloured.sections(), std::move(frames));
}

class ControlPlaybackHidden : public ControlPlayback {
protected:
    playbackrecording::Recording recording() override { return hiddenRecording(); }
};

TEST_F(ControlPlaybackHidden, FramesNotToBeShownDrawNothingButTellTheirTitles) {
    recorder->setDataInEveryPlay(true);
    connect();
    play(0, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 5), 0, 1);
    // The play still runs to its end and reports it, which is why the wait can be the same as for
    // visible pictures.
    ASSERT_TRUE(pumpUntil([&] { return counts[evPaused] >= 1; }));
    pump(200);
    for (int16_t tile = 0; tile < 4; ++tile) EXPECT_EQ(titles[tile], L"Camera " + std::to_wstring(tile + 1));
    // No picture, no preview and no GPS sentence from a play.
    EXPECT_EQ(counts[evPlayStarted], 0);
    EXPECT_TRUE(gps.empty());
    const QImage image = shown();
    image.save(QString::fromStdString(pngPath("control-playback-hidden")));
    for (int c = 0; c < 4; ++c) {
        EXPECT_LT(shareOf(image, quarters[c], playbackrecording::Recording::kCameraColours[c]), 0.05) << c;
    }
}

// The coloured recording whose pictures name their format or aspect: camera 0's a 16:9 code (tag 12),
// camera 1's a format no screen draws and camera 2's YV12 (tag 10).
playbackrecording::Recording codedRecording() {
    const playbackrecording::Recording coloured = playbackrecording::Recording::coloured();
    std::vector<playbackrecording::StoredFrame> frames = coloured.frames();
    for (playbackrecording::StoredFrame& frame : frames) {
        // Only pictures get the extra tags; the recording's other kinds of frame are passed on
        // untouched.
        if (frame.type != playbackrecording::kVideo) continue;
        if (frame.camera == 0) playbackrecording::appendExtension(frame.extension, 12, {27, 0, 0, 0});
        if (frame.camera == 1) playbackrecording::appendExtension(frame.extension, 10, {'A', 'B', 'C', 'D'});
        if (frame.camera == 2) playbackrecording::appendExtension(frame.extension, 10, {'Y', 'V', '1', '2'});
    }
    return playbackrecording::Recording(coloured.sections(), std::move(frames));
}

class ControlPlaybackCoded : public ControlPlayback {
protected:
    playbackrecording::Recording recording() override { return codedRecording(); }
};

TEST_F(ControlPlaybackCoded, PicturesFollowTheirFormatAndAspectCodes) {
    ASSERT_EQ(site.put(0x13, Variant::boolean(true)), S_OK);
    connect();
    play(0, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 5), 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPaused] >= 1; }));
    const QImage image = shown();
    image.save(QString::fromStdString(pngPath("control-playback-coded")));
    using playbackrecording::Recording;
    // 16:9 in a 4:3 tile: bands above and below the picture.
    EXPECT_LT(shareOf(image, QRect(2, 2, 156, 10), Recording::kCameraColours[0]), 0.05);
    // A picture 160 wide at 16:9 is 90 high, which leaves bands of 15 rows in the 120-row tile.
    // The picture covers rows 15 to 104: the strips at rows 2 to 11 and 108 to 117 lie in the
    // bands, and rows 30 to 89 well inside the picture.
    EXPECT_GT(shareOf(image, QRect(2, 30, 156, 60), Recording::kCameraColours[0]), 0.9);
    EXPECT_LT(shareOf(image, QRect(2, 108, 156, 10), Recording::kCameraColours[0]), 0.05);
    EXPECT_LT(shareOf(image, QRect(160, 0, 160, 120), Recording::kCameraColours[1]), 0.05);
    EXPECT_GT(shareOf(image, QRect(0, 120, 160, 120), Recording::kCameraColours[2]), 0.4);
}

// A variant holding a one-dimensional array of the texts.
Variant textArray(const std::vector<std::wstring>& texts) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<uint32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        BSTR text = allocBstr(texts[i]);
        SafeArrayPutElement(array, &index, text);
        // Putting a text into the array stores a copy of it, so the local string is freed in each
        // round.
        SysFreeString(text);
    }
    return Variant::array(VT_BSTR, array);
}

// Whose sound a play holds, and whether the selected tile 1 (camera 1) hears it.
struct SoundCase {
    const char* name;
    int32_t camera;                       // the sound frames' channel
    std::optional<uint32_t> sharedMask;   // tag 4 and the cameras it names
    bool heard;
};

class ControlPlaybackSound : public ControlPlayback, public testing::WithParamInterface<SoundCase> {
protected:
    playbackrecording::Recording recording() override {
        // The test's loud tone as G.711 u-law, a frame for each of the recording's sound frames.
        const std::vector<uint8_t> mulaw = avaudio::encode("pcm_mulaw", 0, testmicrophone::tone(160 * 36));
        return playbackrecording::Recording::colouredSound(mulaw, GetParam().camera, GetParam().sharedMask);
    }
    // The loopback device is the current context the control's player takes at Init.
    void beforeInit() override { speaker = std::make_unique<LoopbackAudio>(); }
    // The loopback device goes only after the control has been cleaned up, because the control's
    // player still uses its context until then.
    void TearDown() override {
        ControlPlayback::TearDown();
        speaker.reset();
    }

    std::unique_ptr<LoopbackAudio> speaker;
};

TEST_P(ControlPlaybackSound, OnlyTheSelectedCamerasSoundPlays) {
    ASSERT_TRUE(speaker->isOpen());
    ASSERT_EQ(site.put(kAudioVolume, Variant::i2(50)), S_OK);
    ASSERT_EQ(site.put(kCamera, Variant::i2(1)), S_OK);
    connect();
    play(0, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 5), 0, 1);
    // Heard while it plays: the play's end stops the sound.
    int16_t loudest = 0;
    // The condition itself draws the samples, so the loopback output is consumed in every round
    // while the messages keep flowing. A silent case has to wait out its full time, hence the
    // shorter 4 seconds for it.
    const bool loud = pumpUntil([&] {
        for (int16_t sample : speaker->render(800)) loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(sample)));
        return loudest > 4000;
    }, GetParam().heard ? 10000 : 4000);
    EXPECT_EQ(loud, GetParam().heard) << loudest;
}

// The cameras named with a frame outrank its channel. Mask 0x2 names camera 1, which is heard
// although the channel is 0; mask 0x5 names cameras 0 and 2, so camera 1 stays silent although the
// channel is its own. Without a mask the channel decides. The names become part of the test names
// and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlPlaybackSound,
    testing::Values(SoundCase{"ItsOwnChannel", 1, std::nullopt, true},
                    SoundCase{"SharedNamingIt", 0, 0x2u, true},
                    SoundCase{"SharedNotNamingItOnItsChannel", 1, 0x5u, false},
                    SoundCase{"AnotherCamerasChannel", 2, std::nullopt, false}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST_F(ControlPlayback, TextInSearchesAndTheJumpToAnItem) {
    connect();
    int pages = 0;
    std::vector<std::vector<Variant>> items;
    IDispatch* cake = nullptr;
    site.onEvent(0x10C, [&](const ControlSite::EventArgs& args) {
        ++pages;
        items = objectsOf(args[5], {1, 2, 3});
        // objectsOf has released its own references already, so the items are fetched a second
        // time here. The first one found is kept for the jump and the rest are released.
        for (IDispatch* item : elementsOf<IDispatch*>(args[5])) {
            if (!cake) cake = item; else item->Release();
        }
    });
    const auto search = [&](bool caseSensitive, const Variant& strings) {
        ASSERT_EQ(site.call(kRequestTextInList, {Variant::i2(0), Variant::dateValue(dateOf(2024, 3, 5, 0, 0, 0)),
                                                 Variant::dateValue(dateOf(2024, 3, 5, 23, 0, 0)),
                                                 Variant::boolean(caseSensitive), strings, Variant::i4(10)}),
                  S_OK);
    };
    // Not an array of texts: nothing is asked.
    search(false, Variant::text(L"cake"));
    pump(300);
    EXPECT_EQ(pages, 0);
    // The stored text has a capital C, so a case-sensitive search finds nothing. A page is told
    // all the same, an empty one, and that is what the wait relies on.
    search(true, textArray({L"cake"}));
    ASSERT_TRUE(pumpUntil([&] { return pages == 1; }));
    EXPECT_TRUE(items.empty());
    // Starts the next search with no item held, even if the non-fatal check above has failed and
    // left one.
    if (cake) cake->Release();
    cake = nullptr;
    search(false, textArray({L"cake"}));
    ASSERT_TRUE(pumpUntil([&] { return pages == 2; }));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0][0].lVal, 1 << 1);
    EXPECT_EQ(bstrText(items[0][2].bstrVal), L"SALE 0003 Cake 3.20");
    ASSERT_NE(cake, nullptr);

    std::vector<int32_t> cameraChanges;
    site.onEvent(0x5, [&](const ControlSite::EventArgs& args) { cameraChanges = {args[0]->iVal, args[1]->iVal}; });
    ASSERT_EQ(site.call(kJumpToTextIn, {Variant::i2(0), Variant::dispatch(cake)}), S_OK);
    cake->Release();
    // No pumping comes before this check either: the selected camera changes from 0 to 1 within
    // the call.
    EXPECT_EQ(cameraChanges, (std::vector<int32_t>{0, 1}));
    ASSERT_TRUE(pumpUntil([&] { return counts[evPlayStarted] == 1; }));
    EXPECT_EQ(playTypes, std::vector<int32_t>{2});
    EXPECT_GT(shareOf(shown(), QRect(160, 0, 160, 120), playbackrecording::Recording::kCameraColours[1]), 0.4);
}

TEST_F(ControlPlayback, AnIdenticalStepWithinHalfASecondIsSentOnce) {
    connect();
    play(0, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 5), 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPaused] == 1; }));
    std::vector<int32_t> reasons;
    site.onEvent(evPaused, [&](const ControlSite::EventArgs& args) { reasons.push_back(args[3]->lVal); });
    {
        // The two requests come at one moment, however slowly a loaded machine carries out the first.
        const uint32_t now = platform::sys::getTickCount();
        // Freezes the time that the control sees, so both requests fall into the same half second.
        // Nothing may pump inside this block, since the waits read the same clock.
        platform::sys::setTickSource([now] { return now; });
        play(1, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 5), 1, 1);
        play(1, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 5), 1, 1);
        // Brings the real clock back before the wait below, which could not time out on a frozen
        // one.
        platform::sys::setTickSource(nullptr);
    }
    ASSERT_TRUE(pumpUntil([&] { return reasons.size() == 1; }));
    // Longer than half a second, so a second step that was merely held back would show up as
    // another pause.
    pump(700);
    EXPECT_EQ(reasons.size(), 1u);
    // Another argument is another request.
    play(1, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 5), 1, 2);
    ASSERT_TRUE(pumpUntil([&] { return reasons.size() == 2; }));
    EXPECT_EQ(playTypes.back(), 1);
}

// A recorder that takes the playback connection and never answers the login: once the login's bound has
// passed on the tick clock the session ends, told as a recorder that does not respond.
TEST_F(ControlPlayback, ALoginNeverAnsweredEndsAsARecorderThatDoesNotRespond) {
    RecorderConfig unanswering;
    unanswering.answerLogin = false;
    // Replaces the fixture's recorder before anything has connected. The tile is assigned by hand
    // because connect would wait for a connected event that never comes here.
    recorder = std::make_unique<PlaybackRecorder>(unanswering);
    std::vector<int32_t> reasons;
    site.onEvent(evPlaybackDisconnected, [&](const ControlSite::EventArgs& args) { reasons.push_back(args[4]->lVal); });
    ASSERT_EQ(site.call(kSetPlaybackCamera, {Variant::i2(0), Variant::text(L"SIM"), Variant::text(L"127.0.0.1"),
                                             Variant::i2(static_cast<int16_t>(recorder->port())), Variant::text(L"admin"),
                                             Variant::text(L"1234"), Variant::i2(0), Variant::text(L"site-1"),
                                             Variant::ui4(7)}),
              S_OK);
    ASSERT_EQ(site.call(kConnectPlayback), S_OK);
    RecorderSimulator& simulator = recorder->simulator();
    // Waits until the recorder has really received the login, so that the time skipped below is
    // spent waiting for its answer and not on connecting.
    ASSERT_TRUE(pumpUntil([&] {
        return simulator.connectionCount() == 1 && simulator.connection(0)->receivedCount(COMMON_MESSAGE_REQUEST_LOGIN) == 1;
    }));
    OffsetTickClock clock;
    // Moves the clock past the bound at once instead of waiting it out. The next wait takes its
    // start time after this, so the jump does not use up its own limit.
    clock.advance(SessionAliveChecker::kLoginBoundMs + 1000);
    ASSERT_TRUE(pumpUntil([&] { return !reasons.empty(); }));
    EXPECT_EQ(reasons, std::vector<int32_t>{13});
    EXPECT_EQ(counts[evPlaybackConnected], 0);
    // The control has to close the connection from its side, not merely report the session as
    // ended.
    EXPECT_TRUE(simulator.connection(0)->waitForPeerClose());
}

TEST_F(ControlPlayback, BackwardPlayTellsFallingTimes) {
    connect();
    play(0, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 5), 1, 1);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPaused] >= 1; }));
    pump(200);
    ASSERT_GE(times.size(), 2u);
    // Only the first and last times are compared, which proves the direction without asking for an
    // order at each step.
    EXPECT_GT(times.front(), times.back());
}

TEST_F(ControlPlayback, DisconnectClosesEverySessionAndResetsTheTiles) {
    connect();
    Variant result;
    // The tile is ignored: every playback session closes.
    ASSERT_EQ(site.call(kDisconnectPlayback, {Variant::i2(7), Variant::boolean(true), Variant::ui4(5000)}, &result), S_OK);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPlaybackDisconnected] == 1; }));
}

TEST_F(ControlPlayback, AviBackupOfTwoSectionsWaitsForTheHostsChoice) {
    connect();
    const std::string target = _folder.path() + "/backup.avi";
    startBackup(3, target, 5, 0x1, false);
    ASSERT_TRUE(pumpUntil([&] { return !backupSections.empty(); }));
    EXPECT_EQ(backupSections, (std::vector<int32_t>{1, 2}));
    // Without an answer from the host the job may neither finish nor fail, so no result is
    // expected after this time.
    pump(200);
    EXPECT_TRUE(backupResults.empty());
    ASSERT_EQ(site.call(kBackupSectionSelected, {Variant::i4(1)}), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return !backupResults.empty(); }, 20000));
    EXPECT_EQ(backupResults, std::vector<int32_t>{0});
    EXPECT_GE(counts[evBackupProgress], 2);
    const std::string probe = probeVideo(target, "codec_name,nb_read_frames");
    EXPECT_EQ(probe.substr(0, 5), "h264,") << probe;
    // Skips the five characters of "h264," to reach the frame count that follows them.
    EXPECT_GE(std::atoi(probe.c_str() + 5), 12) << probe;
    // Cancel after the end does nothing.
    ASSERT_EQ(site.call(kCancelBackup), S_OK);
    pump(200);
    EXPECT_EQ(backupResults.size(), 1u);
}

TEST_F(ControlPlayback, Mp4BackupOfOneSectionStartsAtOnceWithItsPreview) {
    connect();
    const std::string target = _folder.path() + "/backup.mp4";
    startBackup(1, target, 7, 0x8, true);
    ASSERT_TRUE(pumpUntil([&] { return !backupResults.empty(); }, 20000));
    EXPECT_EQ(backupResults, std::vector<int32_t>{0});
    // Day 7 holds a single section, so the control has nothing to ask and starts without a
    // selection.
    EXPECT_TRUE(backupSections.empty());
    // The preview drew camera 3's pictures on tile 3.
    const QImage image = shown();
    image.save(QString::fromStdString(pngPath("control-backup-preview")));
    EXPECT_GT(shareOf(image, QRect(160, 120, 160, 120), playbackrecording::Recording::kCameraColours[3]), 0.4);
    const std::string probe = probeVideo(target, "codec_name,nb_read_frames,width,height");
    EXPECT_EQ(probe.substr(0, 11), "h264,64,48,") << probe;
    EXPECT_GE(std::atoi(probe.c_str() + 11), 6) << probe;
}

// After a backup the client goes back to where it stood when the backup began: the recorder is asked
// to jump to the frame last played, by its whole media id.
TEST_F(ControlPlayback, ABackupEndsWithAJumpBackToWhereThePlayStood) {
    connect();
    play(0, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 5), 0, 1);
    // The play's end follows its last frame on the connection.
    ASSERT_TRUE(pumpUntil([&] { return counts[evPaused] >= 1; }));
    // Read after the pause, when the recorder has sent the play's last frame; taken earlier, the
    // id could belong to a frame before it.
    const uint64_t resume = recorder->lastSentMediaId();
    ASSERT_NE(resume, 0u);
    EXPECT_TRUE(recorder->positionJumps().empty());
    startBackup(1, _folder.path() + "/backup.mp4", 7, 0x8, false);
    ASSERT_TRUE(pumpUntil([&] { return !backupResults.empty(); }, 20000));
    EXPECT_EQ(backupResults, std::vector<int32_t>{0});
    // Waited for on its own, since the jump back may reach the recorder after the host has been
    // told that the backup ended.
    ASSERT_TRUE(pumpUntil([&] { return !recorder->positionJumps().empty(); }));
    EXPECT_EQ(recorder->positionJumps().back().mediaId, resume);
}

TEST_F(ControlPlayback, BackupSectionZeroCancelsAndUnknownTypeDoesNothing) {
    connect();
    const std::string target = _folder.path() + "/backup.mp4";
    startBackup(4, target, 5, 0x1, false);
    pump(200);
    EXPECT_EQ(counts[evBackupProgress], 0);
    startBackup(1, target, 5, 0x1, false);
    ASSERT_TRUE(pumpUntil([&] { return !backupSections.empty(); }));
    // Section 0 stands for no choice and ends the job as cancelled, with no file left at the
    // target.
    ASSERT_EQ(site.call(kBackupSectionSelected, {Variant::i4(0)}), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return !backupResults.empty(); }));
    EXPECT_EQ(backupResults, std::vector<int32_t>{1});
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(ControlPlayback, AJobAskedForAsTheLastOneEndsWaitsForTheClientToBeBack) {
    connect();
    const std::string target = _folder.path() + "/backup.mp4";
    startBackup(1, target, 5, 0x1, false);
    ASSERT_TRUE(pumpUntil([&] { return !backupSections.empty(); }));
    ASSERT_EQ(site.call(kCancelBackup), S_OK);
    // Asked for before the end reached the window: it waits, and a cancel ends it at once.
    startBackup(1, target, 7, 0x8, false);
    ASSERT_EQ(site.call(kCancelBackup), S_OK);
    // Nothing has been pumped since the first cancel, so the one result here is that of the
    // waiting second job, which ends inside its cancel call. The first job's end is still on its
    // way and makes the count 2 in the wait below.
    EXPECT_EQ(backupResults, std::vector<int32_t>{1});
    ASSERT_TRUE(pumpUntil([&] { return backupResults.size() == 2; }));
    // The next one starts once the client is back and writes its section whole.
    startBackup(1, target, 7, 0x8, false);
    ASSERT_TRUE(pumpUntil([&] { return backupResults.size() == 3; }, 20000));
    EXPECT_EQ(backupResults, (std::vector<int32_t>{1, 1, 0}));
    const std::string probe = probeVideo(target, "codec_name,nb_read_frames");
    EXPECT_EQ(probe.substr(0, 5), "h264,") << probe;
    EXPECT_GE(std::atoi(probe.c_str() + 5), 6) << probe;
}

TEST_F(ControlPlayback, DigestPasswordsOfTheWrongLengthLeaveTheTileUnassigned) {
    const std::wstring hex(64, L'a');
    // Only the length counts: 63 and 65 characters are refused, while 64 are accepted even when
    // they are all z and no hexadecimal digits. Each case has its own tile, so an accepted one
    // cannot hide a refused one.
    const struct {
        std::wstring password;
        bool assigned;
    } cases[] = {{hex.substr(0, 63), false}, {hex + L"a", false}, {std::wstring(64, L'z'), true}, {hex, true}};
    int16_t tile = 0;
    for (const auto& each : cases) {
        ASSERT_EQ(site.call(kSetPlaybackCamera2, {Variant::i2(tile), Variant::text(L"SIM"), Variant::text(L"10.0.0.1"),
                                                  Variant::i2(9000), Variant::text(L"admin"), Variant::text(each.password),
                                                  Variant::i2(2), Variant::i2(tile), Variant::text(L""), Variant::ui4(0)}),
                  S_OK);
        BSTR address = nullptr;
        int16_t siteCamera = 0;
        // Null references stand for the values the test does not ask for; only the address and the
        // camera are written back.
        ASSERT_EQ(site.call(kGetPlaybackSiteInfo, {Variant::i2(tile), Variant::byRef(VT_BSTR, nullptr),
                                                   Variant::byRef(VT_BSTR, &address), Variant::byRef(VT_I2, nullptr),
                                                   Variant::byRef(VT_I2, &siteCamera), Variant::byRef(VT_BSTR, nullptr),
                                                   Variant::byRef(VT_BSTR, nullptr)}),
                  S_OK);
        EXPECT_EQ(bstrText(address) == L"10.0.0.1", each.assigned) << tile;
        // A tile without an assignment reports camera -1, which cannot be mistaken for the real
        // camera 0.
        EXPECT_EQ(siteCamera, each.assigned ? tile : -1) << tile;
        SysFreeString(address);
        ++tile;
    }
}

} // namespace

namespace {

class ControlPlaybackInterrupted : public ControlPlayback {
protected:
    // Day 7 has one section, so the backup gets going without asking the host to choose.
    void startAviBackup(const std::string& target) { startBackup(3, target, 7, 0x1, false); }

    // Milliseconds the call took on the user-interface thread.
    uint32_t timed(DISPID id, const std::vector<Variant>& args = {}) {
        const uint32_t start = platform::sys::getTickCount();
        // The clock stops when the call returns, and events still to be delivered are not
        // included. EXPECT is used because the method returns a value.
        EXPECT_EQ(site.call(id, args), S_OK);
        return platform::sys::ticksSince(start, platform::sys::getTickCount());
    }
};

TEST_F(ControlPlaybackInterrupted, ALinkDroppedMidBackupFailsItAsDisconnected) {
    // The pace and the interruption are set before the connection is made, so they are in force
    // for whatever the session sends.
    recorder->setPaceMs(20);
    recorder->setInterruption(PlaybackStreamer::Interruption::LINK_DROP, 6);
    connect();
    startAviBackup(_folder.path() + "/dropped.avi");
    ASSERT_TRUE(pumpUntil([&] { return !backupResults.empty(); }, 20000));
    EXPECT_EQ(backupResults, std::vector<int32_t>{8});
    // The loss is told twice, once as the result of the job and once as the end of the session.
    EXPECT_EQ(counts[evPlaybackDisconnected], 1);
}

TEST_F(ControlPlaybackInterrupted, AStalledPlayOrBackupNeverHoldsTheWindowsThread) {
    recorder->setPaceMs(20);
    recorder->setInterruption(PlaybackStreamer::Interruption::STALL, 4);
    connect();
    play(0, dateOf(2024, 3, 7, 9, 30, 0), dateOf(2024, 3, 7, 9, 30, 5), 0, 1);
    pump(400);
    // The recorder has gone quiet, so a call that waited for it would take far longer than the
    // half second allowed here.
    EXPECT_LT(timed(kPause, {Variant::i2(0)}), 500u);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPaused] >= 1; }));

    startAviBackup(_folder.path() + "/stalled.avi");
    pump(400);
    // A stalled backup stays open rather than failing by itself; it is the cancel that ends it.
    EXPECT_TRUE(backupResults.empty());
    EXPECT_LT(timed(kCancelBackup), 500u);
    ASSERT_TRUE(pumpUntil([&] { return !backupResults.empty(); }));
    EXPECT_EQ(backupResults, std::vector<int32_t>{1});

    // A waited disconnection with a short time answers within it; the sessions close all the same.
    EXPECT_LT(timed(kDisconnectPlaybackAll, {Variant::boolean(true), Variant::ui4(20)}), 500u);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPlaybackDisconnected] == 1; }));
}

} // namespace

namespace {

enum : DISPID { kInitPlaybackCamera = 0x200, kGetLocalStorageInfo = 0x214, kStartBackupAuth = 0x221, kConnectBackupPlayback = 0x222 };

// The shown password edit of a dialog other than the one given (answered already, it may still show).
QLineEdit* shownPasswordEdit(const QWidget* answered) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QLineEdit* edit : top->findChildren<QLineEdit*>()) {
            // Passing over the dialog answered last keeps one dialog from using up two answers
            // while it is still closing.
            if (edit->echoMode() == QLineEdit::Password && edit->isVisible() && edit->window() != answered) return edit;
        }
    }
    return nullptr;
}

void clickButton(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            // Returns straight after the click, because the click can close the dialog and the
            // remaining buttons of the list may not survive it.
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

class ControlLocalPlayback : public ControlPlayback {
protected:
    // Tiles 0 to 3 show cameras 0 to 3 of the storage at the path.
    void assignStorage(const std::string& path) {
        ASSERT_EQ(site.call(kInitPlaybackCamera), S_OK);
        for (int16_t tile = 0; tile < 4; ++tile) {
            // For a local storage the path takes the place of the recorder's address, and port,
            // user and password stay empty.
            ASSERT_EQ(site.call(kSetPlaybackCamera, {Variant::i2(tile), Variant::text(L"LOCAL"),
                                                     Variant::text(std::wstring(path.begin(), path.end())), Variant::i2(0),
                                                     Variant::text(L""), Variant::text(L""), Variant::i2(tile),
                                                     Variant::text(L"local-1"), Variant::ui4(0)}),
                      S_OK);
        }
    }

    // Answers the password dialogs as they show, one answer each: the text and OK, or Cancel for none; the
    // box a refused text brings is answered with its first button and its text kept in boxTexts.
    void answerPasswords(std::vector<std::optional<QString>> answers) {
        // The position and the last dialog are shared pointers because the timer's handler goes on
        // using them after this method has returned. It has to be called before the call that
        // opens the dialogs, which blocks until they are answered.
        auto next = std::make_shared<size_t>(0);
        // A QPointer turns null when its dialog is deleted, so a new dialog that happens to get
        // the same address is not taken for the old one.
        auto answered = std::make_shared<QPointer<QWidget>>();
        auto* watcher = new QTimer(&_answering);
        QObject::connect(watcher, &QTimer::timeout, [this, watcher, answers, next, answered] {
            // An open message box is dealt with first and uses up no answer.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxTexts.push_back(box->text().toStdWString());
                box->buttons().front()->click();
                return;
            }
            QLineEdit* edit = shownPasswordEdit(answered->data());
            if (!edit) return;
            *answered = edit->window();
            ++dialogs;
            const std::optional<QString>& answer = answers[(*next)++];
            // The watcher stops with its last answer, so no box that follows would be clicked
            // away. The list must therefore not be empty, and its last entry has to be Cancel or
            // the right password.
            if (*next == answers.size()) watcher->stop();
            if (answer) {
                edit->setText(*answer);
                clickButton(edit->window(), "OK");
            } else {
                clickButton(edit->window(), "Cancel");
            }
        });
        watcher->start(10);
    }

    // Opens the storage of the tiles at the offset, makes it ready and jumps to the start of section 1
    // of day 7 (an opened storage stands at its end), whose pictures start the play.
    void openAndJump(uint32_t offset, int connections) {
        ASSERT_EQ(site.call(kConnectBackupPlayback, {Variant::text(L"ignored"), Variant::ui4(offset)}), S_OK);
        // The number counts all connected events of the test so far, the recorder's session
        // included: 2 for the first storage opened after connect, 3 for the next one.
        ASSERT_TRUE(pumpUntil([&] { return counts[evPlaybackConnected] == connections; }));
        chooseStorage();
        const int started = counts[evPlayStarted];
        play(2, dateOf(2024, 3, 7, 9, 30, 0), dateOf(2024, 3, 7, 9, 30, 0), 0, 1);
        ASSERT_TRUE(pumpUntil([&] { return counts[evPlayStarted] == started + 1; }));
    }

    int dialogs = 0;
    std::vector<std::wstring> boxTexts;
    // Parent of the timers. It is declared last and so destroyed first, which ends the timers
    // before the members their handlers write to.
    QObject _answering;
};

TEST_F(ControlLocalPlayback, StorageBackupsAreListedAndPlayedAndAProtectedOneAsksItsPassword) {
    connect();
    const std::string plain = _folder.path() + "/b1.strg";
    const std::string locked = _folder.path() + "/b2.strg";
    startBackup(0, plain, 7, 0xF, false);
    ASSERT_TRUE(pumpUntil([&] { return backupResults.size() == 1; }, 20000));
    // Started at once: the next job waits for the client to be back where it was.
    ASSERT_EQ(site.call(kStartBackupAuth, {Variant::i4(0), Variant::text(std::wstring(locked.begin(), locked.end())),
                                           Variant::dateValue(dateOf(2024, 3, 7, 0, 0, 0)),
                                           Variant::dateValue(dateOf(2024, 3, 7, 23, 0, 0)), Variant::i4(0xF),
                                           Variant::boolean(false), Variant::text(L"secret")}),
              S_OK);
    ASSERT_TRUE(pumpUntil([&] { return backupResults.size() == 2; }, 20000));
    EXPECT_EQ(backupResults, (std::vector<int32_t>{0, 0}));
    std::ofstream(_folder.path() + "/damaged.strg") << std::string(100000, 'x');
    // A group of the plain backup, named by its repository.
    std::string repository;
    {
        // Opened just to learn the repository's id, which the group file below has to name, and
        // closed again before the control looks at the folder.
        FileStorage storage;
        ASSERT_TRUE(storage.open(plain.c_str()));
        repository = siteIdToText(storage.repositoryID());
        storage.close(false);
    }
    std::ofstream(_folder.path() + "/group.strgx")
        << "{\"Magic\":\"StorageGroupFile\",\"Version\":1,\"RepositoryID\":\"" << repository
        << "\",\"LastRecordingSectionID\":1,\"StorageFiles\":[\"b1.strg\"]}";

    Variant found;
    // The pattern is in capitals and names the storage extension alone, yet it also has to find
    // the lower-case files and the groups ending in .strgx.
    ASSERT_EQ(site.call(kGetLocalStorageInfo, {Variant::text(platform::sys::utf8ToWide(_folder.path() + "/*.STRG"))}, &found),
              S_OK);
    // The storage files first, then the groups; the damaged file is left out.
    const auto storages = objectsOf(&found, {1, 2});
    ASSERT_EQ(storages.size(), 3u);
    EXPECT_EQ(bstrText(storages[0][0].bstrVal), platform::sys::utf8ToWide(plain));
    EXPECT_EQ(bstrText(storages[1][0].bstrVal), platform::sys::utf8ToWide(locked));
    EXPECT_EQ(bstrText(storages[2][0].bstrVal), platform::sys::utf8ToWide(_folder.path() + "/group.strgx"));
    for (const auto& storage : storages) EXPECT_EQ(storage[1].lVal, 1);
    // Ends the recorder's session with a wait, so the tiles are free before they are given to the
    // storage.
    ASSERT_EQ(site.call(kDisconnectPlaybackAll, {Variant::boolean(true), Variant::ui4(5000)}), S_OK);

    // The plain backup plays as the recorder did.
    assignStorage(plain);
    openAndJump(0, 2);
    play(0, dateOf(2024, 3, 7, 9, 30, 0), dateOf(2024, 3, 7, 9, 30, 5), 0, 1);
    // The jump inside openAndJump was the first start, so this play is the second.
    ASSERT_TRUE(pumpUntil([&] { return counts[evPlayStarted] == 2; }));
    pump(1500);
    const QImage image = shown();
    image.save(QString::fromStdString(pngPath("control-local-playback")));
    for (int c = 0; c < 4; ++c) {
        EXPECT_GT(shareOf(image, quarters[c], playbackrecording::Recording::kCameraColours[c]), 0.4) << c;
    }

    // The protected one: cancelled; wrong twice, asked again each time, then cancelled; wrong, then right.
    assignStorage(locked);
    const int disconnected = counts[evPlaybackDisconnected];
    std::vector<int32_t> reasons;
    site.onEvent(evPlaybackDisconnected, [&](const ControlSite::EventArgs& args) {
        ++counts[evPlaybackDisconnected];
        reasons.push_back(args[4]->lVal);
    });
    answerPasswords({std::nullopt});
    ASSERT_EQ(site.call(kConnectBackupPlayback, {Variant::text(L""), Variant::ui4(0)}), S_OK);
    // Holds right after the call, with no pumping: the dialog is opened, answered and closed
    // before the call returns, and so is the disconnection reported.
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_EQ(counts[evPlaybackDisconnected], disconnected + 1);
    answerPasswords({QString("wrong"), QString("worse"), std::nullopt});
    ASSERT_EQ(site.call(kConnectBackupPlayback, {Variant::text(L""), Variant::ui4(0)}), S_OK);
    // dialogs runs on over the whole test: one from the cancelled round plus three here. The last
    // round adds two and makes it 6.
    EXPECT_EQ(dialogs, 4);
    EXPECT_EQ(boxTexts, (std::vector<std::wstring>{L"Invalid Password.", L"Invalid Password."}));
    EXPECT_EQ(counts[evPlaybackDisconnected], disconnected + 2);
    // A refused password is told as such, not as a storage that cannot be read (30).
    EXPECT_EQ(reasons, (std::vector<int32_t>{21, 21}));
    answerPasswords({QString("wrong"), QString("secret")});
    ASSERT_EQ(site.call(kConnectBackupPlayback, {Variant::text(L""), Variant::ui4(0)}), S_OK);
    EXPECT_EQ(dialogs, 6);
    EXPECT_EQ(boxTexts.size(), 3u);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPlaybackConnected] == 3; }));
    // The right password after a wrong one brings no disconnection; only the two abandoned
    // attempts are counted.
    EXPECT_EQ(counts[evPlaybackDisconnected], disconnected + 2);
}

// The recorder's jump, answered only once the tiles have gone over to a storage backup, clears nothing of
// theirs: the backup's picture stays.
TEST_F(ControlLocalPlayback, AJumpAnsweredAfterTheTilesLeftItsSessionKeepsTheirPictures) {
    connect();
    const std::string plain = _folder.path() + "/b1.strg";
    startBackup(0, plain, 7, 0xF, false);
    ASSERT_TRUE(pumpUntil([&] { return backupResults.size() == 1; }, 20000));
    recorder->holdFrames(true);
    const uint32_t asked = recorder->playRequests();
    play(2, dateOf(2024, 3, 5, 10, 0, 0), dateOf(2024, 3, 5, 10, 0, 0), 0, 1);
    // The jump must have reached the recorder before the tiles move on, otherwise there would be
    // no late answer to test.
    ASSERT_TRUE(pumpUntil([&] { return recorder->playRequests() > asked; }));

    assignStorage(plain);
    openAndJump(0, 2);
    // The jump shows the first camera's picture.
    const auto showsTheBackup = [&](const QImage& image) {
        return shareOf(image, quarters[0], playbackrecording::Recording::kCameraColours[0]) > 0.4;
    };
    ASSERT_TRUE(pumpUntil([&] { return showsTheBackup(shown()); }));

    // The recorder's answer: its time reaches the host after its session's start is told.
    const auto toldDayFive = [&] {
        // The storage holds only day 7, so a time before day 6 can have come only from the
        // recorder's held answer.
        return std::any_of(times.begin(), times.end(), [](DATE time) { return time < dateOf(2024, 3, 6, 0, 0, 0); });
    };
    // Makes sure that the answer has not come yet; without this the wait below could be met by
    // something that happened earlier.
    ASSERT_FALSE(toldDayFive());
    recorder->holdFrames(false);
    ASSERT_TRUE(pumpUntil(toldDayFive));
    const QImage image = shown();
    image.save(QString::fromStdString(pngPath("control-late-jump-of-a-left-session")));
    EXPECT_TRUE(showsTheBackup(image));
}

} // namespace

namespace {

// Stand-ins of the self-playing backup's three sibling programs beside the test program while it lives.
class SiblingStandIns : public SharedFolderFiles {
public:
    SiblingStandIns()
        : SharedFolderFiles(platform::sys::programFolder(),
                            {{platform::sys::linuxFileName("Kestrun.exe"), std::string(1000, 'S')},
                             {platform::sys::linuxFileName("tar.exe"), std::string(2000, 'S')},
                             {platform::sys::linuxFileName("Kestview.tar"), std::string(3000, 'S')}}) {}
};

TEST_F(ControlLocalPlayback, ASelfPlayingBackupPlaysFromItsStorageOffset) {
    // Has to exist before the backup starts, because the sizes of these files decide where the
    // storage begins in the result.
    const SiblingStandIns siblings;
    connect();
    const std::string target = _folder.path() + "/self.exe";
    startBackup(2, target, 7, 0xF, false);
    ASSERT_TRUE(pumpUntil([&] { return backupResults.size() == 1; }, 20000));
    ASSERT_EQ(backupResults, std::vector<int32_t>{0});
    // The file keeps the name given, or its Linux form without ".exe".
    std::string written;
    for (const auto& entry : std::filesystem::directory_iterator(_folder.path())) {
        if (entry.is_regular_file() && entry.path().filename().string().rfind("self", 0) == 0) written = entry.path().string();
    }
    ASSERT_FALSE(written.empty());
    ASSERT_EQ(site.call(kDisconnectPlaybackAll, {Variant::boolean(true), Variant::ui4(5000)}), S_OK);

    // The three pieces take 6000 bytes: the storage starts at the next 4 KiB boundary, 8192.
    assignStorage(written);
    openAndJump(8192, 2);
    EXPECT_EQ(previews.back().size(), QSize(64, 48));
    // At another offset nothing opens.
    assignStorage(written);
    const int disconnected = counts[evPlaybackDisconnected];
    // The storage does not begin at 4096, so the attempt ends as a disconnection, told within the
    // call.
    ASSERT_EQ(site.call(kConnectBackupPlayback, {Variant::text(L""), Variant::ui4(4096)}), S_OK);
    EXPECT_EQ(counts[evPlaybackDisconnected], disconnected + 1);
}

} // namespace

namespace {

TEST_F(ControlLocalPlayback, ARecorderDiskOpensOnItsDriveAndIsSearched) {
    DiskImage image(32, 65536);
    {
        DiskStorage storage(image.path().c_str());
        // A blank disk holds no storage yet: the open gives the handles to format through.
        storage.open(image.path().c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = 65536;
        parameter.recorderType = RecorderType::Backup;
        parameter.repositoryID = UniqueID("2B7C5E1A-90D4-4F3B-8E6A-1C2D3E4F5A6B");
        storage.format(parameter);
        RecordingWriter writer(storage);
        // The section is begun before its frames are written and closed after them, and the
        // storage itself is closed before the image is attached as a device.
        storage.beginSection(1);
        writer.writeGroups(DateTime(2024, 3, 9, 8, 0, 0, 0), 3, 3);
        storage.recordingTable().closeSection();
        ASSERT_TRUE(storage.close(true));
    }
    const LoopDevice device(image.path());
    // Attaching loop devices needs rights that the machine may not grant; the test then counts as
    // skipped, not failed.
    if (device.path().empty()) GTEST_SKIP() << "loop devices are refused here";
    // The image file itself is no drive; its loop device is.
    assignStorage(image.path());
    ASSERT_EQ(site.call(kConnectBackupPlayback, {Variant::text(L""), Variant::ui4(0)}), S_OK);
    // The first event of this test, as no recorder was connected: the refusal is told before the
    // call returns.
    EXPECT_EQ(counts[evPlaybackDisconnected], 1);
    assignStorage(device.path());
    ASSERT_EQ(site.call(kConnectBackupPlayback, {Variant::text(L""), Variant::ui4(0)}), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return counts[evPlaybackConnected] == 1; }));
    std::vector<DATE> days;
    site.onEvent(evRecordingCalendar, [&](const ControlSite::EventArgs& args) { days = elementsOf<DATE>(args[3]); });
    ASSERT_EQ(site.call(kRequestRecordingCalendar, {Variant::i2(0)}), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return !days.empty(); }));
    // The recording starts at 8:00, and the calendar gives its day at midnight.
    EXPECT_EQ(days, std::vector<DATE>{dateOf(2024, 3, 9, 0, 0, 0)});
    // Waits for the control to let go of the drive, since the device and the image are destroyed
    // as the test ends, before TearDown runs.
    ASSERT_EQ(site.call(kDisconnectPlaybackAll, {Variant::boolean(true), Variant::ui4(5000)}), S_OK);
}

} // namespace
