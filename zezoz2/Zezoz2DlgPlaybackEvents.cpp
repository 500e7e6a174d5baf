// What the viewer control's playback events do to the main window: the connection state, the site records,
// the system log, the calendar search panel with its time table, the pending playback request and the
// following of a recording across midnight.
#include <QByteArray>
#include <QImage>

#include <set>

#include "appdata/SiteContainer.h"
#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Stream.h"
#include "platform/com/VariantDate.h"
#include "platform/gfx/Bitmap.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "protocol/playback/PlaybackEntries.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"
#include "zezoz2/panels/search/EventSearchPanel.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/gps/GpsPanel.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/panels/search/TextInSearchPanel.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using ControlSiteArgs = platform::com::ControlSite::EventArgs;
using platform::com::ComPtr;
using platform::com::Variant;
using platform::com::fromVariantDate;
using MainWindowUtilities::eventInt;
using MainWindowUtilities::eventText;

namespace {
constexpr DISPID kCamera = 0x6;
// Event ids that onPlaybackEvent sorts to the handlers below. The values are the control's own and
// do not follow one run: the storage and backup section events lie at 0x305 and above.
constexpr DISPID kPlaybackConnected = 0x100;
constexpr DISPID kPlaybackDisconnected = 0x101;
constexpr DISPID kPlaybackSystemInfoReceived = 0x102;
constexpr DISPID kPlaybackProductInfoReceived = 0x103;
constexpr DISPID kPlaybackRecordingCalendarReceived = 0x104;
constexpr DISPID kPlaybackRecordingTimeSliceReceived = 0x105;
constexpr DISPID kPlaybackRecordingSectionListReceived = 0x106;
constexpr DISPID kPlaybackTimeChanged = 0x107;
constexpr DISPID kPlaybackPaused = 0x108;
constexpr DISPID kPlaybackEventCalendarReceived = 0x109;
constexpr DISPID kPlaybackEventListReceived = 0x10A;
constexpr DISPID kPlaybackTextInCalendarReceived = 0x10B;
constexpr DISPID kPlaybackTextInListReceived = 0x10C;
constexpr DISPID kPlaybackPlayStarted = 0x10D;
constexpr DISPID kPlaybackGpsSentenceReceived = 0x10E;
constexpr DISPID kPlaybackCameraTitleChanged = 0x112;
constexpr DISPID kPlaybackBackupProgress = 0x10F;
constexpr DISPID kPlaybackBackupCompleted = 0x110;
constexpr DISPID kPlaybackBackupSectionListReceived = 0x316;
constexpr DISPID kPlaybackStorageListReceived = 0x305;
constexpr DISPID kPlaybackStorageChanged = 0x306;
constexpr uint32_t kStorageCommand = 4146;
// The current storage's menu entry: emphasised and not choosable.
constexpr int32_t kCurrentStorageFlags = PopupMenuItem::kNotChoosable | PopupMenuItem::kEmphasis;
constexpr int32_t kPlaybackConnectedLog = 49;
constexpr int32_t kPlaybackDisconnectedLog = 50;
// The disconnect reason for which onPlaybackDisconnected shows no message.
constexpr int32_t kUserRequest = 14;
constexpr int32_t kStopNotFound = 2;
constexpr int32_t kPlayTypePlay = 0;
// A jump also ends in a pause report, which _jumpReportsDue lets onPlaybackPaused tell from an
// ordinary stop.
constexpr int32_t kPlayTypeJump = 2;
constexpr uint32_t kShortMessage = 1500;
constexpr uint32_t kJumpDelay = 1000;

// Gives null past the end, which the helpers below turn into 0, false, 0.0 or an empty list, so a
// short argument list causes no read out of range.
const VARIANT* arg(const ControlSiteArgs& args, size_t index) {
    return index < args.size() ? args[index] : nullptr;
}

uint32_t argWord(const ControlSiteArgs& args, size_t index) {
    const VARIANT* value = arg(args, index);
    if (!value) {
        return 0;
    }
    // The type after the call decides, not the return code: a failed conversion leaves the variant
    // without VT_UI4 and the result is 0.
    Variant converted;
    VariantChangeType(&converted, value, 0, VT_UI4);
    return converted.vt == VT_UI4 ? converted.ulVal : 0;
}

bool argBool(const ControlSiteArgs& args, size_t index) {
    const VARIANT* value = arg(args, index);
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE and not against 1. Values that are
    // not booleans count as true when they convert to a non-zero number.
    return value && value->vt == VT_BOOL ? value->boolVal != VARIANT_FALSE : argWord(args, index) != 0;
}

DATE argDate(const ControlSiteArgs& args, size_t index) {
    const VARIANT* value = arg(args, index);
    // 0.0 means 30 December 1899 in automation dates, which isPlayableTime turns down because of
    // its year.
    return value && value->vt == VT_DATE ? value->date : 0.0;
}

// The elements of an array argument of the element type; none for any other value.
template <typename T> std::vector<T> arrayOf(const VARIANT* value, VARTYPE type) {
    std::vector<T> elements;
    // The type must match exactly: an array of variants or one passed by reference gives an empty
    // list.
    if (!value || value->vt != (VT_ARRAY | type) || !value->parray) {
        return elements;
    }
    // The starting values describe an empty range, so if the bounds cannot be read the loop does
    // not run.
    int32_t lower = 0, upper = -1;
    SafeArrayGetLBound(value->parray, 1, &lower);
    SafeArrayGetUBound(value->parray, 1, &upper);
    for (int32_t index = lower; index <= upper; ++index) {
        T element{};
        // For interface elements SafeArrayGetElement adds a reference to the copy. The callers
        // therefore take each pointer with attach, which releases it; a plain copy into a ComPtr
        // would leak one reference.
        if (SafeArrayGetElement(value->parray, &index, &element) == S_OK) {
            elements.push_back(element);
        }
    }
    return elements;
}

// A null object, an unknown name or a failed call leaves the variant empty, which intOf reads as 0
// and dateTimeOf as date 0.0.
Variant propertyOf(IDispatch* object, const char16_t* name) {
    Variant value;
    DISPID id = 0;
    const char16_t* names[] = {name};
    if (object && object->GetIDsOfNames(platform::com::IID_NULL, names, 1, 0, &id) == S_OK) {
        platform::com::invokeByDispid(object, id, DISPATCH_PROPERTYGET, {}, &value);
    }
    return value;
}

// Unlike a plain type check this coerces, so a short or a numeric text works as well. A value that
// cannot become a 32-bit integer gives 0.
int32_t intOf(const Variant& value) {
    Variant converted;
    VariantChangeType(&converted, &value, 0, VT_I4);
    return converted.vt == VT_I4 ? converted.lVal : 0;
}

DateTime dateTimeOf(const Variant& value) {
    return fromVariantDate(value.vt == VT_DATE ? value.date : 0.0);
}

// A date that converted (a part that did not is -1, read back through its packed field as its maximum).
bool isValidDay(const DateTime& time) {
    // The years 100 to 9999 are the range an automation date can hold.
    return time.getYear() >= 100 && time.getYear() <= 9999 && time.getMonth() >= 1 && time.getMonth() <= 12 &&
           time.getDay() >= 1 && time.getDay() <= 31;
}

bool isValidMoment(const DateTime& time) {
    // Upper limits are enough for the time, because an unset part reads back as its field's
    // maximum and fails them.
    return isValidDay(time) && time.getHour() <= 23 && time.getMinute() <= 59 && time.getSecond() <= 59;
}

// A moment the recorder plays: a real date and time within the years it records.
bool isPlayableTime(const DateTime& time) {
    return isValidMoment(time) && time.getYear() >= 2000 && time.getYear() <= 2999;
}

// The days of a calendar array; undated values are dropped.
std::set<Date> daysOf(const VARIANT* dates) {
    // The set sorts the days and drops duplicates; the calendar handler relies on this when it
    // takes the first element as the earliest day and the last as the latest.
    std::set<Date> days;
    for (DATE value : arrayOf<DATE>(dates, VT_DATE)) {
        const DateTime day = fromVariantDate(value);
        if (isValidDay(day)) {
            days.insert(day.getDate());
        }
    }
    return days;
}

// The layout that shows a local storage's or unknown recorder's cameras.
int32_t layoutForCameras(int32_t cameras) {
    switch (cameras) {
    case 1: return 0;
    case 2: case 4: return 1;
    case 8: case 9: return 2;
    // Takes counts without a case of their own, such as 6 or 16, and also 0, which results when
    // the recorder reported no count.
    default: return 3;
    }
}

// The picture of a stream; null when it holds none.
std::unique_ptr<Bitmap> pictureOf(const VARIANT* value) {
    if (!value || value->vt != VT_DISPATCH || !value->pdispVal) {
        return nullptr;
    }
    ComPtr<IStream> stream;
    uint64_t size = 0;
    // Sizes above 64 << 20, that is 67,108,864 bytes, are turned down before memory is reserved.
    // The limit also keeps the later cast to 32 bits free of loss.
    if (value->pdispVal->QueryInterface(platform::com::IID_IStream, stream.putVoid()) != S_OK ||
        stream->GetSize(&size) != S_OK || size == 0 || size > (64u << 20)) {
        return nullptr;
    }
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    uint32_t read = 0;
    // Goes back to the start first, since whoever filled the stream may have left its position at
    // the end.
    if (stream->Seek(0, STREAM_SEEK_SET, nullptr) != S_OK ||
        stream->Read(bytes.data(), static_cast<uint32_t>(size), &read) != S_OK) {
        return nullptr;
    }
    // Read may deliver fewer bytes than the size promised; without the cut the decoder would also
    // get the zero padding.
    bytes.truncate(read);
    QImage image = QImage::fromData(bytes);
    return image.isNull() ? nullptr : std::make_unique<Bitmap>(std::move(image));
}
} // namespace

