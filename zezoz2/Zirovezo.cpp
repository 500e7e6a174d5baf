/*
 * Creates the viewer control, sends its events to one handler and turns typed calls into dispatch
 * calls by id. Most calls go through invoke, getProperty or setProperty, which throw on a failed
 * HRESULT; siteInfo and GetLivePtzPresetLabels call the site directly, because they have strings
 * to free before they may throw. Returned values are read through truth and shortOf, which give
 * false or 0 for an unexpected type. create has to succeed before registerDropTarget, which needs
 * the control's window, and drags reported by the drop target come back through the same typed
 * calls.
 */
#include "zezoz2/Zirovezo.h"

#include "basekit/Exception.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Types.h"

using namespace platform::com;

namespace zezoz2 {
namespace {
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
constexpr DISPID kGetAbleToPtzControl = 0x130;
constexpr DISPID kGetPlaybackSiteInfo = 0x220;

// Only negative results fail; S_FALSE and other success codes pass. The HRESULT becomes the
// exception's code, so a handler can tell the causes apart.
void check(HRESULT result) {
    if (FAILED(result)) {
        throw Exception(EXCEPTION_SITE(Exception), static_cast<int32_t>(result), "Dispatch call failed.", nullptr);
    }
}

// Any nonzero boolean counts as true, not just VARIANT_TRUE, which is -1. A value of another type
// is false, even a VT_I4 of 1.
bool truth(const Variant& value) {
    return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
}

// Nothing is converted: a VT_I4 of 5 gives 0, just as an empty result does.
int16_t shortOf(const Variant& value) {
    return value.vt == VT_I2 ? value.iVal : int16_t(0);
}
} // namespace

// Built on the first call and shared afterwards. create registers a handler for each id listed
// here, so an event missing from the list never reaches the main window.
const std::vector<DISPID>& Zirovezo::eventIds() {
    static const std::vector<DISPID> ids = {
        0x1,   0x2,   0x3,   0x4,   0x5,   0x6,   0x10,  0x11,  0x12,  0x13,  0x14,  0x15,  0x16,  0x17,
        0x18,  0x19,  0x1A,  0x1B,  0x1C,  0x1D,  0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107,
        0x108, 0x109, 0x10A, 0x10B, 0x10C, 0x10D, 0x10E, 0x10F, 0x110, 0x111, 0x112, 0x300, 0x301, 0x302,
        0x303, 0x304, 0x305, 0x306, 0x307, 0x308, 0x309, 0x310, 0x311, 0x312, 0x313, 0x314, 0x315, 0x316};
    return ids;
}

Zirovezo::Zirovezo(platform::ui::HWND mainWindow, std::function<int32_t()> mode)
    : _dropTarget(mainWindow, std::move(mode)) {}

Zirovezo::~Zirovezo() {
    release();
}

bool Zirovezo::create(platform::ui::HWND parent, const platform::gfx::CRect& rect,
                      std::function<void(DISPID, const ControlSite::EventArgs&)> handler) {
    if (FAILED(_site.create(guid(kClassId)))) {
        return false;
    }
    if (FAILED(_site.createWindow(parent, kControlId, rect.left, rect.top, rect.width(), rect.height()))) {
        // The control exists by now but has no window, so it is let go before the failure is
        // reported.
        _site.release();
        return false;
    }
    for (DISPID id : eventIds()) {
        // Each event keeps its own copy of the handler together with its id, which lets one
        // function tell all the events apart.
        _site.onEvent(id, [handler, id](const ControlSite::EventArgs& args) { handler(id, args); });
    }
    // Events are connected only after the handlers are in place, so that none arrives without a
    // receiver.
    _site.advise();
    return true;
}

// The drop target goes first, while the control's window it was registered on still exists.
void Zirovezo::release() {
    revokeDropTarget();
    _site.release();
}

void Zirovezo::registerDropTarget() {
    // The listener is set before registration, so the first drag over the window already has
    // someone to report to.
    _dropTarget.setListener(this);
    _dropTarget.registerOn(_site.window());
}

void Zirovezo::revokeDropTarget() {
    _dropTarget.revoke();
}

// The result stays empty when the method returns nothing. Arguments are given in the order of the
// method's parameters.
Variant Zirovezo::invoke(DISPID id, const std::vector<Variant>& args) {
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

// The delay is fixed at kSignBoardDelay here, whereas ShowMessage leaves it to the caller.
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
    return shortOf(getProperty(kMaxCameraCount));
}

int16_t Zirovezo::GetCamera() {
    return shortOf(getProperty(kCamera));
}

// The control writes its answers through the references into the local variables. They start as
// null and 0, so whatever a call leaves unset stays defined.
Zirovezo::SiteInfo Zirovezo::siteInfo(DISPID id, int16_t camera) {
    BSTR name = nullptr, address = nullptr, title = nullptr, siteId = nullptr;
    int16_t port = 0, siteCamera = 0;
    const HRESULT result =
        _site.call(id, {Variant::i2(camera), Variant::byRef(VT_BSTR, &name), Variant::byRef(VT_BSTR, &address),
                        Variant::byRef(VT_I2, &port), Variant::byRef(VT_I2, &siteCamera),
                        Variant::byRef(VT_BSTR, &title), Variant::byRef(VT_BSTR, &siteId)},
                   nullptr);
    SiteInfo info{bstrText(name), bstrText(address), port, siteCamera, bstrText(title), bstrText(siteId)};
    // The texts have been copied into info, and the strings handed out by the control are freed
    // here. SysFreeString accepts null, so unset ones need no test.
    for (BSTR text : {name, address, title, siteId}) {
        SysFreeString(text);
    }
    // Checked only now, since throwing earlier would leak the strings of a call that failed
    // halfway.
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

// Hands the control an array of count strings to fill and copies them out. The array starts at 0,
// so the label of preset 1 is at index 0, and a count of 3 reads indexes 0 to 2.
std::vector<std::wstring> Zirovezo::GetLivePtzPresetLabels(int16_t camera, uint32_t count) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, count);
    Variant labels = Variant::array(VT_BSTR, array);
    const HRESULT result = _site.call(kGetLivePtzPresetLabels, {Variant::i2(camera), Variant::byRef(VT_VARIANT, &labels)},
                                      nullptr);
    std::vector<std::wstring> texts;
    for (int32_t index = 0; index < static_cast<int32_t>(count); ++index) {
        BSTR text = nullptr;
        // Read from labels rather than from array, because the control receives the variant by
        // reference and may put another array in it. The element comes out as a copy, which is why
        // each text is freed.
        SafeArrayGetElement(labels.parray, &index, &text);
        texts.push_back(bstrText(text));
        SysFreeString(text);
    }
    // As in siteInfo, the failure is reported after the strings are freed; the collected texts are
    // then dropped.
    check(result);
    return texts;
}

