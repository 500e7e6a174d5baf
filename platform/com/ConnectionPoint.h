#pragma once

#include <mutex>
#include <vector>

#include "platform/com/Dispatch.h"

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    // The sink must answer the event interface's id or IDispatch.
    virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};

namespace platform::com {

extern const IID IID_IConnectionPoint;
extern const IID IID_IConnectionPointContainer;

// The event source of one interface, held by its object (and counted through it).
class ConnectionPoint : public IConnectionPoint {
public:
    ConnectionPoint(IUnknown& owner, const IID& events) : _owner(owner), _events(events) {}
    ~ConnectionPoint();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    uint32_t AddRef() override { return _owner.AddRef(); }
    uint32_t Release() override { return _owner.Release(); }
    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT Advise(IUnknown* sink, uint32_t* cookie) override;
    HRESULT Unadvise(uint32_t cookie) override;

    // Calls every sink advised when the event starts (a sink may unadvise in its handler) with the
    // arguments in declared order; the arguments are freed when the call returns.
    void fire(DISPID id, const std::vector<Variant>& args);

private:
    struct Sink {
        uint32_t cookie;
        ComPtr<IDispatch> sink;
    };
    IUnknown& _owner;
    IID _events;
    std::mutex _lock;
    std::vector<Sink> _sinks;
    uint32_t _nextCookie = 1;
};

} // namespace platform::com
