/*
 * Keeps COM class data in the registry store and turns it into live objects. Registration writes
 * keys under Software\Classes, where a ProgID key leads to a CLSID and the CLSID key to a library
 * path. CLSIDFromProgID walks the first step; CoCreateInstance goes through CoGetClassObject,
 * which looks up the path, loads the library once per process and calls its DllGetClassObject for
 * a factory. CoGetClassObject and CLSIDFromProgID each use a default-constructed ClassRegistry,
 * not one that a caller set up with its own store.
 */
#include "platform/com/ClassRegistry.h"

#include <dlfcn.h>
#include <map>
#include <mutex>

#include "platform/com/Bstr.h"
#include "platform/com/ClassFactory.h"

namespace platform::com {

namespace {
const std::string kClasses = "Software\\Classes";
}

std::string ClassRegistry::classKey(const CLSID& clsid) {
    return kClasses + "\\CLSID\\" + guidText(clsid);
}

// The && chains and the ok checks stop at the first failed write; what was written before it stays
// in the store. Optional parts are skipped, not written empty, when their field is unset.
bool ClassRegistry::registerClass(const ClassRegistration& r) {
    std::string key = classKey(r.clsid);
    bool ok = _store.setValue(key, "", r.typeName) &&
              _store.setValue(key + "\\InprocServer32", "", r.library) &&
              _store.setValue(key + "\\InprocServer32", "ThreadingModel", r.threadingModel);
    if (ok && !r.progId.empty()) {
        ok = _store.setValue(key + "\\ProgID", "", r.progId) && _store.setValue(kClasses + "\\" + r.progId, "", r.typeName) &&
             _store.setValue(kClasses + "\\" + r.progId + "\\CLSID", "", guidText(r.clsid));
    }
    if (ok && !r.versionIndependentProgId.empty()) {
        const std::string& name = r.versionIndependentProgId;
        ok = _store.setValue(key + "\\VersionIndependentProgID", "", name) &&
             _store.setValue(kClasses + "\\" + name, "", r.typeName) &&
             _store.setValue(kClasses + "\\" + name + "\\CLSID", "", guidText(r.clsid)) &&
             _store.setValue(kClasses + "\\" + name + "\\CurVer", "", r.progId);
    }
    if (ok && r.programmable) {
        ok = _store.setValue(key + "\\Programmable", "", "");
    }
    if (ok && r.typeLibrary) {
        ok = _store.setValue(key + "\\TypeLib", "", guidText(*r.typeLibrary)) &&
             _store.setValue(key + "\\Version", "", r.typeLibraryVersion);
    }
    if (ok && r.appId) {
        // AppID is a named value on the class key itself, while the other optional parts get
        // subkeys of their own.
        ok = _store.setValue(key, "AppID", guidText(*r.appId));
    }
    if (ok && r.miscStatus) {
        ok = _store.setValue(key + "\\MiscStatus", "", std::to_string(*r.miscStatus));
    }
    return ok;
}

bool ClassRegistry::unregisterClass(const CLSID& clsid, const std::string& progId) {
    // Must be read before the delete below, since this name is stored under the class key itself.
    auto independent = _store.value(classKey(clsid) + "\\VersionIndependentProgID", "");
    bool ok = _store.deleteTree(classKey(clsid));
    if (independent && !independent->empty()) {
        // The call stands before "&& ok" so that the delete runs even when an earlier one failed.
        ok = _store.deleteTree(kClasses + "\\" + *independent) && ok;
    }
    if (!progId.empty()) {
        ok = _store.deleteTree(kClasses + "\\" + progId) && ok;
    }
    return ok;
}

bool ClassRegistry::registerTypeLibrary(const GUID& libid, const std::string& version, const std::string& name,
                                        const std::string& library) {
    std::string key = kClasses + "\\TypeLib\\" + guidText(libid) + "\\" + version;
    return _store.setValue(key, "", name) && _store.setValue(key + "\\0\\linux", "", library);
}

bool ClassRegistry::unregisterTypeLibrary(const GUID& libid, const std::string& version) {
    std::string key = kClasses + "\\TypeLib\\" + guidText(libid);
    bool ok = _store.deleteTree(key + "\\" + version);
    // The id's key is shared by its versions: removing 1.0 while 1.1 is registered leaves it, and
    // removing the last one takes it too.
    if (ok && _store.subKeys(key).empty()) {
        ok = _store.deleteTree(key);
    }
    return ok;
}

bool ClassRegistry::registerAppId(const GUID& appId, const std::string& name) {
    return _store.setValue(kClasses + "\\AppID\\" + guidText(appId), "", name);
}

bool ClassRegistry::unregisterAppId(const GUID& appId) {
    return _store.deleteTree(kClasses + "\\AppID\\" + guidText(appId));
}

std::optional<CLSID> ClassRegistry::clsidFromProgId(const std::string& progId) const {
    auto text = _store.value(kClasses + "\\" + progId + "\\CLSID", "");
    CLSID clsid{};
    // A missing key and text that is not a GUID look the same to the caller.
    if (!text || !parseGuid(*text, clsid)) return std::nullopt;
    return clsid;
}

std::optional<std::string> ClassRegistry::progIdFromClsid(const CLSID& clsid) const {
    return _store.value(classKey(clsid) + "\\ProgID", "");
}

std::optional<std::string> ClassRegistry::library(const CLSID& clsid) const {
    return _store.value(classKey(clsid) + "\\InprocServer32", "");
}

std::optional<std::string> ClassRegistry::value(const std::string& key, const std::string& name) const {
    return _store.value(key, name);
}

} // namespace platform::com

namespace {

// Loaded libraries stay loaded for the life of the process.
void* loadLibrary(const std::string& path) {
    static std::mutex lock;
    static std::map<std::string, void*> loaded;
    std::lock_guard guard(lock);
    if (auto found = loaded.find(path); found != loaded.end()) return found->second;
    // RTLD_NOW makes unresolved functions fail here, as a null handle, not at a later call;
    // RTLD_LOCAL keeps each library's exports, such as DllGetClassObject, out of the others'
    // symbol lookup.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A failed load is not remembered, so a later request tries the path again.
    if (handle) loaded[path] = handle;
    return handle;
}

} // namespace

HRESULT CoGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto library = platform::com::ClassRegistry().library(clsid);
    if (!library) return REGDB_E_CLASSNOTREG;
    void* handle = loadLibrary(*library);
    if (!handle) return CO_E_DLLNOTFOUND;
    auto entry = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(handle, "DllGetClassObject"));
    if (!entry) return CO_E_ERRORINDLL;
    return entry(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, uint32_t, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, platform::com::IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, iid, object);
    // The factory is needed for one object only; its reference is dropped whether or not the
    // creation worked.
    factory->Release();
    return hr;
}

HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid) {
    if (!progId || !clsid) return E_INVALIDARG;
    std::wstring wide = platform::com::fromUtf16(progId, std::char_traits<char16_t>::length(progId));
    std::string narrow(wide.begin(), wide.end());
    auto found = platform::com::ClassRegistry().clsidFromProgId(narrow);
    if (!found) return CO_E_CLASSSTRING;
    *clsid = *found;
    return S_OK;
}
