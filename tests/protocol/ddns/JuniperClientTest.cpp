/*
 * Checks JuniperClient, which exchanges text messages shaped like HTTP under the protocol name
 * BMSP. The fixture wraps the client's three calls, query, update and keepAlive, so that each
 * yields a code, and the tests compare the messages sent and the values read from the replies. The
 * refresh period is state held in the client between calls, so the order of the calls within a
 * test matters. Replies are queued before the call that consumes them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DdnsFixture.h"
#include "protocol/ddns/JuniperClient.h"

namespace {

using namespace std::chrono_literals;

// A reply line is added after this, and a blank line closes the message.
const std::string OK_STATUS = "BMSP/0.3 200 OK\r\n";

class JuniperTest : public DdnsTest {
protected:
    // The registration sends the device name as its password. The name alone also appears in the
    // ID line, so the whole PASSWORD line is what must stay out of the debug output.
    JuniperTest() { secrets.push_back("PASSWORD:cam01"); }

    int32_t query(const char* name, char* result) {
        return ddnsCode([&] { juniper->query(name, result); });
    }
    int32_t update() {
        return ddnsCode([&] {
            EXPECT_TRUE(juniper->update("NVR-16", "2.1", "alice", "s3cret", "cam01", "198.51.100.20", 9000, 8080,
                                        true, resultHostname, resultIpAddress));
        });
    }
    int32_t keepAlive() {
        return ddnsCode([&] { EXPECT_TRUE(juniper->keepAlive("NVR-16", "2.1", "cam01", "198.51.100.20", 9000, 8080)); });
    }

    std::unique_ptr<JuniperClient> juniper = client<JuniperClient>();
    char resultHostname[65] = {};
    char resultIpAddress[16] = {};
};

} // namespace

TEST_F(JuniperTest, QueryResolvesARegisteredName) {
    struct Case {
        HttpScript reply;
        int32_t code;
        const char* address; // "" : the buffer stays as the caller passed it
    };
    // A good status without an IP line is still a success, but nothing is written to the buffer.
    // An IP line under a failed status is ignored, and the protocol name has to be BMSP even if
    // the status is 200. The value must be a plain address: a host name, or an address with text
    // after it, gives 2.
    const Case cases[] = {
        {HttpScript::raw(OK_STATUS + "ID: cam01\r\nIP: 198.51.100.4\r\n\r\n"), NO_EXCEPTION, "198.51.100.4"},
        {HttpScript::raw(OK_STATUS + "IP: 198.51.100.4"), NO_EXCEPTION, "198.51.100.4"}, // ends at the close
        {HttpScript::raw(OK_STATUS + "ID: cam01\r\n\r\n"), NO_EXCEPTION, ""},
        {HttpScript::raw("BMSP/0.3 400 Bad Request\r\n\r\n"), 5, ""},
        {HttpScript::raw("BMSP/0.3 500 Error\r\nIP: 198.51.100.4\r\n\r\n"), 2, ""},
        {HttpScript::raw("HTTP/1.0 200 OK\r\nIP: 198.51.100.4\r\n\r\n"), 2, ""},
        {HttpScript::raw(OK_STATUS + "IP: recorder.example\r\n\r\n"), 2, ""},
        {HttpScript::raw(OK_STATUS + "IP: 198.51.100.4 -x\r\n\r\n"), 2, ""},
        {HttpScript::earlyClose(), 2, ""},
    };
    std::size_t index = 0;
    for (const Case& c : cases) {
        server.play(c.reply);
        char result[64] = {};
        EXPECT_EQ(query("cam01", result), c.code) << index;
        EXPECT_STREQ(result, c.address) << index;
        EXPECT_EQ(request(index++), "DIRGETSVRINFO BMSP/0.3\r\nID:cam01\r\n\r\n");
    }
}

TEST_F(JuniperTest, ASplitReplyIsGatheredAndAnOpenConnectionEndsAfterAQuietPause) {
    // The pause splits the address itself, so using the first piece alone would give "198.5". The
    // second reply has no blank line and the connection stays open, so only the quiet pause can
    // end it.
    server.play(HttpScript::raw(OK_STATUS + "IP: 198.5").pause(150ms).send("1.100.4\r\n\r\n").hold());
    server.play(HttpScript::raw(OK_STATUS + "IP: 198.51.100.9\r\n").hold());
    char first[64] = {};
    EXPECT_EQ(query("cam01", first), NO_EXCEPTION);
    EXPECT_STREQ(first, "198.51.100.4");
    char second[64] = {};
    EXPECT_EQ(query("cam01", second), NO_EXCEPTION);
    EXPECT_STREQ(second, "198.51.100.9");
}

TEST_F(JuniperTest, RegistrationSendsItsFieldsAndTakesTheRefreshPeriod) {
    server.play(HttpScript::raw(OK_STATUS + "REFRESH: 5\r\n\r\n"));
    EXPECT_EQ(update(), NO_EXCEPTION);
    // The IP line carries the second fake adapter's address while the MAC line carries the first
    // adapter's hardware address. The address passed to update goes to the result buffer and not
    // into the message.
    EXPECT_EQ(request(0), "DIRREGISTER BMSP/0.3\r\nID:cam01\r\nPASSWORD:cam01\r\nIP:192.0.2.11\r\nNETTYPE:DHCP\r\n"
                          "HTTP_PORT:8080\r\nSTREAM_PORT:9000\r\nPLATFORM:NVR-16\r\nMAC:00:1A:2B:3C:4D:5E\r\n"
                          "DEVNAME:NVR\r\n\r\n");
    // The server gives minutes and the client keeps milliseconds: 5 * 60000 = 300000.
    EXPECT_EQ(juniper->refreshPeriod(), 300000);
    EXPECT_STREQ(resultHostname, "cam01");
    EXPECT_STREQ(resultIpAddress, "198.51.100.20");
    EXPECT_TRUE(debug.contains("[DDNS] Juniper(Request) : DIRREGISTER BMSP/0.3\r\nID:cam01\r\nPASSWORD:********\r\n"));
    EXPECT_TRUE(debug.contains("[DDNS] Juniper(Reponse) : BMSP/0.3 200 OK"));

    // A failed registration drops the period to 0, even though this reply offers 7, and leaves the
    // result name alone.
    server.play(HttpScript::raw("BMSP/0.3 500 Error\r\nREFRESH: 7\r\n\r\n"));
    char untouched[65] = "untouched";
    std::memcpy(resultHostname, untouched, sizeof untouched);
    EXPECT_EQ(update(), 2);
    EXPECT_EQ(juniper->refreshPeriod(), 0);
    EXPECT_STREQ(resultHostname, "untouched");

    server.play(HttpScript::raw(OK_STATUS + "\r\n"));
    EXPECT_EQ(update(), NO_EXCEPTION);
    EXPECT_EQ(juniper->refreshPeriod(), 0);
}

TEST_F(JuniperTest, KeepAliveTakesTheRefreshPeriodAndKeepsItOnFailure) {
    // Two spaces before the number are accepted; 2 minutes give 120000.
    server.play(HttpScript::raw(OK_STATUS + "REFRESH:  2\r\n\r\n"));
    EXPECT_EQ(keepAlive(), NO_EXCEPTION);
    EXPECT_EQ(request(0), "DIRALIVE BMSP/0.3\r\nID:cam01\r\nIP:192.0.2.11\r\nHTTP_PORT:8080\r\nPLATFORM:NVR-16\r\n\r\n");
    EXPECT_EQ(juniper->refreshPeriod(), 120000);
    // Unlike a failed registration, a failed keep-alive leaves the last period in force. A
    // successful one without a REFRESH line, as below, resets it to 0.
    server.play(HttpScript::raw("BMSP/0.3 400 Bad\r\n\r\n"));
    EXPECT_EQ(keepAlive(), 5);
    EXPECT_EQ(juniper->refreshPeriod(), 120000);
    server.play(HttpScript::raw(OK_STATUS + "\r\n"));
    EXPECT_EQ(keepAlive(), NO_EXCEPTION);
    EXPECT_EQ(juniper->refreshPeriod(), 0);
}

TEST_F(JuniperTest, ALineBreakInAFieldIsRefusedBeforeAnythingIsSent) {
    char result[64] = {};
    // Sent as it stands, the name would add a second ID line to the message.
    EXPECT_EQ(query("cam01\r\nID:other", result), 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(JuniperTest, ExternalAddressIsEmptyAndAnUnknownServerIsANetworkFailure) {
    char address[16] = "untouched";
    juniper->externalIpAddress(address);
    // The buffer is emptied, not left as it was, and no server is asked.
    EXPECT_STREQ(address, "");
    EXPECT_TRUE(server.requests().empty());

    // Host10 is the entry this client reads; a 70-letter label is over the DNS limit of 63, so the
    // lookup fails.
    std::ofstream(dir.file("other.ini")) << "[DDNS]\nHost10=" << std::string(70, 'd') << ".example\n";
    const ProviderTable unresolvable(dir.file("other.ini"));
    JuniperClient nowhere(unresolvable);
    char result[64] = {};
    EXPECT_EQ(ddnsCode([&] { nowhere.query("cam01", result); }), 1);
}