// Unpacks the arguments by position and passes them on as plain values. Returns false for an id
// that is not a playback event listed here, and true for the others, whether or not the handler
// found something to do.
bool Zezoz2Dlg::onPlaybackEvent(DISPID id, const ControlSiteArgs& args) {
    switch (id) {
    case kPlaybackConnected: onPlaybackConnected(args); return true;
    case kPlaybackDisconnected: onPlaybackDisconnected(args); return true;
    case kPlaybackSystemInfoReceived: onPlaybackSystemInfoReceived(args); return true;
    // Kept until the disconnect handler sets it back to 0.
    case kPlaybackProductInfoReceived: _playbackProductCode = eventInt(arg(args, 3)); return true;
    case kPlaybackRecordingCalendarReceived: onPlaybackRecordingCalendarReceived(arg(args, 3)); return true;
    case kPlaybackRecordingTimeSliceReceived: onPlaybackRecordingTimeSliceReceived(arg(args, 3)); return true;
    case kPlaybackRecordingSectionListReceived:
        onPlaybackRecordingSectionListReceived(argDate(args, 3), argDate(args, 4), arg(args, 5));
        return true;
    case kPlaybackTimeChanged: onPlaybackTimeChanged(argDate(args, 3)); return true;
    case kPlaybackPaused: onPlaybackPaused(eventInt(arg(args, 3))); return true;
    case kPlaybackEventCalendarReceived:
        onPlaybackSearchCalendarReceived(arg(args, 3), PendingPlayback::kEventSearch);
        return true;
    case kPlaybackEventListReceived:
        onPlaybackEventListReceived(argBool(args, 3), argBool(args, 4), arg(args, 5));
        return true;
    case kPlaybackTextInCalendarReceived:
        onPlaybackSearchCalendarReceived(arg(args, 3), PendingPlayback::kTextInSearch);
        return true;
    case kPlaybackTextInListReceived:
        onPlaybackTextInListReceived(argBool(args, 3), argBool(args, 4), arg(args, 5));
        return true;
    case kPlaybackPlayStarted: onPlaybackPlayStarted(arg(args, 4)); return true;
    case kPlaybackGpsSentenceReceived: onGpsSentence(eventText(arg(args, 4))); return true;
    case kPlaybackCameraTitleChanged: onPlaybackCameraTitleChanged(eventInt(arg(args, 0))); return true;
    case kPlaybackStorageListReceived: onPlaybackStorageListReceived(arg(args, 3)); return true;
    case kPlaybackStorageChanged: onPlaybackStorageChanged(); return true;
    // Progress is posted, so the control's event returns before the window does its work. A value
    // of 0 becomes the start message, while 35 becomes a progress message carrying 35.
    case kPlaybackBackupProgress: {
        const int32_t percent = eventInt(arg(args, 3));
        postMessage(getSafeHwnd(), percent == 0 ? WM_BACKUP_STARTED : WM_BACKUP_PROGRESS,
                    percent == 0 ? 0 : static_cast<WPARAM>(percent), 0);
        return true;
    }
    case kPlaybackBackupCompleted:
        postMessage(getSafeHwnd(), WM_BACKUP_COMPLETED, static_cast<WPARAM>(eventInt(arg(args, 3))), 0);
        return true;
    case kPlaybackBackupSectionListReceived:
        onPlaybackBackupSectionListReceived(argDate(args, 3), argDate(args, 4), arrayOf<int32_t>(arg(args, 5), VT_I4));
        return true;
    default: return false;
    }
}

