/*
 * Tests CWnd as a window built on a Qt widget: class registration, painting, input, notifications
 * to the parent and destruction. Probe sits in the middle of it all. It records each message that
 * reaches windowProc, then paints, swallows or forwards it to defWindowProc, and the tests drive
 * it with Qt events or CWnd calls and read the record afterwards. The destruction tests cover
 * parents and children that end in different orders, by destroyWindow or by the C++ object going
 * out of scope.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <vector>

#include "QtApp.h"
#include "platform/gfx/DC.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/Wnd.h"

using namespace platform::ui;
using platform::gfx::rgb;

namespace {
struct Seen {
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

// Records every message; swallows the ones in `swallowed`, passes the rest to the default.
class Probe : public CWnd {
public:
    // Records first, so swallowed messages are counted too. For WM_NOTIFY the header is copied at
    // once, because lParam points at the sender's structure, which need not outlive the call; the
    // raw lParam kept in seen must not be followed later. A message that is painted or swallowed
    // answers 0 and never reaches the default handling.
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({message, wParam, lParam});
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            notifyCode = header->code;
            notifyFrom = header->hwndFrom;
        }
        if (message == WM_PAINT && paintRed) {
            auto dc = beginPaint(*this);
            dc->fillSolidRect(getClientRect(), rgb(255, 0, 0));
            dc->fillSolidRect(CRect(10, 10, 20, 20), rgb(0, 0, 255));
            return 0;
        }
        for (uint32_t s : swallowed) {
            if (s == message) {
                return 0;
            }
        }
        return defWindowProc(message, wParam, lParam);
    }
    size_t count(uint32_t message) const {
        size_t n = 0;
        for (const Seen& s : seen) {
            n += s.message == message;
        }
        return n;
    }
    // Searches from the newest message back and gives null if there was none. The pointer leads
    // into seen, so it is good only until the next message is recorded, which may move the
    // vector's storage.
    const Seen* last(uint32_t message) const {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if (it->message == message) {
                return &*it;
            }
        }
        return nullptr;
    }

    std::vector<Seen> seen;
    std::vector<uint32_t> swallowed;
    bool paintRed = false;
    int32_t notifyCode = 0;
    HWND notifyFrom = 0;
};

class WndTest : public ::testing::Test {
protected:
    void SetUp() override { qtApp(); }
};
} // namespace

TEST_F(WndTest, UnregisteredClassGivesNoWindowUntilRegistered) {
    Probe probe;
    // The class name is not registered yet, so creation fails, leaves no handle and sends no
    // WM_CREATE. That is why the count at the end is 1 although create is called twice.
    EXPECT_FALSE(probe.create(L"DizuviTestButton", L"", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(probe.getSafeHwnd(), 0u);
    EXPECT_TRUE(WindowClasses::registerClass(L"DizuviTestButton", L"BUTTON"));
    // Registering the same name with the same base again succeeds, and lookups ignore case. An
    // unknown base is refused.
    EXPECT_TRUE(WindowClasses::registerClass(L"DizuviTestButton", L"BUTTON"));
    EXPECT_TRUE(WindowClasses::isRegistered(L"dizuvitestBUTTON"));
    EXPECT_FALSE(WindowClasses::registerClass(L"Other", L"NoSuchBase"));
    EXPECT_TRUE(probe.create(L"DIZUVITESTBUTTON", L"", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_NE(probe.getSafeHwnd(), 0u);
    EXPECT_EQ(probe.count(WM_CREATE), 1u);
}

TEST_F(WndTest, PaintMessageDrawsWhatTheHandlerDraws) {
    Probe probe;
    probe.paintRed = true;
    // The window is created without WS_VISIBLE, so rendering to the file has to work for a window
    // that is not shown.
    ASSERT_TRUE(probe.create(L"", L"", WS_POPUP, CRect(0, 0, 40, 30), nullptr, 0));
    const std::string path = "wnd_paint.png";
    ASSERT_TRUE(renderToPng(probe, path));
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(40, 30));
    // (2, 2) lies outside the square from 10 to 20 and shows the red fill; (15, 15) lies inside it
    // and shows the blue drawn on top.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(0, 0, 255));
    EXPECT_GE(probe.count(WM_PAINT), 1u);
}

TEST_F(WndTest, MouseAndKeysArriveAsMessagesInClientCoordinates) {
    Probe parent;
    ASSERT_TRUE(parent.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    Probe child;
    ASSERT_TRUE(child.create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(20, 30, 70, 80), &parent, 1001));
    // The point is relative to the child, whose corner is at (20, 30) in the parent. Receiving (5,
    // 7) and not (25, 37) shows that lParam holds client coordinates.
    QTest::mouseClick(child.widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 7));
    const Seen* down = child.last(WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(pointX(down->lParam), 5);
    EXPECT_EQ(pointY(down->lParam), 7);
    EXPECT_EQ(down->wParam & (MK_LBUTTON | MK_SHIFT), MK_LBUTTON | MK_SHIFT);
    ASSERT_NE(child.last(WM_LBUTTONUP), nullptr);
    child.setFocus();
    QTest::keyClick(child.widget(), Qt::Key_Left);
    QTest::keyClick(child.widget(), Qt::Key_A);
    ASSERT_NE(child.last(WM_KEYDOWN), nullptr);
    EXPECT_EQ(child.seen.size() > 0, true);
    // The Left key produces no character, so only A counts, and without Shift it arrives as a
    // lower-case 'a'.
    EXPECT_EQ(child.count(WM_CHAR), 1u);
    EXPECT_EQ(child.last(WM_CHAR)->wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(child.getDlgCtrlID(), 1001u);
    EXPECT_EQ(parent.getDlgItem(1001), &child);
    EXPECT_EQ(parent.childRect(child), CRect(20, 30, 70, 80));
}

TEST_F(WndTest, SwallowedPressKeepsTheSystemButtonFromClicking) {
    struct Case {
        bool swallowPress;
        int expectedClicks;
    };
    // With the press swallowed, the default handling never passes it to the button, so the release
    // that follows has no press to complete and clicked is not emitted.
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        Probe button;
        if (c.swallowPress) {
            button.swallowed = {WM_LBUTTONDOWN};
        }
        ASSERT_TRUE(button.create(L"BUTTON", L"Go", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 24), nullptr, 0));
        int clicks = 0;
        // The cast relies on the BUTTON class creating a QPushButton as its widget.
        QObject::connect(static_cast<QPushButton*>(button.widget()), &QPushButton::clicked, [&] { ++clicks; });
        QTest::mouseClick(button.widget(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(clicks, c.expectedClicks) << c.swallowPress;
        EXPECT_EQ(button.getWindowText(), L"Go");
    }
}

TEST_F(WndTest, MouseLeaveOnlyWhenTracked) {
    Probe probe;
    ASSERT_TRUE(probe.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(probe.widget(), &leave);
    EXPECT_EQ(probe.count(WM_MOUSELEAVE), 0u);
    // One request covers one leave. Of the three leave events sent, the first comes before
    // tracking and the third after it is used up, so just one message arrives.
    probe.trackMouseLeave();
    QApplication::sendEvent(probe.widget(), &leave);
    QApplication::sendEvent(probe.widget(), &leave);
    EXPECT_EQ(probe.count(WM_MOUSELEAVE), 1u);
}

TEST_F(WndTest, ChildrenReportToTheirParent) {
    Probe parent;
    ASSERT_TRUE(parent.create(L"", L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    Probe child;
    ASSERT_TRUE(child.create(L"", L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 77));
    // The notification is delivered inside the call, so its code and sender can be read without
    // pumping. The command below is posted and needs the pump.
    child.notifyParent(256);
    EXPECT_EQ(parent.notifyCode, 256);
    EXPECT_EQ(parent.notifyFrom, child.handle());
    child.notifyParentCommand();
    EXPECT_EQ(parent.count(WM_COMMAND), 0u); // posted, not yet delivered
    pumpMessages();
    const Seen* command = parent.last(WM_COMMAND);
    ASSERT_NE(command, nullptr);
    // The command packs the control id, 77, into the low word of wParam and the notification code
    // into the high word; lParam holds the child's handle.
    EXPECT_EQ(loWord(command->wParam), 77);
    EXPECT_EQ(hiWord(command->wParam), BN_CLICKED);
    EXPECT_EQ(static_cast<HWND>(command->lParam), child.handle());
}

TEST_F(WndTest, DestroyTellsParentThenChildrenAndFreesTheWidgets) {
    Probe parent;
    ASSERT_TRUE(parent.create(L"", L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    Probe child;
    ASSERT_TRUE(child.create(L"", L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 5));
    parent.destroyWindow();
    EXPECT_EQ(parent.count(WM_DESTROY), 1u);
    EXPECT_EQ(child.count(WM_DESTROY), 1u);
    EXPECT_EQ(parent.getSafeHwnd(), 0u);
    EXPECT_EQ(child.getSafeHwnd(), 0u);
    EXPECT_EQ(parent.getDlgItem(5), nullptr);
}

// A view whose scroll bars are its siblings deletes them when it is destroyed.
TEST_F(WndTest, AChildDeletedByASiblingsDestructionIsNotDestroyedAgain) {
    // Deletes its sibling in the middle of the parent's destruction, so the parent's walk over its
    // children must cope with one of them vanishing before its turn.
    class Owner : public Probe {
    public:
        LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_DESTROY) {
                sibling.reset();
            }
            return Probe::windowProc(message, wParam, lParam);
        }
        std::unique_ptr<Probe> sibling;
    };
    Probe parent;
    ASSERT_TRUE(parent.create(L"", L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    Owner owner;
    ASSERT_TRUE(owner.create(L"", L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 1));
    owner.sibling = std::make_unique<Probe>();
    ASSERT_TRUE(owner.sibling->create(L"", L"", WS_CHILD, CRect(10, 0, 20, 10), &parent, 2));
    parent.destroyWindow();
    EXPECT_EQ(nullptr, owner.sibling);
    EXPECT_EQ(1u, owner.count(WM_DESTROY));
    EXPECT_EQ(0u, owner.getSafeHwnd());
}

TEST_F(WndTest, AChildThatOutlivesItsParentObjectForgetsIt) {
    auto child = std::make_unique<Probe>();
    {
        Probe parent;
        ASSERT_TRUE(parent.create(L"", L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
        ASSERT_TRUE(child->create(L"", L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 9));
    }
    // The parent went out of scope without destroyWindow, so its destructor alone has to clear the
    // child's parent pointer and handle.
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getSafeHwnd(), 0u);
    child.reset(); // must not touch the parent that is gone
}
