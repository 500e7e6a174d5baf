/*
 * Hosts one control at a time. create() fetches it as IDispatch, get, put and call reach it
 * through invokeByDispid, and advise() connects the sink, which looks each incoming event up in
 * its handler table. The handlers belong to the sink, not the control, so they outlast release()
 * and serve the next control, but advise() has to be called again after each create().
 */
#include "platform/com/ControlSite.h"

#include "platform/com/ClassRegistry.h"

namespace platform::com {

// Reference counted apart from the site because the control may hold it through the connection;
// the site keeps one reference from its constructor to its destructor.
class ControlSite::Sink : public IDispatch, public RefCounted {
public:
    COM_UNKNOWN_METHODS({&IID_IDispatch, static_cast<IDispatch*>(this)}, {&_events, static_cast<IDispatch*>(this)})

    HRESULT GetTypeInfoCount(uint32_t* count) override { if (count) *count = 0; return S_OK; }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const*, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, uint16_t, DISPPARAMS* params, VARIANT*, EXCEPINFO*, uint32_t*) override {
        auto found = _handlers.find(id);
        if (found == _handlers.end()) return S_OK;
        EventArgs args;
        // Dispatch arguments arrive last first, so the loop counts down: with three, rgvarg[2]
        // becomes args[0]. The pointers are lent and must not be kept after the handler returns.
        for (uint32_t i = params ? params->cArgs : 0; i > 0; --i) args.push_back(&params->rgvarg[i - 1]);
        EventHandler handler = found->second;  // the handler may replace itself
        handler(args);
        return S_OK;
    }

    IID _events{};
    std::map<DISPID, EventHandler> _handlers;
};

ControlSite::ControlSite() : _sink(new Sink) {}

ControlSite::~ControlSite() {
    release();
    _sink->Release();
}

HRESULT ControlSite::create(const CLSID& clsid) {
    release();
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, _control.putVoid());
}

HRESULT ControlSite::create(const std::wstring& progId) {
    CLSID clsid{};
    std::u16string text = toUtf16(progId);
    HRESULT hr = CLSIDFromProgID(text.c_str(), &clsid);
    // A ProgID that cannot be resolved leaves the present control in place, as only create(clsid)
    // releases it.
    return FAILED(hr) ? hr : create(clsid);
}

void ControlSite::release() {
    // Events are cut first, so that taking down the window no longer fires into the handlers.
    unadvise();
    if (_window && _control) {
        ComPtr<IControlHosting> hosting;
        if (_control->QueryInterface(IID_IControlHosting, hosting.putVoid()) == S_OK) hosting->DestroyControlWindow();
    }
    _window = 0;
    _control = nullptr;
}

HRESULT ControlSite::createWindow(uintptr_t parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!_control) return E_UNEXPECTED;
    ComPtr<IControlHosting> hosting;
    HRESULT hr = _control->QueryInterface(IID_IControlHosting, hosting.putVoid());
    if (FAILED(hr)) return hr;
    return hosting->CreateControlWindow(parent, id, x, y, width, height, &_window);
}

HRESULT ControlSite::get(DISPID id, Variant& value) {
    return invokeByDispid(_control.get(), id, DISPATCH_PROPERTYGET, {}, &value);
}

HRESULT ControlSite::put(DISPID id, const Variant& value) {
    return invokeByDispid(_control.get(), id, DISPATCH_PROPERTYPUT, {value});
}

HRESULT ControlSite::call(DISPID id, const std::vector<Variant>& args, Variant* result) {
    return invokeByDispid(_control.get(), id, DISPATCH_METHOD, args, result);
}

void ControlSite::onEvent(DISPID id, EventHandler handler) {
    _sink->_handlers[id] = std::move(handler);
}

HRESULT ControlSite::advise() {
    if (!_control) return E_UNEXPECTED;
    unadvise();
    ComPtr<IProvideClassInfo> classInfo;
    ComPtr<ITypeInfo> events;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = _control->QueryInterface(IID_IProvideClassInfo, classInfo.putVoid());
    if (SUCCEEDED(hr)) hr = classInfo->GetClassInfo(events.put());
    if (SUCCEEDED(hr)) hr = _control->QueryInterface(IID_IConnectionPointContainer, container.putVoid());
    if (FAILED(hr)) return hr;
    // Must be set before Advise, since ConnectionPoint::Advise queries the sink for this interface
    // id.
    _sink->_events = events->GetInterface().iid;
    hr = container->FindConnectionPoint(_sink->_events, _point.put());
    if (SUCCEEDED(hr)) hr = _point->Advise(static_cast<IDispatch*>(_sink), &_cookie);
    // Without a connection there is no cookie to give back, so unadvise() must find no point.
    if (FAILED(hr)) _point = nullptr;
    return hr;
}

void ControlSite::unadvise() {
    if (_point) {
        _point->Unadvise(_cookie);
        _point = nullptr;
    }
    _cookie = 0;
}

} // namespace platform::com
