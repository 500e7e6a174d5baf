#pragma once

#include <vector>

#include "platform/com/Object.h"
#include "platform/com/TypeInfo.h"
#include "platform/com/Variant.h"

struct DISPPARAMS {
    VARIANTARG* rgvarg;  // in reverse order: the last argument first
    DISPID* rgdispidNamedArgs;
    uint32_t cArgs;
    uint32_t cNamedArgs;
};

struct EXCEPINFO {
    uint16_t wCode;
    BSTR bstrSource;
    BSTR bstrDescription;
    HRESULT scode;
};

enum : uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
    DISPATCH_PROPERTYPUTREF = 8,
};
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

// Late-bound calls by dispatch id.
struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(uint32_t index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, const char16_t* const* names, uint32_t count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, uint32_t* argumentError) = 0;
};

// Names the event interface of an object that fires events (its type info).
struct IProvideClassInfo : IUnknown {
    virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;
};

namespace platform::com {

extern const IID IID_IDispatch;
extern const IID IID_IProvideClassInfo;
extern const IID IID_NULL;

// The arguments of one call in declared order, each coerced to its declared type. A by-reference
// argument stays a reference to the caller's slot; out() writes through it.
class DispatchArguments {
public:
    explicit DispatchArguments(std::vector<Variant> values) : _values(std::move(values)) {}
    size_t size() const { return _values.size(); }
    const Variant& operator[](size_t i) const { return _values[i]; }
    int16_t i2(size_t i) const { return _values[i].iVal; }
    int32_t i4(size_t i) const { return _values[i].lVal; }
    uint32_t ui4(size_t i) const { return _values[i].ulVal; }
    bool boolean(size_t i) const { return _values[i].boolVal != 0; }
    DATE date(size_t i) const { return _values[i].date; }
    std::wstring text(size_t i) const { return bstrText(_values[i].bstrVal); }
    // Replaces what the referenced slot holds (its old text or reference is freed).
    void outText(size_t i, const std::wstring& text) const;
    void outI2(size_t i, int16_t value) const;
    void outDispatch(size_t i, IDispatch* value) const;

private:
    std::vector<Variant> _values;
};

// The dispatch handling over one interface description: names, argument order, property puts,
// by-reference outs, coercion and the DISP_E_* codes are handled here; a member call reaches invokeMember.
class DispatchMembers {
public:
    DispatchMembers(const InterfaceDescription& description, const std::vector<EnumDescription>& enums)
        : _description(description), _enums(enums) {}
    virtual ~DispatchMembers() = default;

    HRESULT typeInfoCount(uint32_t* count);
    HRESULT typeInfo(uint32_t index, ITypeInfo** info);
    HRESULT idsOfNames(const char16_t* const* names, uint32_t count, DISPID* ids);
    HRESULT invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result, uint32_t* argumentError);

protected:
    // put: a property put with its value in args[0]. result is typed as the member declares.
    virtual HRESULT invokeMember(const MemberDescription& member, bool put, const DispatchArguments& args,
                                 Variant& result) = 0;

private:
    const InterfaceDescription& _description;
    const std::vector<EnumDescription>& _enums;
};

// IDispatch, or a dual interface I deriving from it, answered by DispatchMembers.
template <typename I> class BasicDispatchObject : public I, protected DispatchMembers {
public:
    BasicDispatchObject(const InterfaceDescription& description, const std::vector<EnumDescription>& enums)
        : DispatchMembers(description, enums) {}

    HRESULT GetTypeInfoCount(uint32_t* count) override { return typeInfoCount(count); }
    HRESULT GetTypeInfo(uint32_t index, LCID, ITypeInfo** info) override { return typeInfo(index, info); }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const* names, uint32_t count, LCID, DISPID* ids) override {
        return idsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   uint32_t* argumentError) override {
        return invoke(id, flags, params, result, argumentError);
    }

protected:
    ~BasicDispatchObject() override = default;
};

class DispatchObject : public BasicDispatchObject<IDispatch> {
public:
    using BasicDispatchObject::BasicDispatchObject;

protected:
    ~DispatchObject() override = default;
};

// Calls a dispatch member with arguments in declared order (reversed into DISPPARAMS here).
HRESULT invokeByDispid(IDispatch* target, DISPID id, uint16_t flags, const std::vector<Variant>& args,
                       Variant* result = nullptr, uint32_t* argumentError = nullptr);

} // namespace platform::com
