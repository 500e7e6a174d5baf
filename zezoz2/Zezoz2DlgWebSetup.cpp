// The recorder's web setup page, opened outside the control's event (message 0x52D).
#include "platform/browser/WebAddress.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/dialogs/WebSetupDialog.h"
#include "zezoz2/Zezoz2Dlg.h"

using platform::com::Variant;

namespace {
constexpr DISPID kDisconnectSetupMethod = 0x301;
} // namespace

void Zezoz2Dlg::onOpenWebSetup() {
    // Only a page on the web opens; any other address ends the session as a closed page would.
    if (platform::browser::isWebAddress(_webSetupAddress)) {
        WebSetupDialog dialog(this);
        dialog.setAddress(_webSetupAddress);
        dialog.doModal();
    } else {
        platform::ui::messageBox(this, MainWindowUtilities::withArgument(languageText("IDS_WEB_SETUP_ADDRESS_REFUSED"), _webSetupAddress),
                                 productName(), platform::ui::MB_OK | platform::ui::MB_ICONERROR);
    }
    _control.invoke(kDisconnectSetupMethod, {Variant::boolean(true), Variant::ui4(0)});
}
