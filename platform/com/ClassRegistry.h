#pragma once

#include <optional>
#include <string>

#include "platform/com/Unknown.h"
#include "platform/sys/RegistryStore.h"

struct IClassFactory;

namespace platform::com {

// What a library records for one of its classes.
struct ClassRegistration {
    CLSID clsid;
    std::string typeName;
    std::string library;          // the shared library's path
    std::string threadingModel;   // "Apartment", ...
    std::string progId;           // "" for none
    std::optional<IID> typeLibrary;
    std::string typeLibraryVersion;  // "1.0"
    std::optional<GUID> appId;
    std::optional<uint32_t> miscStatus;
    // The ProgID without its version, whose CurVer names progId; "" for none.
    std::string versionIndependentProgId{};
    bool programmable = false;    // scriptable: the "Programmable" key
};

// The class registry of the user, in the registry store under "Software\Classes": CLSID to library
// and threading model, ProgID to CLSID and back, type libraries and AppIDs.
class ClassRegistry {
public:
    ClassRegistry() = default;
    explicit ClassRegistry(platform::sys::RegistryStore store) : _store(std::move(store)) {}

    bool registerClass(const ClassRegistration& registration);
    // Removes the class key, the ProgID key that names it and its version-independent ProgID.
    bool unregisterClass(const CLSID& clsid, const std::string& progId);
    bool registerTypeLibrary(const GUID& libid, const std::string& version, const std::string& name, const std::string& library);
    bool unregisterTypeLibrary(const GUID& libid, const std::string& version);
    bool registerAppId(const GUID& appId, const std::string& name);
    bool unregisterAppId(const GUID& appId);

    std::optional<CLSID> clsidFromProgId(const std::string& progId) const;
    std::optional<std::string> progIdFromClsid(const CLSID& clsid) const;
    std::optional<std::string> library(const CLSID& clsid) const;
    std::optional<std::string> value(const std::string& key, const std::string& name = "") const;

    static std::string classKey(const CLSID& clsid);

private:
    platform::sys::RegistryStore _store;
};

} // namespace platform::com

// The class object of a registered class: its library is loaded (and kept) and asked for the factory.
// REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND when its library does not
// load, CO_E_ERRORINDLL when the library has no DllGetClassObject.
HRESULT CoGetClassObject(REFCLSID clsid, REFIID iid, void** object);
// No marshalling: the object runs on the caller's thread. Only in-process servers exist.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, uint32_t context, REFIID iid, void** object);
HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid);
constexpr uint32_t CLSCTX_INPROC_SERVER = 1;

using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using DllRegisterFunction = HRESULT (*)();
