/*
 * Gives the host read-only COM access to the description of one local storage, which the control
 * fills through the setters in the header. Text properties share one helper that softens a failed
 * copy, while the others are returned directly or converted to a DATE on reading.
 */
#include "zirovezo/ComLocalStorageInfo.h"
#include "platform/com/VariantDate.h"

const InfoClassIdentity& ComLocalStorageInfo::identity() {
    static const InfoClassIdentity identity{"ComLocalStorageInfo", "ILocalStorageInfo",
                                            zirovezo::CLSID_ComLocalStorageInfo, zirovezo::IID_ILocalStorageInfo, false};
    return identity;
}

const std::vector<InfoProperty<ILocalStorageInfo>>& ComLocalStorageInfo::properties() {
    using I = ILocalStorageInfo;
    // No row has a putter, so the values can be changed only through the C++ setters.
    static const std::vector<InfoProperty<I>> properties = {
        {"Path", "BSTR", accessProperty<&I::get_Path>},
        {"type", "zrvLocalStorageType", accessProperty<&I::get_type>},
        {"Description", "BSTR", accessProperty<&I::get_Description>},
        {"from", "DATE", accessProperty<&I::get_from>},
        {"to", "DATE", accessProperty<&I::get_to>},
        {"Size", "int64", accessProperty<&I::get_Size>},
        {"name", "BSTR", accessProperty<&I::get_name>},
    };
    return properties;
}

HRESULT ComLocalStorageInfo::textOf(const BstrField& field, BSTR* value) {
    HRESULT hr = field.copyTo(value);
    // Only E_OUTOFMEMORY becomes success; any other failure code reaches the caller unchanged. A
    // caller that sees S_OK must therefore still allow for a null text.
    return hr == E_OUTOFMEMORY ? S_OK : hr;
}

HRESULT ComLocalStorageInfo::get_Path(BSTR* value) { return textOf(_path, value); }
HRESULT ComLocalStorageInfo::get_type(int32_t* value) { return giveValue(value, _type); }
HRESULT ComLocalStorageInfo::get_Description(BSTR* value) { return textOf(_description, value); }
HRESULT ComLocalStorageInfo::get_from(DATE* value) { return giveValue(value, platform::com::toVariantDate(_from)); }
HRESULT ComLocalStorageInfo::get_to(DATE* value) { return giveValue(value, platform::com::toVariantDate(_to)); }
// Kept in 64 bits from field to property, so sizes beyond 4 GB are not cut.
HRESULT ComLocalStorageInfo::get_Size(int64_t* value) { return giveValue(value, _size); }
HRESULT ComLocalStorageInfo::get_name(BSTR* value) { return textOf(_name, value); }
