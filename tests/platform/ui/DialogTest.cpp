/*
 * Follows dialogs from template to result: creation, initialisation, the modal loop, the ways to
 * end it, and placement on the screen. Modal tests queue their steps with whenShown and then call
 * doModal, which blocks until a step ends the dialog; what the dialog recorded is checked
 * afterwards. Modeless tests call create and inspect the window directly. The login template is
 * registered before each test, because the dialogs find it by number.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <thread>

#include "QtApp.h"
#include "RecordingDialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Edit.h"
#include "platform/ui/VirtualKeys.h"
#include "support/DebugCapture.h"

using namespace platform::ui;

namespace {
constexpr uint32_t kLoginDialog = 9001;
constexpr uint32_t kBrokenDialog = 9002;
constexpr uint32_t kPageDialog = 9003;
constexpr uint32_t kEdit = 100;
constexpr uint32_t kApply = 101;

void addLoginTemplate() {
    DialogTemplate login;
    login.caption = L"Login";
    login.rect = CRect(0, 0, 240, 120);
    login.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER;
    // Apply is the default button, not OK, so Enter can be tested without ending the dialog. The
    // ids IDOK and IDCANCEL are what tie the other two buttons to the dialog's standard answers.
    login.items = {
        {L"STATIC", L"User:", 200, CRect(10, 10, 60, 30), SS_LEFT},
        {L"EDIT", L"", kEdit, CRect(70, 10, 230, 30), WS_TABSTOP | WS_BORDER},
        {L"BUTTON", L"Apply", kApply, CRect(10, 80, 70, 104), WS_TABSTOP | BS_DEFPUSHBUTTON},
        {L"BUTTON", L"OK", IDOK, CRect(90, 80, 150, 104), WS_TABSTOP | BS_PUSHBUTTON},
        {L"BUTTON", L"Cancel", IDCANCEL, CRect(160, 80, 230, 104), WS_TABSTOP | BS_PUSHBUTTON},
    };
    DialogTemplates::add(kLoginDialog, login);
}

// Records its life; the test's steps run inside its modal loop.
class LoginDialog : public RecordingDialog {
public:
    LoginDialog() : RecordingDialog(kLoginDialog) {}

    bool onInitDialog() override {
        initialised = true;
        // Notes whether the controls already exist when the dialog is initialised, as code that
        // fills them in needs.
        editExistedAtInit = getDlgItem(kEdit) != nullptr;
        setDlgItemText(kEdit, L"admin");
        if (endAtInit) {
            endDialog(42);
        }
        return true;
    }
    void onOK() override {
        // The text is read before the base class ends the dialog; once doModal has returned, the
        // window is gone.
        typed = getDlgItemText(kEdit);
        RecordingDialog::onOK();
    }

    bool initialised = false;
    bool editExistedAtInit = false;
    bool endAtInit = false;
    std::wstring typed;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        addLoginTemplate();
    }
};

// Runs the step inside the dialog's loop, once it is shown.
void whenShown(CDialog& dialog, std::function<void()> step) {
    // The timer fires in the loop that doModal starts. The dialog is held by reference and must
    // outlive that loop, while the step is copied.
    QTimer::singleShot(0, [&dialog, step] {
        ASSERT_NE(dialog.widget(), nullptr);
        ASSERT_TRUE(dialog.isWindowVisible());
        step();
    });
}
} // namespace

TEST_F(DialogTest, ModalDialogEndsWithTheButtonsCommand) {
    struct Case {
        const char* name;
        std::function<void(LoginDialog&)> act;
        intptr_t result;
    };
    // Escape and the close button must give the same answer as the Cancel button, and a value
    // passed to endDialog comes back unchanged.
    const Case cases[] = {
        {"OK button", [](LoginDialog& d) { static_cast<CButton*>(d.getDlgItem(IDOK))->click(); }, IDOK},
        {"Cancel button", [](LoginDialog& d) { static_cast<CButton*>(d.getDlgItem(IDCANCEL))->click(); },
         IDCANCEL},
        {"Escape", [](LoginDialog& d) { QTest::keyClick(d.getDlgItem(kEdit)->widget(), Qt::Key_Escape); },
         IDCANCEL},
        {"close button", [](LoginDialog& d) { d.widget()->close(); }, IDCANCEL},
        {"end from code", [](LoginDialog& d) { d.endDialog(7); }, 7},
    };
    for (const Case& c : cases) {
        LoginDialog dialog;
        whenShown(dialog, [&] {
            // Commands of the buttons are posted: they arrive from the dialog's own loop.
            QTest::keyClicks(dialog.getDlgItem(kEdit)->widget(), "x");
            c.act(dialog);
        });
        EXPECT_EQ(dialog.doModal(), c.result) << c.name;
        EXPECT_TRUE(dialog.initialised) << c.name;
        EXPECT_TRUE(dialog.editExistedAtInit) << c.name;
        // A modal dialog's window is destroyed by the time doModal returns, so its handle is 0.
        EXPECT_EQ(dialog.getSafeHwnd(), 0u) << c.name;
    }
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndOkReadsTheControls) {
    LoginDialog dialog;
    whenShown(dialog, [&] {
        // onInitDialog put the focus on the first control with a tab stop.
        EXPECT_EQ(dialog.widget()->focusWidget(), dialog.getDlgItem(kEdit)->widget());
        QTest::keyClicks(dialog.getDlgItem(kEdit)->widget(), "1");
        // Enter goes to the edit, yet the default button Apply gets the command. The dialog stays
        // open until OK is clicked.
        QTest::keyClick(dialog.getDlgItem(kEdit)->widget(), Qt::Key_Return);
        EXPECT_EQ(dialog.countCommands(kApply, BN_CLICKED), 1u);
        QTest::mouseClick(dialog.getDlgItem(IDOK)->widget(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(dialog.typed, L"admin1");
    EXPECT_EQ(dialog.countCommands(kEdit, EN_CHANGE), 2u); // the initial text, then the typed digit
}

TEST_F(DialogTest, EndDialogDuringInitialisationNeverShowsTheDialog) {
    LoginDialog dialog;
    dialog.endAtInit = true;
    bool ranInLoop = false;
    // This timer can fire only if an event loop runs, so a flag still false after doModal proves
    // that the modal loop never started.
    QTimer::singleShot(0, [&] { ranInLoop = true; });
    EXPECT_EQ(dialog.doModal(), 42);
    EXPECT_FALSE(ranInLoop);
    // Lets the leftover timer fire while ranInLoop, which it refers to, still exists.
    QApplication::processEvents();
}

TEST_F(DialogTest, DialogsThatCannotBeMadeAnswerMinusOne) {
    // No template is registered under this number, so there is nothing to create.
    CDialog missing(12345);
    EXPECT_EQ(missing.doModal(), -1);

    DialogTemplate broken;
    broken.rect = CRect(0, 0, 100, 100);
    broken.style = WS_POPUP;
    // One control of an unknown class makes the whole creation fail: doModal answers -1 and no
    // window is left behind.
    broken.items = {{L"NoSuchClass", L"", 5, CRect(0, 0, 10, 10), 0}};
    DialogTemplates::add(kBrokenDialog, broken);
    // The capture has to start before doModal, which writes the message looked for below.
    DebugCapture debug;
    CDialog dialog(kBrokenDialog);
    EXPECT_EQ(dialog.doModal(), -1);
    EXPECT_TRUE(debug.contains("no window of class \"NoSuchClass\" for control 5"));
    EXPECT_EQ(dialog.getSafeHwnd(), 0u);
}

TEST_F(DialogTest, AWorkersSendIsServedWhileTheModalLoopRuns) {
    LoginDialog dialog;
    LRESULT answer = 0;
    // Declared outside the step so that the thread object is still there to be joined after the
    // dialog has closed.
    std::thread worker;
    whenShown(dialog, [&] {
        // The handle is fetched on the dialog's own thread; the worker gets only its value and
        // never touches the dialog object.
        const HWND target = dialog.handle();
        // sendMessage keeps the worker waiting until the dialog's thread has handled the command.
        // The modal loop must therefore serve calls from other threads, and IDOK then ends it.
        worker = std::thread(
            [&answer, target] { answer = sendMessage(target, WM_COMMAND, makeWParam(IDOK, BN_CLICKED), 0); });
    });
    EXPECT_EQ(dialog.doModal(), IDOK);
    // The join comes before answer is read, so the worker has finished writing it.
    worker.join();
    EXPECT_EQ(answer, 0);
}

TEST_F(DialogTest, ModelessDialogsHideOnEndAndBindTheirControls) {
    DialogTemplate page;
    page.rect = CRect(5, 5, 205, 105);
    page.style = WS_CHILD | WS_VISIBLE;
    page.items = {{L"EDIT", L"bound", kEdit, CRect(0, 0, 100, 20), ES_NUMBER},
                  {L"BUTTON", L"Check", kApply, CRect(0, 30, 100, 50), BS_AUTOCHECKBOX}};
    DialogTemplates::add(kPageDialog, page);

    RecordingDialog owner(kLoginDialog);
    ASSERT_TRUE(owner.create(kLoginDialog));
    EXPECT_FALSE(owner.isWindowVisible()); // no WS_VISIBLE in the login template
    CEdit boundEdit;
    RecordingDialog child;
    // Binding comes before create, so that the new control attaches to boundEdit. Apply is not
    // bound, and the dialog makes its CButton itself.
    child.bindControl(kEdit, boundEdit);
    ASSERT_TRUE(child.create(kPageDialog, &owner));
    EXPECT_EQ(child.getDlgItem(kEdit), &boundEdit);
    EXPECT_EQ(boundEdit.getWindowText(), L"bound");
    EXPECT_NE(dynamic_cast<CButton*>(child.getDlgItem(kApply)), nullptr);
    // The child lies in its owner at the rectangle its template gives.
    EXPECT_EQ(owner.childRect(child), CRect(5, 5, 205, 105));
    // The child has WS_VISIBLE from the start, but it can be seen only once its owner is shown.
    owner.showWindow(SW_SHOW);
    EXPECT_TRUE(child.isWindowVisible());
    // Ending a modeless dialog only hides it: the window and its handle remain.
    child.endDialog(IDOK);
    EXPECT_FALSE(child.isWindowVisible());
    EXPECT_NE(child.getSafeHwnd(), 0u);
}

// A centred pop-up goes to the middle of its owner once the owner is shown, else to the middle of the screen:
// an owner not yet shown has no place the user sees.
TEST_F(DialogTest, ACentredDialogGoesToItsShownOwnerElseToTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool ownerShown : {false, true}) {
        CWnd owner;
        ASSERT_TRUE(owner.create(L"", L"", WS_POPUP, CRect(CPoint(20, 30), CSize(400, 300)), nullptr, 0));
        if (ownerShown) {
            owner.showWindow(SW_SHOW);
        }
        RecordingDialog dialog(kLoginDialog);
        ASSERT_TRUE(dialog.create(kLoginDialog, &owner));
        // A shown owner at 20,30 of 400 by 300 has its centre near 219,179, well apart from the
        // middle of a usual screen.
        const QPoint expected = ownerShown ? owner.widget()->geometry().center() : screen.center();
        // The distances in x and y are added; 2 pixels are allowed for the rounding of odd sizes.
        EXPECT_LE((dialog.widget()->geometry().center() - expected).manhattanLength(), 2)
            << "owner shown: " << ownerShown << "; the dialog's centre is at " << dialog.widget()->geometry().center().x()
            << "," << dialog.widget()->geometry().center().y();
        dialog.destroyWindow();
        owner.destroyWindow();
    }
}
