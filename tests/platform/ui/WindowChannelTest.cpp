/*
 * Checks the channel through which a window is found by its class name and sent messages from
 * elsewhere. The channel lives as a file below XDG_RUNTIME_DIR, which the fixture points at a
 * temporary directory. Callers run on a second thread while the test thread pumps, because the
 * window's own thread has to handle what they send.
 */
#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "platform/ui/Window.h"
#include "platform/ui/WindowChannel.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/ui/PumpUntil.h"

namespace {
using namespace platform::ui;

constexpr const wchar_t* kClass = L"ChannelTestWindow";

class ChannelWindow : public Window {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CHANNEL_SHOW) {
            ++shows;
            return 0;
        }
        if (message == WM_USER + 1) {
            lastWParam = wParam;
            // Doubling lParam gives an answer that only the window could have produced: -21 comes
            // back as -42.
            return lParam * 2;
        }
        return Window::windowProc(message, wParam, lParam);
    }
    std::atomic<int> shows{0};
    WPARAM lastWParam = 0;
};

class WindowChannelTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the directory already exists. It has to be
    // set before a test opens a channel, since the path is derived from it.
    WindowChannelTest() { setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1); }
    TempDir runtime;
    ChannelWindow window;
};

TEST_F(WindowChannelTest, ShowsAndSendsToTheWindowOfTheClass) {
    EXPECT_FALSE(WindowChannel::exists(kClass));
    EXPECT_FALSE(WindowChannel::requestShow(kClass));
    WindowChannel channel(kClass, window.handle());
    ASSERT_TRUE(channel.isOpen());
    struct stat info{};
    ASSERT_EQ(stat(WindowChannel::pathOf(kClass).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second window of the class finds the first one answering.
    ChannelWindow other;
    // This temporary is destroyed at once, and that must not take away the first channel's file,
    // which the sender below depends on.
    EXPECT_FALSE(WindowChannel(kClass, other.handle()).isOpen());

    std::optional<LRESULT> result;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        EXPECT_TRUE(WindowChannel::requestShow(kClass));
        // The wide wParam shows that the upper 32 bits survive, and the negative lParam that the
        // sign does.
        result = WindowChannel::send(kClass, WM_USER + 1, 0x1122334455667788u, -21);
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done.load() && window.shows == 1; }));
    // result is not atomic, so it is read only after the join.
    sender.join();
    EXPECT_EQ(result, LRESULT(-42));
    EXPECT_EQ(window.lastWParam, WPARAM(0x1122334455667788u));
}

TEST_F(WindowChannelTest, ALeftBehindSocketDoesNotBlockAndGoesWithTheChannel) {
    // An ordinary file in the socket's place, with nobody answering behind it.
    std::ofstream(WindowChannel::pathOf(kClass)) << "left behind";
    {
        WindowChannel channel(kClass, window.handle());
        EXPECT_TRUE(channel.isOpen());
        EXPECT_TRUE(WindowChannel::exists(kClass));
    }
    EXPECT_FALSE(WindowChannel::exists(kClass));
    struct stat info{};
    EXPECT_NE(stat(WindowChannel::pathOf(kClass).c_str(), &info), 0);
}

TEST_F(WindowChannelTest, AnotherUserIsNotServed) {
    WindowChannel channel(kClass, window.handle());
    ASSERT_TRUE(channel.isOpen());
    std::atomic<int> answer{-1};
    // The answer stays -1 until the call has finished. The test thread pumps meanwhile, so a
    // refusal cannot be mistaken for a window that was too busy to reply.
    std::thread other([&] { answer = runUnprivileged([] { return WindowChannel::requestShow(kClass) ? 1 : 0; }); });
    ASSERT_TRUE(pumpUntil([&] { return answer.load() != -1; }));
    other.join();
    EXPECT_EQ(answer.load(), 0);
    // Gives a show message that was still queued the chance to be counted before the check for
    // none.
    pumpMessages();
    EXPECT_EQ(window.shows, 0);
}

} // namespace
