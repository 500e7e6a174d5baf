// The event pop-up's states on a timer the test drives: what it posts to the window (0x507, camera and
// layout) and how it runs its timer.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "platform/ui/Wnd.h"
#include "support/TempDir.h"
#include "zezoz2/EventPopuper.h"

using namespace platform::ui;

namespace {
using View = std::pair<int32_t, int32_t>;

// The views posted to the window, in order.
class Host : public CWnd {
public:
    Host() { create(L"", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == EventPopuper::WM_SHOW_CAMERA) {
            views.emplace_back(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
            return 0;
        }
        return CWnd::windowProc(message, wParam, lParam);
    }
    std::vector<View> views;
};

// A timer that only notes its starts; the test fires it.
class FakeTimer : public Timer {
public:
    explicit FakeTimer(std::vector<uint32_t>& starts) : Timer(EventPopuper::kTimerId), _starts(starts) {}
    void start(Window*, uint32_t milliseconds) override {
        _starts.push_back(milliseconds);
        _on = true;
    }
    void stop() override { _on = false; }
    bool isRunning() const override { return _on; }

private:
    std::vector<uint32_t>& _starts;
    bool _on = false;
};

void setDuration(int32_t seconds) {
    SetupBatch batch(*Setup::getInstance());
    batch.database().setInt(kSetupEventPopupDuration, seconds);
    batch.commit(0);
}

struct Step {
    enum Kind { kOn, kOff, kEvent, kTimer, kDuration, kStop } kind;
    // An event: the tile, the current camera and layout; a duration: the seconds.
    int32_t a = 0, b = 0, c = 0;
};

struct Case {
    const char* name;
    int32_t seconds;
    std::vector<Step> steps;
    std::vector<View> views;
    std::vector<uint32_t> starts;
    bool popped;
};
} // namespace

class EventPopuperTest : public ::testing::Test {
protected:
    EventPopuperTest() { Setup::getInstance()->open(_folder.file("setup.db")); }
    ~EventPopuperTest() override { Setup::getInstance()->close(); }

    TempDir _folder;
    Host _host;
};

TEST_F(EventPopuperTest, PopsUpReturnsAndKeepsTheViewFromBeforeTheFirstPopUp) {
    using S = Step;
    const Case cases[] = {
        {"off: nothing", 10, {{S::kEvent, 6, 0, 3}, {S::kTimer}}, {}, {}, false},
        {"one event returns after the duration", 10,
         {{S::kOn}, {S::kEvent, 6, 0, 3}, {S::kTimer}, {S::kTimer}}, {{6, 0}, {0, 3}}, {10000}, false},
        {"a second event moves and restarts but returns to the first view", 10,
         {{S::kOn}, {S::kEvent, 6, 2, 3}, {S::kEvent, 9, 6, 0}, {S::kTimer}},
         {{6, 0}, {9, 0}, {2, 3}}, {10000, 10000}, false},
        {"turning off returns at once, turning on shows nothing", 10,
         {{S::kOn}, {S::kEvent, 6, 0, 2}, {S::kOff}, {S::kOn}, {S::kTimer}}, {{6, 0}, {0, 2}}, {10000}, false},
        {"duration 0 stays and a later event saves the popped-up view", 0,
         {{S::kOn}, {S::kEvent, 6, 0, 3}, {S::kTimer}, {S::kOff}, {S::kOn}, {S::kEvent, 9, 6, 0}},
         {{6, 0}, {9, 0}}, {}, false},
        {"a new duration restarts a running pop-up", 10,
         {{S::kOn}, {S::kEvent, 6, 0, 3}, {S::kDuration, 3}, {S::kTimer}}, {{6, 0}, {0, 3}}, {10000, 3000}, false},
        {"a new duration of 0 leaves the pop-up shown", 10,
         {{S::kOn}, {S::kEvent, 6, 0, 3}, {S::kDuration, 0}, {S::kTimer}, {S::kOff}}, {{6, 0}}, {10000}, false},
        {"a new duration while idle only changes the next pop-up", 10,
         {{S::kOn}, {S::kDuration, 4}, {S::kEvent, 6, 0, 3}}, {{6, 0}}, {4000}, true},
        {"a view chosen by the operator stops the return", 10,
         {{S::kOn}, {S::kEvent, 6, 0, 3}, {S::kStop}, {S::kTimer}, {S::kOff}}, {{6, 0}}, {10000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDuration(c.seconds);
        _host.views.clear();
        std::vector<uint32_t> starts;
        EventPopuper popuper(_host, std::make_unique<FakeTimer>(starts));
        EXPECT_EQ(popuper.duration(), static_cast<uint32_t>(c.seconds) * 1000);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case S::kOn: popuper.setEnabled(true); break;
            case S::kOff: popuper.setEnabled(false); break;
            case S::kEvent: popuper.popup(step.a, step.b, step.c); break;
            case S::kTimer: popuper.onTimer(); break;
            case S::kDuration: setDuration(step.a); popuper.applyDuration(); break;
            case S::kStop: popuper.stopTimer(); break;
            }
        }
        pumpMessages();
        EXPECT_EQ(_host.views, c.views);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(popuper.isPopped(), c.popped);
    }
}