// The origin decides which record learns the connected cameras: 0 the shared SiteContainer, 1 the
// record reached through changeEventSite; others, such as a local storage, have none to update.
// The search pages become usable later, through the storage request at the end.
void Zezoz2Dlg::onPlaybackConnected(const ControlSiteArgs& args) {
    const std::wstring name = eventText(arg(args, 0)), address = eventText(arg(args, 1));
    const std::wstring siteId = eventText(arg(args, 2));
    const uint32_t origin = argWord(args, 3);
    const BitMask32 mask(argWord(args, 4));
    logLiveEvent(name, address, kPlaybackConnectedLog);
    setConnectionState(kConnected);
    if (origin == 0) {
        reportLiveEvent(address, u"DeviceSearchStarted");
        SiteContainer& sites = *SiteContainer::getInstance();
        // The lock must span both the lookup and the use of the pointer, since the site belongs to
        // the shared container.
        MutexLock lock(sites.mutex());
        if (Site* cached = sites.find(UniqueID::valueOf(platform::sys::wideToUtf8(siteId).c_str()))) {
            cached->setConnectedCameras(mask);
            if (_siteTree) {
                _siteTree->updateSiteState(*cached, 0);
            }
        }
    } else if (origin == 1) {
        changeEventSite(siteId, [&](Site& site) {
            site.setConnectedCameras(mask);
            return true;
        });
    }
    // Starts the chain that makes searching possible: the storage list arrives, a storage is
    // chosen, and onPlaybackStorageChanged enables the search tabs.
    _control.RequestStorageList();
}

