/*
 * Checks the reentrant Mutex and the Condition bound to it. The condition is waited on and
 * notified with the mutex held; wait releases it meanwhile, which is what lets a notifier in. A
 * notification is not stored, and waitTimeout answers true when notified and false when the time
 * runs out.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "basekit/thread/Condition.h"
#include "basekit/thread/Mutex.h"
#include "platform/sys/TickClock.h"

TEST(MutexTest, IsReentrant) {
    Mutex mutex;
    MutexLock outer(mutex);
    MutexLock inner(mutex);
    std::atomic<bool> taken{false};
    std::thread other([&] {
        MutexLock guard(mutex);
        taken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(taken);
    // Two unlocks undo the locks of the two guards, as the other thread gets in only after both
    // are released. The two locks at the end give the guards something to release.
    mutex.unlock();
    mutex.unlock();
    other.join();
    EXPECT_TRUE(taken);
    mutex.lock();
    mutex.lock();
}

TEST(ConditionTest, NotifyWithoutWaiterIsLost) {
    Mutex mutex;
    Condition condition(mutex);
    MutexLock guard(mutex);
    condition.notify();
    EXPECT_FALSE(condition.waitTimeout(20));
}

TEST(ConditionTest, WaitTimeoutZeroLooksOnce) {
    Mutex mutex;
    Condition condition(mutex);
    MutexLock guard(mutex);
    EXPECT_FALSE(condition.waitTimeout(0));
}

TEST(ConditionTest, NotifyReleasesAWaiter) {
    Mutex mutex;
    Condition condition(mutex);
    std::atomic<bool> waiting{false};
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        MutexLock guard(mutex);
        waiting = true;
        condition.wait();
        woke = true;
    });
    while (!waiting) {
        std::this_thread::yield();
    }
    {
        MutexLock guard(mutex); // the waiter has released the mutex inside wait
        condition.notify();
    }
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(ConditionTest, OneNotifyReleasesExactlyOneOfTwoWaiters) {
    Mutex mutex;
    Condition condition(mutex);
    std::atomic<int> waiting{0};
    std::atomic<int> woke{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            MutexLock guard(mutex);
            ++waiting;
            // The waiter that gets no notification must time out, or the join below would hang.
            if (condition.waitTimeout(1500)) {
                ++woke;
            }
        });
    }
    while (waiting < 2) {
        std::this_thread::yield();
    }
    {
        MutexLock guard(mutex);
        condition.notify();
    }
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(woke, 1);
}

TEST(ConditionTest, TimeoutSurvivesATickWrap) {
    // The tick counter passes 0xFFFFFFFF during the wait; the remaining time must still run out.
    std::atomic<uint32_t> ticks{0xFFFFFFF0u};
    // Each reading adds 7: 0xFFFFFFF0, 0xFFFFFFF7, 0xFFFFFFFE, then 5, which is 21 ticks after the
    // start in 32-bit arithmetic.
    platform::sys::setTickSource([&] { return ticks.fetch_add(7); });
    Mutex mutex;
    Condition condition(mutex);
    {
        MutexLock guard(mutex);
        EXPECT_FALSE(condition.waitTimeout(30));
    }
    // The source refers to the local ticks, so it must be removed before the test returns.
    platform::sys::setTickSource({});
}
