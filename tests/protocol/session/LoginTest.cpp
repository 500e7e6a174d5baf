/*
 * Logs a client in to a simulated recorder over a socket connection and checks how each attempt
 * ends. The tests are driven by tables: a case adjusts a RecorderConfig, and in some rows the
 * TestFacade's answers, then a fresh RecorderSimulator and ClientHarness are built and the client
 * connects. Results are read from two sides, the facade's records of what the session reported and
 * the recorder's connection with what it received. The configuration and the facade's answers have
 * to be set before connect(), and the records are read only after one of the facade's waits has
 * returned.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ClientHarness.h"
#include "protocol/PacketType.h"
#include "protocol/session/CloseReason.h"
#include "support/DebugCapture.h"
#include "support/recorder/RecorderSimulator.h"

namespace {
// One refused login: how to provoke it and what both sides must show afterwards. An empty hook
// leaves the defaults of its side in place.
struct RefusalCase {
    const char* name;
    std::function<void(RecorderConfig&)> recorder;
    std::function<void(TestFacade&)> facade;
    int32_t reason;
    bool loginSent;    // the recorder received a login request
    bool refusedFirst; // loginFailed came before the end
    // Text the debug output must contain; null skips that check.
    const char* line;
};

// Plays one case from connect to close. A failed ASSERT returns from this function only, so the
// loop in the calling test still goes on to the next case.
void run(const RefusalCase& c) {
    SCOPED_TRACE(c.name);
    RecorderConfig config;
    if (c.recorder) {
        c.recorder(config);
    }
    // Built from the finished configuration, so the case's hook has to run before this.
    RecorderSimulator recorder(config);
    DebugCapture capture;
    ClientHarness client;
    if (c.facade) {
        // The accept flags are consulted while the login is under way, so they are set before
        // connect().
        c.facade(client.facade);
    }
    ASSERT_TRUE(client.connect(0, recorder.port()));
    ASSERT_TRUE(client.facade.waitForClose());
    // Comparing with a one-element vector checks the code and also that the session reported its
    // end once, not twice.
    EXPECT_EQ(std::vector<int32_t>{c.reason}, client.facade.reasonsOf(client.session(0)));
    EXPECT_EQ("Test Dispatcher", client.facade.closed[0].thread);
    EXPECT_TRUE(client.facade.loggedIn.empty());
    // Two booleans are compared: where a refusal is expected, exactly one loginFailed must have
    // been recorded by the time the close was seen.
    EXPECT_EQ(c.refusedFirst, client.facade.refused.size() == 1);
    EXPECT_EQ(ConnectionState::DISCONNECTED, client.session(0).getState());
    RecorderConnection* connection = recorder.connection(0);
    // Fatal, because the pointer is dereferenced in the lines that follow.
    ASSERT_NE(nullptr, connection);
    EXPECT_TRUE(connection->waitForPeerClose());
    EXPECT_EQ(c.loginSent, connection->receivedCount(COMMON_MESSAGE_REQUEST_LOGIN) == 1);
    if (c.line) {
        EXPECT_TRUE(capture.contains(c.line)) << capture.text();
    }
}
} // namespace

TEST(LoginTest, EveryRefusalEndsWithItsCloseCode) {
    // In the rows that end on a login result, loginSent and refusedFirst are both true; in all
    // others the session ends before a login request goes out and both are false. Results 2 and 7
    // share CLOSE_LOGIN_FAILED, while a forced 5 has a close code of its own.
    const RefusalCase cases[] = {
        {"channel full", [](RecorderConfig& r) { r.sendChannelFull = true; }, nullptr, CLOSE_CHANNEL_FULL,
         false, false, "[LOGIN_FAILED] CHANNEL FULL\n"},
        {"protocol name", [](RecorderConfig& r) { r.protocolName[3] = 'X'; }, nullptr,
         CLOSE_PROTOCOL_MISMATCH, false, false, "[LOGIN_FAILED] invalid protocol\n"},
        {"newer version", [](RecorderConfig& r) { r.protocolVersion = 2; }, nullptr, CLOSE_PROTOCOL_MISMATCH,
         false, false, "uncompatible protocol current = 1, received = 2\n"},
        {"no profiles", [](RecorderConfig& r) { r.profiles = false; }, nullptr, CLOSE_INVALID_PROFILE, false,
         false, "REMOTE: LOGIN FAILED, INVALID PROFILE"},
        {"profile refused", nullptr, [](TestFacade& f) { f.acceptProfile = false; }, CLOSE_INVALID_PROFILE,
         false, false, nullptr},
        {"no product", [](RecorderConfig& r) { r.product = false; }, nullptr, CLOSE_INVALID_PRODUCT, false,
         false, "REMOTE: LOGIN FAILED, INVALID PRODUCT"},
        {"product refused", nullptr, [](TestFacade& f) { f.acceptProduct = false; }, CLOSE_INVALID_PRODUCT,
         false, false, nullptr},
        {"edition refused", [](RecorderConfig& r) { r.oem = true; },
         [](TestFacade& f) { f.acceptOem = false; }, CLOSE_INVALID_OEM, false, false,
         "REMOTE: LOGIN FAILED, INVALID OEM"},
        {"unknown digest", [](RecorderConfig& r) { r.algorithm = 2; }, nullptr, CLOSE_PROTOCOL_MISMATCH,
         false, false, nullptr},
        {"unknown user", [](RecorderConfig& r) { r.userId = "operator"; }, nullptr, CLOSE_UNKNOWN_USER, true,
         true, "[LOGIN_FAILED] login fail\n"},
        {"wrong password", [](RecorderConfig& r) { r.password = "4321"; }, nullptr, CLOSE_INVALID_PASSWORD,
         true, true, nullptr},
        {"permission denied", [](RecorderConfig& r) { r.forcedLoginResult = 5; }, nullptr,
         CLOSE_PERMISSION_DENIED, true, true, nullptr},
        {"result 2", [](RecorderConfig& r) { r.forcedLoginResult = 2; }, nullptr, CLOSE_LOGIN_FAILED, true,
         true, nullptr},
        {"result 7", [](RecorderConfig& r) { r.forcedLoginResult = 7; }, nullptr, CLOSE_LOGIN_FAILED, true,
         true, nullptr},
        {"oversized hello", [](RecorderConfig& r) { r.helloMode = SendMode::OVERSIZED_LENGTH; }, nullptr,
         CLOSE_INVALID_HEADER, false, false, "Invalid Packet Header"},
        // The recorder takes our hello first, so that the close is a plain one and not a reset.
        {"closed inside the hello",
         [](RecorderConfig& r) {
             r.helloOnAccept = false;
             r.helloMode = SendMode::CLOSE_MIDWAY;
         },
         nullptr, CLOSE_PEER_CLOSED, false, false, "[READ] Socket closed...\n"},
    };
    for (const RefusalCase& c : cases) {
        run(c);
    }
}

namespace {
// One accepted login: the recorder's options and the form of the credentials they must lead to.
struct LoginCase {
    const char* name;
    std::function<void(RecorderConfig&)> recorder;
    int32_t userIdDigest; // 0: the user id went as text
    // Size in bytes: 16 for an MD5 digest, 32 for SHA-256.
    int32_t passwordDigest;
    const char* hashName;
};
} // namespace

// The algorithm decides the digest size and accountEncryption decides whether the user id is
// hashed as well. With algorithm 1 and accountEncryption both digests are 32 bytes; without
// accountEncryption the user id stays text and its digest size is 0.
TEST(LoginTest, DigestAndUserIdFormFollowTheRecordersOptions) {
    const LoginCase cases[] = {
        {"md5", nullptr, 0, 16, "md5"},
        {"sha-256", [](RecorderConfig& r) { r.algorithm = 1; }, 0, 32, "sha2"},
        {"md5, hashed user id", [](RecorderConfig& r) { r.accountEncryption = true; }, 16, 16, "md5"},
        {"sha-256, hashed user id",
         [](RecorderConfig& r) {
             r.algorithm = 1;
             r.accountEncryption = true;
         },
         32, 32, "sha2"},
        {"salt without algorithm byte",
         [](RecorderConfig& r) {
             r.saltLength = 4;
             r.algorithm = 0;
         },
         0, 16, "md5"},
        {"zero salt byte, sha-256",
         [](RecorderConfig& r) {
             r.algorithm = 1;
             // Handled as a zero-terminated string, the salt would end after its first byte; the
             // login has to succeed all the same.
             r.saltBytes[1] = 0;
             r.accountEncryption = true;
         },
         32, 32, "sha2"},
        {"compatible newer version",
         [](RecorderConfig& r) {
             // The same version that the refusal table rejects; here protocolCompatible lets the
             // login go through.
             r.protocolVersion = 2;
             r.protocolCompatible = true;
         },
         0, 16, "md5"},
        {"hello split into single bytes", [](RecorderConfig& r) { r.helloMode = SendMode::SINGLE_BYTES; }, 0,
         16, "md5"},
        {"hello after the client's", [](RecorderConfig& r) { r.helloOnAccept = false; }, 0, 16, "md5"},
        {"accepted edition", [](RecorderConfig& r) { r.oem = true; }, 0, 16, "md5"},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderConfig config;
        if (c.recorder) {
            c.recorder(config);
        }
        RecorderSimulator recorder(config);
        // Declared after the recorder, so at the end of each round the client is destroyed first,
        // while its peer still exists.
        ClientHarness client;
        // This ASSERT sits in the test body itself, so a failure ends the whole test and the
        // remaining cases do not run.
        ASSERT_TRUE(client.connect(0, recorder.port()));
        ASSERT_TRUE(client.facade.waitForLogin());
        EXPECT_EQ(ConnectionState::CONNECTED, client.session(0).getState());
        EXPECT_EQ(ClientSession::LOGGED_IN, client.session(0).getLoginState());
        EXPECT_EQ(1, client.session(0).getLoginResult().code);
        // The four bytes all differ, so a wrong byte order would show, for example as 0x03020100.
        EXPECT_EQ(0x00010203u, client.session(0).getLoginResult().auxiliary);
        const LoginCheck check = recorder.connection(0)->lastLogin();
        EXPECT_TRUE(check.wellFormed);
        // When the user id is hashed, the readable form must be empty, so it is not sent both
        // ways.
        EXPECT_EQ(c.userIdDigest == 0 ? "admin" : "", check.plainUserId);
        EXPECT_EQ(c.userIdDigest, check.userIdDigestSize);
        EXPECT_EQ(c.passwordDigest, check.passwordDigestSize);
        EXPECT_EQ(c.hashName, check.hashName);
        // The client's hello carries the new alive check.
        const auto packets = recorder.connection(0)->received();
        // Fatal, since packets[0] is read next; the client's hello must be the first packet it
        // sent, whichever side spoke first.
        ASSERT_FALSE(packets.empty());
        EXPECT_EQ(COMMON_MESSAGE_HELLO, packets[0].type);
        EXPECT_EQ(std::vector<uint8_t>({'P', 'S', 'N', 'P', 1, 0, 1, 1, 13, 0, 0, 0}), packets[0].body);
        EXPECT_TRUE(client.facade.closed.empty());
    }
}

// Without system info from the recorder the counts depend on the product code: 1008 gives 16 of
// each, 204 gives 4, 1, 1, 4, 2. The last row shows that counts the recorder does send win over
// the filled-in ones, 8, 8, 0, 8, 4 instead of 16s.
TEST(LoginTest, MissingSystemInfoIsFilledInByProduct) {
    const struct {
        uint32_t product;
        bool systemInfo;
        std::vector<uint8_t> counts;
    } cases[] = {
        {1008, false, {16, 16, 16, 16, 16}},
        {204, false, {4, 1, 1, 4, 2}},
        {204, true, {4, 1, 1, 4, 2}},
        {1008, true, {8, 8, 0, 8, 4}},
    };
    for (const auto& c : cases) {
        RecorderConfig config;
        config.productCode = c.product;
        config.systemInfo = c.systemInfo;
        RecorderSimulator recorder(config);
        ClientHarness client;
        ASSERT_TRUE(client.connect(0, recorder.port()));
        ASSERT_TRUE(client.facade.waitForLogin());
        // optionsReceived() stores these counts, so reading them here relies on the options being
        // reported before the login succeeds.
        EXPECT_EQ(c.counts, client.facade.systemInfoCounts) << c.product << " " << c.systemInfo;
    }
}

TEST(LoginTest, RecordersHelloBeforeOursIsSentStillLogsIn) {
    // The simulator sends its hello on accept; whichever way the race goes, the login completes.
    RecorderSimulator recorder;
    // Eight sessions share one facade, so waitForLogin(8) counts the logins of all of them
    // together.
    ClientHarness client(8);
    for (int32_t i = 0; i < 8; ++i) {
        ASSERT_TRUE(client.connect(i, recorder.port()));
    }
    ASSERT_TRUE(client.facade.waitForLogin(8));
    EXPECT_TRUE(client.facade.closed.empty());
}
