#include "zirovezo/ZirovezoCtrl.h"

#include <memory>

#include "codec/CodecModule.h"
#include "codec/audio/AudioDevice.h"
#include "uikit/WindowAlphaBlender.h"
#include "zirovezo/AutomationDescription.h"
#include "zirovezo/Identifiers.h"
#include "zirovezo/LanguageIds.h"
#include "zirovezo/screen/DateTimeFormats.h"

using platform::com::DispatchArguments;
using platform::com::MemberDescription;
using platform::com::MemberKind;
using platform::com::Variant;

namespace {

enum Property : DISPID {
    kLanguageId = 0x1, kDateFormat, kTimeFormat, kAlphaBlending, kMaxCameraCount, kCamera, kLayout,
    kBackgroundColor, kCovertedBackgroundColor, kVideoLossBackgroundColor, kTextColor, kBorderColor,
    kMarkedBorderColor, kDraggingBorderColor,
    kAudioVolume = 0x10, kAudioMuted, kVoiceTransmission, kAspectRatio, kMessageVisible, kReconnectable,
    kDragDroppable, kHwaccel,
};

enum Method : DISPID {
    kInit = 0x100, kWindowMovingSizing = 0x108, kCameraDragging = 0x112, kDragStopped = 0x113,
    kSetDewarpingEnable = 0x30B, kSetDigitalZoomEnable = 0x30E,
};

enum Event : DISPID { kCameraChanged = 0x5, kLayoutChanged = 0x6 };

constexpr int32_t kLayoutCount = 8;

// The id of the first control instance made in the process; none while it does not exist.
std::unique_ptr<UniqueID> firstInstanceId;
// Whether the default capture device exists, as the first instance found it.
bool captureDevicePresent = false;

} // namespace

ZirovezoCtrl::ZirovezoCtrl(platform::com::ModuleCount& module)
    : DispatchObject(dispatchInterfaceDescription(), typeLibraryEnumerations()), RefCounted(&module),
      _events(static_cast<IDispatch&>(*this), zirovezo::kEventIid) {
    _colors.fill(0xFF000000u);
    if (!firstInstanceId) {
        firstInstanceId = std::make_unique<UniqueID>(_instanceId);
        codecModuleInit();
        openAudioDevice(captureDevicePresent);
    }
}

ZirovezoCtrl::~ZirovezoCtrl() {
    if (firstInstanceId && *firstInstanceId == _instanceId) {
        codecModuleTerm();
        closeAudioDevice();
        firstInstanceId.reset();
    }
}

HRESULT ZirovezoCtrl::QueryInterface(REFIID iid, void** object) {
    using namespace platform::com;
    return queryFromTable(iid, object,
                          {{&IID_IDispatch, static_cast<IDispatch*>(this)},
                           {&zirovezo::kDispatchIid, static_cast<IDispatch*>(this)},
                           {&IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)},
                           {&IID_IProvideClassInfo, static_cast<IProvideClassInfo*>(this)},
                           {&IID_IControlHosting, static_cast<IControlHosting*>(this)}});
}

HRESULT ZirovezoCtrl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (!(iid == zirovezo::kEventIid)) return CONNECT_E_NOCONNECTION;
    *point = &_events;
    _events.AddRef();
    return S_OK;
}

HRESULT ZirovezoCtrl::GetClassInfo(ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = platform::com::newTypeInfo(eventInterfaceDescription(), typeLibraryEnumerations());
    return S_OK;
}

// The control's window comes with the control object; until then there is none to give.
HRESULT ZirovezoCtrl::CreateControlWindow(uintptr_t, int32_t, int32_t, int32_t, int32_t, int32_t, uintptr_t* window) {
    if (window) *window = 0;
    return E_NOTIMPL;
}

HRESULT ZirovezoCtrl::DestroyControlWindow() {
    return S_OK;
}

HRESULT ZirovezoCtrl::invokeMember(const MemberDescription& member, bool put, const DispatchArguments& args,
                                   Variant& result) {
    if (member.kind == MemberKind::Property) {
        if (put) {
            setProperty(member.id, args[0]);
        } else {
            getProperty(member.id, result);
        }
    } else {
        callMethod(member.id, args, result);
    }
    return S_OK;
}

