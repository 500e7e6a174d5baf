// A library loaded with dlopen that links the window layer shares the host's window table, message
// queues, timers, tick clock and join hook.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/sys/TickClock.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "QtApp.h"
#include "support/ui/MessageLog.h"

using namespace platform::ui;

namespace {

// Keeps what it handles and answers a send with twice its wParam.
class Recorder : public MessageLogWindow<WindowMessage> {
public:
    // Nothing is passed on to the base class, so messages end here. A send with wParam 21 is
    // answered with 42.
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        keep({message, wParam, lParam});
        return static_cast<LRESULT>(wParam * 2);
    }
};

class LoadedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        // Loaded libraries are never unloaded: a worker the library joined may still be leaving its code.
        _library = dlopen(DVR_TEST_UI_PLUGIN, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(_library, nullptr) << dlerror();
    }
    void TearDown() override {
        if (_library) {
            // Gives back the reference only; RTLD_NODELETE leaves the code mapped.
            dlclose(_library);
        }
    }
    // `Function` is the plain signature the caller expects, and nothing checks it against the
    // library. A missing name is recorded as a failure yet still returns null, so callers assert
    // before calling.
    template <class Function>
    Function* entry(const char* name) {
        void* symbol = dlsym(_library, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Function*>(symbol);
    }

private:
    void* _library = nullptr;
};
} // namespace

TEST_F(LoadedLibraryTest, SeesTheHostsWindowsAndNotDestroyedOnes) {
    auto* isWindowThere = entry<int(uintptr_t)>("plugin_IsWindow");
    ASSERT_NE(isWindowThere, nullptr);
    HWND gone = 0;
    {
        Recorder window;
        // Copied out because the window is destroyed at the closing brace, while its old handle is
        // still to be asked about.
        gone = window.handle();
        EXPECT_EQ(isWindowThere(window.handle()), 1);
    }
    EXPECT_EQ(isWindowThere(gone), 0);
}

TEST_F(LoadedLibraryTest, MessagePostedByTheLibraryReachesTheHostsWindow) {
    auto* post = entry<int(uintptr_t, uint32_t, uintptr_t, intptr_t)>("plugin_PostMessage");
    ASSERT_NE(post, nullptr);
    Recorder window;
    ASSERT_EQ(post(window.handle(), WM_USER + 5, 7, 9), 1);
    ASSERT_TRUE(window.waitFor(WM_USER + 5));
    EXPECT_EQ(window.last(WM_USER + 5)->wParam, 7u);
    EXPECT_EQ(window.last(WM_USER + 5)->lParam, 9);
}

TEST_F(LoadedLibraryTest, TimerSetByTheLibraryFiresOnTheHostsWindow) {
    auto* setTimer = entry<int(uintptr_t, uint32_t, uint32_t)>("plugin_SetTimer");
    ASSERT_NE(setTimer, nullptr);
    Recorder window;
    ASSERT_EQ(setTimer(window.handle(), 31, 10), 1);
    ASSERT_TRUE(window.waitFor(WM_TIMER));
    EXPECT_EQ(window.last(WM_TIMER)->wParam, 31u);
    window.killTimer(31);
}

TEST_F(LoadedLibraryTest, JoinInTheLibraryServesTheHostWindowsSends) {
    auto* sendAndJoin = entry<intptr_t(uintptr_t, uint32_t)>("plugin_SendFromWorkerAndJoin");
    ASSERT_NE(sendAndJoin, nullptr);
    Recorder window;
    // The worker's send needs this thread to answer while it waits in the join. A join that served
    // no messages would leave both waiting for each other.
    EXPECT_EQ(sendAndJoin(window.handle(), WM_USER + 6), 42);
    ASSERT_EQ(window.count(WM_USER + 6), 1u);
    EXPECT_EQ(window.last(WM_USER + 6)->wParam, 21u);
}

TEST_F(LoadedLibraryTest, ReadsTheHostsTickClock) {
    auto* tickCount = entry<uint32_t()>("plugin_GetTickCount");
    ASSERT_NE(tickCount, nullptr);
    platform::sys::setTickSource([] { return 0x12345678u; });
    const uint32_t seen = tickCount();
    // Reset before the check, so the fixed clock does not reach later tests.
    platform::sys::setTickSource({});
    EXPECT_EQ(seen, 0x12345678u);
}
