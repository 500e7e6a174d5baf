/*
 * Checks OaktClient, which posts a Base64 form to the server and takes the service password from
 * the application's settings. The fixture opens a fresh settings database in the temporary
 * directory and hands it to the client together with the provider table. The tests compare the
 * posted body, the mapping of reply words to codes and messages, and the page asked for the
 * external address. The settings object is shared by the whole process, so the fixture opens it
 * before a test and closes it afterwards.
 */
#include <gtest/gtest.h>

#include "DdnsFixture.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "protocol/ddns/OaktClient.h"

namespace {

class OaktTest : public DdnsTest {
protected:
    OaktTest() {
        // Opened before the client that receives it is built.
        settings->open(dir.file("setup.db"));
        oakt = std::make_unique<OaktClient>(*table, *settings);
        oakt->setAdapterSource(fakeAdapters);
    }
    // Runs before the base fixture removes the temporary directory, so the database is closed
    // while its file still exists.
    ~OaktTest() override { settings->close(); }

    int32_t update() {
        return ddnsCode([&] {
            EXPECT_TRUE(oakt->update("NVR-16", "2.1", "alice", "s3cret", "cam01", "198.51.100.20", 9000, 8080, false,
                                     resultHostname, resultIpAddress));
        });
    }

    // The expected request for a plain form. The length counts the encoded body, not the form:
    // Base64 turns every 3 bytes, or a shorter rest, into 4 characters.
    static std::string post(const std::string& form) {
        const std::string body = base64Text(form);
        return "POST /cgi-bin/ddns.cgi HTTP/1.1\r\nHOST: 127.0.0.1\r\ncontent-type: text/plain\r\ncontent-length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    ::Setup* settings = ::Setup::getInstance();
    std::unique_ptr<OaktClient> oakt;
    char resultHostname[65] = {};
    char resultIpAddress[16] = {};
};

} // namespace

TEST_F(OaktTest, PostsTheEncodedFormWithTheServicePassword) {
    // The connection stays open after the reply, so the update has to finish without waiting for a
    // close.
    server.play(HttpScript::reply("OK").hold());
    EXPECT_EQ(update(), NO_EXCEPTION);
    // The form holds the service password and the hardware address; the account alice passed to
    // update does not appear in it.
    EXPECT_EQ(request(0), post("t=Oakt&passwd=!vardomile!&mac=001A2B3C4D5E"));
    EXPECT_STREQ(resultHostname, "cam01");
    EXPECT_STREQ(resultIpAddress, "198.51.100.20");
    EXPECT_TRUE(debug.contains("################# DDNS Received Message #################"));

    {
        // The new password is committed while the client already exists, and the next update uses
        // it, so the client reads the setting anew instead of keeping a copy from its
        // construction.
        SetupBatch batch(*settings);
        batch.database().setText(kSetupOaktPassword, "changed&pw");
        batch.commit(0);
    }
    server.play(HttpScript::reply("OK"));
    EXPECT_EQ(update(), NO_EXCEPTION);
    EXPECT_EQ(request(1), post("t=Oakt&passwd=changed&pw&mac=001A2B3C4D5E"));
    // The check after the test searches all the output captured so far, so adding the new password
    // here still covers the update above.
    secrets.push_back("changed&pw");
}

TEST_F(OaktTest, ReplyWordsMapToCodesWithTheirMessages) {
    struct Case {
        HttpScript reply;
        int32_t code;
        const char* message;
    };
    // The number has to be read whole: "-11" and "-12" give 2 and 5, not the 3 of "-1". "ERROR:
    // -2" counts as success, an unlisted number gives 7, and a reply with no known word gives 0. A
    // bad status decides before the body, so "OK" with 401 still fails.
    const Case cases[] = {
        {HttpScript::reply("OK"), NO_EXCEPTION, ""},
        {HttpScript::reply("ERROR: -2"), NO_EXCEPTION, ""},
        {HttpScript::reply("ERROR: -1"), 3, "Incorrect Password"},
        {HttpScript::reply("ERROR: -3"), 4, "Not Used Domain Name"},
        {HttpScript::reply("ERROR: -4"), 6, "Frequent Requests"},
        {HttpScript::reply("ERROR: -11"), 2, "Server Database Error"},
        {HttpScript::reply("ERROR: -12"), 5, "MAC Address OUI Error"},
        {HttpScript::reply("ERROR: -99"), 7, "Etc Error"},
        {HttpScript::reply("nothing known"), 0, "Internal error."},
        {HttpScript::raw("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK"), 0, "Internal error."},
        {HttpScript::reply("OK", 401), 3, "Autorization failure. Wrong ID or password."},
        {HttpScript::reply("OK", 500), 2, "Server failure."},
    };
    std::size_t index = 0;
    for (const Case& c : cases) {
        server.play(c.reply);
        int32_t code = NO_EXCEPTION;
        std::string message;
        // Caught here rather than through ddnsCode, because the message is compared as well as the
        // code.
        try {
            oakt->update("NVR-16", "2.1", "", "", "cam01", "198.51.100.20", 9000, 8080, false, resultHostname,
                         resultIpAddress);
        } catch (const DdnsException& error) {
            code = error.getCode();
            message = error.getMessage();
        }
        EXPECT_EQ(code, c.code) << index;
        EXPECT_EQ(message, c.message) << index;
        ++index;
    }
}

TEST_F(OaktTest, ErrorTextsAreItsOwn) {
    // Indexed by the number passed to errorText. These are not the codes the exceptions carry:
    // "Frequent Requests" is 1 here, but an update raises it as 6.
    const char* texts[] = {"Internal Error",     "Frequent Requests",    "Server Database Error",
                           "Incorrect Password", "Not Used Domain Name", "MAC Address OUI Error"};
    for (int32_t code = 0; code < 6; ++code) {
        EXPECT_STREQ(oakt->errorText(code), texts[code]);
    }
    // Numbers past either end of the list get the same fallback text.
    EXPECT_STREQ(oakt->errorText(6), "Etc Error");
    EXPECT_STREQ(oakt->errorText(-1), "Etc Error");
}

TEST_F(OaktTest, ExternalAddressAsksTheDvrNameCheckIpPage) {
    server.play(HttpScript::reply("<body>Address: 203.0.113.5</body>"));
    char address[16] = {};
    oakt->externalIpAddress(address);
    EXPECT_STREQ(address, "203.0.113.5");
    EXPECT_EQ(request(0), "GET /checkip.html HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}