void Zirovezo::GetLiveDvrStatus(int16_t camera, IDispatch* status) {
    invoke(kGetLiveDvrStatus, {Variant::i2(camera), Variant::dispatch(status)});
}

int16_t Zirovezo::AudioVolume() {
    return shortOf(getProperty(kAudioVolume));
}

// The overload with an argument writes the property and the one without reads it; AudioMuted is
// paired in the same way.
void Zirovezo::AudioVolume(int16_t volume) {
    setProperty(kAudioVolume, Variant::i2(volume));
}

bool Zirovezo::AudioMuted() {
    return truth(getProperty(kAudioMuted));
}

void Zirovezo::AudioMuted(bool muted) {
    setProperty(kAudioMuted, Variant::boolean(muted));
}

void Zirovezo::siteDragging(platform::gfx::CPoint point) {
    SiteDragging(point.x, point.y);
}

// The camera number from the drop target is not used: the control works from the point alone and
// its answer is passed back.
int16_t Zirovezo::cameraDragging(int32_t, platform::gfx::CPoint point) {
    return CameraDragging(point.x, point.y);
}

int16_t Zirovezo::dragStopped(bool dropped, platform::gfx::CPoint point) {
    return DragStopped(dropped, point.x, point.y);
}

} // namespace zezoz2
