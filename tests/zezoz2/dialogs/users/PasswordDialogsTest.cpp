// The password dialogs: the order of the checks, the warnings that keep the dialog open, the edition's
// rule, the 16-character limit, the hidden current-password row and the one-password dialog.
#include <QLineEdit>
#include <QTest>

#include "fixtures/ModalDriver.h"
#include "fixtures/PanelFixture.h"
#include "appdata/StoredSecrets.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "zezoz2/dialogs/users/PasswordOnlySetupDialog.h"
#include "zezoz2/dialogs/users/PasswordSetupDialog.h"

using namespace platform::ui;

namespace {
// The id must name a line edit of the dialog. For another kind of widget qobject_cast gives null,
// and the callers use the result without a check.
QLineEdit* editOf(CDialog& dialog, uint32_t id) {
    return qobject_cast<QLineEdit*>(dialog.getDlgItem(id)->widget());
}

// Sends key strokes instead of setting the text, so the box handles the input as it would from a
// user, its length limit included. The old text is cleared first, since typing would otherwise add
// to it.
void type(CDialog& dialog, uint32_t id, const QString& text) {
    QLineEdit* edit = editOf(dialog, id);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Each test starts in the edition DIVEZ11 and may switch later. The driver answers the message
// boxes and records them, without which a warning would block the test.
class PasswordDialogsTest : public PanelTest {
protected:
    void SetUp() override { useEdition("DIVEZ11"); }
    ModalDriver _driver;
};
} // namespace

TEST_F(PasswordDialogsTest, ChecksRunInOrderAndEachWarningKeepsTheDialogOpen) {
    struct Case {
        const char* edition;
        bool askCurrent;
        QString current, fresh, confirm;
        const wchar_t* warning; // nullptr: accepted
    };
    // The stored password is "1234" in each case, given to the dialog as a digest. The two BIRCH
    // rows sit on either side of the length rule: "abcdef1" has 7 characters and is refused,
    // "abcdef12" has 8 and passes.
    const Case cases[] = {
        {"DIVEZ11", true, "1234", "abc", "abc", nullptr},
        // Wrong current password first, even when the new ones differ too.
        {"DIVEZ11", true, "123", "abc", "abd", L"The current password is incorrect."},
        {"DIVEZ11", true, "1234", "abc", "ABC", L"The new password and its confirmation do not match."},
        // Without the ask-current flag the typed current password is ignored.
        {"DIVEZ11", false, "wrong", "", "", nullptr},
        {"BIRCH", false, "", "abcdef1", "abcdef1", L"The password must have at least 8 characters, with letters and digits."},
        {"BIRCH", false, "", "abcdef12", "abcdef12", nullptr},
        // The encrypting edition compares digests as every other does.
        {"DIVEZ11_Oakt", true, "1234", "x", "x", nullptr},
    };
    for (const Case& c : cases) {
        useEdition(c.edition);
        // Clears the boxes of the case before, so that the check for exactly one box counts this
        // case alone.
        _driver.reset();
        PasswordSetupDialog dialog(platform::sys::utf8ToWide(passwordDigest("1234")), c.askCurrent, _parent);
        bool stayedOpen = false;
        bool currentEnabled = true;
        // Must be set up before doModal, which does not return until the dialog is closed. The
        // callback runs while the dialog is open and has to end it on every path.
        whenShown<PasswordSetupDialog>([&](PasswordSetupDialog& open) {
            currentEnabled = editOf(open, PasswordSetupDialog::kCurrentEdit)->isEnabled();
            // Without the ask-current flag the box is disabled and takes no key strokes, so its
            // text is set directly.
            if (c.askCurrent) type(open, PasswordSetupDialog::kCurrentEdit, c.current);
            else editOf(open, PasswordSetupDialog::kCurrentEdit)->setText(c.current);
            type(open, PasswordSetupDialog::kNewEdit, c.fresh);
            type(open, PasswordSetupDialog::kConfirmEdit, c.confirm);
            // sendMessage returns only when the OK command has been handled, and with it any
            // warning, so the recorded boxes can be read on the next line.
            sendMessage(open.handle(), WM_COMMAND, IDOK, 0);
            // A warning has been answered when the dialog stayed open.
            stayedOpen = !_driver.boxes().empty();
            if (stayedOpen) {
                EXPECT_EQ(editOf(open, PasswordSetupDialog::kNewEdit)->text(), c.fresh) << "typed texts stay";
                // After a warning the dialog is still open, so it is cancelled here; otherwise
                // doModal would never return.
                sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
            }
        });
        const intptr_t result = dialog.doModal();
        const std::wstring label = platform::sys::utf8ToWide(c.edition) + L" " + c.fresh.toStdWString();
        EXPECT_EQ(currentEnabled, c.askCurrent) << label;
        if (c.warning) {
            EXPECT_TRUE(stayedOpen) << label;
            EXPECT_EQ(result, IDCANCEL) << label;
            // Exactly one text is expected, even for "123" with "abc" and "abd", where two checks
            // would fail. The first failure must end the checking.
            EXPECT_EQ(_driver.texts(), std::vector<std::wstring>{c.warning}) << label;
            ASSERT_EQ(_driver.boxes().size(), 1u);
            EXPECT_EQ(_driver.boxes()[0].icon, QMessageBox::Warning);
            // A refused password must not be readable after the dialog was cancelled, though the
            // typed text was still in the box.
            EXPECT_EQ(dialog.newPassword(), L"") << label;
        } else {
            EXPECT_EQ(result, IDOK) << label;
            EXPECT_TRUE(_driver.texts().empty()) << label;
            EXPECT_EQ(dialog.newPassword(), c.fresh.toStdWString()) << label;
        }
    }
}

TEST_F(PasswordDialogsTest, SixteenCharactersAtMostInEveryBox) {
    PasswordSetupDialog dialog(L"", true, _parent);
    std::vector<QString> kept;
    whenShown<PasswordSetupDialog>([&](PasswordSetupDialog& open) {
        for (uint32_t id : {PasswordSetupDialog::kCurrentEdit, PasswordSetupDialog::kNewEdit,
                            PasswordSetupDialog::kConfirmEdit}) {
            // Types 19 characters, of which the first 16, up to "f", must stay and "XYZ" must be
            // dropped.
            type(open, id, "0123456789abcdefXYZ");
            kept.push_back(editOf(open, id)->text());
        }
        EXPECT_EQ(editOf(open, PasswordSetupDialog::kNewEdit)->echoMode(), QLineEdit::Password);
        png(open, "password_setup_en");
        sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_EQ(kept, std::vector<QString>(3, "0123456789abcdef"));
    EXPECT_EQ(dialog.newPassword(), L"");
}

TEST_F(PasswordDialogsTest, HidingTheCurrentRowMovesTheOthersUpByTwentyPixels) {
    useEdition("DIVEZ11", kKorean);
    // Positions are collected by control id in one run with the current row and one without, then
    // compared after both dialogs have closed.
    std::map<uint32_t, CRect> shown, hidden;
    bool currentVisible = true;
    for (bool hide : {false, true}) {
        PasswordSetupDialog dialog(L"", false, _parent);
        // Set before doModal, so the layout is already decided when the callback measures the
        // controls.
        dialog.setHideCurrent(hide);
        whenShown<PasswordSetupDialog>([&, hide](PasswordSetupDialog& open) {
            for (uint32_t id : {PasswordSetupDialog::kNewLabel, PasswordSetupDialog::kNewEdit,
                                PasswordSetupDialog::kConfirmLabel, PasswordSetupDialog::kConfirmEdit}) {
                (hide ? hidden : shown)[id] = open.childRect(*open.getDlgItem(id));
            }
            if (hide) {
                // Joined with "or", so the check fails if either the box or its label is still
                // visible.
                currentVisible = open.getDlgItem(PasswordSetupDialog::kCurrentEdit)->isWindowVisible() ||
                                 open.getDlgItem(PasswordSetupDialog::kCurrentLabel)->isWindowVisible();
                png(open, "password_setup_hidden_ko");
            } else {
                png(open, "password_setup_ko");
            }
            sendMessage(open.handle(), WM_COMMAND, IDCANCEL, 0);
        });
        dialog.doModal();
    }
    EXPECT_FALSE(currentVisible);
    for (const auto& [id, place] : shown) {
        CRect moved = place;
        // Only the vertical place is shifted before whole rectangles are compared, so a change in
        // width, height or left edge fails the test too.
        moved.offset(0, -PasswordSetupDialog::kHiddenRowShift);
        EXPECT_EQ(hidden[id], moved) << id;
    }
}

TEST_F(PasswordDialogsTest, OnePasswordIsTakenUncheckedAsNarrowText) {
    for (const int32_t language : {kEnglish, kKorean}) {
        useEdition("DIVEZ11", language);
        PasswordOnlySetupDialog dialog(_parent);
        std::wstring title;
        whenShown<PasswordOnlySetupDialog>([&](PasswordOnlySetupDialog& open) {
            title = open.getWindowText();
            // These are 19 characters as well, and the result is cut after 16, giving
            // "password-0123456".
            type(open, PasswordOnlySetupDialog::kEdit, "password-0123456789");
            png(open, language == kEnglish ? "password_only_en" : "password_only_ko");
            sendMessage(open.handle(), WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dialog.doModal(), IDOK);
        EXPECT_EQ(dialog.password(), "password-0123456");
        EXPECT_EQ(title, language == kEnglish ? L"Password" : L"\ube44\ubc00\ubc88\ud638");
    }
    // Closing the window must act like Cancel: the result is IDCANCEL and the typed text is not
    // handed out.
    PasswordOnlySetupDialog closed(_parent);
    whenShown<PasswordOnlySetupDialog>([](PasswordOnlySetupDialog& open) {
        type(open, PasswordOnlySetupDialog::kEdit, "typed");
        sendMessage(open.handle(), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(closed.doModal(), IDCANCEL);
    EXPECT_EQ(closed.password(), "");
}
