/*
 * Checks the DDNS clients that speak HTTP: the exact requests they send, how they read replies,
 * and how failures become DdnsException codes. Tables of cases pair a client maker with a scripted
 * reply and the expected outcome, so one loop can cover several client types through the
 * DynDnsClient base. A test queues its replies before the update that uses them, since the server
 * plays them in order and keeps the requests for later comparison. Other tests look at timing:
 * where a reply ends, and when a silent server is given up. The external address and name lookups
 * have tests of their own at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <future>

#include "DdnsFixture.h"
#include "platform/sys/TickClock.h"
#include "protocol/ddns/ChangeIpClient.h"
#include "protocol/ddns/DvrNameClient.h"
#include "protocol/ddns/DvrZudozivu.h"
#include "protocol/ddns/DynDnsClient.h"
#include "protocol/ddns/LindenClient.h"
#include "protocol/ddns/SumacClient.h"

namespace {

using namespace std::chrono_literals;

using ClientMaker = std::function<std::unique_ptr<DynDnsClient>(const ProviderTable&)>;

// Defers construction until a test runs, because the provider table belongs to the fixture and
// does not exist when the case tables are written. The fake adapters make the hardware address in
// requests predictable on any machine.
template <class Client> ClientMaker maker() {
    return [](const ProviderTable& table) {
        std::unique_ptr<DynDnsClient> made = std::make_unique<Client>(table);
        made->setAdapterSource(fakeAdapters);
        return made;
    };
}

const std::string AUTH = "Authorization: Basic " + encodeBasicCredentials("alice", "s3cret") + "\r\n";
// The hardware address in lower-case hex without separators, used as both user and password.
const std::string MAC_AUTH = "Authorization: Basic " + encodeBasicCredentials("001a2b3c4d5e", "001a2b3c4d5e") + "\r\n";
const std::string DIZUVI_AGENT = "User-Agent: Dizuvi Security - NVR-16 - 2.1\r\n";
const std::string QUORLAN_AGENT = "User-Agent: Quorlan - NVR-16 - 2.1\r\n";
// Includes the blank line that ends the header, so it has to come last in an expected request.
const std::string HOST = "Host: 127.0.0.1\r\n\r\n";

class HttpUpdateTest : public DdnsTest {
protected:
    // Gives the raised code, or NO_EXCEPTION when update returns; the inner check for true is only
    // reached when nothing is thrown. The default hostname lies under "localhost", the Linden host
    // in the fixture's ini file, so the same name works for all the clients here.
    int32_t update(DynDnsClient& client, const char* hostname = "cam01.localhost", bool useMacAccount = false,
                   const char* user = "alice", const char* password = "s3cret") {
        return ddnsCode([&] {
            EXPECT_TRUE(client.update("NVR-16", "2.1", user, password, hostname, "198.51.100.20", 9000, 8080,
                                      useMacAccount, resultHostname, resultIpAddress));
        });
    }

    char resultHostname[65] = {};
    char resultIpAddress[16] = {};
};

} // namespace

TEST_F(HttpUpdateTest, RequestsGoOutByteForByte) {
    struct Case {
        const char* name;
        ClientMaker make;
        bool useMacAccount;
        const char* user;
        const char* password;
        std::string expected;
    };
    // The rows fix the differences between providers, down to a trailing "&" and the order of the
    // headers. With the MAC account, DvrZudozivu changes both path and credentials and ignores
    // alice; Linden falls back to the hardware address when user and password are empty. Linden's
    // ports come from the two passed in: myport is 8080, myport_ctl and myport_pl are 9000, and
    // myport_pb is 9000 + 1 = 9001.
    const Case cases[] = {
        {"dyndns", maker<DynDnsClient>(), false, "alice", "s3cret",
         "GET /nic/update/?system=dyndns&hostname=cam01.localhost&myip=198.51.100.20&wildcard=NOCHG& HTTP/1.0\r\n" +
             AUTH + DIZUVI_AGENT + HOST},
        {"sumac", maker<SumacClient>(), false, "alice", "s3cret",
         "GET /nic/update?hostname=cam01.localhost&myip=198.51.100.20 HTTP/1.0\r\n" + AUTH + DIZUVI_AGENT + HOST},
        {"changeip", maker<ChangeIpClient>(), false, "alice", "s3cret",
         "GET /nic/update?hostname=cam01.localhost&myip=198.51.100.20& HTTP/1.0\r\n" + AUTH + QUORLAN_AGENT + HOST},
        {"dvrzudozivu", maker<DvrZudozivu>(), false, "alice", "s3cret",
         "GET /nic/update/?system=dyndns&hostname=cam01.localhost&myip=198.51.100.20&wildcard=NOCHG& HTTP/1.0\r\n" +
             AUTH + DIZUVI_AGENT + HOST},
        {"dvrzudozivu mac account", maker<DvrZudozivu>(), true, "alice", "s3cret",
         "GET /nic/regupdate/?hostname=cam01.localhost&myip=198.51.100.20 HTTP/1.0\r\n" + MAC_AUTH + DIZUVI_AGENT +
             HOST},
        {"linden", maker<LindenClient>(), false, "alice", "s3cret",
         "GET /ddns/dvrs/update?username=alice&password=s3cret&system=dvrs&hostname=cam01.localhost"
         "&myip=198.51.100.20&mymac=001a2b3c4d5e&myport=8080&myport_ctl=9000&myport_pl=9000&myport_pb=9001"
         " HTTP/1.0\r\nConnection: keep-alive\r\nHost: localhost\r\nAccept: text/html, */*\r\n"
         "Accept-Encoding: identity\r\n" +
             QUORLAN_AGENT + "\r\n"},
        {"linden without account", maker<LindenClient>(), false, "", "",
         "GET /ddns/dvrs/update?username=001a2b3c4d5e&password=001a2b3c4d5e&system=dvrs&hostname=cam01.localhost"
         "&myip=198.51.100.20&mymac=001a2b3c4d5e&myport=8080&myport_ctl=9000&myport_pl=9000&myport_pb=9001"
         " HTTP/1.0\r\nConnection: keep-alive\r\nHost: localhost\r\nAccept: text/html, */*\r\n"
         "Accept-Encoding: identity\r\n" +
             QUORLAN_AGENT + "\r\n"},
        {"dvrname", maker<DvrNameClient>(), false, "alice", "s3cret",
         "GET /cgi-bin/ddns.cgi?domain=alice&passwd=s3cret HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
         "Pragma: no-cache\r\n\r\n"},
    };
    std::size_t index = 0;
    for (const Case& c : cases) {
        // DvrNameClient looks for a different success word from the other clients.
        server.play(HttpScript::reply(c.name == std::string("dvrname") ? "OK" : "good 198.51.100.20"));
        auto client = c.make(*table);
        EXPECT_EQ(update(*client, "cam01.localhost", c.useMacAccount, c.user, c.password), NO_EXCEPTION) << c.name;
        // Each update sends one request, so the case number is also the request number.
        EXPECT_EQ(request(index++), c.expected) << c.name;
        EXPECT_STREQ(resultHostname, "cam01.localhost");
        EXPECT_STREQ(resultIpAddress, "198.51.100.20");
    }
}

