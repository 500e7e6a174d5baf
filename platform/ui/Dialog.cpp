/*
 * Builds dialogs from registered templates and runs them modal or modeless. Both doModal and
 * create go through createFromTemplate, which makes the window hidden, adds the controls, sends
 * WM_INITDIALOG and sets the focus; the caller shows the window afterwards. User actions that
 * finish the dialog meet in windowProc as WM_COMMAND and lead by default to endDialog. The _ended
 * flag carries an early endDialog from onInitDialog back to the caller, which then does not show
 * the dialog.
 */
#include "platform/ui/Dialog.h"

#include <QPalette>
#include <QStyle>
#include <QWidget>

#include "basekit/DebugOutput.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WndWidget.h"

namespace platform::ui {

QWidget* CDialog::makeWidget(CWnd& owner) {
    auto* widget = new WndWidget<QWidget>(owner);
    // A child dialog fills no background, so its parent's shows through until
    // enableThemeDialogTexture changes that.
    widget->setAutoFillBackground(!(owner.getStyle() & WS_CHILD));
    return widget;
}

CDialog::CDialog(uint32_t templateId, CWnd* parent) : _templateId(templateId), _parentWnd(parent) {}

CDialog::~CDialog() {
    // The window goes here, while the control objects and the loop are still alive; members are
    // destroyed only after this body.
    destroyWindow();
}

void CDialog::bindControl(uint32_t id, CWnd& control) {
    // Only the address is kept, so the control must still exist when the dialog is made. Binding
    // an identifier again replaces the earlier object.
    _bound[id] = &control;
}

bool CDialog::createFromTemplate(CWnd* parent) {
    const std::optional<DialogTemplate> dialog = DialogTemplates::find(_templateId);
    if (!dialog || getSafeHwnd()) {
        return false;
    }
    CRect rect = dialog->rect;
    const bool child = (dialog->style & WS_CHILD) != 0;
    if (!child && parent && parent->widget()) {
        // A pop-up's template place is relative to its owner's client area.
        const CPoint origin = parent->clientToScreen(CPoint(0, 0));
        // With the owner's client area at (300, 200) on the screen, a template place of (10, 20)
        // becomes (310, 220).
        rect.offset(origin.x, origin.y);
    }
    // WS_VISIBLE is held back so that the dialog is not seen while its controls are being added.
    if (!CWnd::create(dialog->className, dialog->caption, dialog->style & ~WS_VISIBLE, rect, parent, 0)) {
        return false;
    }
    if (!child && (dialog->style & WS_CAPTION)) {
        // Only the buttons the style asks for: a dialog has no minimise or maximise button.
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (dialog->style & WS_SYSMENU) {
            flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
        }
        widget()->setWindowFlags(flags);
        // Changing the window flags hides the widget and can remake its native window, so the
        // place is set again.
        widget()->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    }
    _items.clear();
    _defaultId = IDOK;
    for (const DialogItem& item : dialog->items) {
        CWnd* control = nullptr;
        // A bound object belongs to the caller; for other controls an object is made here and
        // owned by _items.
        if (const auto bound = _bound.find(item.id); bound != _bound.end()) {
            control = bound->second;
        } else {
            _items.push_back(makeControlObject(item.className));
            control = _items.back().get();
        }
        if (!control->create(item.className, item.text, item.style | WS_CHILD, item.rect, this, item.id)) {
            // As the system does, a dialog whose control cannot be made is not made.
            debugPrintln("Dialog %u: no window of class \"%s\" for control %u", _templateId,
                         platform::sys::wideToUtf8(item.className).c_str(), item.id);
            destroyWindow();
            _items.clear();
            return false;
        }
        if (item.className == L"BUTTON" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            // With several default buttons the last one in the template counts; with none, Enter
            // stands for IDOK.
            _defaultId = item.id;
        }
    }
    if (!child && parent && (dialog->style & DS_CENTER)) {
        centerWindow(parent);
    } else if (!child && !parent && (dialog->style & DS_CENTER)) {
        centerWindow();
    }
    // Reset before WM_INITDIALOG and not after it, because onInitDialog may already call
    // endDialog.
    _ended = false;
    if (windowProc(WM_INITDIALOG, 0, 0)) {
        focusFirstTabStop();
    }
    // The handler of WM_INITDIALOG can destroy the window, hence the fresh look at the handle.
    return getSafeHwnd() != 0;
}

intptr_t CDialog::doModal() {
    // Set before creation so that isModal already answers true inside onInitDialog.
    _modal = true;
    if (!createFromTemplate(_parentWnd)) {
        _modal = false;
        return -1;
    }
    // If onInitDialog has ended the dialog, the loop must not start: the endDialog that would stop
    // it has already happened.
    if (!_ended) {
        widget()->setWindowModality(Qt::ApplicationModal);
        widget()->show();
        widget()->activateWindow();
        _loop.run();
    }
    destroyWindow();
    _items.clear();
    _modal = false;
    return _result;
}

bool CDialog::create(uint32_t templateId, CWnd* parent) {
    _templateId = templateId;
    _parentWnd = parent;
    _modal = false;
    if (!createFromTemplate(parent)) {
        return false;
    }
    // The template is read again because the window was created without its WS_VISIBLE bit.
    const std::optional<DialogTemplate> dialog = DialogTemplates::find(templateId);
    if (dialog && (dialog->style & WS_VISIBLE) && !_ended) {
        showWindow(SW_SHOW);
    }
    return true;
}

void CDialog::endDialog(int result) {
    _result = result;
    _ended = true;
    // A modal dialog whose loop is not running yet matches neither branch; the stored result and
    // _ended are enough for doModal to return.
    if (_loop.isRunning()) {
        _loop.end();
    } else if (!_modal) {
        showWindow(SW_HIDE);
    }
}

void CDialog::setDlgItemText(uint32_t id, const std::wstring& text) {
    if (CWnd* item = getDlgItem(id)) {
        item->setWindowText(text);
    }
}

std::wstring CDialog::getDlgItemText(uint32_t id) const {
    const CWnd* item = getDlgItem(id);
    return item ? item->getWindowText() : std::wstring();
}

LRESULT CDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog() ? 1 : 0;
    case WM_COMMAND:
        // The high word carries the notification code, the low word the control's identifier.
        // Commands other than these two end here with 0, so a derived class must handle its own
        // before passing them on.
        if (hiWord(wParam) == BN_CLICKED && loWord(wParam) == IDOK) {
            onOK();
            return 0;
        }
        if (hiWord(wParam) == BN_CLICKED && loWord(wParam) == IDCANCEL) {
            onCancel();
            return 0;
        }
        return 0;
    case WM_CLOSE:
        // Sent through the virtual windowProc, so a derived class sees closing as an ordinary
        // Cancel command. The window itself is not destroyed here.
        windowProc(WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            windowProc(WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED), 0);
            return 0;
        }
        if (wParam == VK_RETURN) {
            const CWnd* button = getDlgItem(_defaultId);
            // A disabled default button makes Enter do nothing. Without a control of that
            // identifier the command is still sent, with handle 0, so Enter reaches onOK even in a
            // dialog that has no OK button.
            if (!button || button->isWindowEnabled()) {
                windowProc(WM_COMMAND, makeWParam(static_cast<uint16_t>(_defaultId), BN_CLICKED),
                           static_cast<LPARAM>(button ? button->handle() : 0));
            }
            return 0;
        }
        return defWindowProc(message, wParam, lParam);
    default:
        return CWnd::windowProc(message, wParam, lParam);
    }
}

