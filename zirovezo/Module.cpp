/*
 * Gives the library its COM entry points: registration, unregistration, the unload query and the
 * class objects. They all draw on one static module object, which holds the object count and the
 * factories of the control and its property page, and on a table of the info object classes.
 * Registration and class lookup walk that same table, so a class added to it is both registered
 * and creatable.
 */
#include "zirovezo/Module.h"

#include <dlfcn.h>

#include "platform/com/ClassRegistry.h"
#include "zirovezo/ComCameraInfo.h"
#include "zirovezo/ComConnectionInfo.h"
#include "zirovezo/ComDvrStatus.h"
#include "zirovezo/ComEventInfo.h"
#include "zirovezo/ComLocalStorageInfo.h"
#include "zirovezo/ComRemoteStorageInfo.h"
#include "zirovezo/ComRemoteSystemInfo.h"
#include "zirovezo/ComTextInInfo.h"
#include "zirovezo/ComTimeSlice.h"
#include "zirovezo/Identifiers.h"
#include "zirovezo/ZirovezoCtrl.h"
#include "zirovezo/ZirovezoPropPage.h"

ZirovezoModule::ZirovezoModule()
    : controlFactory(count, [this] { return static_cast<IDispatch*>(new ZirovezoCtrl(count)); }),
      propPageFactory(count, [this] { return static_cast<IUnknown*>(new ZirovezoPropPage(count)); }),
      fallbackSiteId("DD729CB6-D846-4119-B0CB-FD1234494C6A") {}

namespace {
ZirovezoModule theModule;
} // namespace

ZirovezoModule& zirovezoModule() {
    return theModule;
}

std::vector<InfoObjectClass>& infoObjectClasses() {
    platform::com::ModuleCount& count = zirovezoModule().count;
    // Built on the first call and kept for the life of the library, so the factories handed out
    // from it stay valid between calls. The module's count is fetched first, as each entry is made
    // with it.
    static std::vector<InfoObjectClass> classes = {
        ComConnectionInfo::objectClass(count),
        ComRemoteSystemInfo::objectClass(count),
        ComCameraInfo::objectClass(count),
        ComDvrStatus::objectClass(count),
        ComTimeSlice::objectClass(count),
        ComEventInfo::objectClass(count),
        ComTextInInfo::objectClass(count),
        ComLocalStorageInfo::objectClass(count),
        ComRemoteStorageInfo::objectClass(count),
    };
    return classes;
}

namespace {

std::string libraryPath() {
    Dl_info info{};
    // dladdr finds the loaded library that contains the given address; a function of this library
    // therefore yields its own path, wherever it was loaded from. The result is empty when the
    // lookup fails.
    if (::dladdr(reinterpret_cast<void*>(&zirovezoModule), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

// The four steps, in order, each stopping the run with its code; nothing is rolled back.
HRESULT updateRegistry(bool install) {
    // Removal runs in the same order as installation, not in reverse. The result tells how far the
    // run came: E_FAIL for the application id or an info class, SELFREG_E_TYPELIB for the type
    // library, SELFREG_E_CLASS for the control or its property page.
    platform::com::ClassRegistry registry;
    std::string library = libraryPath();
    bool ok = install ? registry.registerAppId(zirovezo::kAppId, "Zirovezo") : registry.unregisterAppId(zirovezo::kAppId);
    if (!ok) return E_FAIL;
    for (const auto& info : infoObjectClasses()) {
        if (!registerInfoClass(*info.identity, install, library, zirovezo::kAppId)) return E_FAIL;
    }
    ok = install ? registry.registerTypeLibrary(zirovezo::kTypeLibraryId, zirovezo::kTypeLibraryVersion,
                                                zirovezo::kTypeLibraryName, library)
                 : registry.unregisterTypeLibrary(zirovezo::kTypeLibraryId, zirovezo::kTypeLibraryVersion);
    if (!ok) return SELFREG_E_TYPELIB;
    if (install) {
        // The && stops at the first failure, so the property page is not registered when the
        // control could not be. The page is registered without a type library or misc status.
        ok = registry.registerClass({zirovezo::kControlClsid, zirovezo::kControlTypeName, library, "Apartment",
                                     zirovezo::kControlProgId, zirovezo::kTypeLibraryId, zirovezo::kTypeLibraryVersion,
                                     std::nullopt, zirovezo::kControlMiscStatus}) &&
             registry.registerClass({zirovezo::kPropPageClsid, zirovezo::kPropPageTypeName, library, "Apartment",
                                     zirovezo::kPropPageProgId, std::nullopt, "", std::nullopt, std::nullopt});
    } else {
        ok = registry.unregisterClass(zirovezo::kControlClsid, zirovezo::kControlProgId) &&
             registry.unregisterClass(zirovezo::kPropPageClsid, zirovezo::kPropPageProgId);
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    return updateRegistry(true);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    return updateRegistry(false);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    // S_FALSE keeps the library loaded while an object or a server lock is counted.
    return zirovezoModule().count.value() <= 0 ? S_OK : S_FALSE;
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    // The out pointer is cleared before the lookup, so a caller that asks for an unknown class
    // gets null together with CLASS_E_CLASSNOTAVAILABLE.
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const auto& info : infoObjectClasses()) {
        // The factory's QueryInterface decides whether iid is supported, and its result goes to
        // the caller unchanged.
        if (info.identity->clsid == clsid) return info.factory->QueryInterface(iid, object);
    }
    ZirovezoModule& module = zirovezoModule();
    if (clsid == zirovezo::kControlClsid) return module.controlFactory.QueryInterface(iid, object);
    if (clsid == zirovezo::kPropPageClsid) return module.propPageFactory.QueryInterface(iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}
}
