/*
 * Builds a popup that holds one check list and keeps a BitMask copy of the selection in step with
 * it. Initialisation fills row 0 with "All" and row n with camera n, whose bit is n - 1. Later
 * clicks come back as list notifications through windowProc to onItemChanged, which updates the
 * copy and tells the owner at once. The window is made once by create and then only shown and
 * hidden, so the selection outlives each drop.
 */
#include "zezoz2/panels/backup/CameraMaskSelector.h"

#include "platform/ui/Activation.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {
DialogTemplate selectorTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 192, 88);
    dialog.style = WS_POPUP;
    dialog.items = {
        {CListCtrl::kClassName, L"", CameraMaskSelector::kListId, dialogUnits(0, 0, 192, 88),
         LVS_SMALLICON | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP},
    };
    return dialog;
}

// The state image of a list state: 1 unchecked, 2 checked, 0 none.
uint32_t stateImageOf(uint32_t state) {
    // The image index sits in bits 12 to 15: a state of 0x2000 gives 2, a checked box.
    return (state & LVIS_STATEIMAGEMASK) >> 12;
}
} // namespace

CameraMaskSelector::CameraMaskSelector(uint32_t cameraCount, const BitMask<8>& selection, CWnd* parent)
    : CDialog(kTemplateId, parent), _cameraCount(cameraCount), _selection(selection), _owner(parent) {
    DialogTemplates::add(kTemplateId, selectorTemplate());
    bindControl(kListId, _list);
}

bool CameraMaskSelector::create() {
    if (!CDialog::create(kTemplateId, _owner)) {
        return false;
    }
    deliverActivation(*this);
    return true;
}

// Activating the window after showing it matters: the list hides itself on WM_ACTIVATE with
// WA_INACTIVE, which comes only to a window that was active.
void CameraMaskSelector::dropBelow(CWnd& anchor) {
    const CRect button = anchor.getWindowRect();
    moveWindow(CRect(button.left, button.bottom, button.right, button.bottom + kDropHeight));
    showWindow(SW_SHOW);
    setActiveWindow(*this);
}

bool CameraMaskSelector::onInitDialog() {
    CDialog::onInitDialog();
    _list.setExtendedStyle(_list.getExtendedStyle() | LVS_EX_CHECKBOXES);
    _list.insertItem(0, languageText("IDS_ALL"));
    for (uint32_t camera = 1; camera <= _cameraCount; ++camera) {
        _list.insertItem(static_cast<int>(camera), L"CAM" + std::to_wstring(camera));
        _list.setCheck(static_cast<int>(camera), _selection.test(camera - 1));
    }
    layOut();
    return true;
}

// The left column takes "All" and the first half of the cameras, the right one the rest, starting
// one row lower so that it lines up with the first camera. With 16 cameras, half is 8: items 0 to
// 8 go left and item 9 lands at row 1, y = 16. A size message can come before the list exists,
// hence the handle test.
void CameraMaskSelector::layOut() {
    if (!_list.handle()) {
        return;
    }
    const CRect client = getClientRect();
    _list.moveWindow(client);
    const int half = static_cast<int>(_cameraCount / 2);
    for (int item = 0; item <= half; ++item) {
        _list.setItemPosition(item, CPoint(0, kRowHeight * item));
    }
    if (_cameraCount > 1) {
        for (int item = half + 1; item <= static_cast<int>(_cameraCount); ++item) {
            _list.setItemPosition(item, CPoint(client.width() / 2, kRowHeight * (item - half)));
        }
    }
}

void CameraMaskSelector::onItemChanged(const NMLISTVIEW& change) {
    const uint32_t image = stateImageOf(change.uNewState);
    // Selection and focus changes raise the same notification; only a real move of the check image
    // to 1 or 2 passes.
    if (!(change.uChanged & LVIF_STATE) || image == stateImageOf(change.uOldState) || (image != 1 && image != 2)) {
        return;
    }
    const bool checked = image == 2;
    if (change.iItem == 0) {
        // This branch leaves _selection alone: the bits follow from the notifications that the
        // setCheck calls raise for the camera rows.
        for (uint32_t camera = 1; camera <= _cameraCount; ++camera) {
            _list.setCheck(static_cast<int>(camera), checked);
        }
    } else if (change.iItem > 0 && static_cast<uint32_t>(change.iItem) <= _cameraCount) {
        _selection.set(static_cast<size_t>(change.iItem - 1), checked);
    }
    if (_owner && _owner->handle()) {
        // Sent, not posted, so the owner handles it while the pointer to _selection is valid and
        // the bit is already changed.
        sendMessage(_owner->handle(), WM_MOUSEMOVE, 0, reinterpret_cast<LPARAM>(&_selection));
    }
}

LRESULT CameraMaskSelector::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kListId && header->code == LVN_ITEMCHANGED) {
            onItemChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
            return 0;
        }
        break;
    }
    case WM_SIZE: {
        // The base class handles the new size first; the columns are then placed from the
        // resulting client width.
        const LRESULT result = CDialog::windowProc(message, wParam, lParam);
        layOut();
        return result;
    }
    case WM_ACTIVATE:
        defWindowProc(message, wParam, lParam);
        if (loWord(wParam) == WA_INACTIVE) {
            showWindow(SW_HIDE);
        }
        return 0;
    default: break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}
