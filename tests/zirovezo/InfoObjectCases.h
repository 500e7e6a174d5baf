/*
 * Supplies the table that drives the parameterized host tests, with helpers to read and compare
 * values. A property's position in its row gives both its dispatch id (position plus one) and,
 * through slotGet, its vtable slot. Order, type and the writable flag must therefore match the
 * real interface, or later properties are read through the wrong slot. sameValue judges a reading
 * against the table, and describe words it for the failure message.
 */
#pragma once

// The declared shape of every class of info objects, and the host's ways of reading a property: by
// dispatch id, and through the dual interface's vtable slot, counted from the declaration (IDispatch's
// seven slots, then one per accessor in dispid order, the getter first).
#include <ostream>
#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"

struct PropertyCase {
    const char* name;
    VARTYPE vt;
    // A writable property takes two vtable slots, getter and setter, so this flag also shifts the
    // slot of the properties after it.
    bool writable;
    platform::com::Variant initial;  // what a new object shows
    // Read-only properties have one too: the test tries to put it and expects a refusal, with the
    // initial value still in place.
    platform::com::Variant sample;   // a value of its own for a put
};

// The interface name is given separately because it does not follow from the class name:
// ComEventInfo has IEventInfo, while ComCameraInfo has IComCameraInfo. The class name also forms
// the ProgID, as in Zirovezo.ComCameraInfo.1.
struct InfoClassCase {
    const char* coclass;
    const char* interfaceName;
    const char* clsid;
    const char* iid;
    // Tells whether the class key must carry an AppID value; when false, the test expects the
    // value to be absent.
    bool withAppId;
    std::vector<PropertyCase> properties;
};

