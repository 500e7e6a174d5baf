#pragma once

#include <map>
#include <string>

#include "platform/com/Dispatch.h"

// An information object of read-only named properties, as the viewer control hands them to its host;
// counted, so that a test sees every reference given back.
class PropertyObject final : public IDispatch {
public:
    explicit PropertyObject(std::map<std::u16string, platform::com::Variant> values) : _values(std::move(values)) {}

    uint32_t references() const { return _references; }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    uint32_t AddRef() override { return ++_references; }
    uint32_t Release() override { return --_references; }
    HRESULT GetTypeInfoCount(uint32_t* count) override;
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const* names, uint32_t count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   uint32_t*) override;

private:
    std::map<std::u16string, platform::com::Variant> _values;
    // The test's own reference is the first.
    uint32_t _references = 1;
};
