// The playback clients' messages on the control's window, the listener calls that post them, and the
// events they fire: sessions opened and closed, the recorder's records, calendars, time slices, section,
// event, text-in and storage lists, text-in frames, stops and the time of the frames received.
#include <mutex>
#include <optional>

#include "basekit/DebugOutput.h"
#include "codec/MediaSyncher.h"
#include "codec/TextInFrame.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Window.h"
#include "protocol/FinOption.h"
#include "protocol/ProductInfo.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/playback/PlaybackClient.h"
#include "protocol/playback/PlaybackMessages.h"
#include "zirovezo/CodeTables.h"
#include "zirovezo/ComEventInfo.h"
#include "zirovezo/ComRemoteStorageInfo.h"
#include "zirovezo/ComTextInInfo.h"
#include "zirovezo/ComTimeSlice.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/InfoFields.h"
#include "zirovezo/LiveInfoObjects.h"
#include "zirovezo/PlaybackRules.h"
#include "zirovezo/PlaybackWindowMessages.h"
#include "zirovezo/screen/Screen.h"
#include "platform/com/VariantDate.h"

using platform::com::Variant;
using platform::ui::LPARAM;
using platform::ui::takeCell;
using platform::ui::WPARAM;

namespace {

// The first run goes from 0x100 to 0x10C. The ids 0x10D, 0x10E and 0x112 are fired from the media
// path, so a name added to the run would collide with them.
enum PlaybackEvent : DISPID {
    kPlaybackConnected = 0x100, kPlaybackDisconnected, kPlaybackSystemInfoReceived, kPlaybackProductInfoReceived,
    kPlaybackRecordingCalendarReceived, kPlaybackRecordingTimeSliceReceived, kPlaybackRecordingSectionListReceived,
    kPlaybackTimeChanged, kPlaybackPaused, kPlaybackEventCalendarReceived, kPlaybackEventListReceived,
    kPlaybackTextInCalendarReceived, kPlaybackTextInListReceived,
    kPlaybackTextInReceived = 0x111,
    kPlaybackStorageListReceived = 0x305, kPlaybackStorageChanged = 0x306,
    kPlaybackBackupSectionListReceived = 0x316,
};

constexpr uint32_t kAllResetFlags = 0xFF;
constexpr uint32_t kRedrawFlags = 0;
constexpr uint32_t kTitleResetFlags = Screen::ResetTitle;
constexpr uint32_t kStopReasonRedraw = 2;
// The play type for which playbackStateChanged resets the tiles that carry older pictures.
constexpr uint32_t kJumpAnswered = 3;
constexpr size_t kTextInLength = 63;

template <class Each> void forEachTile(uint64_t tiles, Each each) {
    for (int32_t t = 0; t < SiteTable::kSlotCount; ++t) {
        if (tiles & (uint64_t{1} << t)) each(t);
    }
}

// An array of the control's info objects, one per item, each filled by fill; an object that cannot be
// made leaves its element null.
template <class Object, class Item, class Fill>
SAFEARRAY* infoObjectArray(const std::vector<Item>& items, Fill fill) {
    // If the array cannot be made, the loop does not run and null is returned; the callers pass it
    // on in their event all the same.
    SAFEARRAY* array = SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size() && array; ++i) {
        platform::com::ComPtr<Object> object = Object::createByClassId();
        if (!object) continue;
        fill(*object.get(), items[i]);
        const int32_t index = static_cast<int32_t>(i);
        // The array takes a reference of its own, so the object lives on when the local pointer
        // lets go of it.
        SafeArrayPutElement(array, &index, static_cast<IDispatch*>(object.get()));
    }
    return array;
}

// A page of an event or text-in list: has previous, has next and the items as info objects; none
// without a page.
template <class Object, class List> std::optional<std::vector<Variant>> listArguments(LPARAM lParam) {
    // Ownership passes from the message to this pointer, so the list is freed on either way out.
    const std::unique_ptr<List> list = takeCell<List>(lParam);
    if (!list) return std::nullopt;
    SAFEARRAY* array = infoObjectArray<Object>(list->entries, [](Object& object, const auto& entry) { object.set(entry); });
    std::vector<Variant> args;
    args.push_back(Variant::boolean(list->hasPrevious));
    args.push_back(Variant::boolean(list->hasNext));
    args.push_back(Variant::array(VT_DISPATCH, array));
    return args;
}