bool CDialog::onInitDialog() {
    return true;
}

void CDialog::onOK() {
    endDialog(IDOK);
}

void CDialog::onCancel() {
    endDialog(IDCANCEL);
}

void CDialog::focusFirstTabStop() {
    const std::optional<DialogTemplate> dialog = DialogTemplates::find(_templateId);
    if (!dialog) {
        return;
    }
    for (const DialogItem& item : dialog->items) {
        CWnd* control = getDlgItem(item.id);
        // Asks isHidden and not isVisible: the dialog is not shown yet, so no control in it counts
        // as visible, while isHidden tells only of those hidden themselves.
        if (control && (control->getStyle() & WS_TABSTOP) && control->isWindowEnabled() &&
            !(control->widget()->isHidden())) {
            control->setFocus();
            return;
        }
    }
}

void enableThemeDialogTexture(CWnd& dialog, uint32_t flags) {
    QWidget* widget = dialog.widget();
    if (!widget || !(dialog.getStyle() & WS_CHILD)) {
        return;
    }
    // ETDT_DISABLE wins over the other flags, and ETDT_ENABLE alone changes nothing, since the
    // second branch needs the ETDT_USETABTEXTURE bit.
    if (flags & ETDT_DISABLE) {
        widget->setAutoFillBackground(false);
    } else if ((flags & ETDT_USETABTEXTURE) == ETDT_USETABTEXTURE) {
        // The pane of the system's tab widget is painted with the window colour of the style's palette.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, widget->style()->standardPalette().color(QPalette::Window));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}

} // namespace platform::ui
