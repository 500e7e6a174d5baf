/*
 * Checks tool tips, the tray icon and window cursors through the Qt objects behind them. Tips are
 * read either from the tool widget's own tool tip or, once a tip has its own look, from the label
 * that the control shows. Tray actions are set off by emitting the Qt icon's signals, and the
 * owner window logs the callback messages that come out. Posted messages arrive only when the test
 * pumps them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QSystemTrayIcon>

#include <QWidget>

#include "QtApp.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/TrayIcon.h"

using namespace platform::ui;

namespace {
// Logs the two parameters of the callback message in order of arrival and still passes the message
// on to the base class.
class CallbackProbe : public CWnd {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == kCallback) {
            received.push_back({wParam, lParam});
        }
        return CWnd::windowProc(message, wParam, lParam);
    }
    static constexpr uint32_t kCallback = WM_USER + 77;
    std::vector<std::pair<WPARAM, LPARAM>> received;
};
} // namespace

TEST(ToolTipTest, ToolsShowTheirTextWhileActive) {
    qtApp();
    CWnd owner;
    ASSERT_TRUE(owner.create(L"", L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CWnd tool;
    ASSERT_TRUE(tool.create(L"BUTTON", L"Go", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &owner, 1));
    CToolTipCtrl tips;
    // Tools are refused until the control is created. The count of 0 after the single delTool
    // below also shows that this attempt left nothing behind.
    EXPECT_FALSE(tips.addTool(&tool, L"early"));
    ASSERT_TRUE(tips.create(&owner));
    ASSERT_TRUE(tips.addTool(&tool, L"Start recording"));
    EXPECT_EQ(tool.widget()->toolTip(), "Start recording");
    tips.updateTipText(L"Stop recording", &tool);
    EXPECT_EQ(tips.getText(&tool), L"Stop recording");
    // Deactivating clears the widget's tip but keeps the stored text, so activating again brings
    // back "Stop recording", the updated text, and not the first one.
    tips.activate(false);
    EXPECT_TRUE(tool.widget()->toolTip().isEmpty());
    tips.activate(true);
    EXPECT_EQ(tool.widget()->toolTip(), "Stop recording");
    tips.delTool(&tool);
    EXPECT_EQ(tips.getToolCount(), 0);
    EXPECT_TRUE(tool.widget()->toolTip().isEmpty());
}

TEST(ToolTipTest, OwnLookShowsAtOnceInItsColoursAndMargins) {
    qtApp();
    CWnd owner;
    ASSERT_TRUE(owner.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    CWnd tool;
    ASSERT_TRUE(tool.create(L"BUTTON", L"Go", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &owner, 1));
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.create(&owner));
    ASSERT_TRUE(tips.addTool(&tool, L"Reload"));
    tips.setInitialDelay(0);
    // The colours are 0xAARRGGBB, background first and then text, as the palette checks below read
    // them back.
    tips.setTipColors(0xFF102030u, 0xFFE0D0C0u);
    tips.setMargins(1, 2, 1, 2);
    // The toolkit's own tip is off; the pointer's arrival shows the tip without a rest.
    EXPECT_TRUE(tool.widget()->toolTip().isEmpty());
    EXPECT_EQ(tips.shownTip(), nullptr);
    QEvent enter(QEvent::Enter);
    // sendEvent delivers before it returns, so the tip can be checked at once without pumping.
    QCoreApplication::sendEvent(tool.widget(), &enter);
    QLabel* tip = tips.shownTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), "Reload");
    EXPECT_EQ(tip->palette().color(QPalette::Window).rgba(), 0xFF102030u);
    EXPECT_EQ(tip->palette().color(QPalette::WindowText).rgba(), 0xFFE0D0C0u);
    EXPECT_EQ(tip->contentsMargins(), QMargins(1, 2, 1, 2));
    // A new text shows in the open tip; leaving hides it; an inactive control shows none.
    tips.updateTipText(L"Go to time", &tool);
    // Read through the pointer fetched earlier: the open label itself has to change, not be
    // replaced by a new one.
    EXPECT_EQ(tip->text(), "Go to time");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tool.widget(), &leave);
    EXPECT_EQ(tips.shownTip(), nullptr);
    tips.activate(false);
    QCoreApplication::sendEvent(tool.widget(), &enter);
    EXPECT_EQ(tips.shownTip(), nullptr);
}

TEST(TrayIconTest, ActionsArrivePostedAsTheCallbackMessage) {
    qtApp();
    CallbackProbe owner;
    ASSERT_TRUE(owner.create(L"", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The 5 identifies the icon and comes back as wParam in each callback message.
    TrayIcon tray(owner.handle(), 5, CallbackProbe::kCallback);
    platform::gfx::Bitmap icon(16, 16);
    EXPECT_FALSE(tray.setTip(L"none yet"));
    ASSERT_TRUE(tray.add(icon, L"Event notifier"));
    // A second add is refused and leaves the first tip text in place.
    EXPECT_FALSE(tray.add(icon, L"again"));
    EXPECT_EQ(tray.getTip(), L"Event notifier");
    EXPECT_TRUE(tray.showBalloon(L"Motion", L"Camera 3", NIIF_WARNING, 3000));

    // Four signals become six messages: Trigger and Context each give a button press and a
    // release, while the double click and the balloon click give one message each.
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    emit tray.icon()->activated(QSystemTrayIcon::DoubleClick);
    emit tray.icon()->activated(QSystemTrayIcon::Context);
    emit tray.icon()->messageClicked();
    // Still empty, because the messages are posted and not sent; they arrive in order during
    // pumpMessages.
    EXPECT_TRUE(owner.received.empty());
    pumpMessages();
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {5, WM_LBUTTONDOWN}, {5, WM_LBUTTONUP}, {5, WM_LBUTTONDBLCLK},
        {5, WM_RBUTTONDOWN}, {5, WM_RBUTTONUP}, {5, NIN_BALLOONUSERCLICK}};
    EXPECT_EQ(owner.received, expected);
    tray.remove();
    EXPECT_FALSE(tray.isAdded());
}

TEST(CursorsTest, WindowsShowTheirCursor) {
    qtApp();
    CWnd window;
    ASSERT_TRUE(window.create(L"", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    setWindowCursor(window, IDC_HAND);
    EXPECT_EQ(getWindowCursor(window), IDC_HAND);
    // After 1 is set the window reports the arrow: neither the hand from before nor the number
    // itself is kept.
    setWindowCursor(window, 1);
    EXPECT_EQ(getWindowCursor(window), IDC_ARROW);
    {
        // The wait cursor lasts as long as this object, so the inner scope is what ends it before
        // the last check.
        CWaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
