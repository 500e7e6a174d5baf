/*
 * Turns a class's identity and property list into what COM needs to know of it: the registry
 * entries that let a host create it by name or id, and the interface description that dispatch
 * works from. Both are derived from the same identity, so names and ids stay in step.
 */
#include "zirovezo/InfoObject.h"


namespace {
// The type library that declares the info interfaces, the same in both builds.
const GUID kInfoTypeLibrary = platform::com::guid("B0F24612-05C6-44C5-B792-0DC661476E67");
} // namespace

bool registerInfoClass(const InfoClassIdentity& identity, bool install, const std::string& library, const GUID& appId) {
    platform::com::ClassRegistry registry;
    std::string independent = std::string("Zirovezo.") + identity.coclass;
    std::string progId = independent + ".1";
    // Removal needs only the class id and the versioned ProgID, which is built the same way as for
    // installing.
    if (!install) return registry.unregisterClass(identity.clsid, progId);
    platform::com::ClassRegistration registration{.clsid = identity.clsid,
                                                  .typeName = std::string(identity.coclass) + " Class",
                                                  .library = library,
                                                  .threadingModel = "Apartment",
                                                  .progId = progId,
                                                  .typeLibrary = kInfoTypeLibrary,
                                                  .typeLibraryVersion = "1.0",
                                                  .appId = identity.withAppId ? std::optional<GUID>(appId) : std::nullopt,
                                                  .miscStatus = std::nullopt,
                                                  .versionIndependentProgId = independent,
                                                  .programmable = true};
    return registry.registerClass(registration);
}

platform::com::InterfaceDescription infoInterfaceDescription(
    const InfoClassIdentity& identity, const std::vector<std::pair<const char*, const char*>>& properties) {
    platform::com::InterfaceDescription description{identity.interfaceName, identity.iid, {}};
    // Ids must run from 1 without gaps in list order, because InfoObject::invokeMember() finds the
    // property at id - 1: the third property gets id 3 and is read back at index 2.
    DISPID id = 1;
    for (const auto& [name, type] : properties) description.members.push_back(platform::com::property(id++, name, type));
    return description;
}
