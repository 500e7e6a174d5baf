/*
 * Drives a ClientFacade subclass against a simulated recorder on the loopback address and checks
 * the life of connection handles: how they are given out, what is reported while they live and
 * what remains once they end. Callbacks arrive while the test thread runs on, so a test starts
 * something, blocks in waitFor until the event is noted and then reads a copy of the list. A
 * change without an event, such as a handle leaving the table, is polled with eventually.
 * CloseReportHold stops the closing path at a known point instead of relying on timing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "protocol/ClientPacketAnalyzer.h"
#include "protocol/PacketType.h"
#include "protocol/ProfileList.h"
#include "protocol/facade/ClientFacade.h"
#include "protocol/facade/ConnectionInfo.h"
#include "protocol/session/CloseReason.h"
#include "protocol/session/SelectDispatcher.h"
#include "platform/sys/DebugSink.h"
#include "support/DebugCapture.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/RecorderSimulator.h"

namespace {
// A facade that writes down its callbacks in order.
class RecordingFacade : public ClientFacade {
public:
    RecordingFacade(int32_t slots, Dispatcher& dispatcher) : ClientFacade(slots, dispatcher) {}
    // Closing here, not in the base destructor, lets the last closed callbacks still reach these
    // overrides while _mutex and _events exist. Tests may call close() themselves first, so a
    // second call has to be harmless.
    ~RecordingFacade() override { close(); }

    bool checkProfile(const IProfileList& profiles) override { return profiles.hasProfile(1); }
    bool checkProduct(const ProductInfo&) override { return true; }
    bool checkOem(const RemoteOemInfo&) override { return true; }
    // Hands out the address of a member on each call: the facade object keeps ownership, and a
    // caller must not delete it.
    ClientPacketAnalyzer* createPacketAnalyzer() override { return &_analyzer; }
    void connected(int32_t handle, void* data) override { note("connected", handle, data); }
    void loggedIn(int32_t handle, const LoginResult&) override { note("loggedIn", handle); }
    void loginRejected(int32_t handle, const LoginResult&) override { note("loginRejected", handle); }
    void finReceived(int32_t handle, const FinOption&) override { note("fin", handle); }
    void closed(int32_t handle, int32_t reason, void* data) override {
        // Checked inside the callback because the handle leaves the table only afterwards. The
        // flag is set before note() takes the mutex, so a test that has seen "closed" through
        // waitFor also sees the flag.
        handleValidInClosed = sessionData(handle) == data;
        note("closed", handle, data, reason);
    }
    void remoteSystemInfoReceived(int32_t handle, const RemoteSystemInfo&) override {
        note("systemInfo", handle);
    }
    void productInfoReceived(int32_t handle, const ProductInfo&) override { note("productInfo", handle); }
    void syncOptionsReceived(int32_t handle, SyncOptionList&) override { note("syncOptions", handle); }

    struct Event {
        std::string name;
        int32_t handle;
        void* data;
        int32_t reason;
    };
    // Counts from the start of the recording, not from the call: after one login, waiting for the
    // next needs count 2. An event noted before the call satisfies it at once, and after five
    // seconds without enough events it returns false.
    bool waitFor(const std::string& name, size_t count = 1) {
        std::unique_lock<std::mutex> guard(_mutex);
        return _changed.wait_for(guard, std::chrono::seconds(5), [&] { return countLocked(name) >= count; });
    }
    // Returns a copy taken under the lock, so a test can walk the list while further callbacks
    // append to the original.
    std::vector<Event> events() {
        std::lock_guard<std::mutex> guard(_mutex);
        return _events;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const Event& event : events()) {
            out.push_back(event.name);
        }
        return out;
    }
    bool handleValidInClosed = false;

private:
    // Callbacks without user data or a reason leave the defaults, so a null data or a zero reason
    // in an Event doesn't prove that the callback carried one.
    void note(const char* name, int32_t handle, void* data = nullptr, int32_t reason = 0) {
        std::lock_guard<std::mutex> guard(_mutex);
        _events.push_back({name, handle, data, reason});
        _changed.notify_all();
    }
    // The caller must hold _mutex. It is not recursive, so locking it again here would break
    // waitFor, whose predicate runs with the lock held.
    size_t countLocked(const std::string& name) {
        size_t n = 0;
        for (const Event& event : _events) {
            n += event.name == name ? 1 : 0;
        }
        return n;
    }

    ClientPacketAnalyzer _analyzer;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Event> _events;
};

// Polls (real time) until the condition holds.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds the dispatcher at the last report of a session's close until released, so that the test connects
// again as soon as the handle is gone, while the closing session is still being put away.
class CloseReportHold {
public:
    // The capture runs on whichever thread writes the debug line, and blocking in it is what
    // stalls that thread. rfind with position 0 is a starts-with test, so other debug lines pass
    // without waiting.
    CloseReportHold() {
        platform::sys::setDebugCapture([this](const char* text) {
            if (std::string(text).rfind("CommonFacade::session Disconnected", 0) != 0) {
                return;
            }
            std::unique_lock<std::mutex> guard(_mutex);
            _held = true;
            _changed.notify_all();
            // The wait is bounded so that a test that fails before releasing can't stall the
            // dispatcher for good. Once _released is set it stays set, and later close reports
            // pass straight through.
            _changed.wait_for(guard, std::chrono::seconds(5), [this] { return _released; });
        });
    }
    ~CloseReportHold() {
        // Release comes first so that a thread waiting inside the capture can leave it; only then
        // is the capture, which uses this object's members, taken out.
        release();
        platform::sys::setDebugCapture({});
    }
    bool waitHeld() {
        std::unique_lock<std::mutex> guard(_mutex);
        return _changed.wait_for(guard, std::chrono::seconds(5), [this] { return _held; });
    }
    void release() {
        std::lock_guard<std::mutex> guard(_mutex);
        _released = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    bool _released = false;
};

// The first 0 is the password length. Zero means the password is taken as text up to its end, here
// four characters.
ConnectionInfo account(uint16_t port) {
    return ConnectionInfo("127.0.0.1", port, "admin", "1234", 0, 0);
}

// Members are destroyed in reverse order, the dispatcher before the recorder. Facades are locals
// of the test bodies and go before both, so their closing still finds a dispatcher.
class ClientFacadeTest : public ::testing::Test {
protected:
    RecorderSimulator recorder;
    SelectDispatcher dispatcher{4, "Test Dispatcher", 1, 2};
};
} // namespace

TEST_F(ClientFacadeTest, HandlesComeFromOneCounterForEveryFacade) {
    // Declared before the facade that uses it, so that it outlives that facade.
    SelectDispatcher other(4, "Other Dispatcher", 1, 2);
    RecordingFacade first(2, dispatcher);
    RecordingFacade second(2, other);
    first.open();
    second.open();
    const int32_t a = first.connect(account(recorder.port()), nullptr);
    const int32_t b = second.connect(account(recorder.port()), nullptr);
    const int32_t c = first.connect(account(recorder.port()), nullptr);
    // Only a lower bound, since tests run earlier in the same process may have drawn handles from
    // the shared counter. The next two checks need exact steps: first, second, first gives a, a +
    // 1, a + 2, while the slot index counts per facade and gives 0, 0, 1.
    EXPECT_GE(a, 1000);
    EXPECT_EQ(a + 1, b);
    EXPECT_EQ(a + 2, c);
    EXPECT_EQ(0, first.indexOfHandle(a));
    EXPECT_EQ(1, first.indexOfHandle(c));
    EXPECT_EQ(0, second.indexOfHandle(b));
}

TEST_F(ClientFacadeTest, NoFreeSlotAnswersMinusOne) {
    RecordingFacade facade(2, dispatcher);
    facade.open();
    int32_t data = 0;
    const int32_t a = facade.connect(account(recorder.port()), &data);
    const int32_t b = facade.connect(account(recorder.port()), nullptr);
    ASSERT_NE(-1, a);
    ASSERT_NE(-1, b);
    // Both slots are taken from connect() on, before any login has finished, so the third call is
    // refused without waiting for the first two.
    EXPECT_EQ(-1, facade.connect(account(recorder.port()), nullptr));
    EXPECT_EQ(&data, facade.sessionData(a));
    // State and login data are read only after both logins, because connect() returns before the
    // session is through.
    ASSERT_TRUE(facade.waitFor("loggedIn", 2));
    EXPECT_EQ(ConnectionState::CONNECTED, facade.connectionState(a));
    EXPECT_STREQ("admin", facade.loginInfo(b)->userId);
}

TEST_F(ClientFacadeTest, OptionsArriveOneByOneThenAsAList) {
    RecordingFacade facade(1, dispatcher);
    facade.open();
    const int32_t handle = facade.connect(account(recorder.port()), nullptr);
    ASSERT_TRUE(facade.waitFor("loggedIn"));
    // The whole list is compared, so an extra or repeated callback fails as well as a wrong order.
    // The login is reported last, after the options are known.
    EXPECT_EQ((std::vector<std::string>{"connected", "systemInfo", "productInfo", "syncOptions", "loggedIn"}),
              facade.names());
    for (const auto& event : facade.events()) {
        EXPECT_EQ(handle, event.handle);
    }
    EXPECT_NE(nullptr, facade.syncOption(handle, SYNC_OPTION_PRODUCT_INFO));
    EXPECT_EQ(nullptr, facade.syncOption(handle, SYNC_OPTION_WEB_SETUP));
    // An unknown handle gives null here, the same answer as an option the recorder didn't
    // announce, so null alone doesn't tell the two apart.
    EXPECT_EQ(nullptr, facade.syncOption(4711, SYNC_OPTION_PRODUCT_INFO));
}

TEST_F(ClientFacadeTest, EndedConnectionFreesItsHandle) {
    RecordingFacade facade(1, dispatcher);
    facade.open();
    int32_t data = 0;
    const int32_t handle = facade.connect(account(recorder.port()), &data);
    ASSERT_TRUE(facade.waitFor("loggedIn"));
    recorder.connection(0)->close();
    ASSERT_TRUE(facade.waitFor("closed"));
    // The closed event is noted while the handle is still valid, so its removal comes a little
    // later and has to be polled for.
    ASSERT_TRUE(eventually([&] { return facade.indexOfHandle(handle) == -1; }));
    const auto events = facade.events();
    EXPECT_EQ(handle, events.back().handle);
    EXPECT_EQ(&data, events.back().data);
    EXPECT_EQ(CLOSE_PEER_CLOSED, events.back().reason);
    EXPECT_TRUE(facade.handleValidInClosed);
    // A complete, well-formed packet, so that the dead handle is the one thing left for sendPacket
    // to object to. Sending and looking up the session throw, while the state, login and
    // disconnect calls below accept a dead handle quietly.
    Packet packet;
    packet.begin(COMMON_MESSAGE_ALIVE_CHECK);
    packet.putBool(false);
    packet.end(true);
    EXPECT_THROW(facade.sendPacket(handle, packet, PRIORITY_NORMAL), InvalidSessionHandleException);
    EXPECT_THROW(facade.sessionByHandle(handle), InvalidSessionHandleException);
    EXPECT_EQ(ConnectionState::DISCONNECTED, facade.connectionState(handle));
    EXPECT_EQ(nullptr, facade.loginInfo(handle));
    facade.disconnect(handle); // ignored
    // The slot is free again with its handle.
    EXPECT_NE(-1, facade.connect(account(recorder.port()), nullptr));
}

TEST_F(ClientFacadeTest, SlotTakesANewConnectionOnceItsHandleIsGone) {
    RecordingFacade facade(1, dispatcher);
    facade.open();
    const int32_t handle = facade.connect(account(recorder.port()), nullptr);
    ASSERT_TRUE(facade.waitFor("loggedIn"));
    // Set up after the login and declared after the facade, so it is destroyed first and lets the
    // dispatcher go before the facade's destructor closes.
    CloseReportHold hold;
    facade.disconnect(handle);
    ASSERT_TRUE(hold.waitHeld());
    EXPECT_EQ(-1, facade.indexOfHandle(handle));
    // Made while the old session is still held in its close. With a single slot, this succeeds
    // only if the slot is given back together with the handle.
    const int32_t next = facade.connect(account(recorder.port()), nullptr);
    // Released before the assertion, so that a failure there doesn't leave the dispatcher waiting.
    hold.release();
    ASSERT_NE(-1, next);
    ASSERT_TRUE(facade.waitFor("loggedIn", 2));
    EXPECT_EQ(next, facade.events().back().handle);
    // The old session finishes closing after the new connection was made; its cleanup must not
    // take the new session's options with it.
    EXPECT_NE(nullptr, facade.syncOption(next, SYNC_OPTION_PRODUCT_INFO));
}

TEST_F(ClientFacadeTest, UnknownPacketTypeIsAnswered) {
    RecordingFacade facade(1, dispatcher);
    facade.open();
    DebugCapture capture;
    const int32_t handle = facade.connect(account(recorder.port()), nullptr);
    ASSERT_TRUE(facade.waitFor("loggedIn"));
    RecorderConnection* connection = recorder.connection(0);
    // 0x0500 is 1280 in decimal, the number expected in the debug line. The answer carries it as
    // two bytes, 05 00, followed by two bytes of padding.
    sendBody(*connection, 0x0500, WireBytes().u32(1));
    ASSERT_TRUE(connection->waitForPackets(COMMON_MESSAGE_UNKNOWN_TYPE, 1));
    for (const ReceivedPacket& packet : connection->received()) {
        if (packet.type == COMMON_MESSAGE_UNKNOWN_TYPE) {
            EXPECT_EQ((std::vector<uint8_t>{0x05, 0x00, 0x00, 0x00}), packet.body);
        }
    }
    EXPECT_TRUE(
        capture.contains("handle[" + std::to_string(handle) + "] receive Unknown Packet Type: 1280\n"));
}

TEST_F(ClientFacadeTest, DisconnectEndsWithReasonZeroAndCloseEndsEverySession) {
    RecordingFacade facade(2, dispatcher);
    facade.open();
    const int32_t a = facade.connect(account(recorder.port()), nullptr);
    const int32_t b = facade.connect(account(recorder.port()), nullptr);
    ASSERT_TRUE(facade.waitFor("loggedIn", 2));
    facade.disconnect(a);
    ASSERT_TRUE(facade.waitFor("closed"));
    EXPECT_EQ(CLOSE_NONE, facade.events().back().reason);
    facade.close();
    // Read without waiting: close() must have reported the remaining session by the time it
    // returns.
    const auto events = facade.events();
    ASSERT_EQ("closed", events.back().name);
    EXPECT_EQ(b, events.back().handle);
    EXPECT_EQ(CLOSE_DISPATCHER_STOPPED, events.back().reason);
}

// Four callers with 20 rounds each make at most 80 connections on four slots. A disconnected
// session can still occupy its slot, so connect() may answer -1; that round is skipped and not
// counted.
TEST_F(ClientFacadeTest, HandleTableHoldsUnderConcurrentConnectsAndCloses) {
    RecordingFacade facade(4, dispatcher);
    facade.open();
    std::mutex handlesMutex;
    std::vector<int32_t> handles;
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 4; ++caller) {
        callers.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                const int32_t handle = facade.connect(account(recorder.port()), nullptr);
                if (handle == -1) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                // The results are ignored on purpose: these two calls read the handle table while
                // other threads change it.
                facade.connectionState(handle);
                facade.indexOfHandle(handle);
                if (round % 2 == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2)); // some get as far as the login
                }
                facade.disconnect(handle);
                std::lock_guard<std::mutex> guard(handlesMutex);
                handles.push_back(handle);
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    // Without this, a run in which no connect succeeded would pass, as waiting for zero events and
    // looping over no handles check nothing.
    ASSERT_FALSE(handles.empty());
    // Every connection ends once, and every handle is gone afterwards.
    ASSERT_TRUE(facade.waitFor("closed", handles.size()));
    for (const int32_t handle : handles) {
        EXPECT_TRUE(eventually([&] { return facade.indexOfHandle(handle) == -1; })) << handle;
    }
    EXPECT_EQ(handles.size(), std::set<int32_t>(handles.begin(), handles.end()).size());
    std::map<int32_t, int> ends;
    for (const auto& event : facade.events()) {
        // Other events add 0, and a handle without events reads as 0 below, so both a missing and
        // a doubled close differ from 1.
        ends[event.handle] += event.name == "closed" ? 1 : 0;
    }
    for (const int32_t handle : handles) {
        EXPECT_EQ(1, ends[handle]) << handle;
    }
    // No slot was lost: all four take a connection again.
    for (int i = 0; i < 4; ++i) {
        // The connections made here stay open, so four successes need four different free slots.
        // Polling allows for sessions still being put away.
        EXPECT_TRUE(eventually([&] { return facade.connect(account(recorder.port()), nullptr) != -1; })) << i;
    }
}

TEST_F(ClientFacadeTest, UnresolvableAddressThrows) {
    RecordingFacade facade(1, dispatcher);
    facade.open();
    // The .invalid domain is reserved and doesn't resolve. The facade has one slot, so the connect
    // below also shows that the throw didn't keep it occupied.
    EXPECT_THROW(facade.connect(ConnectionInfo("no-such-host.invalid", 1, "a", "b", 0, 0), nullptr),
                 Exception);
    EXPECT_NE(-1, facade.connect(account(recorder.port()), nullptr));
}

TEST(ConnectionInfoTest, PasswordByLengthOrAsText) {
    const uint8_t digest[20] = {1, 2, 0, 4, 5};
    // A length above zero makes the password binary: the zero at index 2 doesn't end it, index 3
    // still reads 4, and the bytes behind the fifth are zero.
    const ConnectionInfo bytes("h", 1, "u", digest, 5, 1);
    EXPECT_EQ(5, bytes.passwordLength());
    EXPECT_EQ(4, bytes.password()[3]);
    EXPECT_EQ(0, bytes.password()[5]);
    const ConnectionInfo text("h", 1, "u", "secret", 0, 0);
    EXPECT_EQ(6, text.passwordLength());
    EXPECT_STREQ("secret", reinterpret_cast<const char*>(text.password()));
    // Both ways of giving a length stop at 32: 40 characters of text are cut to it, and so is an
    // explicit 99.
    const std::string longText(40, 'x');
    const ConnectionInfo cut("h", 1, "u", longText.c_str(), 0, 0);
    EXPECT_EQ(32, cut.passwordLength());
    const ConnectionInfo capped("h", 1, "u", longText.c_str(), 99, 2);
    EXPECT_EQ(32, capped.passwordLength());
}