// Undoes what a connection set up: search results, the pending request, the playback controls, the
// site's connected cameras and the state used for jumps and day changes.
void Zezoz2Dlg::onPlaybackDisconnected(const ControlSiteArgs& args) {
    const std::wstring name = eventText(arg(args, 0)), address = eventText(arg(args, 1));
    const std::wstring siteId = eventText(arg(args, 2));
    const uint32_t origin = argWord(args, 3);
    const int32_t reason = eventInt(arg(args, 4));
    logLiveEvent(name, address, kPlaybackDisconnectedLog);
    for (int32_t mode = 0; mode < 3; ++mode) {
        if (SearchPanel* panel = searchPanel(mode)) {
            panel->clearResults(false);
        }
    }
    _pendingPlayback.reset();
    // The next playback's first fix centres the map again.
    if (_gpsPanel) {
        _gpsPanel->setFirstFixPending();
    }
    enablePlaybackControls(false);
    if (origin == 0) {
        reportLiveEvent(address, u"DeviceSearchEnded");
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        if (Site* cached = sites.find(UniqueID::valueOf(platform::sys::wideToUtf8(siteId).c_str()))) {
            cached->setConnectedCameras(BitMask32(0));
            if (_siteTree) {
                _siteTree->updateSiteState(*cached, 0);
            }
        }
    } else if (origin == 1) {
        changeEventSite(siteId, [](Site& site) {
            site.setConnectedCameras(BitMask32(0));
            return true;
        });
    }
    refreshTextInPanel(_control.Connected(_control.GetCamera()));
    // The live sequencer, which keeps the reason quiet while it runs, comes with its issue.
    if (reason != kUserRequest) {
        const std::wstring text = name + L": " + disconnectReasonText(reason);
        _control.ShowMessage(text, MainWindowUtilities::messageDelay(text));
    }
    // Another connection may still be up or under way, so the window turns idle once none is left.
    if (!connectingOrConnected()) {
        setConnectionState(kIdle);
    }
    _playbackProductCode = 0;
    // Left-overs would disturb the next connection: a refresh still pending would turn its first
    // pause into a day change, a jump still due would swallow a stop, and an old _dayChangeDay
    // would block the next midnight.
    _jumpReportsDue = 0;
    _refreshPending = false;
    _dayChangeDay = Date();
    _latestRecordedDay = Date();
}

