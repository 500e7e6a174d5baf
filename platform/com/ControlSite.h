#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/ControlHosting.h"

namespace platform::com {

// The host side of a control: creates it by class id or ProgID, calls it by dispatch id with variant
// arguments, puts its window into the host's and takes its events into a dispid-to-handler table.
class ControlSite {
public:
    // An event's arguments in declared order, lent for the call.
    using EventArgs = std::vector<const VARIANT*>;
    using EventHandler = std::function<void(const EventArgs&)>;

    ControlSite();
    ControlSite(const ControlSite&) = delete;
    ControlSite& operator=(const ControlSite&) = delete;
    ~ControlSite();

    HRESULT create(const CLSID& clsid);
    HRESULT create(const std::wstring& progId);
    // Drops the event connection, the window and the control.
    void release();

    IDispatch* dispatch() const { return _control.get(); }

    HRESULT createWindow(uintptr_t parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
    uintptr_t window() const { return _window; }

    HRESULT get(DISPID id, Variant& value);
    HRESULT put(DISPID id, const Variant& value);
    HRESULT call(DISPID id, const std::vector<Variant>& args = {}, Variant* result = nullptr);

    // Handlers set before or after advise(); an event without a handler is answered S_OK.
    void onEvent(DISPID id, EventHandler handler);
    // Connects the sink to the control's event interface (the one its class info names).
    HRESULT advise();
    void unadvise();

private:
    class Sink;
    ComPtr<IDispatch> _control;
    ComPtr<IConnectionPoint> _point;
    Sink* _sink;
    uint32_t _cookie = 0;
    uintptr_t _window = 0;
};

} // namespace platform::com
