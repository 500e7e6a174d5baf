#pragma once

#include <string>
#include <vector>

#include "platform/com/Unknown.h"

namespace platform::com {

// One parameter as declared: its type text ("short", "BSTR*", "zrvLayout", ...) and name, and the
// variant type the text stands for (enumerations are 32-bit integers, "T*" is by reference).
struct ParamDescription {
    std::string type;
    std::string name;
    VARTYPE vt;
};

enum class MemberKind { Property, Method };

struct MemberDescription {
    DISPID id;
    std::string name;
    MemberKind kind;
    // The declared type of a property or a method's result ("" for none) and its variant type.
    std::string type;
    VARTYPE vt;
    std::vector<ParamDescription> params;
};

struct EnumDescription {
    std::string name;
    std::vector<std::pair<std::string, int32_t>> values;
};

struct InterfaceDescription {
    std::string name;
    IID iid;
    std::vector<MemberDescription> members;

    const MemberDescription* find(DISPID id) const;
    // By name without regard to case.
    const MemberDescription* find(const std::u16string& name) const;
};

// The variant type of a declared type text; VT_EMPTY for "" and "-".
VARTYPE declaredVarType(const std::string& type);
// Parameters from a declaration list "short camera, BSTR* name, unsigned long SiteData" ("-" for none).
std::vector<ParamDescription> parseParams(const std::string& list);
MemberDescription property(DISPID id, const std::string& name, const std::string& type);
MemberDescription method(DISPID id, const std::string& name, const std::string& params, const std::string& result = "");

} // namespace platform::com

// The description of one interface and the enumerations of its type library.
struct ITypeInfo : IUnknown {
    virtual const platform::com::InterfaceDescription& GetInterface() = 0;
    virtual const std::vector<platform::com::EnumDescription>& GetEnumerations() = 0;
};

namespace platform::com {

extern const IID IID_ITypeInfo;

// A type info over descriptions that live as long as the library (not counted by the module).
ITypeInfo* newTypeInfo(const InterfaceDescription& description, const std::vector<EnumDescription>& enums);

} // namespace platform::com
