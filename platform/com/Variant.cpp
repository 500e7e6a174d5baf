#include "platform/com/Variant.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <limits>

#include "platform/com/Date.h"
#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"

void VariantInit(VARIANT* v) {
    v->vt = VT_EMPTY;
    v->reserved1 = v->reserved2 = v->reserved3 = 0;
    v->ullVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) {
        return E_POINTER;
    }
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            SafeArrayDestroy(v->parray);
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal) {
            v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
    if (!target || !source) {
        return E_POINTER;
    }
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        if (source->vt & VT_ARRAY) {
            if (source->parray && FAILED(SafeArrayCopy(source->parray, &copy.parray))) {
                return E_OUTOFMEMORY;
            }
        } else if (source->vt == VT_BSTR && source->bstrVal) {
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        } else if ((source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN) && source->punkVal) {
            source->punkVal->AddRef();
        }
    }
    VariantClear(target);
    *target = copy;
    return S_OK;
}

namespace {

bool isNumeric(VARTYPE vt) {
    switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_I8: case VT_UI8:
    case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_DATE: case VT_BOOL: case VT_ERROR:
        return true;
    default:
        return false;
    }
}

// A numeric value read as an exact 64-bit integer where it is one, else as a double.
struct Number {
    bool integral;
    bool isUnsigned;
    int64_t i;
    uint64_t u;
    double d;
};

Number readNumber(const VARIANT& v) {
    auto signedNumber = [](int64_t x) { return Number{true, false, x, 0, static_cast<double>(x)}; };
    switch (v.vt) {
    case VT_I1: return signedNumber(v.cVal);
    case VT_UI1: return signedNumber(v.bVal);
    case VT_I2: return signedNumber(v.iVal);
    case VT_BOOL: return signedNumber(v.boolVal ? -1 : 0);
    case VT_UI2: return signedNumber(v.uiVal);
    case VT_I4: case VT_INT: case VT_ERROR: return signedNumber(v.lVal);
    case VT_UI4: case VT_UINT: return signedNumber(v.ulVal);
    case VT_I8: return signedNumber(v.llVal);
    case VT_UI8: return Number{true, true, 0, v.ullVal, static_cast<double>(v.ullVal)};
    case VT_R4: return Number{false, false, 0, 0, v.fltVal};
    case VT_R8: return Number{false, false, 0, 0, v.dblVal};
    case VT_DATE: return Number{false, false, 0, 0, v.date};
    default: return Number{true, false, 0, 0, 0.0};
    }
}

template <typename T> HRESULT toInteger(const Number& n, T& out) {
    using limits = std::numeric_limits<T>;
    if (n.integral) {
        if (n.isUnsigned) {
            if (n.u > static_cast<uint64_t>(limits::max())) return DISP_E_OVERFLOW;
            out = static_cast<T>(n.u);
            return S_OK;
        }
        if constexpr (limits::is_signed) {
            if (n.i < static_cast<int64_t>(limits::min()) || n.i > static_cast<int64_t>(limits::max())) return DISP_E_OVERFLOW;
        } else {
            if (n.i < 0 || static_cast<uint64_t>(n.i) > static_cast<uint64_t>(limits::max())) return DISP_E_OVERFLOW;
        }
        out = static_cast<T>(n.i);
        return S_OK;
    }
    if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
    double rounded = std::nearbyint(n.d);  // the default rounding mode rounds halves to even
    if (rounded < static_cast<double>(limits::min()) || rounded >= std::ldexp(1.0, limits::digits)) {
        return DISP_E_OVERFLOW;
    }
    out = static_cast<T>(rounded);
    return S_OK;
}

bool parseNumber(BSTR text, Number& out) {
    std::wstring s = platform::com::bstrText(text);
    size_t begin = s.find_first_not_of(L" \t");
    size_t end = s.find_last_not_of(L" \t");
    if (begin == std::wstring::npos) return false;
    s = s.substr(begin, end - begin + 1);
    wchar_t* stop = nullptr;
    errno = 0;
    long long integer = std::wcstoll(s.c_str(), &stop, 10);
    if (*stop == 0 && errno == 0) {
        out = Number{true, false, integer, 0, static_cast<double>(integer)};
        return true;
    }
    errno = 0;
    double value = std::wcstod(s.c_str(), &stop);
    if (*stop != 0 || errno == ERANGE || !std::isfinite(value)) return false;
    out = Number{false, false, 0, 0, value};
    return true;
}

bool equalsNoCase(const std::wstring& a, const wchar_t* b) {
    size_t n = std::wcslen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

std::wstring formatNumber(const VARIANT& v) {
    char text[64];
    Number n = readNumber(v);
    if (v.vt == VT_DATE) {
        auto p = platform::com::dateToParts(v.date);
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    } else if (n.integral && n.isUnsigned) {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n.u));
    } else if (n.integral) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n.i));
    } else {
        std::snprintf(text, sizeof text, v.vt == VT_R4 ? "%.7g" : "%.15g", n.d);
    }
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

