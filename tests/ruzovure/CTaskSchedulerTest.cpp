/*
 * Runs a scheduler's worker thread against a clock that the test moves by hand, so delays of a
 * minute pass at once. Tasks are plain functions with a context pointer and a number; they write
 * into a journal, which the test thread polls through WaitFor. Start must come before AddTask for
 * a task to run, and Stop waits for the running task and discards the others. To show that
 * something does not happen, the tests give the worker real time to poll and then check that the
 * journal is unchanged.
 */
#include "CTaskScheduler.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the tasks of one test did, in order.
struct Journal {
    // Guards the list and the thread name, which the worker writes while the test thread reads the
    // list.
    std::mutex mutex;
    std::vector<int32_t> ran;
    std::string threadName;
    CTaskScheduler* scheduler = nullptr;
    std::atomic<bool> slowStarted{false};

    size_t Count() {
        std::lock_guard lock(mutex);
        return ran.size();
    }
    // Returns a copy, so the caller can compare it after the lock is released while the worker may
    // still be adding.
    std::vector<int32_t> Ran() {
        std::lock_guard lock(mutex);
        return ran;
    }
};

void Record(void* context, int32_t argument) {
    auto* journal = static_cast<Journal*>(context);
    // Linux limits a thread name to 16 bytes with its terminator, and "ReconnectThread" with its
    // 15 letters just fits.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::lock_guard lock(journal->mutex);
    journal->ran.push_back(argument);
    journal->threadName = name;
}

// The offset tells the two functions apart in the journal: argument 5 appears as 1005 here and as
// 5 from Record.
void OtherRecord(void* context, int32_t argument) {
    Record(context, argument + 1000);
}

void Throw(void*, int32_t) {
    throw std::runtime_error("task failed");
}

void Slow(void* context, int32_t argument) {
    // The flag is raised before the sleep and the entry written after it, so a test can call Stop
    // in between and see from the entry whether Stop waited.
    static_cast<Journal*>(context)->slowStarted = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Record(context, argument);
}

// Runs three times, adding itself again each time.
void Reschedule(void* context, int32_t argument) {
    Record(context, argument);
    if (argument < 3)
        static_cast<Journal*>(context)->scheduler->AddTask(&Reschedule, context, 0, argument + 1);
}

// Gives up after 20 seconds of real time and returns false, so a task that never runs fails the
// test instead of hanging it.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class CTaskSchedulerTest : public testing::Test {
protected:
    // Close below the wrap of the 32-bit tick counter.
    std::atomic<uint32_t> now{0xFFFFF000u};
    // The clock is declared before the scheduler because the worker reads it through this function
    // until the scheduler is destroyed.
    CTaskScheduler scheduler{[this] { return now.load(); }};
    Journal journal;

    void SetUp() override {
        journal.scheduler = &scheduler;
        scheduler.Start();
    }

    // Long enough for the idle worker to look at its list a few times.
    static void LetItPoll() { std::this_thread::sleep_for(std::chrono::milliseconds(350)); }
};

} // namespace

TEST_F(CTaskSchedulerTest, RunsADueTaskOnTheReconnectThread) {
    EXPECT_TRUE(scheduler.HasWorkers());
    // With no delay a task runs although the clock stands still; only a real delay has to be
    // exceeded.
    scheduler.AddTask(&Record, &journal, 0, 7);
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 1; }));
    EXPECT_EQ(journal.Ran(), std::vector<int32_t>{7});
    EXPECT_EQ(journal.threadName, "ReconnectThread");
}

TEST_F(CTaskSchedulerTest, ADelayedTaskWaitsAcrossTheTickWrap) {
    // The clock starts 4096 ticks below the wrap, so adding 60000 brings it to 55904. The unsigned
    // difference from the starting tick is still 60000, whereas comparing the ticks themselves
    // would make the time seem to run backwards.
    scheduler.AddTask(&Record, &journal, 60000, 1);
    scheduler.AddTask(&Record, &journal, 0, 2);
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 1; }));
    now += 60000; // past the wrap; exactly the delay is not yet more than it
    LetItPoll();
    EXPECT_EQ(journal.Ran(), std::vector<int32_t>{2});
    now += 1;
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 2; }));
    EXPECT_EQ(journal.Ran(), (std::vector<int32_t>{2, 1}));
}