void Zezoz2Dlg::onPlaybackSystemInfoReceived(const ControlSiteArgs& args) {
    const VARIANT* info = arg(args, 3);
    IDispatch* object = info && info->vt == VT_DISPATCH ? info->pdispVal : nullptr;
    // The record's fields are brought up to date by the live system-information handler's rule.
    const bool known = changeEventSite(eventText(arg(args, 2)), [](Site&) { return false; });
    // Held to 0 to Site::kCameras, so an odd report cannot push later camera loops or layouts out
    // of range.
    _playbackCameraCount = std::clamp(intOf(propertyOf(object, u"CameraCount")), 0, Site::kCameras);
    // A recorder without a record has no layout of its own, so one is derived from its count: 4
    // cameras give layout 1, 9 give layout 2, 16 give layout 3. The focus goes to camera 0 first.
    if (!known) {
        _control.setProperty(kCamera, Variant::i2(0));
        setScreenLayout(layoutForCameras(_playbackCameraCount));
    }
    if (_eventPanel) {
        // A local storage or backup file is searched over all sixteen cameras, whatever it recorded.
        _eventPanel->cameraCount = _playbackSource == kLocalStorageSource ? Site::kCameras : _playbackCameraCount;
        _eventPanel->updateCameraBoxes(_eventPanel->selectedDate().getWord() != Date::kInvalidWord);
    }
}

// Chooses the day to open from the pending request. The time-slice handler later reads the same
// request to choose the moment within that day, so the two must agree on the selection.
void Zezoz2Dlg::onPlaybackRecordingCalendarReceived(const VARIANT* dates) {
    if (!_calendarPanel) {
        return;
    }
    const std::set<Date> days = daysOf(dates);
    // The calendar is emptied too, so days of an earlier storage do not stay on show.
    if (days.empty()) {
        _control.ShowMessage(languageText("IDS_NO_RECORDING_DATA"), kShortMessage);
        _calendarPanel->setRecordingCalendar({}, Date());
        return;
    }
    // Remembered for onPlaybackPaused, which compares it with the day playback runs into.
    _latestRecordedDay = *days.rbegin();
    // While a recording is followed across midnight the target day is already fixed, so the
    // pending selection is not consulted.
    if (_refreshPending) {
        _calendarPanel->setRecordingCalendar(days, _dayChangeDay);
        return;
    }
    Date day = *days.rbegin();
    switch (_pendingPlayback.selection) {
    case PendingPlayback::kGivenTime:
        // If 5 March is asked for and only 3 and 7 March hold recordings, the box appears, day
        // stays 7 March, and switching to kLatest makes the time-slice handler pick that day's
        // last recording.
        if (days.count(_pendingPlayback.time.getDate()) != 0) {
            day = _pendingPlayback.time.getDate();
        } else {
            messageBox(this, languageText("IDS_NOT_FOUND"), productName(), MB_OK | MB_ICONWARNING);
            _pendingPlayback.select(PendingPlayback::kLatest);
        }
        break;
    case PendingPlayback::kEarliest: day = *days.begin(); break;
    default: break;
    }
    _calendarPanel->setRecordingCalendar(days, day);
    if (_pendingPlayback.searchMode == PendingPlayback::kCalendarSearch) {
        enableBackupButton(true);
    }
}

// Serves both the event and the text-in search; the cast yields null when the mode has no panel
// with days.
void Zezoz2Dlg::onPlaybackSearchCalendarReceived(const VARIANT* dates, int32_t mode) {
    auto* panel = dynamic_cast<DaySearchPanel*>(searchPanel(mode));
    if (!panel) {
        return;
    }
    const std::set<Date> days = daysOf(dates);
    if (days.empty()) {
        _control.ShowMessage(languageText("IDS_NO_RECORDING_DATA"), kShortMessage);
    }
    // An empty set is passed on as well, which clears the former days.
    panel->setDates(days);
    // The backup button follows the search page in use, so a calendar arriving for another page
    // does not enable it.
    if (!days.empty() && _pendingPlayback.searchMode == mode) {
        enableBackupButton(true);
    }
}

