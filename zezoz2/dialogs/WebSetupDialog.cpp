/*
 * Runs a web page in a dialog whose client area the browser control fills. The constructor
 * registers the template and binds the browser member to its control. The address has to be set
 * before the dialog is run, because onInitDialog navigates to it once; after that the browser
 * follows each size change.
 */
#include "zezoz2/dialogs/WebSetupDialog.h"

#include "platform/ui/ControlStyles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
DialogTemplate webSetupTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Setup";
    // This size holds only until onInitDialog sets the window to kWidth by kHeight and stretches
    // the browser over the margins.
    dialog.rect = dialogUnits(0, 0, 316, 183);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.items = {
        {CWebBrowser::kClassName, L"", WebSetupDialog::kBrowserId, dialogUnits(7, 7, 302, 169), WS_TABSTOP},
    };
    return dialog;
}

platform::browser::LoginPromptTexts loginTexts() {
    platform::browser::LoginPromptTexts texts;
    texts.caption = languageText("IDS_WEB_LOGIN_CAPTION");
    texts.message = languageText("IDS_WEB_LOGIN_MESSAGE");
    texts.user = languageText("IDS_WEB_LOGIN_USER");
    texts.password = languageText("IDS_WEB_LOGIN_PASSWORD");
    texts.ok = languageText("IDS_OK");
    texts.cancel = languageText("IDS_CANCEL");
    return texts;
}
} // namespace

WebSetupDialog::WebSetupDialog(CWnd* owner) : CDialog(kTemplateId, owner), _browser(&_handler) {
    DialogTemplates::add(kTemplateId, webSetupTemplate());
    bindControl(kBrowserId, _browser);
}

WebSetupDialog::~WebSetupDialog() = default;

LRESULT WebSetupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // WM_SIZE can arrive before the browser control has a window, hence the handle test.
    if (message == WM_SIZE && _browser.getSafeHwnd()) {
        _browser.moveWindow(getClientRect());
    }
    return CDialog::windowProc(message, wParam, lParam);
}

bool WebSetupDialog::onInitDialog() {
    CDialog::onInitDialog();
    // Set before navigating, so that a login asked for by the first page already has its texts.
    _browser.setLoginTexts(loginTexts());
    _browser.navigate(_address);
    moveWindow(CRect(0, 0, kWidth, kHeight));
    centerWindow(_centringWindow);
    _browser.moveWindow(getClientRect());
    return true;
}
