#pragma once

#include <functional>

#include "platform/com/Object.h"

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(int lock) = 0;
};

namespace platform::com {

extern const IID IID_IClassFactory;

// A factory whose objects come from a function; no aggregation. Locks count in the module.
class ClassFactory : public IClassFactory {
public:
    using Create = std::function<IUnknown*()>;  // a new object with one reference, or null
    ClassFactory(ModuleCount& module, Create create) : _module(module), _create(std::move(create)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    // The factory is a module object: its count is the module's lock.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(int lock) override;

private:
    ModuleCount& _module;
    Create _create;
};

} // namespace platform::com