// The posted record of a section list.
struct SectionRecord {
    BitMask32 channels{0};
    Interval interval{DateTime(), DateTime()};
    SectionIds sections;
};

// A posted event with its arguments.
struct PostedEvent {
    DISPID id = 0;
    std::vector<Variant> args;
};

} // namespace

// Runs the playback messages on the window and returns whether the message was one of them. Where
// lParam carries a cell, the handler must take it, even if it has no use for the content, or the
// cell would leak.
bool ZirovezoCtrl::onPlaybackMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    const auto handle = static_cast<int32_t>(wParam);
    switch (message) {
    case WM_PLAYBACK_SESSION_OPENED: onPlaybackConnected(handle); return true;
    case WM_PLAYBACK_SESSION_CLOSED: onPlaybackDisconnected(handle, static_cast<int32_t>(lParam)); return true;
    // Taken just to free the record; no event is fired for it.
    case WM_PLAYBACK_FIN: takeCell<FinOption>(lParam); return true;
    case WM_PLAYBACK_SYSTEM_INFO: onPlaybackSystemInfo(handle, lParam); return true;
    case WM_PLAYBACK_PRODUCT_INFO: {
        const std::unique_ptr<ProductInfo> info = takeCell<ProductInfo>(lParam);
        std::vector<Variant> args = playbackSiteTriple(handle);
        // The event goes out with code 0 when the message brought no record.
        args.push_back(Variant::i4(info ? static_cast<int32_t>(info->code()) : 0));
        fire(kPlaybackProductInfoReceived, args);
        return true;
    }
    case WM_PLAYBACK_RECORDING_CALENDAR: onPlaybackDates(handle, kPlaybackRecordingCalendarReceived, lParam); return true;
    case WM_PLAYBACK_TIME_TABLE: onPlaybackTimeSlices(handle, lParam); return true;
    case WM_PLAYBACK_SECTION_LIST: onSectionList(handle, kPlaybackRecordingSectionListReceived, lParam); return true;
    case WM_PLAYBACK_EVENT_CALENDAR: onPlaybackDates(handle, kPlaybackEventCalendarReceived, lParam); return true;
    case WM_PLAYBACK_EVENT_LIST:
        // Cleared before the event fires, so a host can ask for the next page from within its
        // handler. It is also cleared when no list came, or further pages would stay blocked.
        _eventListPending = false;
        if (auto list = listArguments<ComEventInfo, EventList>(lParam)) fireForSession(handle, kPlaybackEventListReceived, *list);
        return true;
    case WM_PLAYBACK_TEXT_IN_CALENDAR: onPlaybackDates(handle, kPlaybackTextInCalendarReceived, lParam); return true;
    case WM_PLAYBACK_TEXT_IN_LIST:
        // Cleared first for the same reason as the event list's flag.
        _textInListPending = false;
        if (auto list = listArguments<ComTextInInfo, TextInList>(lParam)) fireForSession(handle, kPlaybackTextInListReceived, *list);
        return true;
    case WM_PLAYBACK_TEXT_IN: onPlaybackTextIn(handle, lParam); return true;
    case WM_PLAYBACK_STORAGE_LIST: onPlaybackStorageList(handle, lParam); return true;
    case WM_PLAYBACK_STORAGE_CHANGED:
        // The block ends the lock before the event, so the host's handler does not run under the
        // screen's mutex.
        if (_screen) {
            std::lock_guard<Mutex> guard(_screen->mutex());
            _screen->resetAll(kTitleResetFlags);
        }
        fire(kPlaybackStorageChanged, {});
        return true;
    case WM_PLAYBACK_STOPPED: {
        std::vector<Variant> args = playbackSiteTriple(handle);
        args.push_back(Variant::i4(playStopReason(static_cast<uint32_t>(lParam))));
        fire(kPlaybackPaused, args);
        // Comes after the event, so the host has heard of the pause by then.
        jumpBackEnded();
        return true;
    }
    case WM_BACKUP_DONE: onBackupCompleted(static_cast<int32_t>(lParam)); return true;
    case WM_BACKUP_SECTION_LIST: onSectionList(handle, kPlaybackBackupSectionListReceived, lParam); return true;
    case WM_PLAYBACK_TIME: onPlaybackTime(handle); return true;
    case WM_POSTED_EVENT: {
        // These events were packed by postEvent on another thread. Firing them from here brings
        // them to the host in the window's message order.
        const std::unique_ptr<PostedEvent> event = takeCell<PostedEvent>(lParam);
        if (event) fire(event->id, event->args);
        return true;
    }
    default: return false;
    }
}

