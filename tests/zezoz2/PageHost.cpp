/*
 * Hosts a single settings page in a setup dialog of its own, so that the page can be shown and
 * saved without the full setup window. The dialog's template is built in code and registered under
 * a fixed id, which the base class receives.
 */
#include "PageHost.h"

#include "platform/ui/ControlStyles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
constexpr uint32_t kHostTemplate = 9205;
// The frame the page is laid on, below the tab strip.
constexpr uint32_t kPlace = 9206;
}

// Keeps a reference to the page, so the page must outlive the host.
PageHost::PageHost(AbstractTabPage& page, uint32_t pageTemplate, std::wstring caption, CWnd* parent)
    : AbstractSetupDialog(kHostTemplate, IDOK, parent), _page(page), _pageTemplate(pageTemplate),
      _caption(std::move(caption)) {
    DialogTemplate dialog;
    dialog.caption = L"Setup";
    dialog.rect = dialogUnits(0, 0, 376, 290);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {{L"STATIC", L"", kPlace, dialogUnits(8, 24, 360, 235), 0},
                    {L"BUTTON", L"OK", IDOK, dialogUnits(264, 270, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
                    {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(318, 270, 50, 14), WS_TABSTOP}};
    DialogTemplates::add(kHostTemplate, dialog);
}

bool PageHost::onInitDialog() {
    // Runs first, before the tab and the frame are used below.
    AbstractSetupDialog::onInitDialog();
    getTab().insertItem(0, _caption);
    if (_page.createInTab(_pageTemplate, this, getDlgItem(kPlace))) {
        _page.showWindow(SW_SHOW);
    }
    return true;
}

// When the page refuses to save, the dialog stays open.
void PageHost::onOK() {
    if (_page.saveSettings()) {
        endDialog(IDOK);
    }
}