// Each element is owned for one pass of the loop and released at its end; the items built from
// them outlive the objects. The list is unpacked even without a panel, so that the references are
// still given back.
void Zezoz2Dlg::onPlaybackEventListReceived(bool hasPrevious, bool hasNext, const VARIANT* events) {
    std::vector<EventListItem> items;
    for (IDispatch* raw : arrayOf<IDispatch*>(events, VT_DISPATCH)) {
        const ComPtr<IDispatch> event = ComPtr<IDispatch>::attach(raw);
        items.push_back(EventListItem::fromInfo(event.get()));
    }
    if (_eventPanel) {
        _eventPanel->showResults(std::move(items), hasPrevious, hasNext);
    }
}

void Zezoz2Dlg::onPlaybackTextInListReceived(bool hasPrevious, bool hasNext, const VARIANT* records) {
    std::vector<TextInListItem> items;
    // The elements carry their own references, as in the event list, so attach takes them over
    // without adding another.
    for (IDispatch* raw : arrayOf<IDispatch*>(records, VT_DISPATCH)) {
        const ComPtr<IDispatch> record = ComPtr<IDispatch>::attach(raw);
        items.push_back(TextInListItem::fromInfo(record.get()));
    }
    if (_textInSearchPanel) {
        _textInSearchPanel->showResults(std::move(items), hasPrevious, hasNext);
    }
}

// The text-in panel describes the camera in focus, so a title change of another camera, or one
// arriving outside playback mode, needs no refresh.
void Zezoz2Dlg::onPlaybackCameraTitleChanged(int32_t camera) {
    const int16_t current = _control.GetCamera();
    if (camera == current && _mode == kPlaybackMode) {
        refreshTextInPanel(_control.Connected(current));
    }
}

// Fills the time table for the selected day and then does one of two things: goes on playing after
// a day change, or selects the moment the pending request asks for.
void Zezoz2Dlg::onPlaybackRecordingTimeSliceReceived(const VARIANT* slices) {
    if (!_calendarPanel) {
        return;
    }
    Date day;
    _calendarPanel->getSelectedDate(day);
    // With 5 March selected, a section from 4 March 23:40 to 5 March 00:20 ends up as 00:00:00 to
    // 00:20, and one running past midnight at the other end stops at 23:59:59.
    const DateTime dayBegin(day, Time(0, 0, 0, 0)), dayEnd(day, Time(23, 59, 59, 0));
    std::vector<TimeSlice> list;
    for (IDispatch* raw : arrayOf<IDispatch*>(slices, VT_DISPATCH)) {
        const ComPtr<IDispatch> slice = ComPtr<IDispatch>::attach(raw);
        DateTime from = dateTimeOf(propertyOf(slice.get(), u"from"));
        DateTime to = dateTimeOf(propertyOf(slice.get(), u"to"));
        // One unreadable date drops that slice alone; the others still reach the table.
        if (!isValidMoment(from) || !isValidMoment(to)) {
            continue;
        }
        // Held to the day asked for: a section across midnight shows from 00:00:00 or up to 23:59:59.
        if (from < dayBegin) {
            from = dayBegin;
        }
        if (dayEnd < to) {
            to = dayEnd;
        }
        // Read as a signed number and cast back, so the bits of the mask stay as they were.
        const auto mask = static_cast<uint32_t>(intOf(propertyOf(slice.get(), u"ChannelMask")));
        const auto section = static_cast<uint32_t>(intOf(propertyOf(slice.get(), u"SectionID")));
        list.emplace_back(section, Interval(from, to), BitMask32(mask));
    }
    _calendarPanel->timeTable().setTimeSlices(list);
    _calendarPanel->button(CalendarSearchPanel::kGoToTimeButton).enableWindow(!list.empty());
    _calendarPanel->calendar().setClickable(true);
    // Last leg of the day change begun in onPlaybackTimeChanged. The flag is cleared first, so
    // that the next pause counts as a real stop.
    if (_refreshPending) {
        _refreshPending = false;
        const PlaybackCommandState& state = _pendingPlayback.state;
        // Direction and speed are still those from before midnight, because onPlaybackPaused
        // returns early during a day change and does not reset them.
        playWholeRange(kPlayTypePlay, state.forward, state.speed);
        return;
    }
    TimeTable& table = _calendarPanel->timeTable();
    switch (_pendingPlayback.selection) {
    case PendingPlayback::kEarliest: table.selectFirstRecording(); break;
    case PendingPlayback::kGivenTime:
        table.selectTime(_pendingPlayback.time.getTime());
        // The given time is used once; a day chosen afterwards opens at its last recording.
        _pendingPlayback.select(PendingPlayback::kLatest);
        break;
    default: table.selectLastRecording(); break;
    }
}

