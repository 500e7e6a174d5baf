#include "platform/com/Types.h"

#include <cstdio>
#include <stdexcept>

#include "platform/com/ClassFactory.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ControlHosting.h"
#include "platform/com/Stream.h"

namespace platform::com {

bool parseGuid(const std::string& text, GUID& out) {
    std::string inner = text;
    if (inner.size() == 38 && inner.front() == '{' && inner.back() == '}') {
        inner = inner.substr(1, 36);
    }
    return inner.size() == 36 && platform::sys::guidFromString(inner.c_str(), out);
}

GUID guid(const char* text) {
    GUID id{};
    if (!parseGuid(text, id)) {
        throw std::invalid_argument(std::string("bad identifier ") + text);
    }
    return id;
}

std::string guidText(const GUID& id) {
    std::string text = "{" + std::string(platform::sys::guidToString(id).data()) + "}";
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

HRESULT queryFromTable(REFIID iid, void** object, std::initializer_list<std::pair<const IID*, IUnknown*>> table) {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const auto& [id, pointer] : table) {
        if (*id == iid || (iid == IID_IUnknown && pointer == table.begin()->second)) {
            *object = pointer;
            pointer->AddRef();
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

const IID IID_NULL{};
const IID IID_IUnknown = guid("00000000-0000-0000-C000-000000000046");
const IID IID_IClassFactory = guid("00000001-0000-0000-C000-000000000046");
const IID IID_IStream = guid("0000000C-0000-0000-C000-000000000046");
const IID IID_ISequentialStream = guid("0C733A30-2A1C-11CE-ADE5-00AA0044773D");
const IID IID_IDispatch = guid("00020400-0000-0000-C000-000000000046");
const IID IID_ITypeInfo = guid("00020401-0000-0000-C000-000000000046");
const IID IID_IProvideClassInfo = guid("B196B283-BAB4-101A-B69C-00AA00341D07");
const IID IID_IConnectionPointContainer = guid("B196B284-BAB4-101A-B69C-00AA00341D07");
const IID IID_IConnectionPoint = guid("B196B286-BAB4-101A-B69C-00AA00341D07");
// Ours.
const IID IID_IControlHosting = guid("6A0E4C1D-3B27-4F58-9C61-2D7E8B5F0A93");

} // namespace platform::com