inline const std::vector<InfoClassCase>& infoClassCases() {
    using platform::com::Variant;
    // A null argument gives a VT_BSTR with a null pointer, which still has the text type, so the
    // type check in sameValue works for texts that were never set.
    auto text = [](const wchar_t* t) { Variant v; v.vt = VT_BSTR; v.bstrVal = t ? platform::com::allocBstr(t) : nullptr; return v; };
    auto i2 = Variant::i2;
    auto i4 = Variant::i4;
    auto ui4 = Variant::ui4;
    auto date = Variant::dateValue;
    auto b = [](bool on) { return Variant::boolean(on); };
    // Built on the first call and kept, so the returned reference stays valid for the tests.
    // Within a row the properties stand in dispid order. New objects show zero, false or a null
    // text, except VideoSignalType, which starts at 3, and MacAddress, which starts as a zero
    // address in text form. The SiteData sample has its top bit set, so a loss of the unsigned
    // 32-bit pattern would show.
    static const std::vector<InfoClassCase> cases = {
        {"ComConnectionInfo", "IComConnectionInfo", "82680570-D374-4C18-8C4A-D03EA42E627B",
         "B56CFC79-DFC1-49D0-BAC9-6486AA03A46E", false, {
             {"ScreenCamera", VT_I2, true, i2(0), i2(12)},
             {"SiteName", VT_BSTR, true, text(nullptr), text(L"Lobby")},
             {"NetworkAddress", VT_BSTR, true, text(nullptr), text(L"127.0.0.1")},
             {"NetworkPort", VT_I2, true, i2(0), i2(8016)},
             {"User", VT_BSTR, true, text(nullptr), text(L"admin")},
             {"Password", VT_BSTR, true, text(nullptr), text(L"s3cr\u00e9t")},
             {"EncType", VT_I2, true, i2(0), i2(2)},
             {"SiteCamera", VT_I2, true, i2(0), i2(5)},
             {"SiteID", VT_BSTR, true, text(nullptr), text(L"{0B72BF31-A276-4C24-B793-E07A4B2C899D}")},
             {"SiteData", VT_UI4, true, ui4(0), ui4(0xFEDCBA98u)},
         }},
        {"ComRemoteSystemInfo", "IComRemoteSystemInfo", "B6F6338B-BB47-498B-8895-7440392610BB",
         "10637513-D3D6-4877-AC3F-3CEC427A683C", false, {
             {"VideoSignalType", VT_I4, false, i4(3), i4(1)},
             {"MacAddress", VT_BSTR, false, text(L"00:00:00:00:00:00"), text(L"x")},
             {"CameraCount", VT_I2, false, i2(0), i2(1)},
             {"AudioCount", VT_I2, false, i2(0), i2(1)},
             {"SensorCount", VT_I2, false, i2(0), i2(1)},
             {"AlarmCount", VT_I2, false, i2(0), i2(1)},
             {"Description", VT_BSTR, false, text(nullptr), text(L"x")},
         }},
        {"ComCameraInfo", "IComCameraInfo", "1A1A9475-BD1E-4E1C-98D2-463158978B12",
         "7B06E8AB-0785-4669-9CEC-A388C780BF13", false, {
             {"Title", VT_BSTR, true, text(nullptr), text(L"Gate \u00b7 east")},
             {"Status", VT_I4, true, i4(0), i4(2)},
             {"CovertLevel", VT_I4, true, i4(0), i4(1)},
             {"PtzAvailable", VT_BOOL, true, b(false), b(true)},
             {"VoiceAvailable", VT_BOOL, true, b(false), b(true)},
             {"PtzModel", VT_I2, true, i2(0), i2(7)},
         }},
        {"ComDvrStatus", "IComDvrStatus", "1795D24C-04A2-47EC-B916-139D82F9F62B",
         "E390827C-2F27-4CFF-B64B-BABA4978DA2C", false, {
             {"Version", VT_BSTR, false, text(nullptr), text(L"x")},
             {"RecordFrom", VT_DATE, false, date(0), date(1)},
             {"RecordTo", VT_DATE, false, date(0), date(1)},
             {"ArchiveFrom", VT_DATE, false, date(0), date(1)},
             {"ArchiveTo", VT_DATE, false, date(0), date(1)},
             {"CameraCount", VT_I2, false, i2(0), i2(1)},
             {"VideoLossInfo", VT_UI4, false, ui4(0), ui4(1)},
             {"MotionInfo", VT_UI4, false, ui4(0), ui4(1)},
             {"SensorCount", VT_I2, false, i2(0), i2(1)},
             {"SensorInfo", VT_UI4, false, ui4(0), ui4(1)},
             {"TextInCount", VT_I2, false, i2(0), i2(1)},
             {"TextInInfo", VT_UI4, false, ui4(0), ui4(1)},
             {"AlarmCount", VT_I2, false, i2(0), i2(1)},
             {"AlarmInfo", VT_UI4, false, ui4(0), ui4(1)},
             {"MotionStayInfo", VT_UI4, false, ui4(0), ui4(1)},
             {"SabotageInfo", VT_UI4, false, ui4(0), ui4(1)},
         }},
        {"TimeSlice", "ITimeSlice", "65E3498B-038B-4131-8D47-1B346EEE55DF", "CC8B8133-7BD2-4807-A63A-EF1B9C1E08A2", true, {
             {"SectionID", VT_I4, false, i4(0), i4(1)},
             {"from", VT_DATE, false, date(0), date(1)},
             {"to", VT_DATE, false, date(0), date(1)},
             {"ChannelMask", VT_I4, false, i4(0), i4(1)},
         }},
        {"ComEventInfo", "IEventInfo", "A1207730-EF00-4899-B0CE-418EFC558CEC", "9E05A8B0-D169-43EC-84C8-39FCE21D9C25", false, {
             {"type", VT_I4, false, i4(0), i4(1)},
             {"Time", VT_DATE, false, date(0), date(1)},
             {"ID", VT_I4, false, i4(0), i4(1)},
             {"ChannelMask", VT_I4, false, i4(0), i4(1)},
         }},
        {"ComTextInInfo", "ITextInInfo", "DF41E0D1-7375-4DEF-8052-BDD50BD15271", "9914D83D-DB60-4707-A9E3-DAAE29CE1D6E", false, {
             {"ChannelMask", VT_I4, false, i4(0), i4(1)},
             {"Time", VT_DATE, false, date(0), date(1)},
             {"Text", VT_BSTR, false, text(nullptr), text(L"x")},
         }},
        {"ComLocalStorageInfo", "ILocalStorageInfo", "0B72BF31-A276-4C24-B793-E07A4B2C899D",
         "4CE6F340-1159-4AED-A545-7BF6E254AB67", false, {
             {"Path", VT_BSTR, false, text(nullptr), text(L"x")},
             {"type", VT_I4, false, i4(0), i4(1)},
             {"Description", VT_BSTR, false, text(nullptr), text(L"x")},
             {"from", VT_DATE, false, date(0), date(1)},
             {"to", VT_DATE, false, date(0), date(1)},
             {"Size", VT_I8, false, Variant::i8(0), Variant::i8(1)},
             {"name", VT_BSTR, false, text(nullptr), text(L"x")},
         }},
        {"ComRemoteStorageInfo", "IRemoteStorageInfo", "C7EB4690-2EB4-4271-8C5D-E97CD13C5965",
         "BCA551E0-7895-4E38-8943-3CCC0BC19D39", false, {
             {"ID", VT_BSTR, false, text(nullptr), text(L"x")},
             {"StorageType", VT_I4, false, i4(0), i4(1)},
         }},
    };
    return cases;
}

