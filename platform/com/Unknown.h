#pragma once

#include <atomic>
#include <utility>

#include "platform/com/Types.h"

// The root interface: interfaces are queried by id and counted by their users.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

namespace platform::com {

extern const IID IID_IUnknown;

// An owning reference to an interface: AddRef on copy, Release on drop.
template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(T* p) : _p(p) { if (_p) _p->AddRef(); }
    ComPtr(const ComPtr& other) : ComPtr(other._p) {}
    ComPtr(ComPtr&& other) noexcept : _p(std::exchange(other._p, nullptr)) {}
    ComPtr& operator=(ComPtr other) { std::swap(_p, other._p); return *this; }
    ~ComPtr() { if (_p) _p->Release(); }

    // Takes over a reference the caller already owns.
    static ComPtr attach(T* p) { ComPtr result; result._p = p; return result; }
    T* detach() { return std::exchange(_p, nullptr); }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    explicit operator bool() const { return _p != nullptr; }
    // For out parameters: releases what is held and hands the slot.
    T** put() { if (_p) { _p->Release(); _p = nullptr; } return &_p; }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    T* _p = nullptr;
};

// A count shared by everything a module hands out: objects alive and server locks.
class ModuleCount {
public:
    void lock() { _count.fetch_add(1); }
    void unlock() { _count.fetch_sub(1); }
    long value() const { return _count.load(); }

private:
    std::atomic<long> _count{0};
};

} // namespace platform::com
