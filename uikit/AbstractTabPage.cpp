/*
 * Lays a child dialog over a placeholder window: the page is created first, then moved to the
 * place's rectangle, taken in the parent's coordinates because the page is its child.
 */
#include "uikit/AbstractTabPage.h"

#include "platform/ui/WindowPos.h"

using namespace platform::ui;

bool AbstractTabPage::createInTab(uint32_t templateId, CWnd* parent, CWnd* place) {
    if (!parent || !place || !create(templateId, parent)) {
        return false;
    }
    const CRect area = parent->childRect(*place);
    return setWindowPos(*this, place->handle(), area.left, area.top, area.width(), area.height(),
                        SWP_FRAMECHANGED);
}

bool AbstractTabPage::onInitDialog() {
    CDialog::onInitDialog();
    enableThemeDialogTexture(*this, ETDT_ENABLETAB);
    return true;
}
