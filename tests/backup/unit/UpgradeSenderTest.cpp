/*
 * An upgrade package is sent to a test recorder over a setup session, and the packets that arrive
 * are compared with the file. The sender first checks the code in the package's head; a package
 * that passes goes out as an info message, numbered chunks and a done message. The fixture answers
 * each send-completed message with sendNext, which keeps the transfer moving, so the tests must
 * pump messages while they wait. A foreign package makes prepare return false, whereas a missing
 * file or a lost session throws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UploadFixture.h"
#include "backup/UpgradeSender.h"
#include "basekit/Exception.h"
#include "protocol/facade/FacadeExceptions.h"
#include "protocol/setup/SetupPacketType.h"
#include "support/FileText.h"
#include "support/TempDir.h"

namespace {
constexpr int32_t kInfoLength = 44;

// A package whose head carries the code, scrambled as the format does, and its length.
std::vector<uint8_t> package(const std::string& code, uint32_t codeLength, bool littleEndian, size_t size) {
    // Room for the whole 16-byte head even when a shorter package is asked for; the resize at the
    // end cuts it to size.
    std::vector<uint8_t> bytes = patternedBytes(std::max<size_t>(size, 16), 9);
    for (size_t i = 0; i < UpgradeSender::kCodeFieldSize; ++i) {
        // Each character is stored lowered by the shift, but the unused rest of the field is plain
        // zero.
        bytes[i] = i < code.size() ? static_cast<uint8_t>(code[i] - UpgradeSender::kPackageCodeShift) : 0;
    }
    for (int i = 0; i < 4; ++i) {
        // A length of 5 becomes 05 00 00 00 in little-endian order and 00 00 00 05 otherwise. It
        // is given apart from the code, so a case can state a length the code does not have.
        const int shift = littleEndian ? 8 * i : 24 - 8 * i;
        bytes[12 + static_cast<size_t>(i)] = static_cast<uint8_t>(codeLength >> shift);
    }
    bytes.resize(size);
    return bytes;
}

class UpgradeSenderTest : public UploadFixture {
protected:
    void SetUp() override {
        UploadFixture::SetUp();
        sender.setSetupClient(&client);
        window.onMessage = [&](const SetupWindow::Message& message) {
            if (message.message == WM_SETUP_SEND_COMPLETED) {
                sender.sendNext();
            }
        };
    }
    std::string makePackage(const std::vector<uint8_t>& bytes) {
        // One file name serves for every package, so a call replaces the package of the call
        // before.
        const std::string path = dir.file("package.bin");
        writeFileText(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    TempDir dir;
    UpgradeSender sender;
};
} // namespace

TEST_F(UpgradeSenderTest, PackageGoesInNumberedChunksThenDone) {
    struct Case {
        size_t size;
        bool littleEndian;
        uint32_t lastChunk;
    };
    // A chunk carries up to 65536 bytes: that size fits in chunk 0, one byte more needs chunk 1,
    // and 200000 bytes end in chunk 3 with 3392 bytes.
    for (const Case& c : {Case{65536, true, 0}, Case{65537, false, 1}, Case{200000, true, 3}}) {
        SCOPED_TRACE(c.size);
        connect();
        const std::vector<uint8_t> bytes = package("PKG-A", 5, c.littleEndian, c.size);
        ASSERT_TRUE(sender.prepare(makePackage(bytes), "PKG-A", kInfoLength, c.littleEndian));
        ASSERT_TRUE(waitForPackets(SETUP_MESSAGE_UPGRADE_PACKAGE_DONE, 1));
        EXPECT_FALSE(sender.isActive());
        EXPECT_EQ((std::vector<std::vector<uint8_t>>{
                      WireBytes().u32(kInfoLength).u32(static_cast<uint32_t>(c.size)).get()}),
                  bodiesOf(SETUP_MESSAGE_UPGRADE_PACKAGE_INFO));
        const auto chunks = bodiesOf(SETUP_MESSAGE_UPGRADE_PACKAGE);
        ASSERT_EQ(c.lastChunk + 1, chunks.size());
        for (uint32_t i = 0; i < chunks.size(); ++i) {
            // Each chunk body opens with its index, high byte first, counted from 0.
            EXPECT_EQ(i, bigEndianWord(chunks[i], 0));
        }
        EXPECT_EQ(bytes, setuprecorder::uploadedPackage(*connection));
        EXPECT_EQ((std::vector<std::vector<uint8_t>>{
                      WireBytes().u32(c.lastChunk).u32(static_cast<uint32_t>(c.size)).get()}),
                  bodiesOf(SETUP_MESSAGE_UPGRADE_PACKAGE_DONE));
        // Each size gets its own session, or the packets of the earlier package would be counted
        // again. The disconnect takes effect while messages are pumped, hence the wait for the
        // handle to become -1.
        client.disconnect();
        ASSERT_TRUE(pumpUntil([&] { return client.sessionHandle() == -1; }));
        window.messages.clear();
    }
}

TEST_F(UpgradeSenderTest, ForeignPackagesAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool littleEndian;
    };
    // Each case breaks one condition. PKG-AB shows that a matching beginning is not enough, a 5 in
    // the wrong byte order reads as 0x05000000, and 15 bytes leave the length word one byte short.
    const std::vector<Case> cases = {
        {"another code", package("PKG-B", 5, true, 100), true},
        {"a longer code", package("PKG-AB", 6, true, 100), true},
        {"the code in the other byte order", package("PKG-A", 5, false, 100), true},
        {"a code longer than eleven bytes", package("PKG-A", 12, true, 100), true},
        {"a head cut short", package("PKG-A", 5, true, 15), true},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(sender.prepare(makePackage(c.bytes), "PKG-A", kInfoLength, c.littleEndian));
        EXPECT_FALSE(sender.isActive());
    }
    // The condition is never met, so this pumps for the full 200 ms and gives a wrongly sent
    // packet time to arrive before the count.
    pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(0u, connection->receivedCount(SETUP_MESSAGE_UPGRADE_PACKAGE_INFO));
    EXPECT_THROW(sender.prepare(dir.file("missing.bin"), "PKG-A", kInfoLength, true), SystemException);
    // An eleven-byte code is the longest taken.
    EXPECT_TRUE(
        sender.prepare(makePackage(package("ABCDEFGHIJK", 11, true, 100)), "ABCDEFGHIJK", kInfoLength, true));
}

TEST_F(UpgradeSenderTest, SessionDownIsAFailureNotASilentSkip) {
    const std::string path = makePackage(package("PKG-A", 5, true, 300000));
    // The package itself is good; only the session is lacking, since connect has not been called
    // yet.
    EXPECT_THROW(sender.prepare(path, "PKG-A", kInfoLength, true), InvalidSessionHandleException);
    EXPECT_FALSE(sender.isActive());

    // Without the handler the transfer of five chunks stays unfinished, and the sendNext that
    // meets the closed session is the one called below, where the exception is expected.
    window.onMessage = nullptr;
    connect();
    ASSERT_TRUE(sender.prepare(path, "PKG-A", kInfoLength, true));
    connection->close();
    ASSERT_TRUE(window.waitFor(WM_SETUP_CLOSED));
    EXPECT_THROW(sender.sendNext(), InvalidSessionHandleException);
    EXPECT_FALSE(sender.isActive());
}
