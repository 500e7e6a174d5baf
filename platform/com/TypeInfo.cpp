#include "platform/com/TypeInfo.h"

#include <map>
#include <stdexcept>

#include "platform/com/Object.h"
#include "platform/com/Variant.h"

namespace platform::com {

namespace {

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

char16_t lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

class TypeInfo : public ITypeInfo, public RefCounted {
public:
    TypeInfo(const InterfaceDescription& description, const std::vector<EnumDescription>& enums)
        : _description(description), _enums(enums) {}
    COM_UNKNOWN_METHODS({&IID_ITypeInfo, static_cast<ITypeInfo*>(this)})
    const InterfaceDescription& GetInterface() override { return _description; }
    const std::vector<EnumDescription>& GetEnumerations() override { return _enums; }

private:
    const InterfaceDescription& _description;
    const std::vector<EnumDescription>& _enums;
};

} // namespace

const MemberDescription* InterfaceDescription::find(DISPID id) const {
    for (const auto& member : members) {
        if (member.id == id) return &member;
    }
    return nullptr;
}

const MemberDescription* InterfaceDescription::find(const std::u16string& name) const {
    for (const auto& member : members) {
        if (member.name.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) {
            same = lower(static_cast<char16_t>(member.name[i])) == lower(name[i]);
        }
        if (same) return &member;
    }
    return nullptr;
}

VARTYPE declaredVarType(const std::string& declared) {
    static const std::map<std::string, VARTYPE> kTypes = {
        {"short", VT_I2},         {"long", VT_I4},        {"unsigned long", VT_UI4}, {"BSTR", VT_BSTR},
        {"VARIANT_BOOL", VT_BOOL}, {"DATE", VT_DATE},     {"double", VT_R8},         {"IDispatch*", VT_DISPATCH},
        {"VARIANT", VT_VARIANT},   {"unsigned 64-bit", VT_UI8}, {"int64", VT_I8}, {"IUnknown*", VT_UNKNOWN},
    };
    std::string type = trim(declared);
    if (type.empty() || type == "-") return VT_EMPTY;
    if (auto found = kTypes.find(type); found != kTypes.end()) return found->second;
    if (type.rfind("zrv", 0) == 0 && type.find('*') == std::string::npos) return VT_I4;
    if (type.back() == '*') return static_cast<VARTYPE>(VT_BYREF | declaredVarType(type.substr(0, type.size() - 1)));
    throw std::invalid_argument("unknown declared type " + type);
}

std::vector<ParamDescription> parseParams(const std::string& list) {
    std::vector<ParamDescription> params;
    if (trim(list).empty() || trim(list) == "-") return params;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        size_t space = item.find_last_of(' ');
        std::string type = trim(item.substr(0, space));
        params.push_back({type, item.substr(space + 1), declaredVarType(type)});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return params;
}

MemberDescription property(DISPID id, const std::string& name, const std::string& type) {
    return {id, name, MemberKind::Property, type, declaredVarType(type), {}};
}

MemberDescription method(DISPID id, const std::string& name, const std::string& params, const std::string& result) {
    return {id, name, MemberKind::Method, result, declaredVarType(result), parseParams(params)};
}

ITypeInfo* newTypeInfo(const InterfaceDescription& description, const std::vector<EnumDescription>& enums) {
    return new TypeInfo(description, enums);
}

} // namespace platform::com
