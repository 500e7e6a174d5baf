// The drawing-mode fallbacks of the control's screen, with failures injected into the build step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <set>
#include <string>
#include <vector>

#include "zirovezo/ControlStrings.h"
#include "zirovezo/ScreenFallback.h"
#include "zirovezo/screen/DrawingContextException.h"

namespace {

// Copies of what a message box said, since the box itself is gone by the time the test compares
// them.
struct Box {
    std::wstring caption;
    std::wstring text;
    QMessageBox::Icon icon;
};

// Answers every message box shown while it lives, keeping what each said.
class BoxWatcher {
public:
    // The timer keeps firing inside the message box's own modal loop, which is what lets it close
    // a box while the code that opened it is blocked. It must therefore exist before that code is
    // called. A tick with no modal widget, or one that is not a message box, does nothing.
    BoxWatcher() {
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back({box->windowTitle().toStdWString(), box->text().toStdWString(), box->icon()});
                box->accept();
            }
        });
        _timer.start(10);
    }
    std::vector<Box> boxes;

private:
    QTimer _timer;
};

// Whether a quit message is waiting: it ends the application's loop with code 0, which the loop's own end
// then clears for the loops after it.
bool quitPosted() {
    // Without a waiting quit the loop runs until this timer ends it with 99 after 200 ms, so the
    // two outcomes differ by exit code.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    timeout.start(200);
    return QCoreApplication::exec() == 0;
}

// Modes 0 and 3 fall back to 1, and mode 1 to 2. The warning appears only on the step to mode 2;
// when mode 2 fails too, the error box follows, the result is -1 and a quit is posted. For
// example, mode 3 with 3 and 1 failing tries 3, 1, 2, warns once and returns 2.
TEST(ScreenFallback, ModesFallBackOnceEachAndAGdiFailureQuits) {
    const std::wstring warning = L"Can't use display acceleration function.\nIt will cause slow down the displaying "
                                 L"speed or poor image quality.";
    const std::wstring error = L"Due to the problem in display device, you can't run program.";
    struct Case {
        int32_t mode;
        std::set<int32_t> surfaceFails;  // modes whose build throws a DirectDrawException
        bool gdiFails;
        std::vector<int32_t> tried;
        // The mode that was built, or -1 when none could be; a negative value also means that a
        // quit is expected.
        int32_t built;
        std::vector<std::wstring> boxes;
    };
    const Case cases[] = {
        {1, {}, false, {1}, 1, {}},
        {2, {}, false, {2}, 2, {}},
        {0, {0}, false, {0, 1}, 1, {}},
        {0, {0, 1}, false, {0, 1, 2}, 2, {warning}},
        {1, {1}, false, {1, 2}, 2, {warning}},
        {3, {3}, false, {3, 1}, 1, {}},
        {3, {3, 1}, false, {3, 1, 2}, 2, {warning}},
        {2, {}, true, {2}, -1, {error}},
        {0, {0, 1}, true, {0, 1, 2}, -1, {warning, error}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> tried;
        int32_t built = 0;
        {
            // The watcher has its own scope so that its timer is gone before quitPosted runs the
            // event loop.
            BoxWatcher watcher;
            built = buildScreenWithFallbacks(
                c.mode,
                [&](int32_t mode) {
                    // Noted before the throws, so that failed attempts count as tried.
                    tried.push_back(mode);
                    if (c.surfaceFails.count(mode)) throw DirectDrawException(__LINE__, __func__, 1);
                    if (mode == 2 && c.gdiFails) throw GdiException(__LINE__, __func__, 12);
                },
                nullptr, 1033);
            std::vector<std::wstring> texts;
            for (const Box& box : watcher.boxes) {
                EXPECT_EQ(box.caption, L"Zirovezo Screen");
                EXPECT_EQ(box.icon, box.text == error ? QMessageBox::Critical : QMessageBox::Warning);
                texts.push_back(box.text);
            }
            EXPECT_EQ(texts, c.boxes) << c.mode;
        }
        EXPECT_EQ(tried, c.tried) << c.mode;
        EXPECT_EQ(built, c.built) << c.mode;
        // Runs for every case, since it also uses up a posted quit that would otherwise end the
        // loop in the next case.
        EXPECT_EQ(quitPosted(), c.built < 0) << c.mode;
    }
}

// The boxes speak the control's language.
TEST(ScreenFallback, BoxesInTheControlsLanguage) {
    BoxWatcher watcher;
    // Mode 1 throws and mode 2 builds, which gives exactly one box, the warning.
    buildScreenWithFallbacks(
        1, [](int32_t mode) { if (mode == 1) throw DirectDrawException(__LINE__, __func__, 1); }, nullptr, 1031);
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].text, controlString(1003, 1031));
    // Shows that the two languages really have different texts; if they were equal, the check
    // above would pass in the wrong language too.
    EXPECT_NE(watcher.boxes[0].text, controlString(1003, 1033));
}

} // namespace
