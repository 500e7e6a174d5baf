// A script host: registers both builds of the control library with regsvr, creates each by its ProgID and
// drives it only through IDispatch, by names from its type info.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <optional>
#include <sys/wait.h>

#include "platform/com/Bstr.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ControlSite.h"
#include "tests/support/TempDir.h"

using namespace platform::com;

namespace {

// What differs between the two builds of the library: its path and the ids it registers. The
// parameterised tests take these from here, so that one test body serves both.
struct Build {
    const char* library;
    const wchar_t* progId;
    const char* clsid;
    const char* propPage;
    const char* propPageProgId;
    const char* eventIid;
};

const Build kBuilds[] = {
    {DVR_TEST_ZIROVEZO, L"ZIROVEZO.ZirovezoCtrl.1", "{DBC0684C-77A5-41B6-A6F6-D2B4F5668654}",
     "{0E740373-699B-423D-A3C0-D1AA1F9E3136}", "ZIROVEZO.ZirovezoPropPage.1", "{1B563945-F865-4C8C-B350-2871377FEFD3}"},
    {DVR_TEST_ZIROVEZO2, L"ZIROVEZO.ZirovezoCtrl2.1", "{54F9753E-743B-4367-B35A-69C8F6048C21}",
     "{94315BCC-CC6D-47A0-9BD5-C149F648514D}", "", "{AADD0F61-E2B5-4C1C-A27D-EA151ED515F5}"},
};

// Runs the registration tool in a child process and returns its exit code, or -1 if it did not end
// normally. The child inherits this process's environment, so XDG_CONFIG_HOME has to be set before
// the call.
int regsvr(const std::string& arguments) {
    int status = std::system((std::string(DVR_TEST_REGSVR) + " /s " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One event as the host received it. The defaulted comparison covers the id and the arguments in
// order, which lets a whole list of events be compared at once.
struct Fired {
    DISPID id;
    std::vector<int32_t> args;
    bool operator==(const Fired&) const = default;
};

// One host step: a member by name, how it is called, its arguments as a script passes them, and what comes back.
struct Step {
    const char* member;
    uint16_t flags;
    std::vector<Variant> args;
    HRESULT hr;
    // Left empty, the result isn't checked. That is not the same as Variant(), which demands a
    // result of type VT_EMPTY.
    std::optional<Variant> result;
    std::vector<Fired> events;
    // ~0u means that no argument was blamed; a step that fails on an argument gives its index
    // here.
    uint32_t argumentError = ~0u;
};

constexpr uint16_t GET = DISPATCH_PROPERTYGET;
constexpr uint16_t PUT = DISPATCH_PROPERTYPUT;
constexpr uint16_t CALL = DISPATCH_METHOD | DISPATCH_PROPERTYGET;  // as script engines call methods

// The types must match before the values are looked at, so a property that returns a long where a
// short is expected fails even if the number is right. The default case reads the 32-bit member
// and so suits VT_I4 and VT_UI4, but not wider types.
bool sameValue(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) return false;
    switch (a.vt) {
    case VT_EMPTY: return true;
    case VT_BSTR: return bstrText(a.bstrVal) == bstrText(b.bstrVal);
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_I2: case VT_BOOL: return a.iVal == b.iVal;
    default: return a.lVal == b.lVal;
    }
}

// Brings short and long event arguments to one type, so that the expected events can be written as
// plain numbers.
int32_t asInt(const VARIANT& v) {
    return v.vt == VT_I2 ? v.iVal : v.lVal;
}

class ControlAutomation : public testing::TestWithParam<Build> {
protected:
    // The folder is set before regsvr runs, so that the tool and this process work with the same
    // settings. Each test has its own fixture object and with it a new folder, so registrations
    // don't carry over. A failure here is fatal and the test body is not run.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", _folder.path().c_str(), 1);
        for (const auto& build : kBuilds) ASSERT_EQ(regsvr(build.library), 0) << build.library;
    }

    // The member's dispatch id by name, as a script host finds it.
    DISPID idOf(IDispatch* control, const char* name, HRESULT* hr = nullptr) {
        // Widens character by character, which is right only for ASCII names.
        std::u16string text(name, name + std::char_traits<char>::length(name));
        const char16_t* names[] = {text.c_str()};
        DISPID id = 0;
        HRESULT result = control->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        if (hr) *hr = result;
        return id;
    }

    TempDir _folder;
};

// Walks one control through a fixed list of host steps. The event handlers are in place before
// advise(), the names are resolved once through the type info, and then each step checks the
// return code, the blamed argument, the result and the events fired.
TEST_P(ControlAutomation, DrivenByNamesFromItsTypeInfo) {
    ControlSite site;
    ASSERT_EQ(site.create(GetParam().progId), S_OK);
    std::vector<Fired> fired;
    for (DISPID event : {0x5, 0x6}) {
        // The event id is captured by value, because the loop variable is gone by the time the
        // handler runs.
        site.onEvent(event, [&fired, event](const ControlSite::EventArgs& args) {
            Fired f{event, {}};
            for (const VARIANT* arg : args) f.args.push_back(asInt(*arg));
            fired.push_back(f);
        });
    }
    ASSERT_EQ(site.advise(), S_OK);

    // Names come from the type info, which the host asks the control for.
    ComPtr<ITypeInfo> typeInfo;
    ASSERT_EQ(site.dispatch()->GetTypeInfo(0, 0, typeInfo.put()), S_OK);
    std::map<std::string, DISPID> ids;
    for (const auto& member : typeInfo->GetInterface().members) {
        ids[member.name] = idOf(site.dispatch(), member.name.c_str());
        // The id in the type info and the one from GetIDsOfNames must agree, since a host may use
        // either.
        EXPECT_EQ(ids[member.name], member.id) << member.name;
    }

    // The steps share one control, so their order matters and a new one can upset those after it.
    // Out-of-range values are often dropped with S_OK, and later steps prove it: Layout 8 is
    // refused, so the event for "1" reports 3 as the old value, and Camera 16 and -1 are refused,
    // so the event for 5 reports 0. Arguments are converted first: the text "1" works as a number,
    // "x" is a type mismatch, and 70000 overflows a short.
    const std::vector<Step> steps = {
        {"LanguageID", GET, {}, S_OK, Variant::ui4(1033), {}},
        {"LanguageID", PUT, {Variant::i4(1034)}, S_OK, {}, {}},
        {"LanguageID", GET, {}, S_OK, Variant::ui4(1033), {}},
        {"LanguageID", PUT, {Variant::text(L"31770")}, S_OK, {}, {}},
        {"LanguageID", GET, {}, S_OK, Variant::ui4(31770), {}},
        {"DateFormat", GET, {}, S_OK, Variant::i4(0), {}},
        {"DateFormat", PUT, {Variant::i2(40)}, S_OK, {}, {}},
        {"DateFormat", GET, {}, S_OK, Variant::i4(40), {}},
        {"TimeFormat", GET, {}, S_OK, Variant::i4(1), {}},
        {"AlphaBlending", PUT, {Variant::i4(256)}, S_OK, {}, {}},
        {"AlphaBlending", GET, {}, S_OK, Variant::i2(0), {}},
        {"AlphaBlending", PUT, {Variant::i4(255)}, S_OK, {}, {}},
        {"AlphaBlending", GET, {}, S_OK, Variant::i2(255), {}},
        {"MaxCameraCount", GET, {}, S_OK, Variant::i2(64), {}},
        {"MaxCameraCount", PUT, {Variant::i4(0)}, S_OK, {}, {}},
        {"MaxCameraCount", PUT, {Variant::i4(65)}, S_OK, {}, {}},
        {"MaxCameraCount", PUT, {Variant::i4(16)}, S_OK, {}, {}},
        {"MaxCameraCount", GET, {}, S_OK, Variant::i2(16), {}},
        {"Camera", GET, {}, S_OK, Variant::i2(0), {}},
        {"Camera", PUT, {Variant::i4(16)}, S_OK, {}, {}},  // MaxCameraCount itself is out of range
        {"Camera", PUT, {Variant::i4(-1)}, S_OK, {}, {}},
        {"Camera", PUT, {Variant::i4(5)}, S_OK, {}, {{0x5, {0, 5}}}},
        {"Camera", PUT, {Variant::r8(5.0)}, S_OK, {}, {}},  // the current value fires nothing
        {"Camera", GET, {}, S_OK, Variant::i2(5), {}},
        {"Camera", PUT, {Variant::text(L"x")}, DISP_E_TYPEMISMATCH, {}, {}, 0},
        {"Camera", PUT, {Variant::i4(70000)}, DISP_E_OVERFLOW, {}, {}, 0},
        {"Layout", GET, {}, S_OK, Variant::i4(3), {}},
        {"Layout", PUT, {Variant::i4(8)}, S_OK, {}, {}},
        {"Layout", PUT, {Variant::i4(3)}, S_OK, {}, {}},
        {"Layout", PUT, {Variant::text(L"1")}, S_OK, {}, {{0x6, {3, 1}}}},
        {"Layout", GET, {}, S_OK, Variant::i4(1), {}},
        {"BackgroundColor", GET, {}, S_OK, Variant::ui4(0xFF000000u), {}},
        {"BackgroundColor", PUT, {Variant::r8(4278190335.0)}, S_OK, {}, {}},
        {"BackgroundColor", GET, {}, S_OK, Variant::ui4(0xFF0000FFu), {}},
        {"DraggingBorderColor", GET, {}, S_OK, Variant::ui4(0xFF000000u), {}},
        {"AudioVolume", PUT, {Variant::i4(500)}, S_OK, {}, {}},
        {"AudioVolume", GET, {}, S_OK, Variant::i2(500), {}},  // clamped only once an audio player exists
        {"AudioMuted", GET, {}, S_OK, Variant::boolean(false), {}},
        {"AudioMuted", PUT, {Variant::i2(1)}, S_OK, {}, {}},
        {"AudioMuted", GET, {}, S_OK, Variant::boolean(true), {}},
        {"VoiceTransmission", PUT, {Variant::boolean(true)}, S_OK, {}, {}},
        {"VoiceTransmission", GET, {}, S_OK, Variant::boolean(false), {}},
        {"MessageVisible", GET, {}, S_OK, Variant::boolean(true), {}},
        {"Reconnectable", GET, {}, S_OK, Variant::boolean(false), {}},
        {"DragDroppable", GET, {}, S_OK, Variant::boolean(false), {}},
        {"AspectRatio", GET, {}, S_OK, Variant::boolean(false), {}},
        {"Hwaccel", PUT, {Variant::i4(1)}, S_OK, {}, {}},
        {"Hwaccel", GET, {}, S_OK, Variant::i2(1), {}},
        {"Init", CALL, {Variant::i4(2)}, S_OK, Variant::boolean(false), {}},
        {"Version", CALL, {}, S_OK, Variant::text(L"1.0.0.229"), {}},
        {"UploadBps", CALL, {}, S_OK, Variant::r8(0.0), {}},
        {"DownloadBps", CALL, {}, S_OK, Variant::r8(0.0), {}},
        {"Connecting", CALL, {Variant::i4(0)}, S_OK, Variant::boolean(false), {}},
        {"Connecting", CALL, {}, DISP_E_BADPARAMCOUNT, {}, {}},
        {"Connecting", CALL, {Variant::i4(0), Variant::i4(1)}, DISP_E_BADPARAMCOUNT, {}, {}},
        {"CameraDragging", CALL, {Variant::i4(1), Variant::i4(2)}, S_OK, Variant::i2(-1), {}},
        {"DragStopped", CALL, {Variant::boolean(true), Variant::i4(1), Variant::text(L"y")}, DISP_E_TYPEMISMATCH, {}, {}, 0},
        {"ShowMessage", CALL, {Variant::text(L"hello"), Variant::i4(-1)}, DISP_E_OVERFLOW, {}, {}, 0},
        {"ShowMessage", CALL, {Variant::text(L"hello"), Variant::i4(1000)}, S_OK, {}, {}},
        {"ValidateDigitalSignageFile", CALL, {Variant::text(L"a.zip")}, S_OK, Variant::i4(0), {}},
        {"GetLocalStorageInfo", CALL, {Variant::text(L"/tmp/*.strg")}, S_OK, Variant(), {}},
        {"Cleanup", CALL, {}, S_OK, {}, {}},
        {"Cleanup", PUT, {Variant::i4(1)}, DISP_E_MEMBERNOTFOUND, {}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.member << " flags " << step.flags << " with " << step.args.size() << " arguments");
        // Checked before ids[] is used below, which would add a missing name with id 0 and call
        // the wrong member.
        ASSERT_TRUE(ids.count(step.member));
        // Leaves only the events of this step for the comparison at the end, which also catches an
        // event that should not have fired.
        fired.clear();
        Variant result;
        // Starts at the "no argument" value, so a call that never reports an argument compares
        // equal to the default in Step.
        uint32_t argumentError = ~0u;
        HRESULT hr = invokeByDispid(site.dispatch(), ids[step.member], step.flags, step.args, &result, &argumentError);
        EXPECT_EQ(hr, step.hr);
        EXPECT_EQ(argumentError, step.argumentError);
        if (step.result) {
            EXPECT_TRUE(sameValue(result, *step.result)) << "vt " << result.vt;
        }
        EXPECT_EQ(fired, step.events);
    }
}

TEST_P(ControlAutomation, CallErrorsByReferenceArgumentsAndSinks) {
    ControlSite site;
    ASSERT_EQ(site.create(GetParam().progId), S_OK);
    IDispatch* control = site.dispatch();
    HRESULT hr = S_OK;
    idOf(control, "NoSuchMember", &hr);
    EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
    EXPECT_EQ(idOf(control, "layout"), 0x7);  // names are matched without regard to case
    EXPECT_EQ(invokeByDispid(control, 0xF, GET, {}), DISP_E_MEMBERNOTFOUND);
    // A property put without its named argument.
    Variant value = Variant::i4(1);
    // One argument and no named ones. A property put has to name its value argument, so Invoke is
    // called directly here to be able to leave that out.
    DISPPARAMS params{&value, nullptr, 1, 0};
    EXPECT_EQ(control->Invoke(0x7, IID_NULL, 0, PUT, &params, nullptr, nullptr, nullptr), DISP_E_PARAMNOTFOUND);

    // By-reference outs: typed references and script variants are taken; plain values are not.
    BSTR name = allocBstr(L"kept");
    // Starts at something other than 0, so that the 0 expected below shows that the call wrote to
    // it.
    int16_t port = 7;
    Variant scriptSlot;
    std::vector<Variant> outs = {Variant::i4(0),           Variant::byRef(VT_BSTR, &name), Variant::byRef(VT_VARIANT, &scriptSlot),
                                 Variant::byRef(VT_I2, &port), Variant::byRef(VT_VARIANT, &scriptSlot),
                                 Variant::byRef(VT_VARIANT, &scriptSlot), Variant::byRef(VT_VARIANT, &scriptSlot)};
    EXPECT_EQ(invokeByDispid(control, 0x12C, CALL, outs), DISP_E_TYPEMISMATCH);  // one script slot cannot be text and short
    // A script variable of its own for each out argument, so that each can take the type its
    // argument needs.
    Variant a, b, c, d;
    outs = {Variant::i4(0), Variant::byRef(VT_BSTR, &name), Variant::byRef(VT_VARIANT, &a), Variant::byRef(VT_I2, &port),
            Variant::byRef(VT_VARIANT, &b), Variant::byRef(VT_VARIANT, &c), Variant::byRef(VT_VARIANT, &d)};
    EXPECT_EQ(invokeByDispid(control, 0x12C, CALL, outs), S_OK);
    EXPECT_EQ(bstrText(name), L"");  // a tile without a live site: empty texts and 0
    EXPECT_EQ(port, 0);
    uint32_t argumentError = 0;
    outs[1] = Variant::text(L"not a reference");
    EXPECT_EQ(invokeByDispid(control, 0x12C, CALL, outs, nullptr, &argumentError), DISP_E_TYPEMISMATCH);
    // Arguments are passed last to first: of seven, the one at index 1 from the left is at 7 - 1 -
    // 1 = 5.
    EXPECT_EQ(argumentError, 5u);  // counted in the reversed order of the call
    // The text behind the reference belongs to the caller after the call, so it is freed here.
    SysFreeString(name);

    // A sink that unadvises itself in its handler still lets the event reach the others.
    struct Sink : IDispatch, RefCounted {
        // Offers only IDispatch. Events arrive through Invoke, so the other methods can refuse.
        COM_UNKNOWN_METHODS({&IID_IDispatch, static_cast<IDispatch*>(this)})
        HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
        HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        HRESULT GetIDsOfNames(REFIID, const char16_t* const*, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
        // On its first call a sink with a connection point unadvises itself while the control is
        // still going through its sinks. The pointer is cleared afterwards so that this happens
        // once; a sink without one just counts.
        HRESULT Invoke(DISPID, REFIID, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override {
            ++calls;
            if (point) point->Unadvise(cookie);
            point = nullptr;
            return S_OK;
        }
        int calls = 0;
        // Not owned; the test's own ComPtr to the connection point keeps it alive.
        IConnectionPoint* point = nullptr;
        uint32_t cookie = 0;
    };
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, container.putVoid()), S_OK);
    ComPtr<IConnectionPoint> point;
    // The point is found by the id of the event interface itself; asking for plain IDispatch is
    // refused, even though the sinks are passed as IDispatch.
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, point.put()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(guid(GetParam().eventIid), point.put()), S_OK);
    auto leaving = ComPtr<Sink>::attach(new Sink);
    auto staying = ComPtr<Sink>::attach(new Sink);
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(leaving.get()), &leaving->cookie), S_OK);
    // Set after Advise has filled in the cookie, which the handler needs to unadvise.
    leaving->point = point.get();
    uint32_t stayingCookie = 0;
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(staying.get()), &stayingCookie), S_OK);
    // The first put reaches both sinks, and one of them leaves during it. The second reaches only
    // the other, which makes the counts 1 and 2.
    EXPECT_EQ(site.put(0x6, Variant::i4(1)), S_OK);
    EXPECT_EQ(site.put(0x6, Variant::i4(2)), S_OK);
    EXPECT_EQ(leaving->calls, 1);
    EXPECT_EQ(staying->calls, 2);
    // The cookie was used up in the handler, so a second Unadvise with it finds no connection.
    EXPECT_EQ(point->Unadvise(leaving->cookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(stayingCookie), S_OK);
}

