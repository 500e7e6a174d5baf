#include "uikit/AbstractTabPage.h"

#include "platform/ui/WindowPos.h"

using namespace platform::ui;

bool AbstractTabPage::createInTab(uint32_t templateId, CWnd* parent, CTabCtrl* tab) {
    if (!parent || !tab || !create(templateId, parent)) {
        return false;
    }
    const CRect place = parent->childRect(*tab);
    return setWindowPos(*this, tab->handle(), place.left, place.top, place.width(), place.height(),
                        SWP_FRAMECHANGED);
}

bool AbstractTabPage::onInitDialog() {
    CDialog::onInitDialog();
    enableThemeDialogTexture(*this, ETDT_ENABLETAB);
    return true;
}
