#include "platform/com/SafeArray.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint32_t elementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_DISPATCH: case VT_UNKNOWN: return sizeof(IUnknown*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

void* slot(const SAFEARRAY* array, uint32_t index) {
    return static_cast<char*>(array->data) + size_t(index) * array->elementSize;
}

// Copies one element into an empty slot, taking a new text, a new reference or a deep variant copy.
HRESULT copyElement(VARTYPE vt, void* target, const void* source) {
    switch (vt) {
    case VT_BSTR: {
        BSTR text = *static_cast<const BSTR*>(source);
        BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
        if (text && !copy) return E_OUTOFMEMORY;
        *static_cast<BSTR*>(target) = copy;
        return S_OK;
    }
    case VT_DISPATCH: case VT_UNKNOWN: {
        IUnknown* object = *static_cast<IUnknown* const*>(source);
        if (object) object->AddRef();
        *static_cast<IUnknown**>(target) = object;
        return S_OK;
    }
    case VT_VARIANT:
        VariantInit(static_cast<VARIANT*>(target));
        return VariantCopy(static_cast<VARIANT*>(target), static_cast<const VARIANT*>(source));
    default:
        std::memcpy(target, source, elementSize(vt));
        return S_OK;
    }
}

void clearElement(VARTYPE vt, void* element) {
    switch (vt) {
    case VT_BSTR: SysFreeString(*static_cast<BSTR*>(element)); *static_cast<BSTR*>(element) = nullptr; break;
    case VT_DISPATCH: case VT_UNKNOWN: {
        IUnknown*& object = *static_cast<IUnknown**>(element);
        if (object) object->Release();
        object = nullptr;
        break;
    }
    case VT_VARIANT: VariantClear(static_cast<VARIANT*>(element)); break;
    default: break;
    }
}

HRESULT checkIndex(const SAFEARRAY* array, const int32_t* index, uint32_t& position) {
    if (!array || !index) return E_INVALIDARG;
    int64_t offset = int64_t(*index) - array->lowerBound;
    if (offset < 0 || offset >= array->count) return DISP_E_BADINDEX;
    position = static_cast<uint32_t>(offset);
    return S_OK;
}

} // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, int32_t lowerBound, uint32_t count) {
    uint32_t size = elementSize(vt);
    if (size == 0) return nullptr;
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!array) return nullptr;
    array->data = std::calloc(count ? count : 1, size);
    if (!array->data) {
        std::free(array);
        return nullptr;
    }
    array->vt = vt;
    array->lowerBound = lowerBound;
    array->count = count;
    array->elementSize = size;
    if (vt == VT_VARIANT) {
        for (uint32_t i = 0; i < count; ++i) VariantInit(static_cast<VARIANT*>(slot(array, i)));
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array) return S_OK;
    for (uint32_t i = 0; i < array->count; ++i) clearElement(array->vt, slot(array, i));
    std::free(array->data);
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** copy) {
    if (!source || !copy) return E_INVALIDARG;
    *copy = SafeArrayCreateVector(source->vt, source->lowerBound, source->count);
    if (!*copy) return E_OUTOFMEMORY;
    for (uint32_t i = 0; i < source->count; ++i) {
        if (FAILED(copyElement(source->vt, slot(*copy, i), slot(source, i)))) {
            SafeArrayDestroy(*copy);
            *copy = nullptr;
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* array, uint32_t dimension, int32_t* bound) {
    if (!array || !bound) return E_INVALIDARG;
    if (dimension != 1) return DISP_E_BADINDEX;
    *bound = array->lowerBound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* array, uint32_t dimension, int32_t* bound) {
    if (!array || !bound) return E_INVALIDARG;
    if (dimension != 1) return DISP_E_BADINDEX;
    *bound = static_cast<int32_t>(int64_t(array->lowerBound) + array->count - 1);
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const int32_t* index, const void* value) {
    uint32_t position = 0;
    HRESULT hr = checkIndex(array, index, position);
    if (FAILED(hr)) return hr;
    if (!value) return E_INVALIDARG;
    // Copy first, so putting an element onto itself keeps it.
    std::vector<unsigned char> fresh(array->elementSize);
    // Texts and interfaces are passed as themselves, every other type by its address.
    bool direct = array->vt == VT_BSTR || array->vt == VT_DISPATCH || array->vt == VT_UNKNOWN;
    hr = copyElement(array->vt, fresh.data(), direct ? static_cast<const void*>(&value) : value);
    if (FAILED(hr)) return hr;
    clearElement(array->vt, slot(array, position));
    std::memcpy(slot(array, position), fresh.data(), array->elementSize);
    return S_OK;
}

HRESULT SafeArrayGetElement(const SAFEARRAY* array, const int32_t* index, void* value) {
    uint32_t position = 0;
    HRESULT hr = checkIndex(array, index, position);
    if (FAILED(hr)) return hr;
    if (!value) return E_INVALIDARG;
    return copyElement(array->vt, value, slot(array, position));
}
