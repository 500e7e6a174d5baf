/*
 * Keeps a locked list of event sinks and calls them. Advise stores a sink under a fresh cookie,
 * Unadvise removes it by that cookie, and fire copies the list under the lock and then calls the
 * copy. AddRef and Release go to the owner, so a held connection point keeps the owner alive.
 */
#include "platform/com/ConnectionPoint.h"

namespace platform::com {

ConnectionPoint::~ConnectionPoint() = default;

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = _events;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, uint32_t* cookie) {
    if (!sink || !cookie) return E_POINTER;
    ComPtr<IDispatch> dispatch;
    // Either way the sink is kept as IDispatch, because fire reaches it only through Invoke.
    if (sink->QueryInterface(_events, dispatch.putVoid()) != S_OK &&
        sink->QueryInterface(IID_IDispatch, dispatch.putVoid()) != S_OK) {
        return CONNECT_E_CANNOTCONNECT;
    }
    std::lock_guard guard(_lock);
    *cookie = _nextCookie++;
    _sinks.push_back({*cookie, dispatch});
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(uint32_t cookie) {
    ComPtr<IDispatch> released;  // released after the lock is dropped
    std::lock_guard guard(_lock);
    for (auto it = _sinks.begin(); it != _sinks.end(); ++it) {
        if (it->cookie == cookie) {
            released = it->sink;
            _sinks.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

void ConnectionPoint::fire(DISPID id, const std::vector<Variant>& args) {
    std::vector<Sink> snapshot;
    {
        std::lock_guard guard(_lock);
        snapshot = _sinks;
    }
    // The lock is free here, so a handler can call Advise or Unadvise without deadlock.
    for (const auto& sink : snapshot) {
        invokeByDispid(sink.sink.get(), id, DISPATCH_METHOD, args);
    }
}

} // namespace platform::com