HRESULT storeNumber(const Number& n, VARTYPE vt, VARIANT& out) {
    out.vt = vt;
    switch (vt) {
    case VT_I1: return toInteger(n, out.cVal);
    case VT_UI1: return toInteger(n, out.bVal);
    case VT_I2: return toInteger(n, out.iVal);
    case VT_UI2: return toInteger(n, out.uiVal);
    case VT_I4: case VT_INT: return toInteger(n, out.lVal);
    case VT_UI4: case VT_UINT: return toInteger(n, out.ulVal);
    case VT_I8: return toInteger(n, out.llVal);
    case VT_UI8: return toInteger(n, out.ullVal);
    case VT_R4:
        if (std::fabs(n.d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(n.d);
        return S_OK;
    case VT_R8: out.dblVal = n.d; return S_OK;
    case VT_DATE:
        if (n.d < -657434.0 || n.d >= 2958466.0) return DISP_E_OVERFLOW;
        out.date = n.d;
        return S_OK;
    case VT_BOOL: out.boolVal = n.d != 0.0 || n.i != 0 || n.u != 0 ? VARIANT_TRUE : VARIANT_FALSE; return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

} // namespace

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, uint16_t, VARTYPE vt) {
    if (!target || !source) {
        return E_POINTER;
    }
    if (source->vt & VT_BYREF) {
        VARIANT value;
        VariantInit(&value);
        VARTYPE inner = source->vt & ~VT_BYREF;
        if (inner == VT_VARIANT) {
            return VariantChangeType(target, source->pvarVal, 0, vt);
        }
        value.vt = inner;
        switch (inner) {
        case VT_I2: case VT_UI2: case VT_BOOL: value.iVal = *source->piVal; break;
        case VT_I1: case VT_UI1: value.bVal = *static_cast<uint8_t*>(source->byref); break;
        case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: value.lVal = *source->plVal; break;
        case VT_I8: case VT_UI8: case VT_R8: case VT_DATE: value.llVal = *source->pllVal; break;
        case VT_BSTR: value.bstrVal = *source->pbstrVal; break;
        case VT_DISPATCH: case VT_UNKNOWN: value.punkVal = *source->ppunkVal; break;
        default:
            if (inner & VT_ARRAY) { value.parray = *static_cast<SAFEARRAY**>(source->byref); break; }
            return DISP_E_TYPEMISMATCH;
        }
        // The value is borrowed from the caller's slot: convert it without taking ownership.
        return VariantChangeType(target, &value, 0, vt);
    }
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = S_OK;
    if (source->vt == vt) {
        hr = VariantCopy(&result, source);
    } else if (vt == VT_VARIANT) {
        hr = VariantCopy(&result, source);
    } else if (source->vt == VT_NULL || (source->vt & VT_ARRAY) || (vt & VT_ARRAY)) {
        hr = DISP_E_TYPEMISMATCH;
    } else if (vt == VT_EMPTY) {
        result.vt = VT_EMPTY;
    } else if (vt == VT_BSTR) {
        if (source->vt == VT_EMPTY) {
            result.vt = VT_BSTR;
            result.bstrVal = SysAllocStringLen(u"", 0);
        } else if (isNumeric(source->vt)) {
            result.vt = VT_BSTR;
            result.bstrVal = platform::com::allocBstr(formatNumber(*source));
        } else {
            hr = DISP_E_TYPEMISMATCH;
        }
    } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        if ((source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN) && source->punkVal) {
            const IID& iid = vt == VT_DISPATCH ? platform::com::IID_IDispatch : platform::com::IID_IUnknown;
            void* object = nullptr;
            hr = source->punkVal->QueryInterface(iid, &object) == S_OK ? S_OK : DISP_E_TYPEMISMATCH;
            result.vt = vt;
            result.punkVal = static_cast<IUnknown*>(object);
        } else if (source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN || source->vt == VT_EMPTY) {
            result.vt = vt;
            result.punkVal = nullptr;
        } else {
            hr = DISP_E_TYPEMISMATCH;
        }
    } else if (source->vt == VT_BSTR) {
        std::wstring text = platform::com::bstrText(source->bstrVal);
        Number n{};
        if (vt == VT_BOOL && (equalsNoCase(text, L"true") || equalsNoCase(text, L"false"))) {
            result.vt = VT_BOOL;
            result.boolVal = equalsNoCase(text, L"true") ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (parseNumber(source->bstrVal, n)) {
            hr = storeNumber(n, vt, result);
        } else {
            hr = DISP_E_TYPEMISMATCH;
        }
    } else if (source->vt == VT_EMPTY || isNumeric(source->vt)) {
        hr = storeNumber(readNumber(*source), vt, result);
    } else {
        hr = DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    VariantClear(target);
    *target = result;
    return S_OK;
}

namespace platform::com {

Variant Variant::dispatch(IDispatch* value) {
    Variant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = value;
    if (value) {
        value->AddRef();
    }
    return v;
}

} // namespace platform::com
