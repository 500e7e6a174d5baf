/*
 * Gives the search panels their common base: a child window with a preview image box, a tooltip
 * control and a subscription to setup changes. create sets these up and the destructor ends the
 * subscription.
 */
#include "zezoz2/panels/search/SearchPanel.h"

#include "appdata/Setup.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "platform/ui/ToolTipCtrl.h"

using namespace platform::ui;

SearchPanel::SearchPanel() = default;

// Unsubscribing comes first, so that no setup change reaches a panel that is being taken down.
SearchPanel::~SearchPanel() {
    Setup::getInstance()->removeListener(this);
    destroyPreview();
}

void SearchPanel::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id) {
    CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(CPoint(x, y), CSize(width, height)),
                 parent, id);
    LnfAttributes box;
    // Without a theme the box keeps its default attributes.
    if (const Lnf* theme = OemIdentifier::getInstance()->getLnf()) {
        box.colors[1] = theme->getColor(229);
        box.colors[2] = theme->getColor(230);
    }
    _preview = std::make_unique<ImageBox>();
    _preview->create(_previewRect.left, _previewRect.top, _previewRect.width(), _previewRect.height(), this,
                     kPreviewId, box);
    _children.push_back(_preview.get());
    _toolTip = std::make_unique<CToolTipCtrl>();
    _toolTip->create(this);
    // Theme colours 1 and 2, shown at once.
    _toolTip->setInitialDelay(0);
    if (const Lnf* theme = OemIdentifier::getInstance()->getLnf()) {
        _toolTip->setTipColors(theme->getColor(1), theme->getColor(2));
    }
    _toolTip->setMargins(1, 2, 1, 2);
    Setup::getInstance()->addListener(this);
    _created = true;
}

void SearchPanel::clearPreview() {
    if (_preview) {
        _preview->setImage(nullptr);
        _preview->invalidate(false);
    }
}

void SearchPanel::bringToTop() {
    bringWindowToTop();
    showWindow(SW_SHOW);
    redrawWindow();
}

// Runs both on WM_DESTROY and from the destructor; the reset pointer makes the second call do
// nothing.
void SearchPanel::destroyPreview() {
    if (_preview && _preview->getSafeHwnd()) {
        _preview->destroyWindow();
    }
    _preview.reset();
}

LRESULT SearchPanel::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        // The plain pointer must leave _children before destroyPreview resets _preview, because
        // afterwards there is no address left to look for and the list would keep a dangling
        // entry.
        std::erase(_children, _preview.get());
        destroyPreview();
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}

