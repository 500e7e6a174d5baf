#pragma once

#include <map>

#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

// An info object of the viewer control as a search panel meets it: its Time (dispid 2), any other
// properties the test gives and a count of the references others hold on it.
struct FakeInfo : IDispatch, platform::com::RefCounted {
    COM_UNKNOWN_METHODS({&platform::com::IID_IDispatch, static_cast<IDispatch*>(this)})
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const*, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, uint16_t, DISPPARAMS*, VARIANT* result, EXCEPINFO*, uint32_t*) override {
        if (!result) return DISP_E_MEMBERNOTFOUND;
        if (id == 2) {
            result->vt = VT_DATE;
            result->date = time;
            return S_OK;
        }
        const auto found = properties.find(id);
        if (found == properties.end()) return DISP_E_MEMBERNOTFOUND;
        return VariantCopy(result, &found->second);
    }
    // The references besides the test's own.
    uint32_t held() {
        AddRef();
        return Release() - 1;
    }
    DATE time = 0;
    std::map<DISPID, platform::com::Variant> properties;
};
