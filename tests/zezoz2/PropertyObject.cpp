/*
 * Serves a fixed set of named values through IDispatch. GetIDsOfNames turns a name into its
 * position in the sorted map and Invoke reads the value at that position; the map does not change
 * after construction, so an id stays valid.
 */
#include "PropertyObject.h"

#include <iterator>

using namespace platform::com;

HRESULT PropertyObject::QueryInterface(REFIID iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT PropertyObject::GetTypeInfoCount(uint32_t* count) {
    *count = 0;
    return S_OK;
}

HRESULT PropertyObject::GetIDsOfNames(REFIID, const char16_t* const* names, uint32_t count, LCID, DISPID* ids) {
    HRESULT result = S_OK;
    // An unknown name fails the call, but the remaining names still get their ids.
    for (uint32_t i = 0; i < count; ++i) {
        const auto found = _values.find(names[i]);
        ids[i] = found == _values.end() ? DISPID_UNKNOWN : static_cast<DISPID>(std::distance(_values.begin(), found));
        if (found == _values.end()) {
            result = DISP_E_UNKNOWNNAME;
        }
    }
    return result;
}

HRESULT PropertyObject::Invoke(DISPID id, REFIID, LCID, uint16_t flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                               uint32_t*) {
    if (id < 0 || static_cast<size_t>(id) >= _values.size() || (flags & DISPATCH_PROPERTYGET) == 0) {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (result) {
        // The caller receives its own copy and has to clear it.
        VariantCopy(result, &std::next(_values.begin(), id)->second);
    }
    return S_OK;
}