// Jumps to the sections reported. A single id, say 7, is passed on to Play, whereas several leave
// the choice open with 0.
void Zezoz2Dlg::onPlaybackRecordingSectionListReceived(DATE from, DATE to, const VARIANT* sections) {
    const std::vector<int32_t> ids = arrayOf<int32_t>(sections, VT_I4);
    if (ids.empty()) {
        _control.ShowMessage(languageText("IDS_NOT_FOUND"), kShortMessage);
        return;
    }
    // Counted before Play, so that the pause report ending the jump finds it, even if that report
    // comes back during the call.
    ++_jumpReportsDue;
    _control.Play(0, kPlayTypeJump, from, to, 0, ids.size() == 1 ? ids.front() : 0);
}

// Moves the time marker with the playing frame and watches for the moment the frame's day leaves
// the day shown, which starts the day change.
void Zezoz2Dlg::onPlaybackTimeChanged(DATE value) {
    if (!_calendarPanel) {
        return;
    }
    const DateTime time = fromVariantDate(value);
    // A garbled frame time moves nothing and starts no day change.
    if (!isPlayableTime(time)) {
        return;
    }
    _calendarPanel->setSelectedTime(time.getTime());
    _calendarPanel->timeTable().invalidate(false);
    Date shown;
    _calendarPanel->getSelectedDate(shown);
    // With 5 March shown, a frame of 6 March 00:00:01 starts the change. An unset _dayChangeDay is
    // required so that further frames do not start it again, and the play state so that a still
    // picture from another day does not start it.
    if (!(time.getDate() == shown) && _dayChangeDay.getWord() == Date::kInvalidWord &&
        _pendingPlayback.state.mode != PlaybackCommandState::kStopped) {
        // Both values must be in place before Pause, since onPlaybackPaused reads them to tell
        // this pause from a stop.
        _refreshPending = true;
        _dayChangeDay = time.getDate();
        _control.Pause(0);
    }
}

// One event serves three cases, tested in this order: the pause of a day change, the end of a
// jump, and a real stop. The first returns early so that the play state survives for the restart.
void Zezoz2Dlg::onPlaybackPaused(int32_t reason) {
    if (_refreshPending) {
        // A day later than the last one known means the calendar is out of date: with 5 March as
        // the latest, running into 6 March fetches it again. Going backwards into 4 March just
        // selects that day.
        if (_calendarPanel && _latestRecordedDay.getWord() != Date::kInvalidWord &&
            _latestRecordedDay < _dayChangeDay) {
            _control.RequestRecordingCalendar(0);
        } else if (_calendarPanel) {
            _calendarPanel->selectDate(_dayChangeDay);
        }
        return;
    }
    if (_jumpReportsDue > 0) {
        // Each jump is answered by one report, so the counter goes down even when a play command
        // has overtaken the jump. If nothing is playing, the report goes on to be handled as a
        // stop.
        --_jumpReportsDue;
        // The jump's report, overtaken by a play command of the operator: playing goes on.
        if (_pendingPlayback.state.mode != PlaybackCommandState::kStopped) {
            enablePlaybackControls(true);
            return;
        }
    }
    showPlayButtons(false);
    // The flag is cleared before the timer is set, so one request starts one jump, 1000
    // milliseconds after the stop.
    if (_jumpDue) {
        _jumpDue = false;
        setTimer(kJumpTimer, kJumpDelay);
    }
    // The stopped state keeps onPlaybackTimeChanged from taking a later still frame for a day
    // change.
    _pendingPlayback.state.mode = PlaybackCommandState::kStopped;
    _pendingPlayback.state.speed = 0;
    enablePlaybackControls(true);
    if (reason == kStopNotFound) {
        _control.ShowMessage(languageText("IDS_NOT_FOUND"), kShortMessage);
        // Nothing was found to play, so the preview left by an earlier result is taken away.
        if (SearchPanel* panel = searchPanel(_pendingPlayback.searchMode)) {
            panel->clearPreview();
        }
    }
}

