#include "DisplayHost.h"

#include "platform/ui/ControlStyles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
constexpr uint32_t kHostTemplate = 9204;
}

DisplayHost::DisplayHost(CWnd* parent) : AbstractSetupDialog(kHostTemplate, IDOK, parent) {
    DialogTemplate dialog;
    dialog.caption = L"Setup";
    dialog.rect = dialogUnits(0, 0, 350, 262);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {{L"BUTTON", L"OK", IDOK, dialogUnits(240, 242, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
                    {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(294, 242, 50, 14), WS_TABSTOP}};
    DialogTemplates::add(kHostTemplate, dialog);
}

bool DisplayHost::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    getTab().insertItem(0, L"Display");
    if (page.createInTab(DisplaySetupPage::kTemplateId, this, &getTab())) {
        page.showWindow(SW_SHOW);
    }
    return true;
}

void DisplayHost::onOK() {
    if (page.saveSettings()) {
        endDialog(IDOK);
    }
}