// The name, address and id text that open most session events. They are looked up by handle, so
// this must run before the handle is cleared from the table.
std::vector<Variant> ZirovezoCtrl::playbackSiteTriple(int32_t handle) {
    return {Variant::text(platform::sys::ansiToWide(_playbackSites.siteNameByHandle(handle))),
            Variant::text(platform::sys::ansiToWide(_playbackSites.connectionInfoByHandle(handle).address())),
            Variant::text(platform::sys::ansiToWide(_playbackSites.siteIdTextByHandle(handle)))};
}

// Lets a media thread raise an event without calling the host itself: id and arguments travel in a
// cell to WM_POSTED_EVENT. Without a window the event is dropped.
void ZirovezoCtrl::postEvent(DISPID id, std::vector<Variant> args) {
    if (!_window) return;
    auto event = std::make_unique<PostedEvent>();
    event->id = id;
    event->args = std::move(args);
    platform::ui::postCell(_window->getSafeHwnd(), WM_POSTED_EVENT, 0, std::move(event));
}

// Serves the playback and the backup section lists, which differ in the message alone. The
// caller's references may not outlast the call, so the record holds copies.
void ZirovezoCtrl::postSectionList(uint32_t message, int32_t handle, const BitMask32& channels,
                                   const Interval& interval, const SectionIds& sections) {
    if (!_window) return;
    auto record = std::make_unique<SectionRecord>();
    record->channels = channels;
    record->interval = interval;
    record->sections = sections;
    platform::ui::postCell(_window->getSafeHwnd(), message, static_cast<WPARAM>(handle), std::move(record));
}

// Moves the session's tiles to Receiving, the state drawPlaybackFrame insists on before it decodes
// anything, and then tells the host. The video status is set on all tiles, not just the session's.
void ZirovezoCtrl::onPlaybackConnected(int32_t handle) {
    const uint64_t tiles = _playbackSites.slotsOfHandle(handle);
    if (_screen) {
        std::lock_guard<Mutex> guard(_screen->mutex());
        for (int32_t t = 0; t < _screen->getCameraCount(); ++t) {
            // The slot bound is tested before the shift, as the screen may count more tiles than
            // the table has slots.
            if (t < SiteTable::kSlotCount && (tiles & (uint64_t{1} << t))) {
                _screen->setConnectionState(CameraLayer::Receiving, t);
                // A frame state left from an earlier session must not let the new one begin in the
                // middle of a group of pictures.
                resetFrameState(t);
            }
            _screen->setVideoStatus(CameraLayer::VideoActive, t);
        }
    }
    if (_screen) _screen->repaintAll();
    std::vector<Variant> args = playbackSiteTriple(handle);
    args.push_back(Variant::ui4(_playbackSites.siteDataByHandle(handle)));
    args.push_back(Variant::ui4(_playbackSites.camerasOfHandle(handle)));
    fire(kPlaybackConnected, args);
}