void Zezoz2Dlg::onPlaybackPlayStarted(const VARIANT* preview) {
    if (SearchPanel* panel = searchPanel(_pendingPlayback.searchMode); panel && panel->preview()) {
        const std::unique_ptr<Bitmap> picture = pictureOf(preview);
        // The picture may be null when the stream holds none, and it is destroyed at the end of
        // this block, so its pointer must not be kept beyond that.
        panel->preview()->setImage(picture.get());
    }
    if (_textInPanel) {
        // From speed 2 upwards the text is held; normal play and slower lets it run.
        _textInPanel->setHold(_pendingPlayback.state.speed >= 2);
    }
    // The new selection's first fix centres the map again.
    if (_gpsPanel) {
        _gpsPanel->setFirstFixPending();
    }
}

// Rebuilds the list of id and type pairs, then asks the control to switch to the preferred one.
// Position in _storages is the shared key: the menu marks and _currentStorage refer to it.
void Zezoz2Dlg::onPlaybackStorageListReceived(const VARIANT* storages) {
    _storages.clear();
    for (IDispatch* raw : arrayOf<IDispatch*>(storages, VT_DISPATCH)) {
        const ComPtr<IDispatch> storage = ComPtr<IDispatch>::attach(raw);
        const Variant id = propertyOf(storage.get(), u"ID");
        _storages.emplace_back(id.vt == VT_BSTR ? platform::com::bstrText(id.bstrVal) : std::wstring(),
                               intOf(propertyOf(storage.get(), u"StorageType")));
    }
    // With no storages there is nothing to switch to, so the follow-up is called directly;
    // otherwise the search tabs would stay disabled.
    if (_storages.empty()) {
        onPlaybackStorageChanged();
        return;
    }
    // A choice makes sense from two storages on.
    enableButton(kStorageCommand, _storages.size() >= 2);
    if (ImageButton* control = button(kStorageCommand)) {
        control->invalidate(false);
    }
    rebuildStorageMenu();
    std::vector<int32_t> types;
    for (const auto& storage : _storages) {
        types.push_back(storage.second);
    }
    // The types are collected in the order of _storages, so the index returned fits both lists.
    // The switch is then asked for by id, and the search pages wait for onPlaybackStorageChanged.
    _currentStorage = MainWindowUtilities::initialStorage(types);
    _control.RequestStorageChange(_storages[_currentStorage].first);
}

// Completes the connection: it marks the storage in use and opens the search pages. Results, text
// and hold state belong to the former storage and are cleared on the way.
void Zezoz2Dlg::onPlaybackStorageChanged() {
    if (!_storages.empty() && _storageMenu) {
        for (int32_t position = 0; position < _storageMenu->getItemCount(); ++position) {
            if (PopupMenuItem* item = _storageMenu->findItem(position, true)) {
                // Menu positions are compared with the index into _storages, so the menu must list
                // them in the same order. With _currentStorage 1 the second entry is emphasised
                // and cannot be chosen, and the others get their flags cleared.
                item->flags = static_cast<size_t>(position) == _currentStorage ? kCurrentStorageFlags : 0;
            }
        }
    }
    enableSearchTabs(true);
    for (int32_t mode = 0; mode < 3; ++mode) {
        if (SearchPanel* panel = searchPanel(mode)) {
            // The old results go before searching is enabled again, so that nobody can pick an
            // entry of the former storage.
            panel->clearResults(false);
            panel->enableSearch();
        }
    }
    refreshSearchMode(true);
    if (_textInPanel) {
        _textInPanel->clear();
        _textInPanel->setHold(false);
        _textInPanel->setJump(false);
    }
    // The text-in panel was just emptied, so its site details and enabled state are set anew for
    // the camera in focus.
    refreshTextInPanel(_control.Connected(_control.GetCamera()));
}
