// The info objects as a host meets them: registered by regsvr, found by ProgID, created by class id
// from the control library, and driven by dispatch id and through their dual interfaces' slots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <optional>
#include <sys/wait.h>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/sys/RegistryStore.h"
#include "tests/support/TempDir.h"
#include "tests/zirovezo/InfoObjectCases.h"
#include "zirovezo/ComEventInfo.h"

using namespace platform::com;

namespace {

// Gives the exit code of the tool, or -1 when the child did not end by a normal exit, so a crash
// also fails the comparison with 0.
int regsvr(const std::string& arguments) {
    int status = std::system((std::string(DVR_TEST_REGSVR) + " /s " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kClasses = "Software\\Classes\\";

// gtest makes a new fixture for each test and class, so each one starts with its own folder and a
// fresh registration. That is why a test may unregister the library without disturbing the next.
class InfoObjectHost : public testing::TestWithParam<InfoClassCase> {
protected:
    void SetUp() override {
        // Has to come before regsvr, whose child process inherits the environment. The test
        // process then looks up the classes under the same setting.
        setenv("XDG_CONFIG_HOME", _folder.path().c_str(), 1);
        ASSERT_EQ(regsvr(DVR_TEST_ZIROVEZO), 0);
    }

    // Asks for the class's own interface at once, not for IDispatch. slotGet counts slots from
    // that interface's vtable, so it needs exactly this pointer.
    ComPtr<IDispatch> create(const InfoClassCase& c) {
        ComPtr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(guid(c.clsid), nullptr, CLSCTX_INPROC_SERVER, guid(c.iid), object.putVoid()), S_OK);
        return object;
    }

    TempDir _folder;
};

// Widens byte by byte, which is right only for ASCII; the ProgIDs and member names passed here
// are.
std::u16string u16(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

TEST_P(InfoObjectHost, RegisteredUnderBothProgIdsAsAScriptableApartmentClass) {
    const InfoClassCase& c = GetParam();
    platform::sys::RegistryStore store;
    std::string classKey = kClasses + "CLSID\\" + guidText(guid(c.clsid));
    std::string progId = std::string("Zirovezo.") + c.coclass + ".1";
    std::string independent = std::string("Zirovezo.") + c.coclass;
    EXPECT_EQ(store.value(classKey, ""), std::string(c.coclass) + " Class");
    EXPECT_EQ(store.value(classKey + "\\InprocServer32", ""), DVR_TEST_ZIROVEZO);
    EXPECT_EQ(store.value(classKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_TRUE(store.keyExists(classKey + "\\Programmable"));
    EXPECT_EQ(store.value(classKey + "\\TypeLib", ""), "{B0F24612-05C6-44C5-B792-0DC661476E67}");
    EXPECT_EQ(store.value(classKey + "\\ProgID", ""), progId);
    EXPECT_EQ(store.value(classKey + "\\VersionIndependentProgID", ""), independent);
    EXPECT_EQ(store.value(kClasses + independent + "\\CurVer", ""), progId);
    // An absent value must be absent, not empty: it is compared with nullopt. TimeSlice is the one
    // row that expects an AppID.
    EXPECT_EQ(store.value(classKey, "AppID"),
              c.withAppId ? std::optional<std::string>("{7AFD94DC-5E4B-4CBA-8F55-D78FA0C7C00C}") : std::nullopt);
    for (const std::string& name : {progId, independent}) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(u16(name).c_str(), &found), S_OK) << name;
        EXPECT_EQ(found, guid(c.clsid)) << name;
    }

    // The same store is asked again after another process has changed the registry, so its answers
    // must reflect the current content.
    ASSERT_EQ(regsvr("/u " + std::string(DVR_TEST_ZIROVEZO)), 0);
    EXPECT_FALSE(store.keyExists(classKey));
    EXPECT_FALSE(store.keyExists(kClasses + progId));
    EXPECT_FALSE(store.keyExists(kClasses + independent));
}

TEST_P(InfoObjectHost, TypeInfoDeclaresThePropertiesInDispidOrder) {
    const InfoClassCase& c = GetParam();
    ComPtr<IDispatch> object = create(c);
    ASSERT_TRUE(object);
    ComPtr<ITypeInfo> typeInfo;
    ASSERT_EQ(object->GetTypeInfo(0, 0, typeInfo.put()), S_OK);
    const InterfaceDescription& described = typeInfo->GetInterface();
    EXPECT_EQ(described.name, c.interfaceName);
    EXPECT_EQ(described.iid, guid(c.iid));
    // Fatal, because the loop uses one index for both lists and would run past the end of a
    // shorter member list.
    ASSERT_EQ(described.members.size(), c.properties.size());
    for (size_t i = 0; i < c.properties.size(); ++i) {
        const MemberDescription& member = described.members[i];
        EXPECT_EQ(member.id, DISPID(i + 1));
        EXPECT_EQ(member.name, c.properties[i].name);
        EXPECT_EQ(member.kind, MemberKind::Property);
        EXPECT_EQ(member.vt, c.properties[i].vt) << member.name;
        // A script finds the member by its name in any case.
        std::u16string upper = u16(member.name);
        // Only the letters a to z are raised, so SiteName is looked up as SITENAME.
        for (auto& ch : upper) ch = (ch >= u'a' && ch <= u'z') ? char16_t(ch - 32) : ch;
        const char16_t* names[] = {upper.c_str()};
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, member.id);
    }
    // The object answers its own interface, IDispatch and IUnknown with one identity.
    ComPtr<IUnknown> unknown, again;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, unknown.putVoid()), S_OK);
    ComPtr<IDispatch> viaDispatch;
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, viaDispatch.putVoid()), S_OK);
    ASSERT_EQ(viaDispatch->QueryInterface(IID_IUnknown, again.putVoid()), S_OK);
    // COM lets a host tell objects apart by their IUnknown pointer, so it must be the same
    // whichever interface it was asked through.
    EXPECT_EQ(unknown.get(), again.get());
    void* other = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
}

