#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/com/ClassRegistry.h"
#include "tests/support/TempDir.h"

using namespace platform::com;
using platform::sys::RegistryStore;

namespace {

// Every test here works in a registry of its own.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", _folder.path().c_str(), 1); }
    TempDir _folder;
};

int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(RegistryTest, KeysAreCaseInsensitiveAndTreesGoWhole) {
    RegistryStore store;
    EXPECT_EQ(store.path(), _folder.path() + "/dvr-suite/registry");
    ASSERT_TRUE(store.setValue("Software\\A", "", "a"));
    ASSERT_TRUE(store.setValue("Software\\A\\B", "name", "with = and\nnewline\\"));
    ASSERT_TRUE(store.setValue("Software\\A-B", "", "sibling"));
    EXPECT_EQ(store.value("software\\a\\b", "name"), "with = and\nnewline\\");
    EXPECT_EQ(store.subKeys("Software"), (std::vector<std::string>{"A", "A-B"}));
    EXPECT_FALSE(store.value("Software\\A", "missing"));
    ASSERT_TRUE(store.deleteTree("SOFTWARE\\A"));
    EXPECT_FALSE(store.keyExists("Software\\A"));
    EXPECT_TRUE(store.keyExists("Software\\A-B"));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kValues = 60;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            RegistryStore store;
            bool ok = true;
            for (int i = 0; i < kValues; ++i) {
                ok = store.setValue("Writer" + std::to_string(child), std::to_string(i), std::to_string(i * child)) && ok;
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    RegistryStore store;
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < kValues; ++i) {
            EXPECT_EQ(store.value("Writer" + std::to_string(child), std::to_string(i)), std::to_string(i * child));
        }
    }
}

TEST_F(RegistryTest, ClassesProgIdsAndTheirRemoval) {
    ClassRegistry registry;
    CLSID clsid = guid("{DBC0684C-77A5-41B6-A6F6-D2B4F5668654}");
    ClassRegistration r{clsid, "Test Control", "/nowhere/libTest.so", "Apartment", "TEST.Control.1",
                        guid("B0F24612-05C6-44C5-B792-0DC661476E67"), "1.0", guid("7AFD94DC-5E4B-4CBA-8F55-D78FA0C7C00C"), 0x20191};
    ASSERT_TRUE(registry.registerClass(r));
    ASSERT_TRUE(registry.registerTypeLibrary(*r.typeLibrary, "1.0", "TestLib", r.library));
    ASSERT_TRUE(registry.registerAppId(*r.appId, "Test"));
    EXPECT_EQ(registry.clsidFromProgId("test.control.1"), clsid);
    EXPECT_EQ(registry.progIdFromClsid(clsid), "TEST.Control.1");
    EXPECT_EQ(registry.value(ClassRegistry::classKey(clsid) + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(registry.value(ClassRegistry::classKey(clsid) + "\\MiscStatus"), "131473");

    // The library does not exist: the class is registered but cannot be made.
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CO_E_DLLNOTFOUND);
    EXPECT_EQ(CoCreateInstance(guid("00000000-0000-0000-0000-000000000001"), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(u"NO.Such.1", &found), CO_E_CLASSSTRING);

    ASSERT_TRUE(registry.unregisterClass(clsid, r.progId));
    ASSERT_TRUE(registry.unregisterTypeLibrary(*r.typeLibrary, "1.0"));
    ASSERT_TRUE(registry.unregisterAppId(*r.appId));
    EXPECT_TRUE(RegistryStore().subKeys("").empty());
    EXPECT_FALSE(RegistryStore().keyExists("Software"));
}

TEST_F(RegistryTest, RegsvrExitCodes) {
    const std::string regsvr = DVR_TEST_REGSVR;
    struct Case {
        std::string arguments;
        int code;
    } cases[] = {
        {"", 1},
        {"/x lib.so", 1},
        {"/s a.so b.so", 1},
        {"/s " + _folder.file("missing.so"), 3},
        {"/s " DVR_TEST_LIB_NO_ENTRY, 4},
        {"/s /u " DVR_TEST_LIB_NO_ENTRY, 4},
        {"/s " DVR_TEST_LIB_FAILING_ENTRY, 5},
        {"/u /s " DVR_TEST_LIB_FAILING_ENTRY, 5},
        // Its exit passes the sanitizers' leak check, whatever the library keeps in thread-local storage.
        {"/s " DVR_TEST_LIB_THREAD_LOCAL_ENTRY, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run(regsvr + " " + c.arguments + " 2>/dev/null"), c.code);
    }
    // A config folder that cannot be made is a set-up failure.
    std::string blocker = _folder.file("file");
    ASSERT_EQ(run("touch " + blocker), 0);
    EXPECT_EQ(run("XDG_CONFIG_HOME=" + blocker + " " + regsvr + " /s " DVR_TEST_LIB_FAILING_ENTRY), 2);
}
