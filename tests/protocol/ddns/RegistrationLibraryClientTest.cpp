/*
 * Checks the clients that work through a registration library, replaced here by a fake that
 * records its calls as text and can be told what to answer. The tests compare the order and
 * arguments of those calls, and how the library's result numbers become DdnsException codes. The
 * fake's record and answers are shared by the whole program, so they are reset at the start of
 * each test and wherever a test needs a clean record. Nothing goes to the scripted server, since
 * the hosts come from a separate provider table.
 */
#include <gtest/gtest.h>

#include "DdnsFixture.h"
#include "protocol/ddns/RegistrationLibraryClient.h"
#include "support/ddns/FakeZudozivu.h"

namespace {

class RegistrationLibraryTest : public DdnsTest {
protected:
    RegistrationLibraryTest() {
        fake_zudozivu::reset();
        // The second host has a port, to show what the clients do with it.
        std::ofstream(dir.file("providers.ini")) << "[DDNS]\nHost2=trevolo.example\nHost5=olbarin.example:81\n";
        providers = std::make_unique<ProviderTable>(dir.file("providers.ini"));
    }

    // Takes the common base, so that the Trevolo and Olbarin clients share it.
    int32_t update(Zudozivu& client, const char* hostname = "cam01") {
        return ddnsCode([&] {
            EXPECT_TRUE(client.update("NVR-16", "2.1", "alice", "s3cret", hostname, "198.51.100.20", 9000, 8080,
                                      false, resultHostname, resultIpAddress));
        });
    }

    std::unique_ptr<ProviderTable> providers;
    char resultHostname[65] = {};
    char resultIpAddress[16] = {};
};

} // namespace

TEST_F(RegistrationLibraryTest, UpdateDrivesTheLibraryInOrder) {
    TrevoloClient trevolo(*providers);
    EXPECT_EQ(update(trevolo), NO_EXCEPTION);
    // The library is set up, pointed at the server, given the account and only then told to
    // update. The ports arrive as 8080, 9000, the reverse of their order in the call to update.
    EXPECT_EQ(fake_zudozivu::calls(),
              (std::vector<std::string>{"DDNS_InitDDNSInfo(2,NVR-16,2.1,0)", "DDNS_SetDDNSServer(trevolo.example)",
                                        "DDNS_RegisterDDNSInfo(cam01,alice,s3cret,8080,9000)",
                                        "DDNS_UpdateDDNSInfo()"}));
    // The result is the full name, with the server's domain added to the device name.
    EXPECT_STREQ(resultHostname, "cam01.trevolo.example");
    EXPECT_STREQ(resultIpAddress, "198.51.100.20");

    fake_zudozivu::reset();
    fake_zudozivu::answer("DDNS_UpdateDDNSInfo", 23); // not due yet
    OlbarinClient olbarin(*providers);
    // The 70-letter name is cut to 64, which with its terminator fills the 65-byte buffer.
    EXPECT_EQ(update(olbarin, std::string(70, 'h').c_str()), NO_EXCEPTION);
    // The port 81 from the ini file is dropped before the host reaches the library.
    EXPECT_EQ(fake_zudozivu::calls()[1], "DDNS_SetDDNSServer(olbarin.example)");
    EXPECT_EQ(std::string(resultHostname), std::string(64, 'h'));
}

