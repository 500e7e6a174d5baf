/*
 * Exercises the message layer beneath the widgets: posts, sends, calls run on the owner thread,
 * timers and objects carried in lParam. The test thread creates the windows and so owns them,
 * while worker threads post or send to their handles. Work queued by a worker is delivered when
 * the owner pumps, or when it joins a project Thread, so most tests start a worker, pump until a
 * condition holds and then look at what arrived. Several tests destroy a window with work still
 * pending, to check that nobody stays blocked and nothing leaks.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "basekit/thread/Thread.h"
#include "platform/ui/Window.h"
#include "QtApp.h"
#include "support/ui/PumpUntil.h"

using namespace platform::ui;

namespace {

// Keeps each message and answers twice its wParam, so a sender can tell that its result came from
// here: 21 gives 42. The mutex is not recursive, so code that already holds it must not call
// count().
class Recorder : public Window {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        std::lock_guard<std::mutex> guard(mutex);
        received.push_back({message, wParam, lParam});
        return static_cast<LRESULT>(wParam * 2);
    }
    size_t count() {
        std::lock_guard<std::mutex> guard(mutex);
        return received.size();
    }
    struct Message {
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::mutex mutex;
    std::vector<Message> received;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { qtApp(); }
};
} // namespace

TEST_F(WindowTest, PostedMessagesArriveInOrderPerSender) {
    Recorder window;
    const HWND handle = window.handle();
    std::vector<std::thread> senders;
    // The sender's number travels in wParam and its running index in lParam, which lets the check
    // below split the 4 * 200 = 800 messages by sender again.
    for (WPARAM sender = 0; sender < 4; ++sender) {
        senders.emplace_back([handle, sender] {
            for (LPARAM i = 0; i < 200; ++i) {
                ASSERT_TRUE(postMessage(handle, WM_USER + 1, sender, i));
            }
        });
    }
    for (auto& s : senders) {
        s.join();
    }
    ASSERT_TRUE(pumpUntil([&] { return window.count() == 800; }));
    // Starting at -1 makes 0 the first index expected from each sender. Messages of different
    // senders may interleave freely; a gap, a repeat or a swap within one sender fails.
    std::vector<LPARAM> last(4, -1);
    for (const auto& m : window.received) {
        EXPECT_EQ(m.lParam, last[m.wParam] + 1);
        last[m.wParam] = m.lParam;
    }
}

TEST_F(WindowTest, CrossThreadSendWaitsForTheOwnerAndAnswersItsResult) {
    Recorder window;
    // -1 marks a send that has not returned; the real answer is 21 * 2 = 42, so the two cannot be
    // confused.
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = sendMessage(window.handle(), WM_USER + 2, 21, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result, -1); // not served until the owner pumps
    ASSERT_TRUE(pumpUntil([&] { return result != -1; }));
    worker.join();
    EXPECT_EQ(result, 42);
}

TEST_F(WindowTest, SendsAreServedBeforePostedMessages) {
    Recorder window;
    postMessage(window.handle(), WM_USER + 3, 1, 0);
    std::thread worker([&] { sendMessage(window.handle(), WM_USER + 4, 2, 0); });
    // The pause lets the worker's send become pending before the first pump. Without it the posted
    // message could be delivered alone, and the order would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(pumpUntil([&] { return window.count() == 2; }));
    worker.join();
    EXPECT_EQ(window.received[0].message, WM_USER + 4u);
    EXPECT_EQ(window.received[1].message, WM_USER + 3u);
}

TEST_F(WindowTest, SameThreadSendIsADirectCall) {
    Recorder window;
    // Nothing pumps here, so the answer 5 * 2 = 10 can only come from windowProc running inside
    // the call.
    EXPECT_EQ(sendMessage(window.handle(), WM_USER, 5, 0), 10);
    EXPECT_EQ(window.count(), 1u);
}

// A call from another thread runs on the window's own thread, in order with the messages posted before it;
// one queued for a window that goes first never runs.
TEST_F(WindowTest, CallsRunOnTheOwnerThreadInOrderAndNotAfterTheWindowHasGone) {
    Recorder window;
    const HWND handle = window.handle();
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    size_t postedBefore = 0;
    std::thread caller([&] {
        ASSERT_TRUE(postMessage(handle, WM_USER + 1, 0, 0));
        ASSERT_TRUE(runOnOwnerThread(handle, [&] {
            postedBefore = window.count();
            ranOn.push_back(std::this_thread::get_id());
        }));
    });
    // The owner is not pumping during this join, so both the post and runOnOwnerThread have to
    // return without waiting for it. The call runs later, in the pump below, and by then finds the
    // one earlier message counted.
    caller.join();
    ASSERT_TRUE(pumpUntil([&] { return !ranOn.empty(); }));
    EXPECT_EQ(ranOn, std::vector<std::thread::id>{owner});
    EXPECT_EQ(postedBefore, 1u);

    bool ran = false;
    {
        // The thread is joined and the block left without any pumping, so the call is still queued
        // when its window is destroyed.
        Recorder gone;
        const HWND goneHandle = gone.handle();
        std::thread([&] { EXPECT_TRUE(runOnOwnerThread(goneHandle, [&] { ran = true; })); }).join();
    }
    // Queued behind the call that went with its window: once this one has run, that one would have.
    bool after = false;
    ASSERT_TRUE(runOnOwnerThread(handle, [&] { after = true; }));
    ASSERT_TRUE(pumpUntil([&] { return after; }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(runOnOwnerThread(0, [] {}));
}

TEST_F(WindowTest, DeadHandlesRefusePostsAndSends) {
    HWND handle = 0;
    {
        Recorder window;
        handle = window.handle();
        EXPECT_TRUE(isWindow(handle));
    }
    EXPECT_FALSE(isWindow(handle));
    EXPECT_FALSE(postMessage(handle, WM_USER, 0, 0));
    // A live Recorder would answer 2 here, so 0 shows that no window procedure ran.
    EXPECT_EQ(sendMessage(handle, WM_USER, 1, 0), 0);
    EXPECT_FALSE(postMessage(0, WM_USER, 0, 0));
}

TEST_F(WindowTest, DestroyingAWindowReleasesAWorkerBlockedInASend) {
    auto window = std::make_unique<Recorder>();
    std::atomic<bool> released{false};
    std::atomic<LRESULT> result{-1};
    // The handle is copied into the lambda on the owner thread, because the worker must not read
    // the unique_ptr while reset() below changes it.
    std::thread worker([&, handle = window->handle()] {
        result = sendMessage(handle, WM_USER, 7, 0);
        released = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(released);
    window.reset();
    worker.join();
    EXPECT_TRUE(released);
    // The released send answers 0, not the 14 that windowProc would have returned for wParam 7.
    EXPECT_EQ(result, 0);
}

TEST_F(WindowTest, JoiningAWorkerServesItsSendSoStopCannotDeadlock) {
    // Built on the project's Thread because its join serves pending sends. A plain std::thread
    // join would block the owner while the worker waits for that same owner.
    class Sender : public Thread {
    public:
        explicit Sender(HWND target) : Thread("sender", 1, 2), _target(target) {}
        void run() override { answer = sendMessage(_target, WM_USER + 9, 50, 0); }
        std::atomic<LRESULT> answer{-1};

    private:
        HWND _target;
    };
    Recorder window;
    Sender sender(window.handle());
    sender.start();
    sender.join(); // on the owner thread: the pending send is served while joining
    EXPECT_EQ(sender.answer, 100);
    EXPECT_EQ(window.count(), 1u);
}

TEST_F(WindowTest, TimersFireByIdUntilKilled) {
    Recorder window;
    window.setTimer(256, 5);
    window.setTimer(257, 5);
    // Counts the ticks of one timer under the window's own mutex, since WM_TIMER carries the
    // timer's id in wParam.
    auto fired = [&](WPARAM id) {
        std::lock_guard<std::mutex> guard(window.mutex);
        return std::count_if(window.received.begin(), window.received.end(),
                             [id](const Recorder::Message& m) { return m.message == WM_TIMER && m.wParam == id; });
    };
    ASSERT_TRUE(pumpUntil([&] { return fired(256) >= 3 && fired(257) >= 3; }));
    window.killTimer(256);
    // Delivers whatever is still pending before the count is taken. The wait for timer 257 to
    // reach 8 ticks then gives timer 256 time to fire again if it were still alive.
    pumpMessages();
    const auto stopped = fired(256);
    ASSERT_TRUE(pumpUntil([&] { return fired(257) >= 8; }));
    EXPECT_EQ(fired(256), stopped);
    window.killTimer(257);
}

TEST_F(WindowTest, TimerSetFromAWorkerThreadRunsOnTheOwner) {
    Recorder window;
    std::thread([&] { window.setTimer(258, 5); }).join();
    ASSERT_TRUE(pumpUntil([&] { return window.count() >= 1; }));
    EXPECT_EQ(window.received[0].message, WM_TIMER);
    EXPECT_EQ(window.received[0].wParam, 258u);
    window.killTimer(258);
}

TEST_F(WindowTest, CellsCarryObjectsToTheReceiver) {
    // Each payload raises the shared counter while it lives, so a leak leaves the counter above 0
    // and a double delete takes it below.
    struct Payload {
        explicit Payload(std::atomic<int>& alive) : alive(alive) { ++alive; }
        ~Payload() { --alive; }
        std::atomic<int>& alive;
        int value = 0;
    };
    class CellReader : public Window {
    public:
        LRESULT windowProc(uint32_t, WPARAM, LPARAM lParam) override {
            // Takes the object back out of lParam. It lives only until the end of this statement,
            // so the value has to be copied out here.
            value = takeCell<Payload>(lParam)->value;
            return 0;
        }
        int value = 0;
    };
    std::atomic<int> alive{0};
    CellReader window;
    std::thread([&] {
        auto payload = std::make_unique<Payload>(alive);
        payload->value = 77;
        EXPECT_TRUE(postCell(window.handle(), WM_USER, 0, std::move(payload)));
        // A refused post still consumes the payload and has to free it, or the count of 0 checked
        // below would not be reached.
        EXPECT_FALSE(postCell(0, WM_USER, 0, std::make_unique<Payload>(alive)));
    }).join();
    ASSERT_TRUE(pumpUntil([&] { return window.value == 77; }));
    EXPECT_EQ(alive, 0);

    // Cells still queued when their window goes away are freed with it; the other window's stay.
    auto gone = std::make_unique<CellReader>();
    CellReader kept;
    std::thread([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(postCell(gone->handle(), WM_USER, 0, std::make_unique<Payload>(alive)));
        }
        auto payload = std::make_unique<Payload>(alive);
        payload->value = 5;
        EXPECT_TRUE(postCell(kept.handle(), WM_USER, 0, std::move(payload)));
    }).join();
    // Three cells for gone and one for kept are queued and none has been read. Destroying gone
    // must free exactly its three, leaving 1.
    EXPECT_EQ(alive, 4);
    gone.reset();
    EXPECT_EQ(alive, 1);
    ASSERT_TRUE(pumpUntil([&] { return kept.value == 5; }));
    EXPECT_EQ(alive, 0);
}

TEST_F(WindowTest, SentCellsReachTheReceiverOrAreFreed) {
    struct Payload {
        explicit Payload(std::atomic<int>& alive, int value) : alive(alive), value(value) { ++alive; }
        ~Payload() { --alive; }
        std::atomic<int>& alive;
        int value;
    };
    class CellReader : public Window {
    public:
        LRESULT windowProc(uint32_t, WPARAM, LPARAM lParam) override { return takeCell<Payload>(lParam)->value; }
    };
    std::atomic<int> alive{0};
    auto window = std::make_unique<CellReader>();
    EXPECT_EQ(sendCell(window->handle(), WM_USER, 0, std::make_unique<Payload>(alive, 3)), 3);
    std::atomic<LRESULT> result{-1};
    std::thread served([&] { result = sendCell(window->handle(), WM_USER, 0, std::make_unique<Payload>(alive, 4)); });
    // Waits on the result and not on a message count, so the worker's send has fully returned
    // before the join.
    ASSERT_TRUE(pumpUntil([&] { return result == 4; }));
    served.join();
    EXPECT_EQ(sendCell(0, WM_USER, 0, std::make_unique<Payload>(alive, 5)), 0);
    EXPECT_EQ(alive, 0);

    // A send whose window goes away first, before or after it was queued, frees its cell.
    std::atomic<bool> sending{false};
    std::thread worker([&, handle = window->handle()] {
        sending = true;
        result = sendCell(handle, WM_USER, 0, std::make_unique<Payload>(alive, 6));
    });
    // The flag only says that the worker is about to send, so the reset may come before or after
    // the send is queued. Both orders must end the same way.
    while (!sending) {
        std::this_thread::yield();
    }
    window.reset();
    worker.join();
    // result still held 4 from the earlier send, so 0 shows that this one came back and was not
    // served, which would have given 6.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(alive, 0);
}