// Checks what keeps the library loaded, then what it has written to the registry. The counts
// belong to the library as loaded in this process, so an object left over from an earlier test
// would make the first DllCanUnloadNow check fail.
TEST_P(ControlAutomation, ModuleCountsFactoriesAndRegistration) {
    const Build& build = GetParam();
    // RTLD_NOLOAD gives a handle only if the library is already in the process; otherwise it is
    // loaded by the next line. The functions looked up below then belong to the same copy, with
    // the same counts, that the class factory uses.
    void* library = dlopen(build.library, RTLD_NOW | RTLD_NOLOAD);
    if (!library) library = dlopen(build.library, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(dlsym(library, "dispatchInterfaceDescription"), nullptr);  // only the four entries are exported

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(guid(build.clsid), IID_IClassFactory, factory.putVoid()), S_OK);
    // A factory that is merely held does not keep the library loaded; a living object or a server
    // lock does.
    EXPECT_EQ(canUnload(), S_OK);
    ComPtr<IUnknown> object;
    // Any outer object that isn't null means aggregation, which the control refuses. The factory
    // is passed just because it is at hand.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.get()), IID_IUnknown, object.putVoid()),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.putVoid()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    // Dropping the last reference destroys the control, and the count must fall back at once.
    object = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
    factory->LockServer(1);
    EXPECT_EQ(canUnload(), S_FALSE);
    factory->LockServer(0);
    EXPECT_EQ(canUnload(), S_OK);

    // The property page.
    ASSERT_EQ(CoCreateInstance(guid(build.propPage), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.putVoid()), S_OK);
    ClassRegistry registry;
    EXPECT_EQ(registry.value(ClassRegistry::classKey(guid(build.propPage))), "Zirovezo Property Page");
    EXPECT_EQ(registry.progIdFromClsid(guid(build.propPage)).value_or(""), build.propPageProgId);
    EXPECT_EQ(registry.value(ClassRegistry::classKey(guid(build.clsid))), "Zirovezo Control");
    // The registry holds the flags as decimal text, so 0x20191 is stored as "131473".
    EXPECT_EQ(registry.value(ClassRegistry::classKey(guid(build.clsid)) + "\\MiscStatus"), std::to_string(0x20191));
    EXPECT_EQ(registry.value(ClassRegistry::classKey(guid(build.clsid)) + "\\InprocServer32", "ThreadingModel"), "Apartment");
    object = nullptr;
}

