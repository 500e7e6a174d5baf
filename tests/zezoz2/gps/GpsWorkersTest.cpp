// The GPS panel's two workers: the script runner's order and pace, and the online checker's rule of
// successes in a row, its waits growing while the service stays away, the map loaded before the settling
// wait, and its stops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "zezoz2/gps/GpsOnlineChecker.h"
#include "zezoz2/gps/GpsScriptRunner.h"

namespace {
using Clock = std::chrono::steady_clock;

// What the workers report, waited for by the test.
class Journal {
public:
    // The time is taken under the lock, so the order of the entries and the order of their times
    // agree.
    void add(std::wstring entry) {
        std::lock_guard lock(_mutex);
        _entries.push_back({std::move(entry), Clock::now()});
        _changed.notify_all();
    }
    // True once at least count entries exist, including ones added before the call; false after
    // ten seconds, so a stuck worker fails the test instead of hanging it.
    bool waitFor(size_t count) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _entries.size() >= count; });
    }
    // Returns a copy, since a worker may still be adding entries while the test compares.
    std::vector<std::wstring> texts() {
        std::lock_guard lock(_mutex);
        std::vector<std::wstring> all;
        for (const auto& entry : _entries)
            all.push_back(entry.text);
        return all;
    }
    std::vector<Clock::time_point> times() {
        std::lock_guard lock(_mutex);
        std::vector<Clock::time_point> all;
        for (const auto& entry : _entries)
            all.push_back(entry.time);
        return all;
    }

private:
    struct Entry {
        std::wstring text;
        Clock::time_point time;
    };
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Entry> _entries;
};

TEST(GpsWorkersTest, ScriptsRunInOrderAtMostOnePerInterval) {
    Journal journal;
    // The journal is declared before the runner and so outlives it, as the runner's callback holds
    // a reference to it.
    GpsScriptRunner runner([&](const std::wstring& script) { journal.add(script); });
    for (const wchar_t* script : {L"a()", L"b()", L"c()"}) {
        runner.queue(script);
    }
    ASSERT_TRUE(journal.waitFor(3));
    EXPECT_EQ(journal.texts(), (std::vector<std::wstring>{L"a()", L"b()", L"c()"}));
    const auto times = journal.times();
    for (size_t at = 1; at < times.size(); ++at) {
        // Only the lower bound is checked, because a busy machine can stretch a gap but must not
        // shorten it.
        EXPECT_GE(times[at] - times[at - 1], std::chrono::milliseconds(GpsScriptRunner::kInterval)) << at;
    }
}

TEST(GpsWorkersTest, StoppingDropsTheQueueAndReturnsAtOnce) {
    std::atomic<int> ran{0};
    const auto start = Clock::now();
    {
        // Leaving the block destroys the runner with both scripts queued. The count of 0 below
        // also requires that the first script is not run the moment it is queued.
        GpsScriptRunner runner([&](const std::wstring&) { ++ran; });
        runner.queue(L"waiting()");
        runner.queue(L"waiting()");
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(ran.load(), 0);
}

// Answers of the connection check, one per call; then true.
struct ScriptedCheck {
    std::vector<bool> answers;
    // Atomic because the checker's calls and the test's reads may come from different threads.
    std::atomic<size_t> calls{0};
    bool operator()() {
        const size_t at = calls++;
        return at < answers.size() ? answers[at] : true;
    }
};

TEST(GpsWorkersTest, TheMapLoadsAfterThreeAnswersInARowAndIsOnlineAfterSettling) {
    const struct {
        std::vector<bool> answers;
        // The call whose success completes the three in a row. In the last case calls 3 and 4
        // succeed, call 5 fails and resets the count, and calls 6 to 8 complete it.
        size_t calls;
    } cases[] = {
        {{true, true, true}, 3},
        // A failure starts the count over.
        {{true, false, true, true, true}, 5},
        {{false, false, true, true, false, true, true, true}, 8},
    };
    for (const auto& c : cases) {
        ScriptedCheck check{c.answers};
        Journal journal;
        // The check is wrapped in a lambda so that the checker counts on this very object. The
        // load entry records how many calls had been made when the map was loaded; the 3 in the
        // intervals is the run of successes needed.
        GpsOnlineChecker checker([&] { return check(); },
                                 [&] { journal.add(L"load " + std::to_wstring(check.calls)); },
                                 [&] { journal.add(L"online"); }, {1, 1, 3, 1});
        ASSERT_TRUE(journal.waitFor(2));
        EXPECT_EQ(journal.texts(),
                  (std::vector<std::wstring>{L"load " + std::to_wstring(c.calls), L"online"}));
        // Stopped before the count is read; an equal count then shows that no check followed the
        // load.
        checker.stop();
        EXPECT_EQ(check.calls.load(), c.calls);
    }
}

TEST(GpsWorkersTest, AStopEndsTheWaitsAtOnce) {
    // The default intervals are stopped in the first wait of 2000 ms, before anything is loaded.
    // The second set reaches the load within milliseconds and is stopped in its settling wait of a
    // minute.
    for (const GpsOnlineChecker::Intervals intervals :
         {GpsOnlineChecker::Intervals{}, GpsOnlineChecker::Intervals{1, 1, 3, 60000}}) {
        ScriptedCheck check{{}};
        Journal journal;
        const auto start = Clock::now();
        {
            GpsOnlineChecker checker([&] { return check(); }, [&] { journal.add(L"load"); },
                                     [&] { journal.add(L"online"); }, intervals);
            if (intervals.settle == 60000) {
                // Stopped while the map settles.
                ASSERT_TRUE(journal.waitFor(1));
            }
        }
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(journal.texts().size(), intervals.settle == 60000 ? 1u : 0u);
    }
}

TEST(GpsWorkersTest, TheWaitBeforeARoundDoublesAfterEachFailedOneToOverAMinute) {
    const GpsOnlineChecker::Intervals defaults;
    std::vector<uint32_t> waits{defaults.wait};
    // Five doublings take 2000 to 64000; the two further steps show that the wait stays there.
    while (waits.size() < 8) {
        waits.push_back(defaults.after(waits.back()));
    }
    EXPECT_EQ(waits, (std::vector<uint32_t>{2000, 4000, 8000, 16000, 32000, 64000, 64000, 64000}));
}

TEST(GpsWorkersTest, AServiceThatStaysAwayIsAskedLessAndLessOften) {
    Journal journal;
    // The first wait is 8 ms and the longest 32, so the waits run 8, 16, 32, 32. The first 8 ms
    // precede the first check and cannot be measured from the journal.
    GpsOnlineChecker checker(
        [&] {
            journal.add(L"check");
            return false;
        },
        [&] { journal.add(L"load"); }, [&] { journal.add(L"online"); }, {8, 1, 1, 1, 32});
    ASSERT_TRUE(journal.waitFor(5));
    checker.stop();
    const std::vector<Clock::time_point> times = journal.times();
    // The waits after the failed rounds: 16, 32, then 32 ms at least; a loaded machine only lengthens them.
    const std::chrono::milliseconds least[] = {std::chrono::milliseconds(16), std::chrono::milliseconds(32),
                                               std::chrono::milliseconds(32), std::chrono::milliseconds(32)};
    // Five checks give four gaps; checks made after the fifth, before the stop, are ignored.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GE(times[i + 1] - times[i], least[i]) << i;
    }
    // The journal is read twice here, which is sound only because the stopped checker adds nothing
    // between the reads. Equality means neither load nor online was ever reported.
    EXPECT_EQ(journal.texts(), std::vector<std::wstring>(journal.texts().size(), L"check"));
}

} // namespace
