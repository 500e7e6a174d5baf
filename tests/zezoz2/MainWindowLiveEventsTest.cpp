// The viewer control's live events handed to the real main window's event sink, for a stored site, a found
// recorder and a site in neither place: the table writes (counted by a table listener), the records, both
// trees' images, the system log and the message bar.
#include <gtest/gtest.h>

#include <optional>

#include "fixtures/MessageWindows.h"
#include "fixtures/ProgramFixture.h"
#include "fixtures/PropertyObject.h"
#include "appdata/Authorizer.h"
#include "appdata/IDatabaseListener.h"
#include "appdata/SiteContainer.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/sys/CodePage.h"
#include "support/SqliteShell.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/sites/SiteTreeBox.h"
#include "zezoz2/discovery/Zeroconf.h"
#include "zezoz2/discovery/ZeroconfService.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

using platform::com::Variant;

namespace {

// Ids under which the window's event sink receives the viewer control's events. Each event starts
// with the same three arguments (name, address and id of the site); what follows depends on the
// event.
constexpr DISPID kLiveConnected = 0x10;
constexpr DISPID kLiveDisconnected = 0x11;
constexpr DISPID kLiveSystemInfoReceived = 0x12;
constexpr DISPID kLiveCameraInfoReceived = 0x13;
constexpr DISPID kTitle = 0x14;
constexpr DISPID kStatus = 0x15;
constexpr DISPID kCovert = 0x16;
constexpr DISPID kPtz = 0x17;
constexpr DISPID kVoice = 0x18;

Zezoz2Dlg& mainWindow() { return *ProgramState::mainWindow(); }

class TableWrites : public IDatabaseListener {
public:
    // Counts updates only. Other kinds of change pass without being counted, and the record itself
    // is not looked at.
    void onTableChanged(int32_t change, const AbstractDatabaseRecord&) override {
        if (change == kUpdated) {
            ++_updates;
        }
    }
    // The updates since the last call.
    int taken() { return std::exchange(_updates, 0); }

private:
    int _updates = 0;
};

// Calls the window's sink directly, in place of the control. The sink gets pointers into args, so
// the values have to live until the call returns; a temporary passed by the caller does, as it
// lasts to the end of the full statement.
void fire(DISPID id, const std::vector<Variant>& args) {
    platform::com::ControlSite::EventArgs pointers;
    for (const Variant& arg : args) {
        pointers.push_back(&arg);
    }
    mainWindow().onControlEvent(id, pointers);
}

// Where the window can find the site: in the site database, among the found recorders, or nowhere.
// The expected writes, records and tree images all follow from this.
enum class Kind { Stored, Found, Unknown };

// One site as the events name it. The origin is the fourth argument of the connected and
// disconnected events and is 1 for the found recorder only.
struct EventSite {
    Kind kind;
    const char* label;
    const char* id;
    const char* name;
    const char* address;
    uint32_t origin;
};

// The test stores entry 0 and announces entry 1 by index, so the order is fixed. Ids, names and
// addresses all differ, which lets the log rows and records be told apart.
const EventSite kSites[] = {
    {Kind::Stored, "stored", "5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a01", "Front", "127.0.0.1", 0},
    {Kind::Found, "found", "5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a02", "Found DVR", "127.0.0.2", 1},
    {Kind::Unknown, "unknown", "5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a03", "Nowhere", "127.0.0.3", 0},
};

std::wstring wide(const char* text) { return platform::sys::ansiToWide(text); }

// Three arguments come first in each event, so an event's own values begin at index 3. The checks
// for cameras outside the record rely on that index.
std::vector<Variant> siteArgs(const EventSite& site) {
    return {Variant::text(wide(site.name)), Variant::text(wide(site.address)), Variant::text(wide(site.id))};
}

// args is taken by value, so the caller's site arguments stay as they were and can start the next
// event.
std::vector<Variant> with(std::vector<Variant> args, std::initializer_list<Variant> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The values follow different patterns in the camera number, so a property stored under the wrong
// camera or in the wrong field shows. Camera 5, for example, has the title CAM6, status 2, covert
// level 1, PTZ available with model 105, and no voice.
PropertyObject cameraInfo(int32_t camera) {
    return PropertyObject({{u"Title", Variant::text(L"CAM" + std::to_wstring(camera + 1))},
                           {u"Status", Variant::i4(camera % 3)},
                           {u"CovertLevel", Variant::i4(camera % 2)},
                           {u"PtzAvailable", Variant::boolean(camera % 2 == 1)},
                           {u"PtzModel", Variant::i2(static_cast<int16_t>(camera + 100))},
                           {u"VoiceAvailable", Variant::boolean(camera % 4 == 0)}});
}

class MainWindowLiveEventsTest : public ProgramFixture {
protected:
    void storeSite(const EventSite& entry) {
        auto site = std::make_unique<Site>(UniqueID::valueOf(entry.id));
        site->setName(entry.name);
        site->setAddress(entry.address);
        site->setLivePort(9000);
        // Automatic login with an account: the end of runEvents checks that a stored site still
        // has both after its recorder was lost.
        site->setCredentials("admin", true, "1234");
        ASSERT_TRUE(SiteContainer::getInstance()->add(site));
    }

    void announce(const EventSite& entry) {
        // The fixture owns the service and the tree is given a plain pointer to it. The service
        // therefore has to live until servicesRemoved has taken it out of the tree.
        _found = std::make_unique<ZeroconfService>(*Zeroconf::getInstance(), 1, entry.name);
        Site& site = _found->site();
        site.setId(UniqueID::valueOf(entry.id));
        site.setName(entry.name);
        site.setAddress(entry.address);
        site.setLivePort(9000);
        site.setCredentials("admin", true, "1234");
        mainWindow().autoSiteTree()->servicesAdded({_found.get()});
    }

    // The record of the site where the window keeps it; none for a site in neither place.
    std::optional<Site> recordOf(const EventSite& entry) const {
        // The result is a copy of the record at this moment, so a caller has to ask again after
        // each further event.
        Site site;
        if (entry.kind == Kind::Stored && mainWindow().findSite(UniqueID::valueOf(entry.id), site)) {
            return site;
        }
        if (entry.kind == Kind::Found) {
            if (const Site* found = mainWindow().autoSiteTree()->findSite(UniqueID::valueOf(entry.id))) {
                return *found;
            }
        }
        return std::nullopt;
    }

    // The image of the site's item in its tree; -1 without an item.
    int treeImage(const EventSite& entry) const {
        // getItemImage overwrites the image only when an item was found, so -1 is left for a site
        // that is in neither tree.
        int image = -1, selected = -1;
        if (entry.kind == Kind::Stored) {
            SiteTreeBox& tree = *mainWindow().siteTree();
            if (const auto item = tree.findSiteItem(UniqueID::valueOf(entry.id))) {
                tree.getItemImage(item, image, selected);
            }
        } else if (entry.kind == Kind::Found) {
            AutoSiteTreeBox& tree = *mainWindow().autoSiteTree();
            // The found recorders are compared by their service object, walking the root items
            // until the next handle is zero.
            for (auto item = tree.getRootItem(); item; item = tree.getNextSiblingItem(item)) {
                if (tree.serviceOf(item) == _found.get()) {
                    tree.getItemImage(item, image, selected);
                }
            }
        }
        return image;
    }

    void runEvents(const EventSite& entry);

    TableWrites _writes;
    std::unique_ptr<ZeroconfService> _found;
};

// Plays one site through connection, single camera events, system information, the camera array
// and two disconnections. "stored" decides whether a database write is expected, "kept" whether
// there is a record and a tree item at all. The order counts: the array replaces what the single
// events set, and the last checks need the earlier events' account and state.
void MainWindowLiveEventsTest::runEvents(const EventSite& entry) {
    const bool stored = entry.kind == Kind::Stored;
    const bool kept = entry.kind != Kind::Unknown;
    const std::vector<Variant> site = siteArgs(entry);
    // Drops the updates counted before this site's first event, so each later count belongs to the
    // event just fired.
    _writes.taken();

    // The mask 0x5 has bits 0 and 2 set, for cameras 0 and 2.
    fire(kLiveConnected, with(site, {Variant::ui4(entry.origin), Variant::ui4(0x5)}));
    EXPECT_EQ(_writes.taken(), 0) << "the connected mask is not a column";
    EXPECT_EQ(mainWindow().connectionState(), Zezoz2Dlg::kConnected);
    // Image 6 marks a connected site; after the disconnection below the same item has to show 4.
    EXPECT_EQ(treeImage(entry), kept ? 6 : -1);
    if (kept) {
        EXPECT_EQ(recordOf(entry)->getConnectedCameras().getFlags(), 0x5u);
    }

    // Each per-camera event: a changed value is stored once, the same value again writes nothing.
    struct CameraEvent {
        const char* name;
        DISPID id;
        std::vector<Variant> first, again;
        // Tested after the repeated event, so it has to hold for what both events leave behind,
        // not only for the first.
        std::function<bool(const Site&)> holds;
    };
    const CameraEvent events[] = {
        {"title", kTitle, {Variant::i2(2), Variant::text(L"Gate")}, {Variant::i2(2), Variant::text(L"Gate")},
         [](const Site& s) { return s.getCameraTitle(2) == "Gate"; }},
        {"status", kStatus, {Variant::i2(2), Variant::i4(1)}, {Variant::i2(2), Variant::i4(1)},
         [](const Site& s) { return s.getCameraStatus(2) == 1; }},
        {"covert", kCovert, {Variant::i2(2), Variant::i4(2)}, {Variant::i2(2), Variant::i4(2)},
         [](const Site& s) { return s.getCovertLevel(2) == 2; }},
        // The same availability with another model keeps the stored model.
        {"ptz", kPtz, {Variant::i2(2), Variant::boolean(true), Variant::i2(7)},
         {Variant::i2(2), Variant::boolean(true), Variant::i2(9)},
         [](const Site& s) { return s.isPtzAvailable(2) && s.getPtzModel(2) == 7; }},
        {"voice", kVoice, {Variant::i2(2), Variant::boolean(true)}, {Variant::i2(2), Variant::boolean(true)},
         [](const Site& s) { return s.isVoiceAvailable(2); }},
    };
    for (const CameraEvent& event : events) {
        SCOPED_TRACE(event.name);
        // Both argument lists begin with the site's three values; the event's own values are
        // appended to them.
        std::vector<Variant> first = site, again = site;
        first.insert(first.end(), event.first.begin(), event.first.end());
        again.insert(again.end(), event.again.begin(), event.again.end());
        fire(event.id, first);
        // A found recorder's record changes too, but it is no database row, so only the stored
        // site gives a write.
        EXPECT_EQ(_writes.taken(), stored ? 1 : 0);
        fire(event.id, again);
        EXPECT_EQ(_writes.taken(), 0);
        if (kept) {
            EXPECT_TRUE(event.holds(*recordOf(entry)));
        }
        // Cameras outside the record change nothing.
        for (int16_t camera : {int16_t(16), int16_t(-1)}) {
            // 16 and -1 lie just past the two ends of the 16 cameras. For title, status and covert
            // the value is changed as well, so an event wrongly led to a camera already holding
            // the old value would still be seen as a write.
            std::vector<Variant> outside = first;
            outside[3] = Variant::i2(camera);
            if (event.id == kTitle) {
                outside[4] = Variant::text(L"Outside");
            } else if (event.id != kPtz && event.id != kVoice) {
                outside[4] = Variant::i4(5);
            }
            fire(event.id, outside);
            EXPECT_EQ(_writes.taken(), 0) << camera;
        }
    }

    // The system information is always stored; its counts are held to 0..16.
    PropertyObject info({{u"MacAddress", Variant::text(L"00:1A:2B:3C:4D:5E")},
                         {u"CameraCount", Variant::i2(40)},
                         {u"AudioCount", Variant::i2(-2)},
                         {u"SensorCount", Variant::i2(4)},
                         {u"AlarmCount", Variant::i2(2)},
                         {u"Description", Variant::text(L"Lobby")}});
    for (int round = 0; round < 2; ++round) {
        fire(kLiveSystemInfoReceived, with(site, {Variant::dispatch(&info)}));
        EXPECT_EQ(_writes.taken(), stored ? 1 : 0);
    }
    EXPECT_EQ(info.references(), 1u) << "the handler gives back every reference it took";
    if (kept) {
        const Site record = *recordOf(entry);
        EXPECT_EQ(record.getMac(), "00:1A:2B:3C:4D:5E");
        // The count of 40 is cut to 16 and -2 is raised to 0, while 4 and 2 lie within the range
        // and are kept as sent.
        EXPECT_EQ(record.getCameraCount(), 16);
        EXPECT_EQ(record.getAudioCount(), 0);
        EXPECT_EQ(record.getSensorCount(), 4);
        EXPECT_EQ(record.getAlarmCount(), 2);
        EXPECT_EQ(record.getRemoteDescription(), "Lobby");
    }

    // An array of 20 cameras: the first 16 fill the record, the rest are ignored; one write.
    std::vector<PropertyObject> cameras;
    // The array is given the addresses of the vector's elements while the vector is still being
    // filled. Room for all 20 keeps push_back from moving the earlier ones.
    cameras.reserve(20);
    SAFEARRAY* array = SafeArrayCreateVector(VT_DISPATCH, 0, 20);
    for (int32_t camera = 0; camera < 20; ++camera) {
        cameras.push_back(cameraInfo(camera));
        SafeArrayPutElement(array, &camera, static_cast<IDispatch*>(&cameras.back()));
    }
    fire(kLiveCameraInfoReceived, with(site, {Variant::array(VT_DISPATCH, array)}));
    EXPECT_EQ(_writes.taken(), stored ? 1 : 0);
    // SafeArrayPutElement takes a reference of its own on each element. A count of 1 shows that
    // the array has given its reference back and that the handler left none behind.
    for (const PropertyObject& camera : cameras) {
        EXPECT_EQ(camera.references(), 1u);
    }
    if (kept) {
        const Site record = *recordOf(entry);
        // Camera 2 shows that the array replaces the single events' values: its title goes from
        // Gate to CAM3, and its PTZ model from 7 to 102 even though PTZ is now reported as
        // unavailable.
        for (int32_t camera = 0; camera < Site::kCameras; ++camera) {
            SCOPED_TRACE(camera);
            EXPECT_EQ(record.getCameraTitle(camera), "CAM" + std::to_string(camera + 1));
            EXPECT_EQ(record.getCameraStatus(camera), camera % 3);
            EXPECT_EQ(record.getCovertLevel(camera), camera % 2);
            EXPECT_EQ(record.isPtzAvailable(camera), camera % 2 == 1);
            EXPECT_EQ(record.getPtzModel(camera), camera + 100);
            EXPECT_EQ(record.isVoiceAvailable(camera), camera % 4 == 0);
        }
    }

    // A disconnection by the operator shows nothing; a lost recorder shows its name and the reason.
    fire(kLiveDisconnected, with(site, {Variant::ui4(entry.origin), Variant::i4(14), Variant::i4(0)}));
    EXPECT_TRUE(shownMessages().empty());
    // The first disconnection ended the connection, so the site is connected again before the
    // second reason is sent.
    fire(kLiveConnected, with(site, {Variant::ui4(entry.origin), Variant::ui4(0x5)}));
    fire(kLiveDisconnected, with(site, {Variant::ui4(entry.origin), Variant::i4(7), Variant::i4(0)}));
    EXPECT_EQ(_writes.taken(), 0);
    EXPECT_EQ(shownMessages(), std::vector<std::wstring>{wide(entry.name) + L": " + Zezoz2Dlg::disconnectReasonText(7)});
    // Puts the message away, since the next site expects an empty message bar after its first
    // disconnection.
    mainWindow().control().HideMessage();
    EXPECT_EQ(mainWindow().connectionState(), Zezoz2Dlg::kIdle);
    EXPECT_EQ(treeImage(entry), kept ? 4 : -1);
    if (kept) {
        const Site record = *recordOf(entry);
        EXPECT_TRUE(record.getConnectedCameras().isEmpty());
        // A found recorder asks for its account again; a stored site keeps its own.
        EXPECT_EQ(record.getAutoLogin(), stored);
        EXPECT_EQ(record.getUser(), stored ? "admin" : "");
    }
}

} // namespace

// The steps are only registered here; they run inside runProgram, once the login has set the user.
// The system log is read after runProgram has returned.
TEST_F(MainWindowLiveEventsTest, EachEventKeepsTheSiteItNamesAndNothingElse) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        // The listener belongs to the fixture while the container is a singleton, so it is taken
        // off again before the window closes.
        SiteContainer::getInstance()->addListener(&_writes);
        storeSite(kSites[0]);
        announce(kSites[1]);
        // The unknown site comes last, while the other two are present, so an event wrongly
        // matched to the stored one would be counted as a write.
        for (const EventSite& entry : kSites) {
            SCOPED_TRACE(entry.label);
            runEvents(entry);
        }
        mainWindow().autoSiteTree()->servicesRemoved({_found.get()});
        SiteContainer::getInstance()->removeListener(&_writes);
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    const std::string log = sqliteShell(dataFile("system.log"), "SELECT type, message FROM log;");
    for (const EventSite& entry : kSites) {
        for (const char* type : {"47|", "48|"}) {
            const std::string row = type + std::string(entry.name) + " (" + entry.address + ")";
            EXPECT_NE(log.find(row), std::string::npos) << row << "\n" << log;
        }
    }
}