// The names go by position, so the order of kBuilds decides which build a test name stands for.
INSTANTIATE_TEST_SUITE_P(BothBuilds, ControlAutomation, testing::ValuesIn(kBuilds),
                         [](const auto& info) { return info.index == 0 ? "Zirovezo" : "Zirovezo2"; });

// Uses no fixture, because it has to unregister the libraries itself; it therefore sets its own
// folder and registers both first.
TEST(ControlLibraries, BothLiveInOneProcessAndUnregisterToNothing) {
    TempDir folder;
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    for (const auto& build : kBuilds) ASSERT_EQ(regsvr(build.library), 0);
    ControlSite first, second;
    ASSERT_EQ(first.create(kBuilds[0].progId), S_OK);
    ASSERT_EQ(second.create(kBuilds[1].progId), S_OK);
    // Property 0x5 is changed in the first control only. The second still reads 64, which shows
    // that the two libraries don't share state although they live in one process.
    EXPECT_EQ(first.put(0x5, Variant::i4(4)), S_OK);
    Variant value;
    EXPECT_EQ(second.get(0x5, value), S_OK);
    EXPECT_EQ(value.iVal, 64);  // each library keeps its own objects
    EXPECT_EQ(first.get(0x5, value), S_OK);
    EXPECT_EQ(value.iVal, 4);
    // Done while both controls are still alive; unregistering concerns the registry entries and
    // not objects that exist already.
    for (const auto& build : kBuilds) EXPECT_EQ(regsvr(std::string("/u ") + build.library), 0);
    platform::sys::RegistryStore store;
    // The parent keys must go as well, so that the store is as empty as before the registration.
    EXPECT_FALSE(store.keyExists("Software"));
    EXPECT_TRUE(store.subKeys("").empty());
    ControlSite third;
    // The library is still loaded, but the ProgID can no longer be turned into a class id, so
    // creation fails at that step.
    EXPECT_EQ(third.create(kBuilds[0].progId), CO_E_CLASSSTRING);
}

} // namespace