TEST_F(CTaskSchedulerTest, TasksDueTogetherRunInTheOrderTheyWereAdded) {
    for (int32_t i = 0; i < 5; ++i)
        scheduler.AddTask(&Record, &journal, 500, i);
    LetItPoll();
    EXPECT_EQ(journal.Count(), 0u);
    now += 501;
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 5; }));
    EXPECT_EQ(journal.Ran(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(CTaskSchedulerTest, AFailingTaskDoesNotEndTheWorker) {
    // An exception that left the thread function would end the whole process, so the worker has to
    // catch it and go on to the next task.
    scheduler.AddTask(&Throw, nullptr, 0, 0);
    scheduler.AddTask(&Record, &journal, 0, 1);
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 1; }));
}

TEST_F(CTaskSchedulerTest, ATaskMayAddTasks) {
    // The task calls AddTask from the worker itself, which would deadlock if the worker held a
    // non-recursive list lock while running it.
    scheduler.AddTask(&Reschedule, &journal, 0, 1);
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 3; }));
    EXPECT_EQ(journal.Ran(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(CTaskSchedulerTest, RemovesRefreshTasksAndClearsTheList) {
    scheduler.AddTask(&OtherRecord, &journal, 1000, 0);
    scheduler.AddTask(&Record, &journal, 1000, 0);
    scheduler.AddTask(&OtherRecord, &journal, 1000, 5);
    // Removal needs both the given function and the argument 0. Record with 0 stays because of its
    // function, and OtherRecord with 5 stays because of its argument and shows up as 1005.
    scheduler.RemoveRefreshTasks(&OtherRecord);
    now += 1001;
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 2; }));
    EXPECT_EQ(journal.Ran(), (std::vector<int32_t>{0, 1005}));

    scheduler.AddTask(&Record, &journal, 1000, 9);
    scheduler.ClearTasks();
    now += 1001;
    LetItPoll();
    EXPECT_EQ(journal.Count(), 2u);
}

TEST_F(CTaskSchedulerTest, StopEndsTheWorkerAfterItsTaskAndDropsTheRest) {
    scheduler.AddTask(&Slow, &journal, 0, 1);
    scheduler.AddTask(&Record, &journal, 0, 2);
    // Stopping before the slow task has begun could drop it along with the second one, and the
    // journal would be empty.
    ASSERT_TRUE(WaitFor([&] { return journal.slowStarted.load(); }));
    scheduler.Stop();
    EXPECT_FALSE(scheduler.HasWorkers());
    EXPECT_EQ(journal.Ran(), std::vector<int32_t>{1});

    // Added while no worker exists, this task is gone by the time of the restart, so only 4 joins
    // the journal.
    scheduler.AddTask(&Record, &journal, 0, 3);
    scheduler.Stop();
    scheduler.Start();
    scheduler.AddTask(&Record, &journal, 0, 4);
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 2; }));
    EXPECT_EQ(journal.Ran(), (std::vector<int32_t>{1, 4}));
}

TEST(CTaskSchedulerIdleTest, TasksAddedBeforeStartAreDropped) {
    Journal journal;
    CTaskScheduler scheduler;
    EXPECT_FALSE(scheduler.HasWorkers());
    scheduler.AddTask(&Record, &journal, 0, 1);
    // Stop is allowed on a scheduler that was never started, and it empties the list all the same.
    scheduler.Stop();
    scheduler.Start();
    scheduler.AddTask(&Record, &journal, 0, 2);
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 1; }));
    EXPECT_EQ(journal.Ran(), std::vector<int32_t>{2});
}