// Clears the screen, tells the host and then forgets the session. All tiles are reset, whichever
// site they show.
void ZirovezoCtrl::onPlaybackDisconnected(int32_t handle, int32_t closeCode) {
    if (_screen) {
        for (int32_t t = 0; t < _screen->getCameraCount(); ++t) {
            // Locked anew for each tile, so drawing threads can get in between.
            std::lock_guard<Mutex> guard(_screen->mutex());
            _screen->resetCamera(t, kAllResetFlags);
        }
        if (_screen->isZoomed()) _screen->resetZoom();
    }
    // The media path passes a mark to the screen just when it differs from the stored one. Without
    // this, a new session with the same mark as the old would not have it applied to the freshly
    // reset tile.
    for (auto& mark : _covertMarks) mark = 0;
    std::vector<Variant> args = playbackSiteTriple(handle);
    args.push_back(Variant::ui4(_playbackSites.siteDataByHandle(handle)));
    args.push_back(Variant::i4(disconnectionReason(closeCode)));
    args.push_back(Variant::i4(0));
    fire(kPlaybackDisconnected, args);
    // Must follow the event: the site's name, address, id and data are all found through the
    // handle.
    _playbackSites.clearHandle(handle);
    abortBackupOnClose();
}

// The recorder's camera count decides which tiles stay. With a count of 4, tiles on cameras 0 to 3
// of this session remain, and one on camera 6 loses its handle and shows as not connected, as does
// any tile outside the session.
void ZirovezoCtrl::onPlaybackSystemInfo(int32_t handle, LPARAM lParam) {
    const std::unique_ptr<RemoteSystemInfo> info = takeCell<RemoteSystemInfo>(lParam);
    if (!info) return;
    uint64_t shown = 0;
    for (int32_t c = 0; c < info->cameraCount(); ++c) shown |= _playbackSites.slotsOfCamera(handle, c);
    if (_screen) {
        for (int32_t t = 0; t < _screen->getCameraCount() && t < SiteTable::kSlotCount; ++t) {
            if (shown & (uint64_t{1} << t)) continue;
            _playbackSites.clearSlotHandle(t);
            std::lock_guard<Mutex> guard(_screen->mutex());
            _screen->setConnectionState(CameraLayer::NotConnected, t);
        }
    }
    IDispatch* object = newRemoteSystemInfoObject(*info);
    std::vector<Variant> args = playbackSiteTriple(handle);
    args.push_back(Variant::dispatch(object));
    fire(kPlaybackSystemInfoReceived, args);
    // Released after the event, so the object is alive while the host's handlers use it.
    if (object) object->Release();
}

// Shared by the recording, event and text-in calendars, which differ in the event id. A missing or
// empty set still fires, with an array of no elements, so the host gets an answer to its request.
void ZirovezoCtrl::onPlaybackDates(int32_t handle, DISPID event, LPARAM lParam) {
    const std::unique_ptr<DateSet> dates = takeCell<DateSet>(lParam);
    const size_t count = dates ? dates->size() : 0;
    SAFEARRAY* array = SafeArrayCreateVector(VT_DATE, 0, static_cast<uint32_t>(count));
    int32_t index = 0;
    for (const Date& day : dates ? *dates : DateSet()) {
        debugPrint("%04d-%02d-%02d\n", day.getYear(), day.getMonth(), day.getDay());
        // A calendar day is passed as its midnight; the four zeros leave no time of day.
        const DATE value = platform::com::toVariantDate(DateTime(day.getYear(), day.getMonth(), day.getDay(), 0, 0, 0, 0));
        if (array) SafeArrayPutElement(array, &index, &value);
        ++index;
    }
    std::vector<Variant> args = playbackSiteTriple(handle);
    args.push_back(Variant::array(VT_DATE, array));
    fire(event, args);
}

// A missing table is treated as an empty one, so the event is fired in either case.
void ZirovezoCtrl::onPlaybackTimeSlices(int32_t handle, LPARAM lParam) {
    const std::unique_ptr<TimeTable> slices = takeCell<TimeTable>(lParam);
    SAFEARRAY* array = infoObjectArray<ComTimeSlice>(slices ? *slices : TimeTable(),
                                                     [](ComTimeSlice& object, const TimeSlice& slice) { object.set(slice); });
    std::vector<Variant> args = playbackSiteTriple(handle);
    args.push_back(Variant::array(VT_DISPATCH, array));
    fire(kPlaybackRecordingTimeSliceReceived, args);
}

