#pragma once

#include <atomic>
#include <initializer_list>

#include "platform/com/Unknown.h"

namespace platform::com {

// The intrusive count of an object that implements interfaces; deleted at the last release. The
// module's count, when given, holds one unit per living object.
class RefCounted {
public:
    explicit RefCounted(ModuleCount* module = nullptr) : _module(module) { if (_module) _module->lock(); }
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() { if (_module) _module->unlock(); }

    uint32_t addRef() { return _refs.fetch_add(1) + 1; }
    uint32_t release() {
        uint32_t left = _refs.fetch_sub(1) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }

private:
    std::atomic<uint32_t> _refs{1};
    ModuleCount* _module;
};

// Answers QueryInterface from a table of (id, interface pointer) pairs; IUnknown maps to the first.
HRESULT queryFromTable(REFIID iid, void** object, std::initializer_list<std::pair<const IID*, IUnknown*>> table);

} // namespace platform::com

// The three IUnknown methods of a class deriving from RefCounted, answering the listed interfaces.
#define COM_UNKNOWN_METHODS(...)                                                                     \
    HRESULT QueryInterface(REFIID iid, void** object) override {                                   \
        return ::platform::com::queryFromTable(iid, object, {__VA_ARGS__});                        \
    }                                                                                              \
    uint32_t AddRef() override { return addRef(); }                                                \
    uint32_t Release() override { return release(); }
