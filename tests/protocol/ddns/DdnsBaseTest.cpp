/*
 * Tests the shared base of the dynamic DNS clients: error codes and their texts, credential and
 * percent encoding, tick arithmetic, the provider table and the choice of network adapter. Nothing
 * here contacts a server. Provider settings come from files in a temporary directory, while the
 * clock and the adapter list are replaced by lambdas over local variables, so a test changes a
 * variable and calls again to see the effect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "DdnsFixture.h"
#include "platform/sys/TickClock.h"
#include "protocol/ddns/DdnsText.h"
#include "protocol/ddns/DynDnsClient.h"
#include "protocol/ddns/OaktClient.h"

TEST(DdnsExceptionTest, CodesCarryTheirMessagesAndGivenMessagesAreKept) {
    // Codes 0 to 6 have their own text, while 7, 9 and -1 share one fallback. The code itself is
    // kept unchanged, even when its text is the fallback.
    const struct {
        int32_t code;
        const char* message;
    } cases[] = {{0, "Internal error."},
                 {1, "Network failure."},
                 {2, "Server failure."},
                 {3, "Autorization failure. Wrong ID or password."},
                 {4, "Wrong hostname."},
                 {5, "Wrong product ID."},
                 {6, "Duplication Error."},
                 {7, "Unknown error."},
                 {9, "Unknown error."},
                 {-1, "Unknown error."}};
    for (const auto& c : cases) {
        const DdnsException error(EXCEPTION_SITE(DdnsException), c.code);
        EXPECT_STREQ(error.getMessage(), c.message) << c.code;
        EXPECT_EQ(error.getCode(), c.code);
        EXPECT_STREQ(error.getClassName(), "DdnsException");
    }
    // A message passed in replaces the one code 5 would give, and it has to survive copying
    // together with the code.
    const DdnsException given(EXCEPTION_SITE(DdnsException), 5, "MAC Address OUI Error");
    const DdnsException copy(given);
    EXPECT_STREQ(copy.getMessage(), "MAC Address OUI Error");
    EXPECT_EQ(copy.getCode(), 5);
}

TEST(DdnsErrorTextTest, WordsByCode) {
    TempDir dir;
    // The file is never written, so the table is built from its defaults; the error words do not
    // depend on it.
    const ProviderTable table(dir.file("none.ini"));
    DynDnsClient client(table);
    const char* words[] = {"interr", "netfail", "dnserr", "badauth", "nohost", "ProductIDfail", "Dup"};
    for (int32_t code = 0; code < 7; ++code) {
        EXPECT_STREQ(client.errorText(code), words[code]);
    }
    EXPECT_STREQ(client.errorText(-1), "Unknown");
    EXPECT_STREQ(client.errorText(7), "Unknown");
    EXPECT_STREQ(client.errorText(9), "Unknown");
}

TEST(DdnsTextTest, BasicCredentialsAreBase64OfUserColonPassword) {
    EXPECT_EQ(encodeBasicCredentials("Aladdin", "open sesame"), "QWgmTVQrizupeAZnTFYvy4DjXS==");
    EXPECT_EQ(encodeBasicCredentials("user", ""), "dXNlcjo=");
    // The colon is encoded even when both parts are empty: "Og==" is Base64 for ":" alone.
    EXPECT_EQ(encodeBasicCredentials("", ""), "Og==");
}

TEST(DdnsTextTest, PercentEncodingLeavesOnlyUnreservedCharacters) {
    EXPECT_EQ(percentEncode("cam-01.example_x~Z9"), "cam-01.example_x~Z9");
    EXPECT_EQ(percentEncode("a&b=c d?#%+/\r\n"), "a%26b%3Dc%20d%3F%23%25%2B%2F%0D%0A");
    // Works byte by byte, so a character that takes two bytes in UTF-8 becomes two escapes. A null
    // pointer gives an empty string.
    EXPECT_EQ(percentEncode("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(percentEncode(nullptr), "");
}

TEST(DdnsTextTest, ElapsedMillisecondsIsRightAcrossTheTickWrap) {
    uint32_t now = 0x00000010u;
    platform::sys::setTickSource([&] { return now; });
    // Unsigned subtraction wraps modulo 2^32: 0x10 - 0xFFFFFFF0 = 0x20, the 32 ticks that really
    // passed.
    EXPECT_EQ(elapsedMilliseconds(0xFFFFFFF0u), 0x20u);
    now = 5000;
    EXPECT_EQ(elapsedMilliseconds(1000), 4000u);
    // Puts the default source back. The lambda refers to the local now, which is gone once the
    // test returns.
    platform::sys::setTickSource({});
}

TEST(DdnsTextTest, MacTextAndBoundedCopy) {
    EXPECT_EQ(macText(FAKE_MAC, "%02X", ":"), "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(macText(FAKE_MAC, "%02x", ""), "001a2b3c4d5e");
    char result[8];
    // Filling the buffer first makes a missing terminator visible: the limit of 5 counts
    // characters only, so the zero must land in result[5], which holds an 'x' until then.
    std::memset(result, 'x', sizeof result);
    copyBounded(result, "1234567890", 5);
    EXPECT_STREQ(result, "12345");
}

TEST(ProviderTableTest, HostsComeFromAppIniWithTheirDefaultPorts) {
    TempDir dir;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the table reads it.
    std::ofstream(dir.file("app.ini")) << "[ddns]\nHost1=members.example.org\nHost7=linden.example:8080\n"
                                          "Host10=dir.example\nHost11=feska.example\nHost12=oakt.example\n"
                                          "Host6=sumac.example:notaport\nCheckIp=checkip.example:81\n";
    const ProviderTable table(dir.file("app.ini"));
    struct Case {
        int32_t id;
        const char* displayName;
        const char* hostName;
        const char* server;
        uint16_t port;
    };
    const Case cases[] = {
        {0, "N/A", "", "", 0},
        {1, "members.example.org", "members.example.org", "members.example.org", 80},
        {2, "provider2.invalid", "provider2.invalid", "provider2.invalid", 80},
        {6, "SUMACDDNS", "sumac.example", "sumac.example", 80},
        {7, "linden.example", "linden.example", "linden.example", 8080},
        {10, "dir.example", "dir.example", "dir.example", 7026},
        {11, "feska.example", "feska.example", "feska.example", 2626},
        {12, "oakt.example", "www.oakt.example", "oakt.example", 8787},
    };
    for (const Case& c : cases) {
        const ProviderEntry& entry = table.entry(c.id);
        EXPECT_EQ(entry.id, c.id);
        EXPECT_EQ(entry.displayName, c.displayName) << c.id;
        EXPECT_EQ(entry.hostName, c.hostName) << c.id;
        EXPECT_EQ(entry.server.host, c.server) << c.id;
        EXPECT_EQ(entry.server.port, c.port) << c.id;
    }
    EXPECT_EQ(table.checkIpServer().host, "checkip.example");
    EXPECT_EQ(table.checkIpServer().port, 81);
    // Ids on either side of the table, 13 and -1, both end in code 0, the internal error.
    EXPECT_EQ(ddnsCode([&] { table.entry(13); }), 0);
    EXPECT_EQ(ddnsCode([&] { table.entry(-1); }), 0);
}

TEST(ProviderTableTest, AMissingFileGivesPlaceholdersThatNeverResolve) {
    TempDir dir;
    const ProviderTable table(dir.file("missing.ini"));
    // Starts at 1 because entry 0 stands for no provider and has an empty host, for which size() -
    // 8 would wrap and make substr throw.
    for (int32_t id = 1; id < ProviderTable::COUNT; ++id) {
        const std::string& host = table.entry(id).server.host;
        EXPECT_EQ(host.substr(host.size() - 8), ".invalid") << id;
    }
    EXPECT_EQ(table.checkIpServer().host, "checkip.invalid");
}

TEST(ZudozivuAdapterTest, LocalAddressByPositionAndTheFirstHardwareAddress) {
    TempDir dir;
    const ProviderTable table(dir.file("none.ini"));
    DynDnsClient client(table);
    std::vector<platform::net::AdapterInfo> adapters = fakeAdapters();
    // The lambda returns the test's own list as it stands at each call, so the later edits to
    // adapters reach the client without setting the source again.
    client.setAdapterSource([&] { return adapters; });
    EXPECT_EQ(client.localIpAddress(), FIRST_ADDRESS);
    client.setAdapterPosition(1);
    EXPECT_EQ(client.localIpAddress(), SECOND_ADDRESS);
    client.setAdapterPosition(2);
    EXPECT_EQ(client.localIpAddress(), "0.0.0.0");
    client.setAdapterPosition(1000);
    EXPECT_EQ(client.localIpAddress(), "0.0.0.0");
    adapters[1].addresses.clear();
    client.setAdapterPosition(1);
    EXPECT_EQ(client.localIpAddress(), "0.0.0.0");

    EXPECT_EQ(client.macAddress(), FAKE_MAC);
    adapters.clear();
    EXPECT_EQ(client.macAddress(), FAKE_MAC); // the last address found stays
    // A new client has no hardware address remembered from before, so an empty adapter list leaves
    // it with the default value.
    DynDnsClient fresh(table);
    fresh.setAdapterSource([] { return std::vector<platform::net::AdapterInfo>(); });
    EXPECT_EQ(fresh.macAddress(), MacAddress{});
    EXPECT_EQ(fresh.localIpAddress(), "0.0.0.0");
}
