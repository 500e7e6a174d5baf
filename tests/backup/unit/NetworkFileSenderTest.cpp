/*
 * Drives a file sender against a test recorder and checks both ends of a transfer: the packets the
 * recorder received and the reports the listener got. Files are queued with checkSize, then start
 * opens the transfer. From there each send-completed message that reaches the window calls
 * sendNext, so a transfer advances only while the tests pump messages. Later tests break that loop
 * on purpose, by cancelling, deleting a queued file, closing the connection or never connecting,
 * and check the end report, the feedback code and that the sender is idle again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "UploadFixture.h"
#include "backup/INetworkFileSenderListener.h"
#include "backup/NetworkFileSender.h"
#include "platform/sys/CodePage.h"
#include "protocol/setup/SetupPacketType.h"
#include "support/DebugCapture.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {
// Goes over the wire as 3: transferCodeOf gives the type less one for 1 and 4, and -1 for 0 and 5.
constexpr int32_t kSignageType = 4;

// One listener call flattened into a value, so that a whole transfer can be compared as a vector.
// Fields that a call does not carry stay "" or 0.
struct Report {
    std::string what;
    int16_t handle;
    int32_t type;
    std::string name;
    int32_t count;
    int32_t sent;
    bool operator==(const Report&) const = default;
};

// Lets gtest print a readable report when a comparison fails. It has to stay in Report's namespace
// to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Report& r) {
    return out << r.what << "(" << r.handle << "," << r.type << "," << r.name << "," << r.count << ","
               << r.sent << ")";
}

// Keeps the calls in order of arrival. The cancelled flag becomes a "what" of its own, so a test
// can tell a cancel from a failure by that text alone.
class RecordingListener : public INetworkFileSenderListener {
public:
    void sendStarted(int16_t handle, int32_t type, int32_t fileCount) override {
        reports.push_back({"started", handle, type, "", fileCount, 0});
    }
    void sendProgress(int16_t handle, int32_t type, const std::string& name, int32_t fileCount,
                      int32_t filesSent) override {
        reports.push_back({"progress", handle, type, name, fileCount, filesSent});
    }
    void sendCompleted(int16_t handle, int32_t type) override {
        reports.push_back({"completed", handle, type, "", 0, 0});
    }
    void sendFailed(int16_t handle, int32_t type, bool cancelled) override {
        reports.push_back({cancelled ? "cancelled" : "failed", handle, type, "", 0, 0});
    }
    // Looks at the last report only, so a progress report that came after an end would make this
    // false again.
    bool ended() const {
        return !reports.empty() && (reports.back().what == "completed" || reports.back().what == "failed" ||
                                    reports.back().what == "cancelled");
    }
    std::vector<Report> reports;
};

// The type and the name of a transfer start (0x401).
std::pair<uint32_t, std::string> startOf(const std::vector<uint8_t>& body) {
    // The name's length is a big-endian 16-bit number after the four type bytes: 0,0,0,3,0,5 means
    // type 3 and a name of 5 bytes from offset 6.
    const size_t length = static_cast<size_t>(body.at(4)) << 8 | body.at(5);
    return {bigEndianWord(body, 0),
            std::string(body.begin() + 6, body.begin() + 6 + static_cast<long>(length))};
}

class NetworkFileSenderTest : public UploadFixture {
protected:
    void SetUp() override {
        UploadFixture::SetUp();
        sender.setListener(&listener);
        sender.setSetupClient(&client);
        // The completion message does not say here whose packet went out, so every one of them is
        // passed on to the sender.
        window.onMessage = [&](const SetupWindow::Message& message) {
            if (message.message == WM_SETUP_SEND_COMPLETED) {
                sender.sendNext();
            }
        };
    }

    // Takes a UTF-8 name and returns the wide path that checkSize expects. The bytes go through a
    // string built from a range, so zero bytes are kept.
    std::wstring makeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.file(name);
        writeFileText(path, std::string(bytes.begin(), bytes.end()));
        return platform::sys::utf8ToWide(path);
    }
    bool waitForEnd() {
        return pumpUntil([&] { return listener.ended(); }, std::chrono::seconds(20));
    }

    // Hides the fixture's connect to pick up the session's handle as well. Without the pause, a
    // late login completion could use up the single call that sendOnly(1) allows.
    void connect() {
        UploadFixture::connect();
        handle = static_cast<int16_t>(client.sessionHandle());
        // The login's own send completions go by before a transfer starts.
        pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    }
    // From now on the completions go to the sender only until it has been called count times.
    void sendOnly(int32_t count) {
        // The count lives in the stored lambda, hence mutable. This replaces the handler from
        // SetUp, so it must be called before start; with a count of 1 exactly one chunk goes out.
        window.onMessage = [this, count, calls = 0](const SetupWindow::Message& message) mutable {
            if (message.message == WM_SETUP_SEND_COMPLETED && sender.isActive() && calls < count) {
                ++calls;
                sender.sendNext();
            }
        };
    }

    // The transfer's handle: the session's, as the recorder's import request gave it.
    int16_t handle = 1000;
    TempDir dir;
    RecordingListener listener;
    // Declared after the listener, so it is destroyed first and its listener pointer stays valid
    // for its whole life.
    NetworkFileSender sender;
};
} // namespace

TEST_F(NetworkFileSenderTest, FilesWithinTheLimitGoOutInChunksAndTheRestIsLeftOut) {
    const std::vector<uint8_t> big = patternedBytes(600 * 1024, 1);
    const std::string bigName = "Sch\xC3\xB6n_00001.jpg";
    const std::wstring first = makeFile(bigName, big);
    const std::wstring second = makeFile("empty_00002.jpg", {});
    const std::wstring third = makeFile("third_00003.jpg", patternedBytes(5000, 2));
    // One byte short of all three files: 614400 + 0 + 5000 is 619400 and the limit is 619399.
    const uint64_t limit = big.size() + 4999;
    EXPECT_EQ(NetworkFileSender::SizeQueued, sender.checkSize(first, limit));
    EXPECT_EQ(NetworkFileSender::SizeQueued, sender.checkSize(second, limit));
    EXPECT_EQ(NetworkFileSender::SizeExceedsLimit, sender.checkSize(third, limit));
    // A refused file adds nothing to the total and is not in the file count of 2 reported below.
    EXPECT_EQ(big.size(), sender.totalSize());

    // Starts before connect so that the login's debug output is searched for the password too.
    DebugCapture capture;
    connect();
    ASSERT_TRUE(sender.start(kSignageType, handle));
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(waitForPackets(SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK, 1));

    // Progress comes between files only: the last file is reported by "completed" alone.
    EXPECT_EQ((std::vector<Report>{{"started", handle, kSignageType, "", 2, 0},
                                   {"progress", handle, kSignageType, bigName, 2, 1},
                                   {"completed", handle, kSignageType, "", 0, 0}}),
              listener.reports);
    const auto starts = bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_START);
    ASSERT_EQ(2u, starts.size());
    EXPECT_EQ(std::make_pair(3u, bigName), startOf(starts[0]));
    EXPECT_EQ(std::make_pair(3u, std::string("empty_00002.jpg")), startOf(starts[1]));
    std::vector<std::pair<uint32_t, uint32_t>> chunks;
    for (const auto& body : bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_CONTINUE)) {
        chunks.emplace_back(bigEndianWord(body, 0), bigEndianWord(body, 4));
    }
    // Size and last-chunk flag: 262144 + 262144 + 90112 = 614400. An empty file still needs one
    // chunk of size 0 to carry its flag.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{262144, 0}, {262144, 0}, {90112, 1}, {0, 1}}),
              chunks);
    EXPECT_EQ(big, setuprecorder::importedFile(*connection));
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0, 0, 0, 0}}),
              bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK));
    EXPECT_FALSE(sender.isActive());
    EXPECT_FALSE(capture.contains(kPassword));
}

TEST_F(NetworkFileSenderTest, TransferCodesAndNames) {
    EXPECT_EQ(0, NetworkFileSender::transferCodeOf(1));
    EXPECT_EQ(3, NetworkFileSender::transferCodeOf(4));
    EXPECT_EQ(-1, NetworkFileSender::transferCodeOf(0));
    EXPECT_EQ(-1, NetworkFileSender::transferCodeOf(5));
    EXPECT_EQ("c.jpg", NetworkFileSender::fileNameOf(L"a\\b/c.jpg"));
    EXPECT_EQ("d.cfg", NetworkFileSender::fileNameOf(L"C:\\setup\\d.cfg"));
    // A long name keeps whole characters within the limit.
    const std::string name = NetworkFileSender::fileNameOf(L"/x/" + std::wstring(300, L'\u00E9'));
    // Each of the 300 characters takes two bytes, 600 in all; 255 of them fit, and none is cut in
    // half.
    EXPECT_EQ(510u, name.size());
    EXPECT_EQ(platform::sys::wideToUtf8(std::wstring(255, L'\u00E9')), name);
}

TEST_F(NetworkFileSenderTest, CancelStopsTheTransfer) {
    connect();
    // A limit of 0 does not restrict the size. 700000 bytes need three chunks, so the file is
    // still unfinished after the first.
    ASSERT_EQ(NetworkFileSender::SizeQueued,
              sender.checkSize(makeFile("a.cfg", patternedBytes(700000, 3)), 0));
    sendOnly(1);
    ASSERT_TRUE(sender.start(1, handle));
    ASSERT_TRUE(waitForPackets(SETUP_MESSAGE_FILE_TRANSFER_CONTINUE, 1));
    sender.cancel();
    ASSERT_TRUE(waitForPackets(SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK, 1));
    // Gives stray packets time to arrive, so that the exact counts below prove nothing followed
    // the cancel.
    pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0, 0, 0, 3}}),
              bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK));
    const auto chunks = bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_CONTINUE);
    ASSERT_EQ(1u, chunks.size());
    for (const auto& body : chunks) {
        EXPECT_EQ(0u, bigEndianWord(body, 4));
    }
    EXPECT_EQ(0u, startOf(bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_START).at(0)).first);
    ASSERT_FALSE(listener.reports.empty());
    EXPECT_EQ("cancelled", listener.reports.back().what);
    EXPECT_FALSE(sender.isActive());
    EXPECT_EQ(0u, sender.queuedCount());
}

TEST_F(NetworkFileSenderTest, FileGoneBeforeItsTurnFailsTheTransfer) {
    connect();
    const std::vector<uint8_t> first = patternedBytes(1000, 4);
    ASSERT_EQ(NetworkFileSender::SizeQueued, sender.checkSize(makeFile("one.cfg", first), 0));
    ASSERT_EQ(NetworkFileSender::SizeQueued, sender.checkSize(makeFile("two.cfg", {1, 2, 3}), 0));
    // Deleted after it was queued, so the loss shows only when its turn comes: the first file
    // still arrives whole, and the feedback is 2.
    ASSERT_EQ(0, ::unlink(dir.file("two.cfg").c_str()));
    ASSERT_TRUE(sender.start(1, handle));
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(waitForPackets(SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK, 1));
    EXPECT_EQ("failed", listener.reports.back().what);
    EXPECT_EQ(first, setuprecorder::importedFile(*connection));
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0, 0, 0, 2}}),
              bodiesOf(SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK));
    EXPECT_FALSE(sender.isActive());
}

TEST_F(NetworkFileSenderTest, SessionDroppedMidFileFailsInsteadOfCompleting) {
    connect();
    ASSERT_EQ(NetworkFileSender::SizeQueued,
              sender.checkSize(makeFile("a.cfg", patternedBytes(700000, 5)), 0));
    sendOnly(1);
    ASSERT_TRUE(sender.start(1, handle));
    ASSERT_TRUE(waitForPackets(SETUP_MESSAGE_FILE_TRANSFER_CONTINUE, 1));
    connection->close();
    ASSERT_TRUE(window.waitFor(WM_SETUP_CLOSED));
    // A completion that was still on its way when the session went.
    sender.sendNext();
    ASSERT_TRUE(listener.ended());
    EXPECT_EQ("failed", listener.reports.back().what);
    EXPECT_FALSE(sender.isActive());
}

TEST_F(NetworkFileSenderTest, StartWithoutASessionFails) {
    ASSERT_EQ(NetworkFileSender::SizeQueued, sender.checkSize(makeFile("a.cfg", {1, 2}), 0));
    // No connect here, so handle keeps its initial 1000. The failed start also empties the queue,
    // which is why the second one has nothing to report.
    EXPECT_FALSE(sender.start(1, handle));
    EXPECT_EQ((std::vector<Report>{{"failed", handle, 1, "", 0, 0}}), listener.reports);
    EXPECT_FALSE(sender.isActive());
    EXPECT_EQ(0u, sender.queuedCount());
    EXPECT_FALSE(sender.start(1, handle)); // nothing queued: no report
    EXPECT_EQ(1u, listener.reports.size());
}

TEST_F(NetworkFileSenderTest, SizeThatCannotBeReadHasItsOwnAnswer) {
    const std::string hidden = dir.file("hidden");
    ASSERT_EQ(0, ::mkdir(hidden.c_str(), 0700));
    writeFileText(hidden + "/a.cfg", "abc");
    ASSERT_EQ(0, ::chmod(hidden.c_str(), 0));
    // Root ignores permission bits, so the check has to run without privileges. The callable hands
    // back a single int, and 100 stands in for the answer if the file was queued after all.
    const int result = runUnprivileged([&] {
        NetworkFileSender unprivileged;
        const int answer = unprivileged.checkSize(platform::sys::utf8ToWide(hidden + "/a.cfg"), 0);
        return unprivileged.queuedCount() == 0 ? answer : 100;
    });
    ::chmod(hidden.c_str(), 0700);
    EXPECT_EQ(NetworkFileSender::SizeUnreadable, result);
    EXPECT_EQ(NetworkFileSender::SizeUnreadable, sender.checkSize(L"/no/such/file", 0));
    EXPECT_EQ(0u, sender.queuedCount());
}
