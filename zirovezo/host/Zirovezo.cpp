/*
 * Turns typed C++ calls into dispatch calls by number on a single ControlSite and turns the
 * Variant answers back into plain values. create must succeed first: it makes the object, its
 * window and its event connections, which release undoes. Calls with plain arguments pass through
 * invoke, getProperty or setProperty, which throw when the control reports failure. Calls that
 * receive strings, arrays or objects through by-reference arguments use the site directly, so that
 * they can free what they were given before the result is checked.
 */
#include "zirovezo/host/Zirovezo.h"

#include "basekit/Exception.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Stream.h"
#include "platform/com/Types.h"

using namespace platform::com;

namespace zirovezo::host {
namespace {
// The control's members are reached by these numbers and not by name, so each must equal the id
// the control itself uses.
constexpr DISPID kVersion = 0x102;
constexpr DISPID kConnecting = 0x104;
constexpr DISPID kConnected = 0x105;
constexpr DISPID kConnectedAny = 0x107;
constexpr DISPID kShowMessage = 0x10A;
constexpr DISPID kHideMessage = 0x10B;
constexpr DISPID kShowSignBoard = 0x10E;
constexpr DISPID kFullScreen = 0x110;
constexpr DISPID kSiteDragging = 0x111;
constexpr DISPID kCameraDragging = 0x112;
constexpr DISPID kDragStopped = 0x113;
constexpr DISPID kMaxCameraCount = 0x5;
constexpr DISPID kCamera = 0x6;
constexpr DISPID kShowPlaybackSignBoard = 0x117;
constexpr DISPID kRequestRecordingCalendar = 0x205;
constexpr DISPID kRequestRecordingTimeSlice = 0x206;
constexpr DISPID kPlay = 0x207;
constexpr DISPID kPause = 0x208;
constexpr DISPID kRequestStorageList = 0x303;
// ShowSignBoard sends this fixed delay; ShowPlaybackSignBoard lets its caller choose one.
constexpr uint32_t kSignBoardDelay = 1000;
constexpr DISPID kAudioVolume = 0x10;
constexpr DISPID kAudioMuted = 0x11;
constexpr DISPID kPtzAvailable = 0x126;
constexpr DISPID kVoiceAvailable = 0x127;
constexpr DISPID kSendPtzCommand = 0x128;
constexpr DISPID kSendPtzPresetCommand = 0x129;
constexpr DISPID kSendAlarmCommand = 0x12A;
constexpr DISPID kSendAlarmResetCommand = 0x12B;
constexpr DISPID kGetLiveSiteInfo = 0x12C;
constexpr DISPID kGetLivePtzPresetLabels = 0x12D;
constexpr DISPID kGetLiveDvrStatus = 0x12E;
constexpr DISPID kGetScreenshotEx = 0x12F;
constexpr DISPID kGetAbleToPtzControl = 0x130;
constexpr DISPID kGetPlaybackSiteInfo = 0x220;

void check(HRESULT result) {
    // Only negative results count as failure, so S_FALSE (1) passes. The code in the exception is
    // the signed value: 0x80020003 arrives as -2147352573.
    if (FAILED(result)) {
        throw Exception(EXCEPTION_SITE(Exception), static_cast<int32_t>(result), "Dispatch call failed.", nullptr);
    }
}

bool truth(const Variant& value) {
    // Nothing is converted: an empty result or an integer 1 reads as false. Within VT_BOOL, any
    // value but VARIANT_FALSE is true, not just VARIANT_TRUE (-1).
    return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
}

int16_t shortOf(const Variant& value) {
    // A result of another type, even a VT_I4 holding 5, becomes 0. Callers therefore cannot tell a
    // real 0 from an answer of the wrong type.
    return value.vt == VT_I2 ? value.iVal : int16_t(0);
}
} // namespace

Zirovezo::~Zirovezo() {
    // A virtual call from a destructor runs this class's version, so a subclass that overrides
    // release must call its own from its own destructor. After an explicit release the site is
    // released a second time here.
    release();
}

bool Zirovezo::create(const char* classId, uint32_t controlId, platform::ui::HWND parent,
                      const platform::gfx::CRect& rect, const std::vector<DISPID>& events,
                      std::function<void(DISPID, const ControlSite::EventArgs&)> handler) {
    if (FAILED(_site.create(guid(classId)))) {
        return false;
    }
    if (FAILED(_site.createWindow(parent, static_cast<int32_t>(controlId), rect.left, rect.top, rect.width(),
                                  rect.height()))) {
        // The object exists by now although its window failed, so it is let go before reporting
        // false.
        _site.release();
        return false;
    }
    // Handlers are registered before advise connects the events, so no early event finds its
    // handler missing. Each lambda keeps its own copy of the handler along with its id; whatever
    // the handler refers to must stay alive until release.
    for (DISPID id : events) {
        _site.onEvent(id, [handler, id](const ControlSite::EventArgs& args) { handler(id, args); });
    }
    _site.advise();
    return true;
}

void Zirovezo::release() {
    _site.release();
}

Variant Zirovezo::invoke(DISPID id, const std::vector<Variant>& args) {
    // Stays empty when the method returns no value; truth and shortOf then give false and 0.
    Variant result;
    check(_site.call(id, args, &result));
    return result;
}

Variant Zirovezo::getProperty(DISPID id) {
    Variant value;
    check(_site.get(id, value));
    return value;
}

void Zirovezo::setProperty(DISPID id, const Variant& value) {
    check(_site.put(id, value));
}

std::wstring Zirovezo::Version() {
    const Variant value = invoke(kVersion);
    // Any other result type yields an empty string instead of an error.
    return value.vt == VT_BSTR ? bstrText(value.bstrVal) : std::wstring();
}

bool Zirovezo::Connecting(int16_t camera) {
    return truth(invoke(kConnecting, {Variant::i2(camera)}));
}

bool Zirovezo::Connected(int16_t camera) {
    return truth(invoke(kConnected, {Variant::i2(camera)}));
}

bool Zirovezo::ConnectedAny() {
    return truth(invoke(kConnectedAny));
}

void Zirovezo::ShowMessage(const std::wstring& text, uint32_t delay) {
    invoke(kShowMessage, {Variant::text(text), Variant::ui4(delay)});
}

void Zirovezo::HideMessage() {
    invoke(kHideMessage);
}

void Zirovezo::ShowSignBoard(const std::wstring& text) {
    invoke(kShowSignBoard, {Variant::text(text), Variant::ui4(kSignBoardDelay)});
}

void Zirovezo::FullScreen() {
    invoke(kFullScreen);
}

void Zirovezo::SiteDragging(int32_t x, int32_t y) {
    invoke(kSiteDragging, {Variant::i4(x), Variant::i4(y)});
}

int16_t Zirovezo::CameraDragging(int32_t x, int32_t y) {
    return shortOf(invoke(kCameraDragging, {Variant::i4(x), Variant::i4(y)}));
}

int16_t Zirovezo::DragStopped(bool dropped, int32_t x, int32_t y) {
    return shortOf(invoke(kDragStopped, {Variant::boolean(dropped), Variant::i4(x), Variant::i4(y)}));
}

int16_t Zirovezo::GetMaxCameraCount() {
    // This and the camera number are properties, so they go through get rather than call.
    return shortOf(getProperty(kMaxCameraCount));
}

int16_t Zirovezo::GetCamera() {
    return shortOf(getProperty(kCamera));
}

// Serves live and playback alike, since the two members differ only in their id. The control
// writes its six answers through the references, so their order and types must match its parameter
// list exactly.
Zirovezo::SiteInfo Zirovezo::siteInfo(DISPID id, int16_t camera) {
    BSTR name = nullptr, address = nullptr, title = nullptr, siteId = nullptr;
    int16_t port = 0, siteCamera = 0;
    // invoke is avoided here because its exception would leave before the strings are freed.
    const HRESULT result =
        _site.call(id, {Variant::i2(camera), Variant::byRef(VT_BSTR, &name), Variant::byRef(VT_BSTR, &address),
                        Variant::byRef(VT_I2, &port), Variant::byRef(VT_I2, &siteCamera),
                        Variant::byRef(VT_BSTR, &title), Variant::byRef(VT_BSTR, &siteId)},
                   nullptr);
    SiteInfo info{bstrText(name), bstrText(address), port, siteCamera, bstrText(title), bstrText(siteId)};
    // The strings now belong to the caller and have been copied into info. SysFreeString ignores
    // null, so strings the control did not set need no test.
    for (BSTR text : {name, address, title, siteId}) {
        SysFreeString(text);
    }
    // Checked last, so a failed call still frees its strings; info is then discarded.
    check(result);
    return info;
}

Zirovezo::SiteInfo Zirovezo::GetLiveSiteInfo(int16_t camera) {
    return siteInfo(kGetLiveSiteInfo, camera);
}

Zirovezo::SiteInfo Zirovezo::GetPlaybackSiteInfo(int16_t camera) {
    return siteInfo(kGetPlaybackSiteInfo, camera);
}

bool Zirovezo::PtzAvailable(int16_t camera) {
    return truth(invoke(kPtzAvailable, {Variant::i2(camera)}));
}

bool Zirovezo::VoiceAvailable(int16_t camera) {
    return truth(invoke(kVoiceAvailable, {Variant::i2(camera)}));
}

bool Zirovezo::GetAbleToPtzControl(int16_t camera) {
    return truth(invoke(kGetAbleToPtzControl, {Variant::i2(camera)}));
}

void Zirovezo::SendPtzCommand(int16_t camera, int32_t command, int32_t argument) {
    invoke(kSendPtzCommand, {Variant::i2(camera), Variant::i4(command), Variant::i4(argument)});
}

void Zirovezo::SendPtzPresetCommand(int16_t camera, int32_t command, int16_t preset, const std::wstring& label) {
    invoke(kSendPtzPresetCommand, {Variant::i2(camera), Variant::i4(command), Variant::i2(preset), Variant::text(label)});
}

void Zirovezo::SendAlarmCommand(int16_t camera, int16_t output, bool on) {
    invoke(kSendAlarmCommand, {Variant::i2(camera), Variant::i2(output), Variant::boolean(on)});
}

void Zirovezo::SendAlarmResetCommand(int16_t camera) {
    invoke(kSendAlarmResetCommand, {Variant::i2(camera)});
}

std::vector<std::wstring> Zirovezo::GetLivePtzPresetLabels(int16_t camera, uint32_t count) {
    // A zero-based array for the control to fill: with count 3, indexes 0, 1 and 2 hold the labels
    // of presets 1, 2 and 3.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, count);
    Variant labels = Variant::array(VT_BSTR, array);
    // The array travels inside a Variant passed by reference. The loop reads labels.parray and not
    // array, so it also follows an array the control may have put in its place.
    const HRESULT result = _site.call(kGetLivePtzPresetLabels, {Variant::i2(camera), Variant::byRef(VT_VARIANT, &labels)},
                                      nullptr);
    std::vector<std::wstring> texts;
    for (int32_t index = 0; index < static_cast<int32_t>(count); ++index) {
        BSTR text = nullptr;
        // SafeArrayGetElement hands out a copy of the string, so each one is freed after use.
        SafeArrayGetElement(labels.parray, &index, &text);
        texts.push_back(bstrText(text));
        SysFreeString(text);
    }
    // On success the list has exactly count entries; a failed call throws and the list is dropped.
    check(result);
    return texts;
}

void Zirovezo::GetLiveDvrStatus(int16_t camera, IDispatch* status) {
    // There is no return value to read: the answer is in the object the caller passed.
    invoke(kGetLiveDvrStatus, {Variant::i2(camera), Variant::dispatch(status)});
}

int16_t Zirovezo::AudioVolume() {
    return shortOf(getProperty(kAudioVolume));
}

void Zirovezo::AudioVolume(int16_t volume) {
    // Written as VT_I2, the same type the getter insists on.
    setProperty(kAudioVolume, Variant::i2(volume));
}

bool Zirovezo::AudioMuted() {
    return truth(getProperty(kAudioMuted));
}

void Zirovezo::AudioMuted(bool muted) {
    setProperty(kAudioMuted, Variant::boolean(muted));
}

void Zirovezo::ShowPlaybackSignBoard(int16_t speed, uint32_t delay) {
    invoke(kShowPlaybackSignBoard, {Variant::i2(speed), Variant::ui4(delay)});
}

void Zirovezo::RequestRecordingCalendar(int16_t camera) {
    invoke(kRequestRecordingCalendar, {Variant::i2(camera)});
}

void Zirovezo::RequestRecordingTimeSlice(int16_t camera, DATE from, DATE to) {
    // DATE counts days from 30 December 1899 with the time as a fraction: 2.25 is 1 January 1900,
    // 06:00. A normal return means only that the call did not fail; it brings no time slices.
    invoke(kRequestRecordingTimeSlice, {Variant::i2(camera), Variant::dateValue(from), Variant::dateValue(to)});
}

void Zirovezo::Play(int16_t camera, int32_t type, DATE from, DATE to, int32_t direction, int32_t argument) {
    // The variant types are part of the call: the camera goes as a 16-bit value, the other numbers
    // as 32-bit ones.
    invoke(kPlay, {Variant::i2(camera), Variant::i4(type), Variant::dateValue(from), Variant::dateValue(to),
                   Variant::i4(direction), Variant::i4(argument)});
}

void Zirovezo::Pause(int16_t camera) {
    invoke(kPause, {Variant::i2(camera)});
}

void Zirovezo::RequestStorageList() {
    invoke(kRequestStorageList);
}

// The event and text-in searches of playback, their jumps and the recorder's storage change.
namespace {
// This reopens the same unnamed namespace as above, so a name used there cannot be defined again
// here.
constexpr DISPID kRequestEventCalendar = 0x20A;
constexpr DISPID kRequestEventList = 0x20B;
constexpr DISPID kRequestEventListContinue = 0x20C;
constexpr DISPID kJumpToEvent = 0x20D;
constexpr DISPID kRequestTextInCalendar = 0x20E;
constexpr DISPID kRequestTextInList = 0x20F;
constexpr DISPID kRequestTextInListContinue = 0x210;
constexpr DISPID kJumpToTextIn = 0x211;
constexpr DISPID kRequestStorageChange = 0x304;
} // namespace

void Zirovezo::RequestEventCalendar(int16_t camera) {
    invoke(kRequestEventCalendar, {Variant::i2(camera)});
}

void Zirovezo::RequestEventList(int16_t camera, DATE from, DATE to, int32_t channelMask, int32_t eventMask,
                                int32_t maxItemCount) {
    // Both masks go on unchanged as signed 32-bit values, so one with its top bit set is a
    // negative number.
    invoke(kRequestEventList, {Variant::i2(camera), Variant::dateValue(from), Variant::dateValue(to),
                               Variant::i4(channelMask), Variant::i4(eventMask), Variant::i4(maxItemCount)});
}

void Zirovezo::RequestEventListContinue(int16_t camera, int32_t maxItemCount, bool forward) {
    // Carries no time range or masks, only a count and a direction, so it makes sense only after
    // RequestEventList has set up a search.
    invoke(kRequestEventListContinue, {Variant::i2(camera), Variant::i4(maxItemCount), Variant::boolean(forward)});
}

void Zirovezo::JumpToEvent(int16_t camera, IDispatch* event) {
    invoke(kJumpToEvent, {Variant::i2(camera), Variant::dispatch(event)});
}

void Zirovezo::RequestTextInCalendar(int16_t camera) {
    invoke(kRequestTextInCalendar, {Variant::i2(camera)});
}

void Zirovezo::RequestTextInList(int16_t camera, DATE from, DATE to, bool caseSensitive,
                                 const std::vector<std::wstring>& strings, int32_t maxItemCount) {
    // An empty list still makes an array, one with no elements. For two strings the loop fills
    // indexes 0 and 1.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<uint32_t>(strings.size()));
    for (int32_t index = 0; index < static_cast<int32_t>(strings.size()); ++index) {
        BSTR text = allocBstr(strings[static_cast<size_t>(index)]);
        // SafeArrayPutElement stores its own copy of the string, so the local one must be freed
        // here or it would leak.
        SafeArrayPutElement(array, &index, text);
        SysFreeString(text);
    }
    invoke(kRequestTextInList, {Variant::i2(camera), Variant::dateValue(from), Variant::dateValue(to),
                                Variant::boolean(caseSensitive), Variant::array(VT_BSTR, array),
                                Variant::i4(maxItemCount)});
}

void Zirovezo::RequestTextInListContinue(int16_t camera, int32_t maxItemCount, bool forward) {
    // Like its event counterpart, it relies on the search begun by RequestTextInList, whose
    // strings and range it does not repeat.
    invoke(kRequestTextInListContinue, {Variant::i2(camera), Variant::i4(maxItemCount), Variant::boolean(forward)});
}

void Zirovezo::JumpToTextIn(int16_t camera, IDispatch* textIn) {
    invoke(kJumpToTextIn, {Variant::i2(camera), Variant::dispatch(textIn)});
}

void Zirovezo::RequestStorageChange(const std::wstring& storageId) {
    invoke(kRequestStorageChange, {Variant::text(storageId)});
}

namespace {
constexpr DISPID kStartBackup = 0x212;
constexpr DISPID kCancelBackup = 0x213;
constexpr DISPID kStartBackupAuth = 0x221;
constexpr DISPID kEnableSetupScreenInput = 0x308;
constexpr DISPID kBackupSectionSelected = 0x30A;
} // namespace

void Zirovezo::StartBackup(int32_t type, const std::wstring& fileName, DATE from, DATE to, int32_t channelMask,
                           bool preview) {
    invoke(kStartBackup, {Variant::i4(type), Variant::text(fileName), Variant::dateValue(from), Variant::dateValue(to),
                          Variant::i4(channelMask), Variant::boolean(preview)});
}

void Zirovezo::StartBackupAuth(int32_t type, const std::wstring& fileName, DATE from, DATE to, int32_t channelMask,
                               bool preview, const std::wstring& password) {
    // The arguments of StartBackup in the same order, with the password added as the seventh; the
    // control has a separate member for this form.
    invoke(kStartBackupAuth, {Variant::i4(type), Variant::text(fileName), Variant::dateValue(from),
                              Variant::dateValue(to), Variant::i4(channelMask), Variant::boolean(preview),
                              Variant::text(password)});
}

void Zirovezo::CancelBackup() {
    invoke(kCancelBackup);
}

void Zirovezo::BackupSectionSelected(int32_t section) {
    invoke(kBackupSectionSelected, {Variant::i4(section)});
}

void Zirovezo::EnableSetupScreenInput(bool enable) {
    invoke(kEnableSetupScreenInput, {Variant::boolean(enable)});
}

// Gathers three answers: the returned flag, the error text and an object that holds the picture as
// a stream. When the call itself fails it throws, with error already set and picture still as the
// caller passed it.
bool Zirovezo::GetScreenshotEx(std::vector<uint8_t>& picture, std::wstring& error) {
    IDispatch* held = nullptr;
    BSTR text = nullptr;
    Variant made;
    const HRESULT result =
        _site.call(kGetScreenshotEx, {Variant::byRef(VT_DISPATCH, &held), Variant::byRef(VT_BSTR, &text)}, &made);
    error = bstrText(text);
    SysFreeString(text);
    ComPtr<IStream> stream;
    if (held) {
        // QueryInterface takes a reference of its own, so the one received in held is released
        // straight after. An object that offers no IStream leaves stream empty, and the method
        // ends with false.
        held->QueryInterface(IID_IStream, stream.putVoid());
        held->Release();
    }
    check(result);
    picture.clear();
    uint64_t size = 0;
    // Read starts at the current position, which may be the end once a stream has been written, so
    // it is rewound first.
    if (stream && stream->GetSize(&size) == S_OK && stream->Seek(0, STREAM_SEEK_SET, nullptr) == S_OK) {
        picture.resize(size);
        uint32_t read = 0;
        // Any result but S_OK, S_FALSE included, counts as nothing read.
        if (stream->Read(picture.data(), static_cast<uint32_t>(size), &read) != S_OK) {
            read = 0;
        }
        // Cuts the buffer to what arrived: with a size of 4096 and 4000 bytes read, 4000 remain
        // and no zero bytes trail the picture.
        picture.resize(read);
    }
    // Both must hold. If the control returns false, picture may still contain bytes, so callers
    // should go by the result.
    return truth(made) && !picture.empty();
}

} // namespace zirovezo::host
