/*
 * Drives the port settings dialog through its controls and checks what its public fields hold once
 * it has closed. Each test fills fields, registers a step with whenShown and then calls doModal,
 * which blocks until the dialog ends. The step therefore runs inside doModal and has to close the
 * dialog itself.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "DialogFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlStyles.h"
#include "quvelcallback2/SetupDlg.h"

using namespace platform::ui;

namespace {
class SetupDlgTest : public ::testing::Test {
protected:
    void SetUp() override { useDefaultResources(); }
};
} // namespace

TEST_F(SetupDlgTest, ShowsThePortAndTheSwitch) {
    SetupDlg dialog;
    dialog.port = 10110;
    dialog.autoRunnable = true;
    whenShown(dialog, [&] {
        EXPECT_EQ(dialog.getWindowText(), L"Setup");
        EXPECT_EQ(dialog.getDlgItemText(SetupDlg::kPortEdit), L"10110");
        EXPECT_EQ(dialog.getDlgItemText(SetupDlg::kPortLabel), L"Callback Port");
        EXPECT_EQ(static_cast<CButton*>(dialog.getDlgItem(SetupDlg::kAutoRunCheck))->getCheck(), BST_CHECKED);
        EXPECT_EQ(dialog.widget()->focusWidget(), dialog.getDlgItem(SetupDlg::kPortEdit)->widget());
        renderForLooking(dialog, "callback_setup_dialog.png");
        dialog.endDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
}

TEST_F(SetupDlgTest, AcceptsOnlyPortsFrom1500To32000) {
    // The port column is what the field holds afterwards, even when OK was refused: 1499 stays
    // there although Cancel then closed the dialog. Reading is lenient: " 2000x" gives 2000, text
    // without a number gives 0, and 99999999999 is held at 2147483647, which the range check then
    // refuses.
    const struct {
        const wchar_t* typed;
        bool accepted;
        int32_t port;
    } cases[] = {{L"1499", false, 1499},  {L"1500", true, 1500},
                 {L"32000", true, 32000}, {L"32001", false, 32001},
                 {L"", false, 0},         {L"port", false, 0},
                 {L" 2000x", true, 2000}, {L"99999999999", false, 2147483647}};
    for (const auto& c : cases) {
        SetupDlg dialog;
        dialog.port = 10110;
        std::wstring warning;
        whenShown(dialog, [&] {
            dialog.setDlgItemText(SetupDlg::kPortEdit, c.typed);
            static_cast<CButton*>(dialog.getDlgItem(SetupDlg::kAutoRunCheck))->setCheck(BST_CHECKED);
            // The answer is arranged before OK is sent, because the warning appears while that
            // command is still being handled.
            if (!c.accepted) {
                answerMessageBox(warning);
            }
            dialog.windowProc(WM_COMMAND, makeWParam(IDOK, BN_CLICKED), 0);
            if (!c.accepted) {
                // The warning leaves the dialog open.
                EXPECT_TRUE(dialog.isWindowVisible());
                dialog.windowProc(WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED), 0);
            }
        });
        const intptr_t result = dialog.doModal();
        SCOPED_TRACE(std::string(c.typed, c.typed + wcslen(c.typed)));
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.port, c.port);
        // The switch was ticked in the step, and its value is expected in the refused cases as
        // well.
        EXPECT_TRUE(dialog.autoRunnable);
        EXPECT_EQ(warning, c.accepted ? L"" : L"Enter a number from 1500 to 32000.");
    }
}

// Differs from a refused OK followed by Cancel: with Cancel alone, neither the typed port nor the
// ticked switch reaches the fields.
TEST_F(SetupDlgTest, CancelTakesNothing) {
    SetupDlg dialog;
    dialog.port = 10110;
    dialog.autoRunnable = false;
    whenShown(dialog, [&] {
        dialog.setDlgItemText(SetupDlg::kPortEdit, L"2000");
        static_cast<CButton*>(dialog.getDlgItem(SetupDlg::kAutoRunCheck))->setCheck(BST_CHECKED);
        static_cast<CButton*>(dialog.getDlgItem(IDCANCEL))->click();
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_EQ(dialog.port, 10110);
    EXPECT_FALSE(dialog.autoRunnable);
}
