// The backup's opening and the control's events about it: storage, camera count, time, calendar, time
// slices and section lists.
#include <set>

#include "basekit/UniqueID.h"
#include "basekit/FormatableBuffer.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "reelwick/EventValues.h"
#include "reelwick/ReelwickDlg.h"
#include "reelwick/ReelwickStrings.h"
#include "reelwick/TimeSliceSplit.h"

using namespace platform::ui;
using platform::com::Variant;

namespace {
enum : DISPID {
    kMaxCameraCount = 0x5, kInitPlaybackCamera = 0x200, kSetPlaybackCamera = 0x201,
    kConnectBackupPlayback = 0x222, kRequestStorageChange = 0x304,
};
// Property ids are counted per kind of object: 1 is the id of a storage and also the section of a
// time slice, so each constant is only right for its own kind.
constexpr DISPID kStorageId = 1;
constexpr DISPID kSystemCameraCount = 3;
constexpr DISPID kSliceSection = 1;
constexpr DISPID kSliceFrom = 2;
constexpr DISPID kSliceTo = 3;
constexpr DISPID kSliceMask = 4;
// openBackup passes this reason on its own account when the offset argument does not parse, so a
// bad command line ends in the same message box as unreadable media.
constexpr int32_t kReasonMediaReadFailed = 30;
constexpr int32_t kPlayTypeJump = 2;
constexpr int32_t kForward = 0;

// The site id of every playback camera: one identifier for the life of the process.
const std::wstring& siteId() {
    static const std::wstring text = [] {
        FormatableBuffer<64> buffer;
        UniqueID().toString(buffer);
        return platform::sys::ansiToWide(buffer.getString());
    }();
    return text;
}

// Only a string property gives a text; a value of another type becomes an empty id and is not
// converted.
std::wstring numberText(const Variant& value) {
    return value.vt == VT_BSTR ? reelwick::textOf(&value) : std::wstring();
}
} // namespace

// Describes every playback camera to the control before connecting: one set call per camera, all
// with the same location and site id, then a single connect call that adds the storage's offset.
void ReelwickDlg::openBackup() {
    const std::wstring& site = siteId();
    std::optional<uint32_t> offset;
    if (_arguments.size() >= 3) {
        offset = parseOffset(_arguments[2]);
    }
    // Also taken when fewer than three arguments came, so past this point _arguments[1] is known
    // to exist.
    if (!offset) {
        onDisconnected(kReasonMediaReadFailed);
        return;
    }
    const std::wstring& location = _arguments[1];
    _control.invoke(kInitPlaybackCamera);
    for (int16_t camera = 0; camera < _control.GetMaxCameraCount(); ++camera) {
        _control.invoke(kSetPlaybackCamera,
                        {Variant::i2(camera), Variant::text(L"Storage"), Variant::text(location), Variant::i2(0),
                         Variant::text(L""), Variant::text(L""), Variant::i2(camera), Variant::text(site),
                         Variant::ui4(kSiteData)});
    }
    _control.invoke(kConnectBackupPlayback, {Variant::text(location), Variant::ui4(*offset)});
}

// The playback buttons go off for every reason; only a failed media read also shows a message box.
void ReelwickDlg::onDisconnected(int32_t reason) {
    enablePlayback(false);
    if (reason == kReasonMediaReadFailed) {
        messageBox(this, text(reelwick::kCannotRead), reelwick::boxCaption(_language), MB_OK | MB_ICONERROR);
    }
}

// The last storage in the list wins, since each pass overwrites id. With an empty list the id
// stays empty, and the change request still goes out with it.
void ReelwickDlg::onStorageList(const VARIANT* storages) {
    std::wstring id;
    for (IDispatch* storage : reelwick::objectsOf(storages)) {
        id = numberText(reelwick::propertyOf(storage, kStorageId));
        // The references in the list belong to this loop, and the id has already been copied into
        // its own string when the storage is released.
        if (storage) {
            storage->Release();
        }
    }
    _storageId = id;
    _control.invoke(kRequestStorageChange, {Variant::text(id)});
}

void ReelwickDlg::onSystemInfo(const VARIANT* info) {
    const VARIANT* object = info;
    // This pointer is borrowed from the event's variant, so unlike the listed objects it is not
    // released here.
    IDispatch* dispatch = object && object->vt == VT_DISPATCH ? object->pdispVal : nullptr;
    const Variant count = reelwick::propertyOf(dispatch, kSystemCameraCount);
    onCameraCount(static_cast<int32_t>(reelwick::numberOf(&count)));
}

