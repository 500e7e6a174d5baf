// Recorders that stop reading never hold up the control's window thread: PTZ commands, voice and a
// firmware upgrade all run into full send queues while a worker's posted probes keep being answered.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <thread>

#include "HostedControl.h"
#include "platform/ui/Window.h"
#include "TestMicrophone.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/SetupRecorder.h"

using platform::com::Variant;
using Clock = std::chrono::steady_clock;

namespace {

constexpr DISPID kVoiceTransmission = 0x12;
constexpr DISPID kSendPtzCommand = 0x128;
constexpr DISPID kVoiceReady = 0x19;
constexpr DISPID kConnectSetup = 0x300;
constexpr DISPID kUpgrade = 0x302;
// Numerically the same as kConnectSetup: 0x300 names a method when it is passed to call() and an
// event when it is passed to waitFor() or fired(), so neither constant can stand in for the other
// by meaning.
constexpr DISPID kSetupConnected = 0x300;
constexpr DISPID kUpgradeCompleted = 0x303;
constexpr DISPID kUpgradeFailed = 0x304;

// Posts probes to the window thread one after the other and keeps the longest wait for an answer. Made on
// the window thread; run from another.
class Prober : public platform::ui::Window {
public:
    // Runs on the thread that made the window, and only while that thread pumps messages, so the
    // delay of an answer is the time the window thread was busy elsewhere. Other messages get 0
    // and leave the count alone.
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM, platform::ui::LPARAM) override {
        if (message == platform::ui::WM_USER) {
            std::lock_guard<std::mutex> guard(_mutex);
            ++_answers;
            _answered.notify_all();
        }
        return 0;
    }

    // Keeps one probe in flight at a time: the next is posted only after the last was answered and
    // a 50 ms pause has passed. A slow answer therefore shows up as one long wait and not as a
    // pile of queued probes.
    void run(std::chrono::milliseconds duration) {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end) {
            const auto posted = Clock::now();
            std::unique_lock<std::mutex> lock(_mutex);
            // The count is read before the post, so an answer that arrives before the wait begins
            // already satisfies _answers > before and no wake-up is lost.
            const uint64_t before = _answers;
            lock.unlock();
            platform::ui::postMessage(handle(), platform::ui::WM_USER, 0, 0);
            lock.lock();
            if (!_answered.wait_for(lock, std::chrono::seconds(5), [&] { return _answers > before; })) {
                // Five seconds without an answer end the run early; the recorded 5000 ms then
                // breaks the test's limit of 500.
                _longest = std::chrono::seconds(5);
                return;
            }
            _longest = std::max(_longest, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - posted));
            lock.unlock();
            // Keeps voice flowing during the stall: 400 samples are 50 ms of sound at 8000 a
            // second, which matches the pause that follows.
            testmicrophone::speak(testmicrophone::tone(400));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Takes no lock, so it may be read only once run() has ended; the test calls it after
    // worker.join().
    std::chrono::milliseconds longest() const { return _longest; }

private:
    std::mutex _mutex;
    std::condition_variable _answered;
    uint64_t _answers = 0;
    std::chrono::milliseconds _longest{0};
};

} // namespace

TEST(ControlStall, TheWindowThreadAnswersWhileRecordersStopReading) {
    testmicrophone::forget();
    RecorderSimulator live;
    live.setPacketHandler(liverecorder::handler(std::make_shared<liverecorder::Voice>(liverecorder::mulawVoice())));
    RecorderSimulator setup;
    setup.setPacketHandler(setuprecorder::handler(std::make_shared<setuprecorder::Behaviour>()));
    HostedControl control({kVoiceReady, kSetupConnected, kUpgradeCompleted, kUpgradeFailed});
    ASSERT_TRUE(control.connectLive({{0, live.port(), 0}}));
    control.call(kConnectSetup, {Variant::text(L"Setup"), Variant::text(L"127.0.0.1"),
                                 Variant::i2(static_cast<int16_t>(setup.port())), Variant::text(L"admin"),
                                 Variant::text(L"1234"), Variant::i2(0), Variant::text(L"")});
    ASSERT_TRUE(control.waitFor(kSetupConnected));
    control.put(kVoiceTransmission, Variant::boolean(true));
    ASSERT_TRUE(control.waitFor(kVoiceReady));

    // A package of 8 MiB, more than the loopback sockets hold.
    TempDir folder;
    const std::string path = folder.file("package.bin");
    {
        // 8 << 20 is 8388608 bytes. The first twelve hold "SIM" with 0x2D taken from each
        // character ('S', 0x53, becomes 0x26) and then zeros; the upgrade call below passes the
        // same three letters.
        std::vector<char> package(8 << 20, 0x5A);
        for (size_t i = 0; i < 12; ++i) package[i] = i < 3 ? static_cast<char>("SIM"[i] - 0x2D) : 0;
        package[12] = package[13] = package[14] = 0;
        package[15] = 3;
        std::ofstream(path, std::ios::binary).write(package.data(), static_cast<std::streamsize>(package.size()));
    }

    RecorderConnection& liveConnection = *live.connection(0);
    RecorderConnection& setupConnection = *setup.connection(0);
    // Reading stops only after both sessions are connected and the voice is ready, since those
    // exchanges need recorders that still read.
    liveConnection.setReading(false);
    setupConnection.setReading(false);

    Prober prober;
    std::atomic<bool> probed{false};
    // From here to the join no ASSERT may leave the test: destroying a thread that is still
    // joinable terminates the program.
    std::thread worker([&] {
        prober.run(std::chrono::milliseconds(2500));
        probed = true;
        // Reading resumes only after run() has returned, so every measured wait falls within the
        // stall.
        liveConnection.setReading(true);
        setupConnection.setReading(true);
    });

    // Thousands of PTZ commands to the stalled live recorder return at once.
    auto longestBatch = Clock::duration::zero();
    // 40 batches of 50 make 2000 commands. Only the calls are timed; the 10 ms pump after each
    // batch is what lets the window thread answer the probes in between.
    for (int batch = 0; batch < 40; ++batch) {
        const auto start = Clock::now();
        for (int i = 0; i < 50; ++i) control.call(kSendPtzCommand, {Variant::i2(0), Variant::i4(i % 8), Variant::i4(1)});
        longestBatch = std::max(longestBatch, Clock::now() - start);
        HostedControl::pumpUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    const std::wstring file(path.begin(), path.end());
    control.call(kUpgrade, {Variant::text(file), Variant::text(L"SIM"), Variant::i4(64), Variant::boolean(false)});
    // Pumps until the probing is over and the upgrade has completed. The completion depends on the
    // worker letting the setup recorder read again, so the two conditions are met in sequence.
    const bool finished = HostedControl::pumpUntil(
        [&] { return probed && !control.fired(kUpgradeCompleted).empty(); }, std::chrono::seconds(60));
    worker.join();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(control.fired(kUpgradeFailed).empty());
    EXPECT_LT(prober.longest().count(), 500);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longestBatch).count(), 500);
    // The recorder got the whole package once it read again.
    EXPECT_EQ(setuprecorder::uploadedPackage(setupConnection).size(), 8u << 20);
    testmicrophone::forget();
}
