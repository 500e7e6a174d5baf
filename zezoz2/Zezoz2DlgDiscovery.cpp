// The main window's discovery of recorders on the local network and its found-recorder tree.
#include <memory>

#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/ControlNotify.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/dialogs/sites/TreeLook.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;

namespace {
Lnf& theme() { return *OemIdentifier::getInstance()->getLnf(); }
} // namespace

// The window handle must exist by now, since socket activity is reported to it as
// WM_DISCOVERY_SOCKET. If the discovery does not start, there is no socket to watch.
void Zezoz2Dlg::startDiscovery() {
    if (_discovery.start()) {
        _discovery.selectSocket(getSafeHwnd(), WM_DISCOVERY_SOCKET);
    }
}

void Zezoz2Dlg::stopDiscovery() {
    // The tree leaves the discovery before the discovery frees its records.
    _autoSiteTree.reset();
    _discovery.stop();
}

// Builds the tree hidden. It starts listening after its images and font are set, and
// showAutoSiteTree later places it and decides whether it appears.
void Zezoz2Dlg::createAutoSiteTree(const LnfAttributes& attributes) {
    const LnfLayout place = theme().getLayout(3);
    _autoSiteTree = std::make_unique<AutoSiteTreeBox>(*this);
    const LnfAttributes vertical = zezoz2::TreeLook::verticalBar();
    const LnfAttributes horizontal = zezoz2::TreeLook::horizontalBar();
    _autoSiteTree->create(place.x, place.y, place.width, place.height, this, AutoSiteTreeBox::kControlId, attributes,
                          &vertical, &horizontal);
    _autoSiteTree->setImageList(theme().getImageList(3));
    _autoSiteTree->setFontScale(Setup::getInstance()->getInt(kSetupTreeFontSize, 0), false);
    _autoSiteTree->listen(_discovery);
    _autoSiteTree->showWindow(SW_HIDE);
}

void Zezoz2Dlg::showAutoSiteTree() {
    if (!_autoSiteTree) {
        return;
    }
    const LnfLayout place = theme().getLayout(3);
    const LnfLayout design = theme().getLayout(1);
    // The tree grows and shrinks with the window. With a place height of 500 and a design height
    // of 700, a client height of 900 gives 700, and one of 100 gives -100, which is raised to 0.
    const int32_t height = std::max(place.height + getClientRect().height() - design.height, 0);
    _autoSiteTree->moveWindow(CRect(CPoint(place.x, place.y), CSize(place.width, height)), false);
    // The tree is visible only while the left panel is open on the found-recorder tab, so a change
    // of either needs another call.
    _autoSiteTree->showWindow(_leftPanel && _treeTab == kFoundTab ? SW_SHOW : SW_HIDE);
}

// The notifications come from the tree itself, so it is used without a null check. A right click
// answers 1 and everything else answers 0.
LRESULT Zezoz2Dlg::onAutoSiteTreeNotify(const NMHDR& header) {
    switch (header.code) {
    case NM_RCLICK: _autoSiteTree->onRightClick(); return 1;
    case TVN_BEGINDRAG: _autoSiteTree->beginDrag(); return 0;
    default: return 0;
    }
}
