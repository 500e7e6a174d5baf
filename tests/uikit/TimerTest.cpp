/*
 * Checks that a timer sends WM_TIMER with its own id to a window until it is stopped. The window
 * records the ids it receives, and ticks arrive only while the event loop is being run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/ui/Window.h"
#include "uikit/Timer.h"

using namespace platform::ui;

namespace {
class Ticks : public Window {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM) override {
        if (message == WM_TIMER) {
            ids.push_back(static_cast<uint32_t>(wParam));
        }
        return 0;
    }
    std::vector<uint32_t> ids;
};

// Lets the event loop run until the condition holds or a second has passed.
template <class Condition> bool pumpUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    // Asked once more, so a condition met in the last round still counts.
    return condition();
}
} // namespace

TEST(TimerTest, RunsWithItsIdUntilStopped) {
    Ticks window;
    Timer sequencer(256);
    EXPECT_FALSE(sequencer.isRunning());
    sequencer.start(&window, 1000);
    sequencer.start(&window, 2); // restarts with the new interval
    EXPECT_TRUE(sequencer.isRunning());
    // Two ticks fit into the one-second limit only if the second start replaced the 1000 ms
    // interval.
    ASSERT_TRUE(pumpUntil([&] { return window.ids.size() >= 2; }));
    EXPECT_EQ(window.ids.front(), 256u);
    sequencer.stop();
    EXPECT_FALSE(sequencer.isRunning());
    const size_t seen = window.ids.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.ids.size(), seen);
}

TEST(TimerTest, ATimerOutlivingItsWindowStopsQuietly) {
    Timer popup(258);
    {
        Ticks window;
        // The window is destroyed at the end of this scope with the timer still running.
        popup.start(&window, 5);
    }
    popup.stop();
    EXPECT_FALSE(popup.isRunning());
}
