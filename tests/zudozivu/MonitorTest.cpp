/*
 * Runs a real Monitor with its threads on a FakeNetwork and reads what arrives at a
 * RecordingWindow. The threads send to a window of the test thread, so their messages get through
 * only while the test pumps, and a plain sleep leaves the senders waiting. Time limits are set
 * loosely around the poll of one second and the settling wait of about three.
 */
#include "Monitor.h"
#include "FakeMonitorServices.h"
#include "NotifyWindow.h"
#include "RecordingWindow.h"

#include <gtest/gtest.h>

namespace {

using namespace zudozivu;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Values = std::vector<platform::ui::WPARAM>;

class MonitorTest : public ::testing::Test {
protected:
    FakeNetwork network;
    RecordingWindow recorder;
    NotifyWindow window;
    // Declared last, so it is built from a finished network and destroyed while the network,
    // recorder and window still exist.
    Monitor monitor{network.services(), window};
};

TEST_F(MonitorTest, ReportsReachabilityAtStartAndAfterAnAddressChange) {
    monitor.StartMonitor(recorder.handle());
    // The first report is made within StartMonitor, so it is here without pumping.
    EXPECT_EQ(recorder.reachability(), Values{1});

    const auto changed = Clock::now();
    network.change();
    ASSERT_TRUE(recorder.pumpUntil([&] { return recorder.reachability().size() == 2; }));
    EXPECT_GE(Clock::now() - changed, 2500ms) << "the probe waits for the change to settle";
    EXPECT_EQ(recorder.reachability(), (Values{1, 1}));
    EXPECT_EQ(network.probeObjectCount(), 2) << "no poll thread while the target answers";
}

TEST_F(MonitorTest, PollsOncePerSecondUntilTheTargetAnswers) {
    network.answers = {false, false, false, true};
    const auto began = Clock::now();
    monitor.StartMonitor(recorder.handle());
    ASSERT_TRUE(recorder.pumpUntil([&] { return recorder.reachability().size() == 4; }));
    // Three polls have two gaps of a second between them; 1800 ms leaves some slack below the two
    // seconds.
    EXPECT_GE(Clock::now() - began, 1800ms) << "a probe that fails at once still takes its second";
    // Longer than one poll: had polling gone on after the true, the fallback would have added a
    // fifth value.
    recorder.pumpFor(1500ms);
    EXPECT_EQ(recorder.reachability(), (Values{0, 0, 0, 1}));
}

TEST_F(MonitorTest, AnUnreachableChangeLeavesOnePollThread) {
    network.fallback = false;
    monitor.StartMonitor(recorder.handle());
    ASSERT_TRUE(recorder.pumpUntil([&] { return recorder.reachability().size() >= 2; }));
    const int objects = network.probeObjectCount();
    EXPECT_EQ(objects, 3) << "the start's, the poll thread's and the monitor's";
    network.change();
    network.change();
    // Long enough for two settling waits of three seconds. At most about 2 reports from before, 8
    // polls and 2 probes for the changes make 12, below the limit of 14.
    recorder.pumpFor(7500ms);
    EXPECT_EQ(network.probeObjectCount(), objects) << "the running poll thread goes on alone";
    for (platform::ui::WPARAM value : recorder.reachability())
        EXPECT_EQ(value, 0u);
    // One poll a second and two probes after the changes, not a flood.
    EXPECT_LE(recorder.reachability().size(), 14u);
}

TEST_F(MonitorTest, WithoutAWindowNothingIsSent) {
    // Used up by the start and two polls. The fourth probe can then only come from the address
    // change, which shows that the monitor works on without a window.
    network.answers = {false, false, true};
    monitor.StartMonitor(0);
    network.change();
    recorder.pumpUntil([&] { return network.probeCount() >= 4; });
    EXPECT_GE(network.probeCount(), 4);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(MonitorTest, StopEndsEveryThreadAtOnceEvenWhileTheyWaitForThisThread) {
    network.fallback = false;
    network.probeTime = 200ms;
    const auto stopEvent = monitor.StartMonitor(recorder.handle());
    // Without pumping, the poll thread's sends wait for this thread.
    std::this_thread::sleep_for(1500ms);
    // Puts the monitor into its settling wait, so that the stop has to interrupt that as well as a
    // blocked send.
    network.change();
    std::this_thread::sleep_for(100ms);
    const auto stopping = Clock::now();
    monitor.Stop();
    EXPECT_LT(Clock::now() - stopping, 2s) << "neither the settling wait nor a pending send holds the stop";
    EXPECT_TRUE(stopEvent->isSet());
    const int probes = network.probeCount();
    const std::size_t messages = recorder.messages.size();
    recorder.pumpFor(1500ms);
    EXPECT_EQ(network.probeCount(), probes);
    EXPECT_EQ(recorder.messages.size(), messages);
}

TEST_F(MonitorTest, WithoutAddressNoticesOnlyTheStartIsReported) {
    network.changesAvailable = false;
    monitor.StartMonitor(recorder.handle());
    network.change();
    // Outlasts the settling wait, so a report caused by the change would have arrived by now.
    recorder.pumpFor(4000ms);
    EXPECT_EQ(recorder.reachability(), Values{1});
}

TEST_F(MonitorTest, AStartStopsTheRunningMonitorFirst) {
    network.fallback = false;
    const auto first = monitor.StartMonitor(recorder.handle());
    // Uses the locked setter because the first monitor's poll thread is already reading the
    // answers.
    network.setFallback(true);
    const auto second = monitor.StartMonitor(recorder.handle());
    EXPECT_TRUE(first->isSet());
    EXPECT_FALSE(second->isSet());
    // Drops the reports of both starts, so that only the answer to the change is counted.
    recorder.messages.clear();
    network.change();
    ASSERT_TRUE(recorder.pumpUntil([&] { return !recorder.messages.empty(); }));
    recorder.pumpFor(500ms);
    EXPECT_EQ(recorder.reachability(), Values{1}) << "one monitor answers the change";
}

} // namespace
