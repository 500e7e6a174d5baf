/*
 * Answers IDispatch calls from a member description and makes such calls on a target object.
 * invokeByDispid lays arguments out as a caller must, reversed and with a named argument for puts;
 * invoke undoes this, checks flags, count and types against the description and hands
 * declared-order values to invokeMember. That method gets a preset result to fill and can write
 * by-reference arguments through DispatchArguments.
 */
#include "platform/com/Dispatch.h"

namespace platform::com {

void DispatchArguments::outText(size_t i, const std::wstring& text) const {
    // The caller's old text is freed first, so the slot must hold a real BSTR or null, not
    // uninitialised memory.
    SysFreeString(*_values[i].pbstrVal);
    *_values[i].pbstrVal = allocBstr(text);
}

void DispatchArguments::outI2(size_t i, int16_t value) const {
    *_values[i].piVal = value;
}

void DispatchArguments::outDispatch(size_t i, IDispatch* value) const {
    IDispatch*& slot = *_values[i].ppdispVal;
    // AddRef comes before Release so that storing the object already in the slot cannot drop its
    // last reference.
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

HRESULT DispatchMembers::typeInfoCount(uint32_t* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT DispatchMembers::typeInfo(uint32_t index, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    *info = newTypeInfo(_description, _enums);
    return S_OK;
}

HRESULT DispatchMembers::idsOfNames(const char16_t* const* names, uint32_t count, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    HRESULT hr = S_OK;
    const MemberDescription* member = names[0] ? _description.find(std::u16string(names[0])) : nullptr;
    ids[0] = member ? member->id : DISPID_UNKNOWN;
    // The loop below still runs after this, so that each id gets a value even when the call fails.
    if (!member) hr = DISP_E_UNKNOWNNAME;
    // Later names are the member's parameters.
    for (uint32_t i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        if (member && names[i]) {
            std::u16string wanted(names[i]);
            for (size_t p = 0; p < member->params.size(); ++p) {
                const std::string& name = member->params[p].name;
                if (name.size() == wanted.size() && std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char16_t b) {
                        auto l = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
                        return l(char16_t(a)) == l(b);
                    })) {
                    // A parameter's id is its position in declared order, from 0.
                    ids[i] = static_cast<DISPID>(p);
                }
            }
        }
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

namespace {

// A by-reference argument must reference exactly the declared type (or a variant holding it).
HRESULT takeByRef(const VARIANT& arg, VARTYPE declared, Variant& out) {
    if (arg.vt == declared) {
        out.vt = arg.vt;
        out.byref = arg.byref;
        return S_OK;
    }
    if (arg.vt == (VT_BYREF | VT_VARIANT) && arg.pvarVal) {
        VARIANT& inner = *arg.pvarVal;
        VARTYPE base = declared & ~VT_BYREF;
        // An empty variant takes on the declared type with a zeroed payload, so a caller's unset
        // variable can receive an output: for VT_BYREF | VT_BSTR it becomes a VT_BSTR holding
        // null.
        if (inner.vt == VT_EMPTY) {
            inner.vt = base;
            inner.ullVal = 0;
        }
        if (inner.vt == base) {
            out.vt = declared;
            // Points into the caller's variant, not at a copy, so what the member writes lands
            // there.
            out.byref = base == VT_VARIANT ? static_cast<void*>(&inner) : static_cast<void*>(&inner.ullVal);
            return S_OK;
        }
    }
    return DISP_E_TYPEMISMATCH;
}

} // namespace

HRESULT DispatchMembers::invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                                uint32_t* argumentError) {
    const MemberDescription* member = _description.find(id);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    bool put = false;
    std::vector<VARTYPE> types;
    if (member->kind == MemberKind::Property) {
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            // A put carries its new value as the single named argument DISPID_PROPERTYPUT, which
            // is how invokeByDispid builds it.
            if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
                return DISP_E_PARAMNOTFOUND;
            }
            put = true;
            types.push_back(member->vt);
        } else if (!(flags & DISPATCH_PROPERTYGET)) {
            return DISP_E_MEMBERNOTFOUND;
        } else if (params->cNamedArgs != 0) {
            return DISP_E_NONAMEDARGS;
        }
    } else {
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
        if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
        for (const auto& param : member->params) types.push_back(param.vt);
    }
    if (params->cArgs != types.size()) return DISP_E_BADPARAMCOUNT;
    std::vector<Variant> values(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        // rgvarg holds the last argument first: with three, declared argument 0 sits at position
        // 2.
        uint32_t position = params->cArgs - 1 - static_cast<uint32_t>(i);
        const VARIANT& arg = params->rgvarg[position];
        HRESULT hr = (types[i] & VT_BYREF) ? takeByRef(arg, types[i], values[i])
                                           : VariantChangeType(&values[i], &arg, 0, types[i]);
        if (FAILED(hr)) {
            // Reported as the index in rgvarg, not the declared position.
            if (argumentError) *argumentError = position;
            return hr;
        }
    }
    Variant value;
    // The result carries its declared type before the member runs, so a member that leaves it
    // alone still returns a typed value, such as empty text.
    if (!put && member->vt != VT_EMPTY && member->vt != VT_VARIANT) {
        value.vt = member->vt;
        if (member->vt == VT_BSTR) value.bstrVal = SysAllocStringLen(u"", 0);
    }
    HRESULT hr = invokeMember(*member, put, DispatchArguments(std::move(values)), value);
    if (SUCCEEDED(hr) && result && !put && member->vt != VT_EMPTY) {
        VariantClear(result);
        *result = value;
        // The line above copied the raw fields, so result now owns any text or object; resetting
        // value keeps it from being freed twice.
        VariantInit(&value);
    }
    return hr;
}

HRESULT invokeByDispid(IDispatch* target, DISPID id, uint16_t flags, const std::vector<Variant>& args, Variant* result,
                       uint32_t* argumentError) {
    if (!target) return E_POINTER;
    // Plain VARIANT copies: args keeps ownership of its texts and objects, so nothing is freed
    // here.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<uint32_t>(reversed.size()), put ? 1u : 0u};
    return target->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, argumentError);
}

} // namespace platform::com
