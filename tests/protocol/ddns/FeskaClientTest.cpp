/*
 * Drives FeskaClient against the scripted server, where both directions use fixed-layout binary
 * records instead of HTTP text. Small helpers build the expected request bytes and the reply to
 * play. The fixture sets the server up to collect records, and replaces the tick source with a
 * clock that a test moves by hand. A test first queues a reply, then calls update, which turns a
 * raised DdnsException into its code, and at the end compares that code with the recorded request,
 * the result buffers or the debug output.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "DdnsFixture.h"
#include "platform/sys/TickClock.h"
#include "protocol/ddns/FeskaClient.h"

namespace {

using namespace std::chrono_literals;

// A fixed-width field: longer text is cut with no terminator, shorter text is filled with zero
// bytes. "cam01" in 20 bytes gives five letters and 15 zeros.
std::string field(const std::string& text, std::size_t size) {
    std::string padded = text.substr(0, size);
    padded.resize(size, '\0');
    return padded;
}

// Most significant byte first, whatever the host's byte order: 9000 is 0x2328 and gives 00 00 23
// 28.
std::string bigEndian(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// Only the flag at offset 55 and the code at offset 56 are set; the rest of the reply stays zero.
std::string replyRecord(uint8_t flag, uint8_t code) {
    std::string record(FeskaClient::RECORD_SIZE, '\0');
    record[55] = static_cast<char>(flag);
    record[56] = static_cast<char>(code);
    return record;
}

class FeskaTest : public DdnsTest {
protected:
    FeskaTest() {
        server.expectRecords(FeskaClient::RECORD_SIZE);
        // The clock stands still unless a test moves it, so that slow machines never run out of time.
        platform::sys::setTickSource([this] { return 5000u + shift.load(); });
    }
    // The tick source captures this fixture, so it has to be taken out before shift is destroyed.
    ~FeskaTest() override { platform::sys::setTickSource({}); }

    int32_t update(const char* user = "cam01", uint16_t kind = 1) {
        return ddnsCode([&] {
            EXPECT_TRUE(feska->update("NVR-16", "2.1", user, "s3cret", "host.example", "198.51.100.20", 9000, kind,
                                      false, resultHostname, resultIpAddress));
        });
    }

    // Atomic because a test changes it while an update on another thread reads the clock.
    std::atomic<uint32_t> shift{0};
    std::unique_ptr<FeskaClient> feska = client<FeskaClient>();
    char resultHostname[65] = {};
    char resultIpAddress[16] = {};
};

} // namespace

TEST_F(FeskaTest, TheRequestRecordCarriesItsFieldsInPlace) {
    const struct {
        const char* user;
        uint16_t kind;
    } cases[] = {{"cam01", 1}, {"abcdefghijklmnopqrst", 2}, {"abcdefghijklmnopqrstuvwxy", 65535}};
    // The server keeps the requests of the whole test, so the index moves on with each update.
    std::size_t index = 0;
    for (const auto& c : cases) {
        server.play(HttpScript::raw(replyRecord(0, 0)));
        EXPECT_EQ(update(c.user, c.kind), NO_EXCEPTION);
        // The widths are 4 + 20 + 15 + 4 + 12 + 2 = 57 bytes. The 25-letter user is cut to 20 in
        // the record, yet comes back whole as the result name. Kind 65535 goes out as 00 00 FF FF.
        const std::string expected = bigEndian(c.kind) + field(c.user, 20) + field("198.51.100.20", 15) +
                                     bigEndian(9000) + "001A2B3C4D5E" + std::string(2, '\0');
        ASSERT_EQ(expected.size(), 57u);
        EXPECT_EQ(request(index++), expected) << c.user;
        EXPECT_STREQ(resultHostname, c.user);
        EXPECT_STREQ(resultIpAddress, "198.51.100.20");
    }
    EXPECT_TRUE(debug.contains("Success !!"));
}

TEST_F(FeskaTest, TheReplyFlagAndCodeGiveTheResult) {
    // Flag 0 means success whatever the code says, as the row with code 7 shows, and both 1 and 2
    // mean failure. Code 8 still fails with 7 but writes no line.
    const struct {
        uint8_t flag, code;
        int32_t result;
        const char* line;
    } cases[] = {{0, 7, NO_EXCEPTION, "Success !!"},  {1, 1, 6, "DUP_ERROR"},
                 {1, 2, 7, "NOT_EXIST_ERROR"},        {1, 3, 7, "INVALID_IP_ERROR"},
                 {1, 4, 7, "INVALID_FORMAT_ERROR"},   {2, 5, 7, "INVALID_MAC_FORMAT_ERROR"},
                 {1, 9, 7, "EXCEPTION_ERROR"},        {1, 8, 7, nullptr}};
    for (const auto& c : cases) {
        server.play(HttpScript::raw(replyRecord(c.flag, c.code)));
        // The capture grows over all the cases, so only the writes made after this point belong to
        // the current one.
        const std::size_t before = debug.writes().size();
        EXPECT_EQ(update(), c.result) << int(c.code);
        const auto writes = debug.writes();
        std::string added;
        for (std::size_t i = before; i < writes.size(); ++i) {
            added += writes[i];
        }
        EXPECT_EQ(added, c.line != nullptr ? std::string(c.line) + "\n" : "") << int(c.code);
    }
}

TEST_F(FeskaTest, PartialReadsAreGatheredWithinTheirTries) {
    // Four pieces of 15, 15, 15 and 12 bytes, with pauses so that they arrive in separate reads.
    // Kind 1 waits for all four; kind 3 gives up after three, with 45 bytes gathered.
    auto splitReply = [] {
        const std::string record = replyRecord(0, 0);
        return HttpScript::raw(record.substr(0, 15))
            .pause(150ms)
            .send(record.substr(15, 15))
            .pause(150ms)
            .send(record.substr(30, 15))
            .pause(150ms)
            .send(record.substr(45));
    };
    server.play(splitReply());
    EXPECT_EQ(update("cam01", 1), NO_EXCEPTION);
    server.play(splitReply());
    EXPECT_EQ(update("cam01", 3), 1); // three tries only
}

TEST_F(FeskaTest, AServerThatClosesEarlyOrStaysSilentIsANetworkFailure) {
    server.play(HttpScript::raw(std::string(56, '\0')));
    EXPECT_EQ(update(), 1); // its flag byte never came
    server.play(HttpScript::earlyClose());
    EXPECT_EQ(update(), 1);

    server.play(HttpScript().hold());
    auto result = std::async(std::launch::async, [&] { return update(); });
    // The count covers the whole test: the two updates above and the one now waiting.
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(result.wait_for(300ms), std::future_status::timeout);
    // Real time alone did not end the wait; moving the clock from 5000 to 6000 does.
    shift = 1000;
    EXPECT_EQ(result.get(), 1);
}

TEST_F(FeskaTest, ExternalAddressIsLeftAsItWasAndQueryUsesTheDns) {
    // Filled beforehand so that a client writing even an empty string would show.
    char address[16] = "untouched";
    feska->externalIpAddress(address);
    EXPECT_STREQ(address, "untouched");
    feska->query("localhost", address);
    EXPECT_STREQ(address, "127.0.0.1");
}
