/*
 * Puts a tab control above the anchor control when the dialog initialises, and fits it again on
 * each later WM_SIZE. Both steps read the anchor's current position.
 */
#include "uikit/AbstractSetupDialog.h"

#include "platform/ui/WindowPos.h"

using namespace platform::ui;

AbstractSetupDialog::AbstractSetupDialog(uint32_t templateId, int32_t anchorId, CWnd* parent)
    : CDialog(templateId, parent), _anchorId(anchorId) {}

AbstractSetupDialog::~AbstractSetupDialog() = default;

int32_t AbstractSetupDialog::anchorTop() const {
    const CWnd* anchor = getDlgItem(static_cast<uint32_t>(_anchorId));
    return anchor ? childRect(*anchor).top : getClientRect().bottom;
}

bool AbstractSetupDialog::onInitDialog() {
    CDialog::onInitDialog();
    _initialized = 1;
    if (_anchorId == kNoTab) {
        return true;
    }
    CRect area = getClientRect();
    area.deflate(kMargin, kMargin);
    area.bottom = anchorTop() - kMargin;
    _tab.create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, area, this, 0);
    enableThemeDialogTexture(*this, ETDT_ENABLETAB);
    return true;
}

LRESULT AbstractSetupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDialog::windowProc(message, wParam, lParam);
    // A dialog without a tab is initialised too, so the control's handle is tested as well.
    if (message == WM_SIZE && _initialized == 1 && _tab.getSafeHwnd()) {
        const CRect client = getClientRect();
        // Gives the same size as the creation: with the anchor at 300, the tab runs from 6 to 294,
        // a height of 288. Its position stays.
        setWindowPos(_tab, HWND_TOP, 0, 0, client.width() - 2 * kMargin, anchorTop() - 2 * kMargin,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    return result;
}