TEST_F(HttpUpdateTest, QueryValuesArePercentEncodedSoTheyCannotAddParameters) {
    // Both replies are queued up front and used in order, one for each update below.
    server.play(HttpScript::reply("good"));
    server.play(HttpScript::reply("good"));
    auto dyndns = client<DynDnsClient>();
    // The "&" becomes %26 and the "=" becomes %3D, so the forged address stays part of the
    // hostname value and the real myip parameter still follows it.
    EXPECT_EQ(update(*dyndns, "cam01.localhost&myip=203.0.113.66"), NO_EXCEPTION);
    EXPECT_NE(request(0).find("hostname=cam01.localhost%26myip%3D203.0.113.66&myip=198.51.100.20&"),
              std::string::npos);
    auto linden = client<LindenClient>();
    // Here the account fields carry the special characters: a space becomes %20 and "#" becomes
    // %23, which would otherwise start a fragment.
    EXPECT_EQ(update(*linden, "cam01.localhost", false, "bob&system=x", "p w#"), NO_EXCEPTION);
    EXPECT_NE(request(1).find("username=bob%26system%3Dx&password=p%20w%23&system=dvrs&"), std::string::npos);
}

TEST_F(HttpUpdateTest, ReplyWordsAndStatusesMapToResults) {
    struct Case {
        ClientMaker make;
        int status;
        const char* body;
        int32_t code;
    };
    // The status is judged before the body: "good" with 401 gives 3 and with 500 gives 2. A word
    // that is not known falls back to 2. A success word on a later line wins over an earlier
    // error, as "badauth\ngood" shows. DvrNameClient reads numbers instead of words, and its
    // "ERROR: -2" counts as success.
    const Case cases[] = {
        {maker<DynDnsClient>(), 200, "good 198.51.100.20", NO_EXCEPTION},
        {maker<DynDnsClient>(), 200, "nochg 198.51.100.20", NO_EXCEPTION},
        {maker<DynDnsClient>(), 200, "Success", NO_EXCEPTION},
        {maker<DynDnsClient>(), 200, "badsys", 0},
        {maker<DynDnsClient>(), 200, "badagent", 0},
        {maker<DynDnsClient>(), 200, "badauth", 3},
        {maker<DynDnsClient>(), 200, "!donator", 3},
        {maker<DynDnsClient>(), 200, "badparam", 3},
        {maker<DynDnsClient>(), 200, "notfqdn", 4},
        {maker<DynDnsClient>(), 200, "!yours", 4},
        {maker<DynDnsClient>(), 200, "nohost", 4},
        {maker<DynDnsClient>(), 200, "numhost", 4},
        {maker<DynDnsClient>(), 200, "abuse", 4},
        {maker<DynDnsClient>(), 200, "dnserr", 2},
        {maker<DynDnsClient>(), 200, "911", 2},
        {maker<DynDnsClient>(), 200, "strange", 2},
        {maker<DynDnsClient>(), 200, "x good", 2}, // a word counts only at the start of a line
        {maker<DynDnsClient>(), 200, "badauth\ngood", NO_EXCEPTION},
        {maker<DynDnsClient>(), 401, "good", 3},
        {maker<DynDnsClient>(), 500, "good", 2},
        {maker<SumacClient>(), 200, "nohost", 4},
        {maker<ChangeIpClient>(), 200, "badauth", 3},
        {maker<LindenClient>(), 200, "badauth", 3},
        {maker<LindenClient>(), 200, "!donator", 3},
        {maker<LindenClient>(), 200, "nochg", NO_EXCEPTION},
        {maker<DvrNameClient>(), 200, "OK", NO_EXCEPTION},
        {maker<DvrNameClient>(), 200, "ERROR: -2", NO_EXCEPTION},
        {maker<DvrNameClient>(), 200, "ERROR: -1", 3},
        {maker<DvrNameClient>(), 200, "ERROR: -3", 3},
        {maker<DvrNameClient>(), 200, "ERROR: -4", 4},
        {maker<DvrNameClient>(), 200, "ERROR: -5", 2},
        {maker<DvrNameClient>(), 200, "nothing known", 2},
    };
    for (const Case& c : cases) {
        server.play(HttpScript::reply(c.body, c.status));
        auto client = c.make(*table);
        // The type name tells apart rows that share the same body and status.
        EXPECT_EQ(update(*client), c.code) << c.body << " " << c.status << " " << typeid(*client).name();
    }
}

