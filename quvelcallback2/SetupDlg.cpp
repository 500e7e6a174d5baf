/*
 * Lets the user edit the receiver's port and the start-up choice in a dialog whose template is
 * built in code. The constructor registers the template, onInitDialog copies the public fields
 * into the controls, and onOK copies the controls back and closes only when the port is in range.
 */
#include "quvelcallback2/SetupDlg.h"

#include <cwchar>
#include <limits>

#include "platform/ui/Button.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
constexpr uint32_t kNoId = 0xFFFF;

// onInitDialog replaces these captions with language texts, except the range text: it carries
// kNoId, so a change of kMinPort or kMaxPort must be made there by hand too.
DialogTemplate setupTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Setup";
    dialog.rect = dialogUnits(0, 0, 320, 150);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"Callback Port", SetupDlg::kPortLabel, dialogUnits(25, 48, 85, 8), SS_RIGHT},
        {L"EDIT", L"", SetupDlg::kPortEdit, dialogUnits(115, 46, 69, 14),
         ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"(1500 ~ 32000)", kNoId, dialogUnits(189, 48, 60, 8), SS_LEFT},
        {L"BUTTON", L"Run Callback at Startup of the System", SetupDlg::kAutoRunCheck,
         dialogUnits(115, 65, 180, 10), BS_AUTOCHECKBOX | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(214, 133, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(267, 133, 50, 14), WS_TABSTOP},
    };
    return dialog;
}

// A signed decimal number as the edit shows it; text that is no number reads as 0, and a number beyond
// the integers reads as the nearest one.
int32_t numberOf(const std::wstring& text) {
    const long long value = std::wcstoll(text.c_str(), nullptr, 10);
    // Clamped before the cast because narrowing could wrap into the allowed range: 4294969296
    // would become 2000 and pass as a port.
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(value);
}
} // namespace

SetupDlg::SetupDlg(CWnd* parent) : AbstractSetupDialog(kTemplateId, kNoTab, parent) {
    DialogTemplates::add(kTemplateId, setupTemplate());
}

bool SetupDlg::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText("IDS_SETUP"));
    setDlgItemText(kPortLabel, languageText("IDS_CALLBACK_PORT"));
    setDlgItemText(kAutoRunCheck, languageText("IDS_CALLBACK_AUTO_RUNNABLE"));
    setDlgItemText(IDOK, languageText("IDS_OK"));
    setDlgItemText(IDCANCEL, languageText("IDS_CANCEL"));
    setDlgItemText(kPortEdit, std::to_wstring(port));
    static_cast<CButton*>(getDlgItem(kAutoRunCheck))->setCheck(autoRunnable ? BST_CHECKED : BST_UNCHECKED);
    getDlgItem(kPortEdit)->setFocus();
    // False says the focus is already set; by dialog convention, true would leave that choice to
    // the dialog.
    return false;
}

void SetupDlg::onOK() {
    // Both fields change before the range check, so the caller may use them only after IDOK. An
    // empty edit reads as 0, which brings up the warning and leaves the dialog open.
    port = numberOf(getDlgItemText(kPortEdit));
    autoRunnable = static_cast<CButton*>(getDlgItem(kAutoRunCheck))->getCheck() == BST_CHECKED;
    if (port >= kMinPort && port <= kMaxPort) {
        endDialog(IDOK);
        return;
    }
    messageBox(this, withRange(languageText("IDS_WARNING_MIN_MAX"), kMinPort, kMaxPort), productName(),
               MB_OK | MB_ICONWARNING);
}
