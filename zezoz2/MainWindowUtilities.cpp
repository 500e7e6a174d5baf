/*
 * Small stateless helpers between the viewer control and the main window. One group maps numbers
 * to codes, language keys or menu texts through fixed tables and ranges. The other reads
 * properties and event arguments through VARIANTs and falls back to an empty value, 0 or false
 * when a call fails or the type does not fit. The storage functions take the same list of types,
 * so an index from initialStorage fits the entries of storageMenuTexts.
 */
#include "zezoz2/MainWindowUtilities.h"

#include <algorithm>
#include <array>

#include "platform/com/Bstr.h"
#include "platform/com/Date.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"

namespace MainWindowUtilities {

int16_t encType() {
    return OemIdentifier::getInstance()->getCode() == kOemDIVEZ11_Oakt ? 2 : 0;
}

const char* storageKindKey(int32_t kind) {
    static constexpr std::array<const char*, 5> kKeys = {"IDS_RECORD_STORAGE", "IDS_READONLY_STORAGE",
                                                         "IDS_ARCHIVE_STORAGE", "IDS_RECORD_STORAGE_SD",
                                                         "IDS_READONLY_STORAGE_SD"};
    // Both bounds are checked before the cast to size_t, so a kind of -1 or 5 ends in the unknown
    // key instead of an index outside the table.
    return kind >= 0 && kind < static_cast<int32_t>(kKeys.size()) ? kKeys[static_cast<size_t>(kind)]
                                                                   : "IDS_UNKNOWN_STORAGE";
}

std::vector<std::wstring> storageMenuTexts(const std::vector<int32_t>& types,
                                           const std::function<std::wstring(const char*)>& text) {
    constexpr int32_t kReadOnly = 1, kReadOnlySd = 4;
    std::vector<std::wstring> texts;
    int32_t readOnly = 0;
    for (const int32_t type : types) {
        std::wstring entry = text(storageKindKey(type));
        if (type == kReadOnly || type == kReadOnlySd) {
            // One counter serves both read-only kinds and starts again with each call: types {1,
            // 0, 4} give numbers 1 and 2 to the first and third entry and none to the second.
            entry += L" " + std::to_wstring(++readOnly);
        }
        texts.push_back(std::move(entry));
    }
    return texts;
}

size_t initialStorage(const std::vector<int32_t>& types) {
    constexpr int32_t kRecord = 0;
    size_t current = 0;
    for (size_t index = 0; index < types.size(); ++index) {
        if (types[index] == kRecord) {
            // The loop runs on after a match, so the last one wins: {1, 0, 3, 0} gives 3. An empty
            // list gives 0 as well, which is then no valid index.
            current = index;
        }
    }
    return current;
}

int32_t dateFormatCode(int32_t setting) {
    return setting >= 1 && setting <= 8 ? setting : 0;
}

bool supportsMp4Backup(int32_t productCode) {
    static constexpr std::array<int32_t, 12> kModels = {204, 208, 216, 304, 308, 316, 404, 504, 508, 604, 608, 616};
    return std::find(kModels.begin(), kModels.end(), productCode) != kModels.end();
}

std::wstring textProperty(IDispatch* object, DISPID id) {
    if (!object) {
        return {};
    }
    platform::com::Variant value;
    // Only a value that already is a string counts; a number is not converted here, unlike in
    // intProperty.
    if (FAILED(platform::com::invokeByDispid(object, id, DISPATCH_PROPERTYGET, {}, &value)) ||
        value.vt != VT_BSTR) {
        return {};
    }
    return platform::com::bstrText(value.bstrVal);
}

platform::com::Variant propertyByName(IDispatch* object, const char16_t* name) {
    platform::com::Variant value;
    DISPID id = 0;
    const char16_t* names[] = {name};
    if (object && object->GetIDsOfNames(platform::com::IID_NULL, names, 1, 0, &id) == S_OK) {
        platform::com::invokeByDispid(object, id, DISPATCH_PROPERTYGET, {}, &value);
    }
    return value;
}

std::wstring withArgument(const std::wstring& text, const std::wstring& argument) {
    std::wstring result = text;
    // Only the first "%s" is replaced, and the inserted argument is not searched again, so a "%s"
    // inside it stays.
    if (const size_t at = result.find(L"%s"); at != std::wstring::npos) {
        result.replace(at, 2, argument);
    }
    return result;
}

uint32_t messageDelay(const std::wstring& text) {
    return text.size() < 50 ? 3500 : 5000;
}

std::wstring eventText(const VARIANT* value) {
    return value && value->vt == VT_BSTR ? platform::com::bstrText(value->bstrVal) : std::wstring();
}

int32_t eventInt(const VARIANT* value) {
    if (!value) {
        return 0;
    }
    platform::com::Variant converted;
    VariantChangeType(&converted, value, 0, VT_I4);
    // The type after the conversion decides, not the call's result: the string "12" arrives as the
    // number 12, and whatever does not end as VT_I4 counts as 0.
    return converted.vt == VT_I4 ? converted.lVal : 0;
}

int32_t intProperty(IDispatch* object, DISPID id) {
    platform::com::Variant value;
    if (!object || FAILED(platform::com::invokeByDispid(object, id, DISPATCH_PROPERTYGET, {}, &value))) {
        return 0;
    }
    return eventInt(&value);
}

bool dateTimeProperty(IDispatch* object, DISPID id, DateTime& out) {
    platform::com::Variant value;
    // Every failing path leaves before out is written, so the caller's value is kept when the
    // answer is false.
    if (!object || FAILED(platform::com::invokeByDispid(object, id, DISPATCH_PROPERTYGET, {}, &value)) ||
        value.vt != VT_DATE) {
        return false;
    }
    const platform::com::DateParts parts = platform::com::dateToParts(value.date);
    out = DateTime(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second, 0);
    return true;
}

} // namespace MainWindowUtilities