TEST_F(HttpUpdateTest, RepliesWithoutAKnownFormAreServerFailures) {
    // The first reply is a bare word with no status line. The second has a proper status and
    // length but lacks a header that DvrNameClient needs.
    server.play(HttpScript::raw("good\r\n"));
    server.play(HttpScript::raw("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK"));
    EXPECT_EQ(update(*client<DynDnsClient>()), 2);
    EXPECT_EQ(update(*client<DvrNameClient>()), 2); // no Content-Type: no reply word
}

TEST_F(HttpUpdateTest, AReplyEndsWhenItIsCompleteEvenWhileTheServerStaysOpen) {
    // The first three replies keep the connection open, so a client that waited for the close
    // would hang until its time ran out. The chunk sizes are hexadecimal: 5 for "good " and D,
    // that is 13, for the address. The third gives its length as 4 and delivers it in two halves,
    // so stopping at the first read would see only "go".
    server.play(HttpScript::reply("good 198.51.100.20").hold());
    server.play(HttpScript::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\ngood \r\n")
                    .pause(200ms)
                    .send("D\r\n198.51.100.20\r\n0\r\n\r\n")
                    .hold());
    server.play(HttpScript::raw("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\n")
                    .pause(200ms)
                    .send("go")
                    .pause(200ms)
                    .send("od")
                    .hold());
    server.play(HttpScript::raw("HTTP/1.0 200 OK\r\n\r\n").pause(200ms).send("good")); // ends at the close
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(update(*client<DynDnsClient>()), NO_EXCEPTION) << i;
    }
}