void ZirovezoCtrl::getProperty(DISPID id, Variant& result) const {
    switch (id) {
    case kLanguageId: result.ulVal = _languageId; break;
    case kDateFormat: result.lVal = _dateFormat; break;
    case kTimeFormat: result.lVal = _timeFormat; break;
    case kAlphaBlending: result.iVal = _alphaBlending; break;
    case kMaxCameraCount: result.iVal = _maxCameraCount; break;
    case kCamera: result.iVal = _camera; break;
    case kLayout: result.lVal = (_layout >= 0 && _layout < kLayoutCount) ? _layout : 3; break;
    case kAudioVolume: result.iVal = _audioVolume; break;
    case kAudioMuted: result.boolVal = _audioMuted ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kVoiceTransmission: result.boolVal = _voiceTransmission ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kAspectRatio: result.boolVal = _aspectRatio ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kMessageVisible: result.boolVal = _messageVisible ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kReconnectable: result.boolVal = _reconnectable ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kDragDroppable: result.boolVal = _dragDroppable ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kHwaccel: result.iVal = _hwaccel; break;
    default:
        if (id >= kBackgroundColor && id <= kDraggingBorderColor) result.ulVal = _colors[id - kBackgroundColor];
    }
}

void ZirovezoCtrl::setProperty(DISPID id, const Variant& value) {
    bool on = value.boolVal != 0;
    switch (id) {
    case kLanguageId:
        if (value.ulVal != _languageId) _languageId = normalizeLanguageId(value.ulVal);
        break;
    case kDateFormat:
        if (value.lVal != _dateFormat) {
            _dateFormat = value.lVal;
            setDateFormat(_dateFormat);
        }
        break;
    case kTimeFormat:
        if (value.lVal != _timeFormat) {
            _timeFormat = value.lVal;
            setTimeFormat(_timeFormat);
        }
        break;
    case kAlphaBlending:
        if (value.iVal < 0 || value.iVal > 255) return;
        _alphaBlending = static_cast<uint8_t>(value.iVal);
        WindowAlphaBlender::getInstance()->setAlpha(_alphaBlending);
        break;
    case kMaxCameraCount:
        if (value.iVal < 1 || value.iVal > 64) return;
        _maxCameraCount = value.iVal;
        break;
    case kCamera: {
        int16_t previous = _camera;
        if (value.iVal < 0 || value.iVal >= _maxCameraCount || value.iVal == previous) return;
        _camera = value.iVal;
        fire(kCameraChanged, {Variant::i2(previous), Variant::i2(_camera)});
        break;
    }
    case kLayout: {
        int32_t previous = _layout;
        if (value.lVal < 0 || value.lVal >= kLayoutCount || value.lVal == previous) return;
        _layout = value.lVal;
        fire(kLayoutChanged, {Variant::i4(previous), Variant::i4(_layout)});
        break;
    }
    case kAudioVolume: _audioVolume = value.iVal; break;
    case kAudioMuted: _audioMuted = on; break;
    case kVoiceTransmission: return;  // needs a live session, which does not exist yet
    case kAspectRatio: _aspectRatio = on; break;
    case kMessageVisible: _messageVisible = on; break;
    case kReconnectable: _reconnectable = on; break;
    case kDragDroppable: _dragDroppable = on; break;
    case kHwaccel: _hwaccel = value.iVal; break;
    default:
        if (id >= kBackgroundColor && id <= kDraggingBorderColor) _colors[id - kBackgroundColor] = value.ulVal;
    }
    _modified = true;
}

void ZirovezoCtrl::callMethod(DISPID id, const DispatchArguments& args, Variant& result) {
    switch (id) {
    case kInit: result.boolVal = VARIANT_FALSE; break;  // the screen and the clients are not built here
    case kWindowMovingSizing: _windowMovingSizing = args.boolean(0); break;
    case kCameraDragging:
    case kDragStopped: result.iVal = -1; break;
    case kSetDewarpingEnable: _dewarpingEnabled = args.boolean(0); break;
    case kSetDigitalZoomEnable: _digitalZoomEnabled = args.boolean(0); break;
    default: break;  // every other method answers its zero value until its road exists
    }
}