// Gives the host the begin and end of the interval and the section ids as 32-bit integers. Without
// a record nothing is fired.
void ZirovezoCtrl::onSectionList(int32_t handle, DISPID event, LPARAM lParam) {
    const std::unique_ptr<SectionRecord> record = takeCell<SectionRecord>(lParam);
    if (!record) return;
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<uint32_t>(record->sections.size()));
    for (size_t i = 0; i < record->sections.size() && array; ++i) {
        const int32_t index = static_cast<int32_t>(i);
        const auto id = static_cast<int32_t>(record->sections[i]);
        SafeArrayPutElement(array, &index, &id);
    }
    std::vector<Variant> args = playbackSiteTriple(handle);
    args.push_back(Variant::dateValue(platform::com::toVariantDate(record->interval.getBegin())));
    args.push_back(Variant::dateValue(platform::com::toVariantDate(record->interval.getEnd())));
    args.push_back(Variant::array(VT_I4, array));
    fire(event, args);
}

// Puts the site's name, address and id in front of the given arguments, so a list page with three
// arguments reaches the host with six.
void ZirovezoCtrl::fireForSession(int32_t handle, DISPID event, std::vector<Variant> args) {
    std::vector<Variant> all = playbackSiteTriple(handle);
    for (Variant& each : args) all.push_back(std::move(each));
    fire(event, all);
}

// Passes on text for the selected tile alone, and just while that tile is connecting or receiving.
// The frame is taken from the message first, so it is freed on the early returns too.
void ZirovezoCtrl::onPlaybackTextIn(int32_t handle, LPARAM lParam) {
    const std::unique_ptr<TextInFrame> frame = takeCell<TextInFrame>(lParam);
    if (!frame || !(layerInState(_camera, CameraLayer::Connecting) || layerInState(_camera, CameraLayer::Receiving))) {
        return;
    }
    std::wstring text = platform::sys::utf8ToWide(frame->text());
    // Counts wide characters: a text of 80 keeps its first 63.
    if (text.size() > kTextInLength) text.resize(kTextInLength);
    const int32_t camera = _playbackSites.slotCamera(_camera);
    // An empty slot gives a negative camera and must be ruled out before the mask is tested. The
    // mask has 32 bits, so camera 33 is looked up at bit 1.
    if (camera < 0 || !frame->channelMask().test(camera % 32)) return;
    std::vector<Variant> args = playbackSiteTriple(handle);
    args.push_back(Variant::text(text));
    args.push_back(Variant::boolean(frame->isTransactionStart()));
    args.push_back(Variant::boolean(frame->isTransactionEnd()));
    fire(kPlaybackTextInReceived, args);
}

void ZirovezoCtrl::onPlaybackStorageList(int32_t handle, LPARAM lParam) {
    const std::unique_ptr<StorageList> list = takeCell<StorageList>(lParam);
    if (!list) return;
    SAFEARRAY* array = infoObjectArray<ComRemoteStorageInfo>(
        list->entries, [](ComRemoteStorageInfo& object, const IdNamePair& storage) { object.set(storage); });
    std::vector<Variant> args = playbackSiteTriple(handle);
    args.push_back(Variant::array(VT_DISPATCH, array));
    fire(kPlaybackStorageListReceived, args);
}

// Takes the session's pending time out of the map. Erasing it is what lets playbackTimeChanged
// post the next message; left in place, it would silence all later times of the session.
void ZirovezoCtrl::onPlaybackTime(int32_t handle) {
    DateTime time;
    {
        MutexLock guard(_playbackTimeMutex);
        const auto found = _playbackTimes.find(handle);
        if (found == _playbackTimes.end()) return;
        // Copied out so the event fires without the mutex; a slow handler would otherwise hold up
        // the thread that delivers new times.
        time = found->second;
        _playbackTimes.erase(found);
    }
    std::vector<Variant> args = playbackSiteTriple(handle);
    args.push_back(Variant::dateValue(platform::com::toVariantDate(time)));
    fire(kPlaybackTimeChanged, args);
}

