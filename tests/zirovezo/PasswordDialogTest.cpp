// The storage password dialog driven headless: its texts in the control's language, the typed password
// after OK, and nothing after Cancel.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>

#include "platform/ui/Window.h"
#include "zirovezo/PasswordDialog.h"

namespace {

// Queues the step for the moment the modal loop runs: a zero timer fires only from an event loop,
// so this must be called before doModal. The step has to end the dialog itself, because the test's
// thread stays inside doModal until then. The dialog is held by reference and must outlive the
// timer.
void whenShown(PasswordDialog& dialog, std::function<void()> step) {
    QTimer::singleShot(0, [&dialog, step] {
        ASSERT_TRUE(dialog.isWindowVisible());
        step();
    });
}

TEST(PasswordDialog, OkKeepsAtMostSixteenCharactersOfTheTypedPassword) {
    PasswordDialog dialog(1033);
    whenShown(dialog, [&] {
        EXPECT_EQ(dialog.getWindowText(), L"Login");
        EXPECT_EQ(dialog.getDlgItemText(PasswordDialog::kPasswordLabel), L"Password");
        EXPECT_EQ(dialog.getDlgItemText(platform::ui::IDOK), L"OK");
        EXPECT_EQ(dialog.getDlgItemText(platform::ui::IDCANCEL), L"Cancel");
        auto* edit = static_cast<platform::ui::CEdit*>(dialog.getDlgItem(PasswordDialog::kPasswordEdit));
        // These are 24 characters; the first sixteen, "secret-password-", are what password() must
        // return below.
        edit->replaceSel(L"secret-password-too-long");
        std::filesystem::create_directories(DVR_TEST_PNG_DIR);
        EXPECT_TRUE(platform::ui::renderToPng(dialog, std::string(DVR_TEST_PNG_DIR) + "/password-dialog.png"));
        platform::ui::sendMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
    });
    EXPECT_EQ(dialog.doModal(), platform::ui::IDOK);
    EXPECT_EQ(dialog.password(), L"secret-password-");
}

TEST(PasswordDialog, CancelLeavesNoPassword) {
    PasswordDialog dialog(1033);
    whenShown(dialog, [&] {
        // Something is typed first, so that an empty password afterwards shows that Cancel dropped
        // it and not that nothing was entered.
        static_cast<platform::ui::CEdit*>(dialog.getDlgItem(PasswordDialog::kPasswordEdit))->replaceSel(L"x");
        platform::ui::sendMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.doModal(), platform::ui::IDCANCEL);
    EXPECT_TRUE(dialog.password().empty());
}

} // namespace
