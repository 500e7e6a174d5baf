/*
 * Shows two debug pages behind the tabs of one dialog. The constructor makes the page objects,
 * onInitDialog creates their windows inside the tab area, and from then on showPage switches
 * between them by showing one and hiding the other. Both windows exist for as long as the dialog
 * does, so changing tabs does not rebuild a page.
 */
#include "zezoz2/dialogs/logs/DebugDialog.h"

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Messages.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/logs/DebugLogPage.h"
#include "zezoz2/dialogs/logs/SystemDebugPage.h"

using namespace platform::ui;

namespace {
DialogTemplate debugTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Debug";
    dialog.rect = dialogUnits(0, 0, 400, 300);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {CTabCtrl::kClassName, L"", DebugDialog::kTab, dialogUnits(4, 4, 393, 292), WS_TABSTOP},
        {L"STATIC", L"", DebugDialog::kPageFrame, dialogUnits(20, 30, 360, 250), SS_LEFT},
    };
    return dialog;
}
} // namespace

DebugDialog::DebugDialog(CWnd* parent) : AbstractSetupDialog(kTemplateId, kNoTab, parent) {
    DialogTemplates::add(kTemplateId, debugTemplate());
    bindControl(kTab, _tab);
    // The keys are tab indices and have to match the order in which onInitDialog inserts the tabs.
    _pages[0] = std::make_unique<SystemDebugPage>();
    _pages[1] = std::make_unique<DebugLogPage>();
}

DebugDialog::~DebugDialog() = default;

AbstractTabPage* DebugDialog::page(int32_t index) const {
    const auto found = _pages.find(index);
    // An index without a page gives null, which includes the -1 of a tab control with no
    // selection.
    return found == _pages.end() ? nullptr : found->second.get();
}

bool DebugDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    _tab.insertItem(0, L"System");
    _tab.insertItem(1, L"Debug Log");
    // The frame merely marks where the pages go; it is hidden so that it does not show through,
    // and its place is still used below.
    CWnd* frame = getDlgItem(kPageFrame);
    frame->showWindow(SW_HIDE);
    _pages[0]->createInTab(SystemDebugPage::kTemplateId, this, frame);
    _pages[1]->createInTab(DebugLogPage::kTemplateId, this, frame);
    for (const auto& [index, shown] : _pages) {
        shown->showWindow(SW_HIDE);
    }
    showPage(_tab.getCurSel());
    return true;
}

void DebugDialog::showPage(int32_t index) {
    // An unknown index leaves the present page on screen; without this check the loop would hide
    // both.
    if (!page(index)) {
        return;
    }
    for (const auto& [at, shown] : _pages) {
        shown->showWindow(at == index ? SW_SHOW : SW_HIDE);
    }
}

LRESULT DebugDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // TCN_SELCHANGE is sent after the selection has changed, so getCurSel already gives the
        // new tab.
        if (header->idFrom == kTab && header->code == TCN_SELCHANGE) {
            showPage(_tab.getCurSel());
            return 0;
        }
    }
    return AbstractSetupDialog::windowProc(message, wParam, lParam);
}
