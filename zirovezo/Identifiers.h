/*
 * Fixes the identifiers under which the control, its property page, its interfaces and its type
 * library are registered and looked up. One preprocessor symbol picks a whole set at compile time,
 * while the names, version and status bits at the end are shared by both sets.
 */
#pragma once

#include "platform/com/Types.h"

// The registration identifiers of the two builds of the control library (ZIROVEZO_SECOND_BUILD
// selects the second).
namespace zirovezo {

#ifdef ZIROVEZO_SECOND_BUILD
// Every GUID in this set differs from its counterpart in the other, so registering one build does
// not overwrite the other's keys.
inline const CLSID kControlClsid = platform::com::guid("54F9753E-743B-4367-B35A-69C8F6048C21");
inline constexpr const char* kControlProgId = "ZIROVEZO.ZirovezoCtrl2.1";
inline const GUID kTypeLibraryId = platform::com::guid("5119FBBB-DCD4-4952-9D09-5AEE38B273C6");
inline const IID kDispatchIid = platform::com::guid("30156050-7562-43FE-85BC-001EB17CA3E2");
inline const IID kEventIid = platform::com::guid("AADD0F61-E2B5-4C1C-A27D-EA151ED515F5");
// The two AppIDs differ only in their last two digits, 06 here and 0C in the other set.
inline const GUID kAppId = platform::com::guid("7AFD94DC-5E4B-4CBA-8F55-D78FA0C7C006");
inline const CLSID kPropPageClsid = platform::com::guid("94315BCC-CC6D-47A0-9BD5-C149F648514D");
inline constexpr const char* kPropPageProgId = "";  // the second build's page has no ProgID
#else
inline const CLSID kControlClsid = platform::com::guid("DBC0684C-77A5-41B6-A6F6-D2B4F5668654");
inline constexpr const char* kControlProgId = "ZIROVEZO.ZirovezoCtrl.1";
// InfoObject.cpp writes out this same value as the library of the info interfaces for both builds,
// so the two must change together.
inline const GUID kTypeLibraryId = platform::com::guid("B0F24612-05C6-44C5-B792-0DC661476E67");
inline const IID kDispatchIid = platform::com::guid("5CA2AC9A-509E-4BE7-9D59-EB1D46A32B8E");
inline const IID kEventIid = platform::com::guid("1B563945-F865-4C8C-B350-2871377FEFD3");
inline const GUID kAppId = platform::com::guid("7AFD94DC-5E4B-4CBA-8F55-D78FA0C7C00C");
inline const CLSID kPropPageClsid = platform::com::guid("0E740373-699B-423D-A3C0-D1AA1F9E3136");
inline constexpr const char* kPropPageProgId = "ZIROVEZO.ZirovezoPropPage.1";
#endif

inline constexpr const char* kTypeLibraryName = "ZirovezoLib";
inline constexpr const char* kTypeLibraryVersion = "1.0";
inline constexpr const char* kControlTypeName = "Zirovezo Control";
inline constexpr const char* kPropPageTypeName = "Zirovezo Property Page";
inline constexpr uint32_t kControlMiscStatus = 0x20191;

} // namespace zirovezo