TEST_F(HttpUpdateTest, ASilentServerGivesANetworkFailureOnceTheTimeIsUpWithoutSpinning) {
    // Declared before the future, so it outlives the update thread that reads it through the tick
    // source.
    std::atomic<uint32_t> shift{0};
    // The clock stands still until the test moves it.
    platform::sys::setTickSource([&] { return 1000u + shift.load(); });
    server.play(HttpScript().hold());
    auto dyndns = client<DynDnsClient>();
    auto result = std::async(std::launch::async, [&] { return update(*dyndns); });
    // Once the request has arrived, the client has sent everything and is waiting for the reply.
    ASSERT_TRUE(server.waitForRequests(1));
    timespec before{}, after{};
    // Processor time of the whole process, all threads included, is measured across one second of
    // waiting. A loop that polled without blocking would use close to a full second, well over the
    // 0.3 allowed.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(1s);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    const double cpu = (after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_LT(cpu, 0.3);
    EXPECT_EQ(result.wait_for(0s), std::future_status::timeout);
    // The limit is exact: at 29999 ticks past the start the update still waits, and at 30000 it
    // ends with code 1.
    shift = 29999;
    EXPECT_EQ(result.wait_for(500ms), std::future_status::timeout);
    shift = 30000;
    EXPECT_EQ(result.get(), 1);
    // The tick source refers to the local shift, so it must be removed before the test returns.
    platform::sys::setTickSource({});
}

TEST_F(HttpUpdateTest, LindenTakesOnlyNamesUnderItsDomainAndSendsNothingElse) {
    // No reply is queued, because the name lies outside "localhost" and is refused before a
    // request is made.
    EXPECT_EQ(update(*client<LindenClient>(), "cam01.example.org"), 4);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpUpdateTest, UnreachableServersAreNetworkFailures) {
    // Host1 serves DynDnsClient and Host3 serves DvrZudozivu. The first points at a port where
    // nothing listens, so the connection fails; the second has a 64-letter label, one over the DNS
    // limit, so the lookup fails. Both ways end in the same code.
    std::ofstream(dir.file("closed.ini")) << "[DDNS]\nHost1=127.0.0.1:" << closedPort() << "\nHost3="
                                          << std::string(64, 'a') << ".example\n";
    const ProviderTable closed(dir.file("closed.ini"));
    DynDnsClient refused(closed);
    EXPECT_EQ(update(refused), 1);
    DvrZudozivu unresolved(closed);
    EXPECT_EQ(update(unresolved), 1);
}

TEST_F(HttpUpdateTest, ExternalAddressComesFromTheCheckIpPage) {
    struct Case {
        ClientMaker make;
        HttpScript reply;
        int32_t code;
        const char* address;
        const char* path;
    };
    // The address is taken from between the colon and the closing body tag, and a page without
    // that tag gives 2 even though an address is in it. The text is not checked as an address,
    // just cut to the 15 characters that fit beside the terminator: "203.0.113.254999" becomes
    // "203.0.113.25499".
    const Case cases[] = {
        {maker<DynDnsClient>(), HttpScript::reply("<html><body>Current IP Address: 192.0.2.7</body></html>"),
         NO_EXCEPTION, "192.0.2.7", "/"},
        {maker<DvrZudozivu>(), HttpScript::reply("<body>IP: 203.0.113.254</body>"), NO_EXCEPTION, "203.0.113.254",
         "/checkip.html"},
        {maker<DvrNameClient>(), HttpScript::reply("<body>IP: 203.0.113.254999</body>"), NO_EXCEPTION,
         "203.0.113.25499", "/checkip.html"},
        {maker<DynDnsClient>(), HttpScript::reply("<body>no address</body>"), 2, "", "/"},
        {maker<DynDnsClient>(), HttpScript::reply("<body>IP: 192.0.2.7"), 2, "", "/"},
        {maker<DynDnsClient>(), HttpScript::reply("<body>IP: 192.0.2.7</body>", 401), 3, "", "/"},
        {maker<DynDnsClient>(), HttpScript::reply("<body>IP: 192.0.2.7</body>", 404), 2, "", "/"},
    };
    std::size_t index = 0;
    for (const Case& c : cases) {
        server.play(c.reply);
        auto client = c.make(*table);
        // Filled again for each case, to show that a failure empties the buffer instead of leaving
        // the caller's text.
        char address[16] = "untouched";
        EXPECT_EQ(ddnsCode([&] { client->externalIpAddress(address); }), c.code) << index;
        EXPECT_STREQ(address, c.address) << index;
        // The request carries no Authorization header, unlike the updates.
        EXPECT_EQ(request(index++), std::string("GET ") + c.path +
                                        " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    }
}

TEST_F(HttpUpdateTest, QueryResolvesThroughTheOrdinaryDns) {
    auto dyndns = client<DynDnsClient>();
    char address[16] = {};
    dyndns->query("localhost", address);
    EXPECT_STREQ(address, "127.0.0.1");
    // A label over 63 characters is refused by the resolver without asking a server.
    const std::string unresolvable = std::string(64, 'x') + ".example";
    EXPECT_EQ(ddnsCode([&] { dyndns->query(unresolvable.c_str(), address); }), 1);
    // The failed lookup leaves the address from the earlier one in place.
    EXPECT_STREQ(address, "127.0.0.1");
}