void ZirovezoCtrl::playbackSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                                       const SectionIds& sections) {
    postSectionList(WM_PLAYBACK_SECTION_LIST, handle, channels, interval, sections);
}

void ZirovezoCtrl::playbackTextIn(int32_t handle, const TextInFrame& frame) {
    if (_window) {
        // The message is handled after this call returns, so it carries its own copy of the frame.
        platform::ui::postCell(_window->getSafeHwnd(), WM_PLAYBACK_TEXT_IN, static_cast<WPARAM>(handle),
                               std::make_unique<TextInFrame>(frame));
    }
}

// Redraws at once for one reason and leaves the event to the window. The raw reason is posted, and
// onPlaybackMessage translates it with playStopReason.
void ZirovezoCtrl::playbackStopped(int32_t handle, uint32_t reason) {
    if (reason == kStopReasonRedraw && _screen) {
        std::lock_guard<Mutex> guard(_screen->mutex());
        _screen->resetAll(kRedrawFlags);
    }
    if (_window) {
        // Handle and reason fit into the message itself, so there is no cell to free.
        platform::ui::postMessage(_window->getSafeHwnd(), WM_PLAYBACK_STOPPED, static_cast<WPARAM>(handle),
                                  static_cast<LPARAM>(reason));
    }
}

// Prepares the tiles for a new stretch of play: old pictures go after a jump, the play-start
// record waits for the first picture shown, and the clocks begin again.
void ZirovezoCtrl::playbackStateChanged(int32_t handle, uint32_t playType) {
    // A session the tiles have left (a recorder's answer that comes once a backup file plays there) starts
    // nothing on them: its frames draw nowhere, and the pictures, clocks and play start are another's.
    if (_playbackSites.slotsOfHandle(handle) == 0) return;
    if (playType == kJumpAnswered && _screen) {
        // Read and cleared in one step, so a bit set by a media thread in the meantime is kept for
        // the next jump and not lost.
        const uint64_t shown = _shownPictures.exchange(0);
        std::lock_guard<Mutex> guard(_screen->mutex());
        for (int32_t t = 0; t < _maxCameraCount && t < SiteTable::kSlotCount; ++t) {
            if (shown & (uint64_t{1} << t)) _screen->resetCamera(t, kTitleResetFlags);
        }
    }
    auto record = std::make_unique<PlayStart>();
    record->siteName = platform::sys::ansiToWide(_playbackSites.siteNameByHandle(handle));
    record->siteId = platform::sys::ansiToWide(_playbackSites.siteIdTextByHandle(handle));
    record->address = platform::sys::ansiToWide(_playbackSites.connectionInfoByHandle(handle).address());
    record->kind = playType;
    {
        MutexLock guard(_playStartMutex);
        // Replaces a record that no picture has claimed yet, so the event describes the newest
        // start. The old one ends up in the local pointer and is freed after the mutex.
        _playStart.swap(record);
    }
    // New frames may lie far from the old ones in time; measured against the old clocks, their
    // holds would be meaningless.
    MediaSyncher::instance()->reset(MediaSyncher::AudioClock | MediaSyncher::VideoClock);
}

// Keeps a flood of times from filling the message queue. If three arrive before the window handles
// the first message, one message is posted and one event fires, with the third time.
void ZirovezoCtrl::playbackTimeChanged(int32_t handle, const DateTime& time) {
    {
        // One pending time per session: a host that is slow to take them sees the newest.
        MutexLock guard(_playbackTimeMutex);
        const bool waiting = _playbackTimes.count(handle) != 0;
        _playbackTimes[handle] = time;
        // A time already in the map means its message is still on the way and will pick up the
        // value just stored.
        if (waiting) return;
    }
    if (_window) {
        platform::ui::postMessage(_window->getSafeHwnd(), WM_PLAYBACK_TIME, static_cast<WPARAM>(handle), 0);
    }
}