// The types must agree before the values are looked at, so a VT_I4 of 1 is not the same as a VT_I2
// of 1. Then only the bytes that belong to the type are compared. VT_UI4 falls to the default:
// equal bits give an equal lVal, even for 0xFEDCBA98. Dates are compared exactly, which suits the
// whole numbers 0 and 1 in the table.
inline bool sameValue(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) return false;
    switch (a.vt) {
    case VT_BSTR: return platform::com::bstrText(a.bstrVal) == platform::com::bstrText(b.bstrVal);
    case VT_DATE: return a.date == b.date;
    case VT_I2: case VT_BOOL: return a.iVal == b.iVal;
    case VT_I8: return a.llVal == b.llVal;
    default: return a.lVal == b.lVal;
    }
}

inline std::string describe(const VARIANT& v) {
    std::wstring text = v.vt == VT_BSTR ? platform::com::bstrText(v.bstrVal) : L"";
    return "vt " + std::to_string(v.vt) + " value " +
           (v.vt == VT_BSTR ? std::string(text.begin(), text.end())
                            : v.vt == VT_DATE ? std::to_string(v.date) : std::to_string(v.llVal));
}

// The getter of property index (dispid - 1) called through its vtable slot.
inline platform::com::Variant slotGet(IUnknown* object, const InfoClassCase& c, size_t index) {
    // Seven is three IUnknown slots plus four of IDispatch. In ComCameraInfo everything is
    // writable, so index 3 (PtzAvailable) is slot 7 + 3 * 2 = 13; in the read-only
    // ComRemoteSystemInfo index 3 is slot 10.
    size_t slot = 7;
    for (size_t i = 0; i < index; ++i) slot += c.properties[i].writable ? 2 : 1;
    // The vtable is taken from the object's first word, so the pointer must be the one obtained
    // for the class's own interface.
    void* function = (*reinterpret_cast<void***>(object))[slot];
    platform::com::Variant v;
    // A slot getter delivers a bare value without a type, so the type comes from the table; only
    // the read by dispatch id checks the type itself.
    v.vt = c.properties[index].vt;
    // A getter writes only as many bytes as its type has, two for VT_I2, so the rest is cleared
    // beforehand.
    v.llVal = 0;
    // The members of the union share one address, so this pointer serves a getter of each type in
    // the table. The object goes first, as the hidden this argument.
    HRESULT hr = reinterpret_cast<HRESULT (*)(IUnknown*, void*)>(function)(object, &v.llVal);
    // No row has VT_ERROR, so a failed getter can never compare equal to an expected value.
    if (FAILED(hr)) v.vt = VT_ERROR;
    return v;
}

// gtest finds this by argument type and uses it to show the parameter by its class name instead of
// as raw bytes.
inline void PrintTo(const InfoClassCase& c, std::ostream* out) {
    *out << c.coclass;
}
