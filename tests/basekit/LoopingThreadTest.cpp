/*
 * Checks the life of a looping thread: start, repeated rounds, pause, resume, stop and join, and
 * the variant that makes its thread only on the first wake. Counter overrides the three hooks and
 * counts their calls, and the tests poll these counts because the rounds run on another thread.
 * Each test stops and joins before the Counter is destroyed, as the thread calls hooks that belong
 * to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "basekit/thread/LoopingThread.h"

namespace {
// Waits (polling) until the predicate holds, at most two seconds.
template <class Predicate> bool eventually(Predicate predicate) {
    // The steady clock keeps the limit at two seconds even if the system time is changed
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The counts are atomic because the looping thread raises them while the test reads them.
class Counter : public LoopingThread {
public:
    Counter() : LoopingThread("counter", 1, 2) {}

    std::atomic<int> starts{0};
    std::atomic<int> rounds{0};
    std::atomic<int> stops{0};
    std::atomic<bool> pauseAtStart{false};

protected:
    void onStart() override {
        ++starts;
        // Pauses from the thread itself, before its first round, so a test can rely on a paused
        // thread that has run none.
        if (pauseAtStart) {
            pause();
        }
    }
    void runOnce() override {
        ++rounds;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void onStop() override { ++stops; }
};
} // namespace

TEST(LoopingThreadTest, RunsUntilStoppedThenStopsOnce) {
    Counter counter;
    counter.start();
    ASSERT_TRUE(eventually([&] { return counter.rounds > 3; }));
    EXPECT_EQ(LoopingThread::Running, counter.getState());
    counter.stop();
    // Only after the join are the final counts and the Idle state certain; stop() alone may return
    // while a round is still under way.
    counter.join();
    EXPECT_EQ(1, counter.starts);
    EXPECT_EQ(1, counter.stops);
    EXPECT_EQ(LoopingThread::Idle, counter.getState());
}

TEST(LoopingThreadTest, APauseAskedForBeforeTheThreadRunsHolds) {
    Counter counter;
    counter.start();
    EXPECT_EQ(LoopingThread::Running, counter.getState());
    // The thread may not have reached onStart yet. The request must not be lost when it does:
    // onStart still runs, but the state stays Paused.
    counter.pause();
    ASSERT_TRUE(eventually([&] { return counter.starts == 1; }));
    EXPECT_EQ(LoopingThread::Paused, counter.getState());
    counter.resume();
    ASSERT_TRUE(eventually([&] { return counter.rounds > 0; }));
    counter.stop();
    counter.join();
}

TEST(LoopingThreadTest, PausedThreadRunsNoRoundUntilResumed) {
    Counter counter;
    counter.start();
    ASSERT_TRUE(eventually([&] { return counter.rounds > 0; }));
    counter.pause();
    ASSERT_TRUE(eventually([&] { return counter.getState() == LoopingThread::Paused; }));
    const int before = counter.rounds;
    // A round sleeps 200 microseconds, so a thread that ignored the pause could run dozens of
    // rounds in this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(counter.rounds, before + 1); // a round under way when the pause came may finish
    // The last round has finished by now, so the second wait can demand an unchanged count.
    const int paused = counter.rounds;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(paused, counter.rounds);
    counter.resume();
    ASSERT_TRUE(eventually([&] { return counter.rounds > paused + 2; }));
    counter.stop();
    counter.join();
}

TEST(LoopingThreadTest, StopWhilePausedLeavesWithoutAnotherRound) {
    Counter counter;
    // Has to be set before start(), as onStart reads it on the new thread.
    counter.pauseAtStart = true;
    counter.start();
    ASSERT_TRUE(eventually([&] { return counter.starts == 1; }));
    counter.stop();
    counter.join();
    // Stop has to wake the paused thread and lead it straight to onStop, past runOnce.
    EXPECT_EQ(0, counter.rounds);
    EXPECT_EQ(1, counter.stops);
}

TEST(LoopingThreadTest, StoppedThreadCanStartAgain) {
    Counter counter;
    for (int run = 1; run <= 2; ++run) {
        counter.start();
        ASSERT_TRUE(eventually([&] { return counter.rounds > 0; }));
        counter.stop();
        counter.join();
        // Set back only after the join, when no thread counts any more. Otherwise the wait in the
        // second run would be met by rounds of the first.
        counter.rounds = 0;
        EXPECT_EQ(run, counter.stops);
    }
}

TEST(LoopingThreadTest, StartedOnDemandItMakesItsThreadWithTheFirstWakeAndKeepsAPauseAskedBefore) {
    Counter counter;
    counter.startOnDemand();
    // The state already says Running although no thread exists; isRunning tells whether there is
    // one.
    EXPECT_EQ(LoopingThread::Running, counter.getState());
    counter.pause();
    EXPECT_EQ(LoopingThread::Paused, counter.getState());
    EXPECT_FALSE(counter.isRunning()) << "no thread before the first wake";
    counter.wake();
    // The second wake must not make a second thread, which the single start below confirms.
    counter.wake();
    ASSERT_TRUE(eventually([&] { return counter.starts == 1; }));
    EXPECT_EQ(LoopingThread::Paused, counter.getState());
    EXPECT_EQ(0, counter.rounds);
    counter.resume();
    ASSERT_TRUE(eventually([&] { return counter.rounds > 0; }));
    counter.stop();
    counter.join();
    EXPECT_EQ(1, counter.starts);
    EXPECT_EQ(1, counter.stops);
    EXPECT_EQ(LoopingThread::Idle, counter.getState());
}

TEST(LoopingThreadTest, StoppedBeforeItsFirstWakeItNeverMakesAThread) {
    Counter counter;
    counter.startOnDemand();
    counter.stop();
    counter.join();
    EXPECT_EQ(LoopingThread::Idle, counter.getState());
    // The stop ended the waiting for a first wake, so a late wake has no effect.
    counter.wake();
    EXPECT_FALSE(counter.isRunning());
    EXPECT_EQ(0, counter.starts);
    // Started plainly afterwards it runs as any other.
    counter.start();
    ASSERT_TRUE(eventually([&] { return counter.rounds > 0; }));
    counter.stop();
    counter.join();
    // One stop, not two: the first stop() met no thread, so onStop was not called for it.
    EXPECT_EQ(1, counter.stops);
}