TEST_P(InfoObjectHost, NewObjectsHoldTheirInitialValuesAndPutsReachTheSlots) {
    const InfoClassCase& c = GetParam();
    ComPtr<IDispatch> object = create(c);
    ASSERT_TRUE(object);
    // Reads all initial values before the first put, by dispatch id and by slot, since the puts
    // below change the object.
    for (size_t i = 0; i < c.properties.size(); ++i) {
        const PropertyCase& p = c.properties[i];
        Variant got;
        ASSERT_EQ(invokeByDispid(object.get(), DISPID(i + 1), DISPATCH_PROPERTYGET, {}, &got), S_OK) << p.name;
        EXPECT_TRUE(sameValue(got, p.initial)) << p.name << ": " << describe(got);
        EXPECT_TRUE(sameValue(slotGet(object.get(), c, i), p.initial)) << p.name;
    }
    // All puts are made before anything is read back, so one that spills into another property is
    // caught. If the put of SiteCamera also reached EncType, the last loop would find 5 there
    // instead of 2.
    for (size_t i = 0; i < c.properties.size(); ++i) {
        const PropertyCase& p = c.properties[i];
        HRESULT hr = invokeByDispid(object.get(), DISPID(i + 1), DISPATCH_PROPERTYPUT, {p.sample});
        // A read-only property refuses the put as if the member did not exist, and must still show
        // its initial value in the last loop.
        if (!p.writable) {
            EXPECT_EQ(hr, DISP_E_MEMBERNOTFOUND) << p.name;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << p.name;
    }
    // Every put landed in its own property: read back by dispid and through the interface's slots.
    for (size_t i = 0; i < c.properties.size(); ++i) {
        const PropertyCase& p = c.properties[i];
        const Variant& expected = p.writable ? p.sample : p.initial;
        Variant got;
        ASSERT_EQ(invokeByDispid(object.get(), DISPID(i + 1), DISPATCH_PROPERTYGET, {}, &got), S_OK);
        EXPECT_TRUE(sameValue(got, expected)) << p.name << ": " << describe(got);
        EXPECT_TRUE(sameValue(slotGet(object.get(), c, i), expected)) << p.name;
    }
    // One past the last dispatch id, for example 5 for the four properties of TimeSlice.
    EXPECT_EQ(invokeByDispid(object.get(), DISPID(c.properties.size() + 1), DISPATCH_PROPERTYGET, {}),
              DISP_E_MEMBERNOTFOUND);
}

// gtest accepts only letters, digits and underscores in these names and needs them to be unique;
// the class names meet both conditions.
INSTANTIATE_TEST_SUITE_P(Classes, InfoObjectHost, testing::ValuesIn(infoClassCases()),
                         [](const testing::TestParamInfo<InfoClassCase>& info) { return std::string(info.param.coclass); });

TEST(InfoObjectModule, LivingObjectsAndLocksKeepTheLibraryAndForeignClassesAreRefused) {
    TempDir folder;
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    ASSERT_EQ(regsvr(DVR_TEST_ZIROVEZO), 0);
    const InfoClassCase& c = infoClassCases().front();
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(guid(c.clsid), IID_IClassFactory, factory.putVoid()), S_OK);
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so the question goes to
    // the instance that made the factory, with its live counts. The handle is a further reference,
    // paired with dlclose at the end.
    void* library = ::dlopen(DVR_TEST_ZIROVEZO, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(::dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    // The factory is still held here, so a factory alone does not keep the library; an object or a
    // lock does.
    ASSERT_EQ(canUnload(), S_OK);

    ComPtr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.putVoid()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    object = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
    ASSERT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    ASSERT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(canUnload(), S_OK);

    // No aggregation; an interface the class does not have gives no object.
    void* none = reinterpret_cast<void*>(1);
    // Any non-null outer object serves to ask for aggregation, so the factory itself is passed.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.get()), IID_IUnknown, &none), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &none), E_NOINTERFACE);
    // The pointer started as 1, so a failed creation must have cleared it.
    EXPECT_EQ(none, nullptr);
    // The two failed creations must leave no count behind, or the library could never be unloaded.
    EXPECT_EQ(canUnload(), S_OK);
    ::dlclose(library);
}

// The control makes the list items through the class registry, as a host would, and fills them itself.
TEST(InfoObjectModule, ItemsMadeByClassIdOnceRegistered) {
    TempDir folder;
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    // The folder is new and nothing is registered in it yet, so the class id cannot be resolved
    // and no item comes back.
    EXPECT_FALSE(ComEventInfo::createByClassId());
    ASSERT_EQ(regsvr(DVR_TEST_ZIROVEZO), 0);
    ComPtr<ComEventInfo> item = ComEventInfo::createByClassId();
    ASSERT_TRUE(item);
    EventEntry entry;
    // A single known bit, which the type property shows unchanged.
    entry.kind = 16;
    item->set(entry);
    Variant type;
    ASSERT_EQ(invokeByDispid(static_cast<IDispatch*>(item.get()), 1, DISPATCH_PROPERTYGET, {}, &type), S_OK);
    EXPECT_EQ(type.lVal, 16);
}

} // namespace