TEST_F(RegistrationLibraryTest, LibraryResultsMapToCodes) {
    // Besides 0, the result 23 and negative numbers count as success. Numbers without a group of
    // their own, such as 1, 12 or 400, fall back to 2.
    const struct {
        int result;
        int32_t code;
    } cases[] = {{0, NO_EXCEPTION}, {23, NO_EXCEPTION}, {-5, NO_EXCEPTION}, {2, 3},  {22, 3},  {11, 4}, {14, 4},
                 {15, 4},           {21, 4},            {16, 1},            {17, 1}, {18, 1},  {19, 1}, {20, 1},
                 {24, 1},           {1, 2},             {12, 2},            {25, 2}, {400, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(ddnsCode([&] { RegistrationLibraryClient::checkResult(c.result); }), c.code) << c.result;
    }
}

TEST_F(RegistrationLibraryTest, AFailingStepEndsTheUpdate) {
    // The last column counts the failing call too: a failure in the second step leaves two calls
    // on record and the later steps are not run.
    const struct {
        const char* function;
        int result;
        int32_t code;
        std::size_t calls;
    } cases[] = {{"DDNS_InitDDNSInfo", 17, 1, 1},
                 {"DDNS_SetDDNSServer", 18, 1, 2},
                 {"DDNS_RegisterDDNSInfo", 21, 4, 3},
                 {"DDNS_RegisterDDNSInfo", 22, 3, 3},
                 {"DDNS_UpdateDDNSInfo", 31, 2, 4}};
    for (const auto& c : cases) {
        // Also clears the answer of the previous case, which would otherwise stop this one at an
        // earlier step.
        fake_zudozivu::reset();
        fake_zudozivu::answer(c.function, c.result);
        TrevoloClient trevolo(*providers);
        char untouched[65] = "untouched";
        // Put back before each case, to show that a failed update does not touch the caller's
        // name.
        std::copy(std::begin(untouched), std::end(untouched), resultHostname);
        EXPECT_EQ(update(trevolo, "cam_01"), c.code) << c.function;
        EXPECT_EQ(fake_zudozivu::calls().size(), c.calls) << c.function;
        EXPECT_STREQ(resultHostname, "untouched");
    }
}

TEST_F(RegistrationLibraryTest, OlbarinSendsLoginDataAndChecksAccounts) {
    OlbarinClient olbarin(*providers);
    EXPECT_EQ(ddnsCode([&] { olbarin.updateLoginInfo("admin", "1234", "extra"); }), NO_EXCEPTION);
    EXPECT_EQ(fake_zudozivu::calls(), (std::vector<std::string>{"DDNS_SetDDNSServer(olbarin.example)",
                                                                "DDNS_SetDeviceLoginInfo(admin,1234,extra)"}));
    // For this function 0 means failure, while for the update steps it means success.
    fake_zudozivu::answer("DDNS_SetDeviceLoginInfo", 0);
    EXPECT_EQ(ddnsCode([&] { olbarin.updateLoginInfo("admin", "1234", "extra"); }), 2);

    EXPECT_TRUE(olbarin.isValidUser("alice"));
    fake_zudozivu::answer("DDNS_IsValidUser", 0);
    EXPECT_FALSE(olbarin.isValidUser("alice"));
    // The account would be accepted again, so the refusal below can only come from the server
    // step.
    fake_zudozivu::answer("DDNS_IsValidUser", 1);
    fake_zudozivu::answer("DDNS_SetDDNSServer", 18);
    const std::size_t before = fake_zudozivu::calls().size();
    EXPECT_FALSE(olbarin.isValidUser("alice"));
    EXPECT_EQ(fake_zudozivu::calls().size(), before + 1); // the account is not asked about
    // The same failing server step raises a code here, while isValidUser just answers false.
    EXPECT_EQ(ddnsCode([&] { olbarin.updateLoginInfo("admin", "1234", "extra"); }), 1);
}

TEST_F(RegistrationLibraryTest, TheBaseDefaultsStandForTrevolo) {
    TrevoloClient trevolo(*providers);
    // These calls give fixed answers or do nothing, and the empty call record below shows that the
    // library is not used for them.
    EXPECT_TRUE(trevolo.isValidUser("anyone"));
    EXPECT_TRUE(trevolo.keepAlive("NVR-16", "2.1", "cam01", "198.51.100.20", 9000, 8080));
    EXPECT_EQ(trevolo.refreshPeriod(), 0);
    trevolo.updateLoginInfo("a", "b", "c");
    EXPECT_TRUE(fake_zudozivu::calls().empty());
    char address[16] = "untouched";
    trevolo.externalIpAddress(address);
    EXPECT_STREQ(address, "untouched");
}
