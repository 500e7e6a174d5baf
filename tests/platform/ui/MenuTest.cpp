/*
 * Checks a menu's items by command and by position, then opens it as a pop-up and chooses with
 * simulated keys. Tracking blocks until the menu closes, so the key presses are queued beforehand
 * and run while it is open. A probe window collects the commands that arrive, which happens only
 * once messages are pumped.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "QtApp.h"
#include "platform/ui/Menu.h"

using namespace platform::ui;

namespace {
class CommandProbe : public CWnd {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            // The command id sits in the low word of wParam.
            commands.push_back(loWord(wParam));
        }
        return CWnd::windowProc(message, wParam, lParam);
    }
    std::vector<uint16_t> commands;
};

// Chooses in the open pop-up with the keyboard: `downs` times Down, then Enter (or Escape).
void chooseWhenOpen(int downs, bool escape = false) {
    // A zero timer fires only once an event loop runs, here the pop-up's own, so this must be
    // called before trackPopupMenu and not after it.
    QTimer::singleShot(0, [downs, escape] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < downs; ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        QTest::keyClick(menu, escape ? Qt::Key_Escape : Qt::Key_Return);
    });
}

void fill(CMenu& menu) {
    ASSERT_TRUE(menu.createPopupMenu());
    menu.appendMenu(MF_STRING, 4101, L"Connect");
    menu.appendMenu(MF_STRING | MF_GRAYED, 4102, L"Disconnect");
    menu.appendMenu(MF_SEPARATOR);
    menu.appendMenu(MF_STRING | MF_CHECKED, 4103, L"Auto login");
}
} // namespace

TEST(MenuTest, ItemsByCommandAndPosition) {
    qtApp();
    CMenu menu;
    fill(menu);
    CMenu sub;
    sub.createPopupMenu();
    sub.appendMenu(MF_STRING, 4201, L"Edit");
    ASSERT_TRUE(menu.appendSubMenu(sub, L"Site"));
    EXPECT_EQ(menu.getMenuItemCount(), 5);
    EXPECT_EQ(menu.getMenuItemID(0), 4101);
    // A separator has id 0, while a submenu answers -1, the same as a position past the end.
    EXPECT_EQ(menu.getMenuItemID(2), 0);
    EXPECT_EQ(menu.getMenuItemID(4), -1);
    EXPECT_EQ(menu.getMenuItemID(9), -1);
    EXPECT_EQ(menu.getMenuString(3, MF_BYPOSITION), L"Auto login");
    // The answer is the state before the call, not the one just set.
    EXPECT_EQ(menu.checkMenuItem(4103, MF_BYCOMMAND | MF_UNCHECKED), static_cast<int>(MF_CHECKED));
    // Command 4201 lives in the submenu, so a search by command goes down into it.
    EXPECT_EQ(menu.checkMenuItem(4201, MF_BYCOMMAND | MF_CHECKED), static_cast<int>(MF_UNCHECKED));
    EXPECT_EQ(menu.enableMenuItem(4102, MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_EQ(menu.checkMenuItem(9999, MF_CHECKED), -1);
    EXPECT_TRUE(menu.deleteMenu(4, MF_BYPOSITION));
    EXPECT_EQ(menu.getMenuItemCount(), 4);
    // Deleting the entry leaves the submenu's own object and its item intact.
    EXPECT_EQ(sub.getMenuItemCount(), 1);
    EXPECT_TRUE(menu.deleteMenu(4101, MF_BYCOMMAND));
    EXPECT_EQ(menu.getMenuItemID(0), 4102);
}

TEST(MenuTest, TrackingAnswersOrPostsTheChosenCommand) {
    qtApp();
    CommandProbe owner;
    ASSERT_TRUE(owner.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    CMenu menu;
    fill(menu);

    // The greyed item and the separator are passed over.
    chooseWhenOpen(2);
    // With TPM_RETURNCMD the id is the result and nothing is posted, as the pump below confirms.
    // Without it the result is just 1 and the command comes as a message.
    EXPECT_EQ(menu.trackPopupMenu(TPM_RETURNCMD | TPM_RIGHTALIGN, 300, 200, &owner), 4103);
    pumpMessages();
    EXPECT_TRUE(owner.commands.empty());

    chooseWhenOpen(1);
    EXPECT_EQ(menu.trackPopupMenu(TPM_LEFTALIGN, 10, 10, &owner), 1);
    EXPECT_TRUE(owner.commands.empty()); // posted
    pumpMessages();
    EXPECT_EQ(owner.commands, std::vector<uint16_t>{4101});

    chooseWhenOpen(0, true);
    // Escape chooses nothing, which reads as 0.
    EXPECT_EQ(menu.trackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 0);
}