void ReelwickDlg::onTimeChanged(DATE time) {
    if (_timeline) {
        _timeline->setCurrentTime(reelwick::dateTimeOf(time));
    }
}

void ReelwickDlg::onRecordingCalendar(const VARIANT* dates) {
    if (!_timeline) {
        return;
    }
    const std::vector<DATE> values = reelwick::datesOf(dates);
    // No dates means no recordings: the panel gets an empty set with an invalid day, and the user
    // gets a message.
    if (values.empty()) {
        _timeline->setRecordingDays({}, Date());
        _control.ShowMessage(text(reelwick::kNoRecordingData), kMessageDelay);
        return;
    }
    // The set folds several times of one day into one entry: values on the 5th, the 3rd and the
    // 5th again give two days, with the 3rd as the earliest.
    std::set<Date> days;
    Date earliestDay;
    for (DATE value : values) {
        const Date day = reelwick::dateTimeOf(value).getDate();
        days.insert(day);
        // The invalid word marks that no day has been taken yet, so the first value is accepted
        // without a comparison.
        if (earliestDay.getWord() == Date::kInvalidWord || day < earliestDay) {
            earliestDay = day;
        }
    }
    _timeline->setRecordingDays(days, earliestDay);
}

void ReelwickDlg::onDayPicked() {
    if (!_timeline || !_timeline->calendar()) {
        return;
    }
    const Date day = _timeline->calendar()->getSelectedDate();
    // Kept for onTimeSlices, which looks up the first recording of this day when the answer comes.
    _pickedDay = day;
    const DATE from = reelwick::toDate(DateTime(day, Time(0, 0, 0, 0)));
    // The first request runs from the picked day's midnight to latest(); each later one ends at
    // 23:59:59 of the picked day.
    if (!_firstRequestSent) {
        _firstRequestSent = true;
        _control.RequestRecordingTimeSlice(0, from, latest());
    } else {
        _control.RequestRecordingTimeSlice(0, from, reelwick::toDate(DateTime(day, Time(23, 59, 59, 0))));
    }
}

void ReelwickDlg::onTimeSlices(const VARIANT* slices) {
    if (!_timeline || !_timeline->bar()) {
        return;
    }
    std::vector<TimeSliceRecord> records;
    for (IDispatch* slice : reelwick::objectsOf(slices)) {
        const Variant from = reelwick::propertyOf(slice, kSliceFrom);
        const Variant to = reelwick::propertyOf(slice, kSliceTo);
        const Variant mask = reelwick::propertyOf(slice, kSliceMask);
        const Variant section = reelwick::propertyOf(slice, kSliceSection);
        // A section reported as -1 becomes 4294967295 here, because ids are held as unsigned
        // 32-bit values.
        records.push_back(TimeSliceRecord{static_cast<uint32_t>(reelwick::numberOf(&section)),
                                          Interval(reelwick::dateTimeOf(reelwick::dateOf(&from)),
                                                   reelwick::dateTimeOf(reelwick::dateOf(&to))),
                                          BitMask32(static_cast<uint32_t>(reelwick::numberOf(&mask)))});
        if (slice) {
            slice->Release();
        }
    }
    TimelineBar& bar = *_timeline->bar();
    splitTimeSlices(records, [this, &bar](const Date& day, const DayList& list) {
        // Day lists enter the bar only until the first report has been handled; later reports
        // leave the bar's lists alone and serve the jump below.
        if (!_timelineFilled) {
            bar.addDayList(day, list);
        }
    });
    const DateTime first = _timeline->firstRecordedTime(_pickedDay);
    // A picked day without recordings has an invalid first time, and then no play request is sent.
    if (first.getDate().getWord() != Date::kInvalidWord) {
        _control.Play(0, kPlayTypeJump, reelwick::toDate(first), latest(), kForward, 1);
    }
    _timelineFilled = true;
    bar.invalidate(false);
}

void ReelwickDlg::onSectionList(DATE from, DATE to, const VARIANT* sections) {
    const std::vector<int64_t> ids = reelwick::numbersOf(sections);
    if (ids.empty()) {
        _control.ShowMessage(text(reelwick::kNotFound), kMessageDelay);
        return;
    }
    // A single section is played by its id, so a list of just 3 passes 3; with several, 0 is
    // passed instead of an id.
    _control.Play(0, kPlayTypeJump, from, to, kForward, ids.size() == 1 ? static_cast<int32_t>(ids.front()) : 0);
}
