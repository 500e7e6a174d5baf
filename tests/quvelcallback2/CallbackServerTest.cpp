/*
 * Runs the callback server on real loopback UDP sockets and checks what reaches its listener.
 * Tests send datagrams from their own thread, the server receives and parses them on its threads,
 * and a recording listener stores records and error codes under a mutex until the test has waited
 * for enough of them. Covered are parsing, a full queue, oversized datagrams, a port in use,
 * reopening and stopping. The listener is set before open, since open itself may report an error,
 * and the server is stopped and joined before it is reopened.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "basekit/socket/SocketApiWrapper.h"
#include "basekit/socket/SocketException.h"
#include "platform/sys/SocketError.h"
#include "quvelcallback2/CallbackListener.h"
#include "quvelcallback2/CallbackServer.h"
#include "quvelcallback2/logging/CallbackLog.h"
#include "support/DebugCapture.h"
#include "support/recorder/EventSender.h"

namespace {
using namespace std::chrono_literals;

// Bridges the server's threads and the test's: the callbacks append under the mutex and wake the
// waiters, and the getters return copies that the test can inspect without holding the lock.
class RecordingListener : public CallbackListener {
public:
    void callbackReceived(const CallbackLog& record) override {
        std::lock_guard<std::mutex> lock(_mutex);
        _records.push_back(record);
        _changed.notify_all();
    }
    void socketExceptionOccurred(const SocketException& exception) override {
        std::lock_guard<std::mutex> lock(_mutex);
        _errors.push_back(exception.getCode());
        _changed.notify_all();
    }
    // Waits until at least n records, or n errors, have come.
    bool waitForRecords(size_t n) {
        std::unique_lock<std::mutex> lock(_mutex);
        // The predicate is checked under the lock before sleeping, so a record that came before
        // the wait counts too. False means 20 seconds passed without enough.
        return _changed.wait_for(lock, 20s, [&] { return _records.size() >= n; });
    }
    bool waitForErrors(size_t n) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, 20s, [&] { return _errors.size() >= n; });
    }
    std::vector<CallbackLog> records() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _records;
    }
    std::vector<int32_t> errors() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _errors;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<CallbackLog> _records;
    std::vector<int32_t> _errors;
};

// Counts the passes of the receive loop.
class CountingServer : public CallbackServer {
public:
    // Atomic because the server's thread counts while the test reads.
    std::atomic<int32_t> passes{0};

protected:
    void runOnce() override {
        // Counted before the pass does its work, so one still waiting for a datagram is included.
        ++passes;
        CallbackServer::runOnce();
    }
};

// Asks the socket itself, because a server opened with port 0 learns its real port from the
// system. The address holds it in network byte order.
uint16_t boundPort(CallbackServer& server) {
    sockaddr_in address{};
    SocketApiWrapper::getSocketName(server.getSocket().getSocket(), address);
    return ntohs(address.sin_port);
}

// A server on a port the system picks, running.
struct RunningServer {
    RunningServer() {
        // The order matters: the listener must be there for errors from open, the port exists once
        // the socket is bound, and the receiving thread starts last.
        server.setListener(&listener);
        server.open(0);
        port = boundPort(server);
        server.start();
    }
    ~RunningServer() {
        // The thread uses both members below, so it must have ended before they are destroyed.
        server.stop();
        server.join();
    }
    // Declared before the server, so it is destroyed after it.
    RecordingListener listener;
    CountingServer server;
    uint16_t port = 0;
};

// What one datagram should turn into. The test table fills it by position, so the field order must
// match the rows.
struct Expected {
    std::string dvrName;
    int32_t eventType;
    int32_t eventID;
    std::string eventTitle;
    int32_t channel;
    uint32_t date;
    int32_t hour, minute, second;
    std::string siteAddress;
    int32_t sitePort;
    std::string siteMACAddress;
};

// Packed as year, month and day: 2018 * 65536 + 2 * 256 + 21.
constexpr uint32_t kEventDate = 132252181; // 2018-02-21
// A date and time that are no calendar moment (a month 13, a zero date, an hour 255) come out invalid.
constexpr uint32_t kNoDate = 0xFFFFFFFFu;
constexpr int32_t kNoClock = 255;
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
} // namespace

TEST(CallbackServerTest, DatagramsBecomeRecords) {
    // With its four-character tail this makes 1023 bytes, the longest text that leaves one byte of
    // a 1024-byte buffer for the terminator; the next string fills the buffer.
    const std::string nearlyFull = std::string(1019, 'N') + ",1,2";
    const std::string full = std::string(1020, 'N') + ",1,2";
    // Cases without a record are refused: no event is made of them.
    const struct {
        // Comma-separated fields: name, type, ID, one that is ignored, title, channel, date, time,
        // address, port and MAC address. The ID comes out one higher than sent, except that
        // 2147483647 stays put rather than overflow. Runs of commas count as one separator, and a
        // lone blank stands for an empty name. A 0x1F byte becomes a comma in the name and title
        // but stays in the address. The time packs hour, minute and second: 661770 = 10 * 65536 +
        // 25 * 256 + 10.
        std::string bytes;
        std::optional<Expected> record;
    } cases[] = {
        {EventSender::datagram({"Gate 1", "0", "3", "x", "Door open", "2", "132252181", "661770", "10.0.0.20",
                                "10101", "00:11:22:33:44:55"}),
         Expected{"Gate 1", 0, 4, "Door open", 2, kEventDate, 10, 25, 10, "10.0.0.20", 10101, "00:11:22:33:44:55"}},
        {" ,1,0", Expected{"", 1, 1, "", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {"  ,1", Expected{"  ", 1, 0, "", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {"Ga\x1Fte,5,6,x,Do\x1For,1,0,3,10.0.0.\x1F",
         Expected{"Ga,te", 5, 7, "Do,or", 1, kNoDate, kNoClock, kNoClock, kNoClock, "10.0.0.\x1F", 0, ""}},
        {"A,,1", Expected{"A", 1, 0, "", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {",,,A,,,2,,,4", Expected{"A", 2, 5, "", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {"A,0,0,x,T,0,132252181,17438986", Expected{"A", 0, 1, "T", 0, kEventDate, 10, 25, 10, "", 0, ""}},
        {"", Expected{"", 0, 0, "", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {",,,,", Expected{"", 0, 0, "", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {std::string("Gate\0,1,2", 9), Expected{"Gate", 0, 0, "", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {"\xFF\xFE\x80,1, 7x,x,\xC3\x28", Expected{"\xFF\xFE\x80", 1, 8, "\xC3\x28", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {"A,1,2147483647", Expected{"A", 1, kMax, "", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {"A,-2147483648,-2147483648", Expected{"A", kMin, kMin + 1, "", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {nearlyFull, Expected{std::string(1019, 'N'), 1, 3, "", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {EventSender::datagram({"A", "1", "2", "x", "T", "3", "0", "5", "s", "6", "m", "extra", "more"}),
         Expected{"A", 1, 3, "T", 3, kNoDate, kNoClock, kNoClock, kNoClock, "s", 6, "m"}},
        // Numbers too large for their fields.
        {"A,99999999999", std::nullopt},
        {"A,1,-2147483649", std::nullopt},
        {"A,1,2,x,T,+2147483648", std::nullopt},
        {"A,1,2,x,T,0,132252181,18446744073709551616", std::nullopt},
        {"A,1,2,x,T,0,0,0,a,4294967297", std::nullopt},
        // Dates that are no calendar date, times that are no time of day: the event stays, without a date.
        {"A,0,0,x,T,0,-1", Expected{"A", 0, 1, "T", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {"A,0,0,x,T,0,132254977,0", Expected{"A", 0, 1, "T", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},  // month 13
        {"A,0,0,x,T,0,132252160,0", Expected{"A", 0, 1, "T", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},  // day 0
        {"A,0,0,x,T,0,132252189,0", Expected{"A", 0, 1, "T", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},  // 29 February 2018
        // Day 3 of month 0 of year 0 at 220:05:17.
        {"A,0,0,x,T,0,3,14419217", Expected{"A", 0, 1, "T", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},
        {"A,0,0,x,T,0,132252181,1579008", Expected{"A", 0, 1, "T", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},  // 24:00:00
        {"A,0,0,x,T,0,132252181,15360", Expected{"A", 0, 1, "T", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},    // 00:60:00
        {"A,0,0,x,T,0,132252181,60", Expected{"A", 0, 1, "T", 0, kNoDate, kNoClock, kNoClock, kNoClock, "", 0, ""}},       // 00:00:60
        // A full buffer leaves no room for the text's end.
        {full, std::nullopt},
    };
    // Index 13 is the nearlyFull row and the last row is the full one; rows added before or after
    // them must keep these checks pointing at the right cases.
    ASSERT_EQ(cases[13].bytes.size(), 1023u);
    ASSERT_EQ(cases[std::size(cases) - 1].bytes.size(), 1024u);
    std::vector<Expected> expected;
    // Keeps the accepted cases in order, so that record i can be compared with entry i although
    // refused cases lie between.
    for (const auto& c : cases) {
        if (c.record) {
            expected.push_back(*c.record);
        }
    }

    RunningServer running;
    EXPECT_TRUE(running.server.getSocket().isBound());
    EXPECT_FALSE(running.server.getSocket().isBlocking());
    DebugCapture debug;
    EventSender sender;
    for (const auto& c : cases) {
        ASSERT_TRUE(sender.send(running.port, c.bytes));
    }
    // The last datagram is an event: once it is here every refused one has been passed over.
    ASSERT_TRUE(sender.send(running.port, "%s%n%x,1"));
    ASSERT_TRUE(running.listener.waitForRecords(expected.size() + 1));
    const std::vector<CallbackLog> records = running.listener.records();
    // The exact count matters: a refused datagram that still made a record would show here.
    ASSERT_EQ(records.size(), expected.size() + 1);
    EXPECT_EQ(records.back().dvrName, "%s%n%x");
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const CallbackLog& r = records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.dvrName, e.dvrName);
        EXPECT_EQ(r.eventType, e.eventType);
        EXPECT_EQ(r.eventID, e.eventID);
        EXPECT_EQ(r.eventTitle, e.eventTitle);
        EXPECT_EQ(r.channel, e.channel);
        EXPECT_EQ(r.dateTime.getDate().getWord(), e.date);
        EXPECT_EQ(r.dateTime.getHour(), e.hour);
        EXPECT_EQ(r.dateTime.getMinute(), e.minute);
        EXPECT_EQ(r.dateTime.getSecond(), e.second);
        if (e.date != kNoDate) {
            // One row sends 17438986, which is 10:25:10 with a 1 in the top byte; that byte must
            // be gone from the stored time.
            EXPECT_EQ(r.dateTime.getTime().getWord() >> 24, 0u);
        }
        EXPECT_EQ(r.siteAddress, e.siteAddress);
        EXPECT_EQ(r.sitePort, e.sitePort);
        EXPECT_EQ(r.siteMACAddress, e.siteMACAddress);
        EXPECT_EQ(r.fromIP, "127.0.0.1");
    }
    EXPECT_TRUE(running.listener.errors().empty());
    // The datagram reaches the debug output as data: its percent signs stay as they are.
    EXPECT_TRUE(debug.contains("CALLBACK: Gate 1,0,3,x,Door open"));
    EXPECT_TRUE(debug.contains("CALLBACK: %s%n%x,1"));
    EXPECT_TRUE(debug.contains("CALLBACK: not an event datagram, dropped"));
}

// A listener that holds the delivery up: the receiver keeps taking datagrams off the socket until its
// queue is full, drops the rest and says how many.
TEST(CallbackServerTest, AFullQueueDropsAndCountsWhatItCannotHold) {
    // Blocks the first delivery at a gate until the test opens it. Waiting on the condition
    // releases the gate's mutex, so the test can still see that delivery has begun.
    class HeldListener : public RecordingListener {
    public:
        void callbackReceived(const CallbackLog& record) override {
            {
                // The inner block frees the gate before the base class takes its own mutex, so the
                // two are not held together.
                std::unique_lock<std::mutex> lock(_gate);
                _entered = true;
                _changed.notify_all();
                // The flag stays set once opened, so later records pass without waiting.
                _changed.wait(lock, [this] { return _open; });
            }
            RecordingListener::callbackReceived(record);
        }
        void datagramsDropped(uint64_t total) override {
            std::lock_guard<std::mutex> lock(_gate);
            _dropped = total;
            _changed.notify_all();
        }
        void waitEntered() {
            std::unique_lock<std::mutex> lock(_gate);
            _changed.wait(lock, [this] { return _entered; });
        }
        void open() {
            std::lock_guard<std::mutex> lock(_gate);
            _open = true;
            _changed.notify_all();
        }
        bool waitDropped(uint64_t total) {
            std::unique_lock<std::mutex> lock(_gate);
            // Waits for the exact total, since the listener may be told smaller totals on the way;
            // a larger one would time out.
            return _changed.wait_for(lock, 20s, [&] { return _dropped == total; });
        }

    private:
        std::mutex _gate;
        std::condition_variable _changed;
        bool _entered = false;
        bool _open = false;
        uint64_t _dropped = 0;
    };
    constexpr size_t kLimit = 10;
    constexpr int32_t kSent = 30;
    HeldListener listener;
    CallbackServer server(kLimit);
    server.setListener(&listener);
    server.open(0);
    const uint16_t port = boundPort(server);
    server.start();
    DebugCapture debug;
    EventSender sender;
    ASSERT_TRUE(sender.send(port, "First,1"));
    // The first record must have left the queue and be held in the listener. Otherwise it would
    // take one of the ten places and 21 datagrams would be dropped.
    listener.waitEntered();
    for (int32_t i = 0; i < kSent; ++i) {
        ASSERT_TRUE(sender.send(port, "More," + std::to_string(i)));
    }
    // Ten wait in the queue behind the first; the receiver drops the other twenty.
    ASSERT_TRUE(server.waitForDropped(kSent - kLimit, 20s));
    EXPECT_EQ(server.droppedDatagrams(), uint64_t{kSent - kLimit});
    // Opened after the drops are counted; any earlier, the queue would drain and make room for
    // datagrams meant to be dropped.
    listener.open();
    ASSERT_TRUE(listener.waitDropped(kSent - kLimit));
    ASSERT_TRUE(listener.waitForRecords(1 + kLimit));
    server.stop();
    server.join();
    const std::vector<CallbackLog> records = listener.records();
    ASSERT_EQ(records.size(), 1 + kLimit);
    for (size_t i = 1; i < records.size(); ++i) {
        // Types 0 to 9 remain, so the queue keeps the oldest and turns away the newcomers.
        EXPECT_EQ(records[i].eventType, static_cast<int32_t>(i - 1));
    }
    EXPECT_TRUE(debug.contains("CALLBACK: 20 events dropped, the receive queue was full"));
}

TEST(CallbackServerTest, TellsTheSenderAndDropsOversizedDatagrams) {
    RunningServer running;
    // A second loopback address, so the record's sender can be told from the usual 127.0.0.1.
    EventSender second("127.0.0.2");
    // One byte more than the 1024-byte buffer holds.
    ASSERT_TRUE(second.send(running.port, std::string(1025, 'A')));
    ASSERT_TRUE(running.listener.waitForErrors(1));
    EXPECT_EQ(running.listener.errors(), std::vector<int32_t>{platform::sys::WSAEMSGSIZE});
    // A normal datagram after the error shows that the receive loop goes on.
    ASSERT_TRUE(second.send(running.port, "Yard,1"));
    ASSERT_TRUE(running.listener.waitForRecords(1));
    const std::vector<CallbackLog> records = running.listener.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dvrName, "Yard");
    EXPECT_EQ(records[0].fromIP, "127.0.0.2");
}

TEST(CallbackServerTest, APortInUseIsReportedOnceAndThePassesArePaced) {
    // Another socket holds the port.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Zeroed, so the bind takes any local address and a port the system picks; getsockname then
    // tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);

    RecordingListener listener;
    CountingServer server;
    server.setListener(&listener);
    DebugCapture debug;
    server.open(ntohs(address.sin_port));
    // No wait is needed: open reports on the calling thread, before the server is started.
    EXPECT_EQ(listener.errors(), std::vector<int32_t>{platform::sys::WSAEADDRINUSE});
    EXPECT_TRUE(debug.contains("SocketException"));
    EXPECT_FALSE(server.getSocket().isBound());
    const auto started = std::chrono::steady_clock::now();
    server.start();
    std::this_thread::sleep_for(2500ms);
    server.stop();
    server.join();
    // Measured rather than assumed, because a busy machine may stretch the sleep and the join.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // About a pass a second, never a spin; nothing more reported.
    EXPECT_GE(server.passes.load(), 1);
    // For 2.6 seconds this allows 2 + 2 = 4 passes, room for the one at the start and one cut
    // short.
    EXPECT_LE(server.passes.load(), static_cast<int32_t>(seconds) + 2);
    EXPECT_EQ(listener.errors().size(), 1u);
    ::close(holder);
}

TEST(CallbackServerTest, AReopenMovesToTheNewPort) {
    RunningServer running;
    EventSender sender;
    // Copied now, because the old number is needed after the socket has moved.
    const uint16_t oldPort = running.port;
    ASSERT_TRUE(sender.send(oldPort, "Old,1"));
    ASSERT_TRUE(running.listener.waitForRecords(1));

    // The receiving thread must be gone before its socket is replaced.
    running.server.stop();
    running.server.join();
    running.server.reopen(0);
    const uint16_t newPort = boundPort(running.server);
    // Were the system to pick the same port again, the datagram meant to be lost would arrive.
    ASSERT_NE(newPort, oldPort);
    // The server keeps the port it was asked for, 0, not the one it was given.
    EXPECT_EQ(running.server.getPort(), 0);
    running.server.start();
    // The result is ignored, since nothing of the server listens there any more and the send may
    // fail.
    sender.send(oldPort, "Lost,1");
    ASSERT_TRUE(sender.send(newPort, "New,1"));
    ASSERT_TRUE(running.listener.waitForRecords(2));
    // Leaves a stray datagram from the old port time to show up before the count is checked.
    std::this_thread::sleep_for(200ms);
    const std::vector<CallbackLog> records = running.listener.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].dvrName, "New");
}

TEST(CallbackServerTest, StopsWithinAboutASecondWithoutDatagrams) {
    RunningServer running;
    // Gives the thread time to settle into waiting for a datagram.
    std::this_thread::sleep_for(100ms);
    const auto asked = std::chrono::steady_clock::now();
    running.server.stop();
    // The fixture's destructor stops and joins again, so both calls must bear repeating on a
    // server that has ended.
    running.server.join();
    // Three seconds leave slack for a slow machine over the expected one.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
    EXPECT_EQ(running.server.getState(), LoopingThread::Idle);
}
