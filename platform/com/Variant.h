#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

struct IDispatch;
struct SAFEARRAY;

enum : VARTYPE {
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
    VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
    VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21, VT_INT = 22, VT_UINT = 23,
    VT_VOID = 24, VT_HRESULT = 25,
    VT_ARRAY = 0x2000, VT_BYREF = 0x4000, VT_TYPEMASK = 0x0FFF,
};

// A value of one of the automation types, tagged by vt. By-reference values point at the caller's slot.
struct VARIANT {
    VARTYPE vt;
    uint16_t reserved1, reserved2, reserved3;
    union {
        int8_t cVal;
        uint8_t bVal;
        int16_t iVal;
        uint16_t uiVal;
        int32_t lVal;
        uint32_t ulVal;
        int64_t llVal;
        uint64_t ullVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        int16_t* piVal;
        int32_t* plVal;
        uint32_t* pulVal;
        int64_t* pllVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IDispatch** ppdispVal;
        IUnknown** ppunkVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
// Frees what the variant owns (its text, array or interface reference) and leaves it empty.
HRESULT VariantClear(VARIANT* v);
// A deep copy: a new text, a copied array, another reference.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// The source converted to type vt into target (which may be the source): numbers with overflow
// checks and rounding to even, booleans, texts (parsed or formatted), dates as numbers; a by-reference
// source is read through. DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW on failure, target untouched.
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, uint16_t flags, VARTYPE vt);

namespace platform::com {

// An owned VARIANT with typed constructors.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    Variant(const Variant& other) : Variant() { VariantCopy(this, &other); }
    Variant& operator=(const Variant& other) { if (this != &other) VariantCopy(this, &other); return *this; }
    ~Variant() { VariantClear(this); }

    static Variant i2(int16_t value) { Variant v; v.vt = VT_I2; v.iVal = value; return v; }
    static Variant i4(int32_t value) { Variant v; v.vt = VT_I4; v.lVal = value; return v; }
    static Variant ui4(uint32_t value) { Variant v; v.vt = VT_UI4; v.ulVal = value; return v; }
    static Variant i8(int64_t value) { Variant v; v.vt = VT_I8; v.llVal = value; return v; }
    static Variant ui8(uint64_t value) { Variant v; v.vt = VT_UI8; v.ullVal = value; return v; }
    static Variant r8(double value) { Variant v; v.vt = VT_R8; v.dblVal = value; return v; }
    static Variant boolean(bool value) { Variant v; v.vt = VT_BOOL; v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; return v; }
    static Variant dateValue(DATE value) { Variant v; v.vt = VT_DATE; v.date = value; return v; }
    static Variant text(const std::wstring& value) { Variant v; v.vt = VT_BSTR; v.bstrVal = allocBstr(value); return v; }
    static Variant dispatch(IDispatch* value);
    // Takes over the array.
    static Variant array(VARTYPE elementType, SAFEARRAY* value) { Variant v; v.vt = VT_ARRAY | elementType; v.parray = value; return v; }
    static Variant byRef(VARTYPE type, void* slot) { Variant v; v.vt = VT_BYREF | type; v.byref = slot; return v; }
};

} // namespace platform::com
