/*
 * Runs the progress window through its states: configure stores texts, messages and mode,
 * onInitDialog builds the controls from them, and the owner then feeds in percentages or file
 * counts until it reports a result or a stop. Both buttons exist from the start in the same place,
 * and which one is visible is the state that onOK and onCancel go by. The operation itself runs
 * elsewhere; the dialog talks to its parent through posted messages alone.
 */
#include "zezoz2/panels/backup/ProgressDialog.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>

#include "lnf/FontFactory.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"
#include "uikit/WindowAlphaBlender.h"

using namespace platform::ui;
using platform::gfx::ARGB;

namespace {
// These are the values of IDOK and IDCANCEL, so the buttons' commands arrive in onOK and onCancel,
// as Enter and Escape do in a dialog.
constexpr uint32_t kCloseId = 1;
constexpr uint32_t kCancelId = 2;
// Close and Cancel share this rectangle, so one of them has to be hidden at any time.
const CRect kButtonRect(CPoint(168, 104), CSize(88, 26));
constexpr platform::gfx::COLORREF kFrame = platform::gfx::rgb(128, 128, 128);

DialogTemplate progressTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 243, 78);
    dialog.style = WS_POPUP;
    dialog.items = {
        {L"STATIC", L"", ProgressDialog::kFirstLineId, dialogUnits(13, 4, 217, 12), SS_CENTER},
        {L"STATIC", L"", ProgressDialog::kSecondLineId, dialogUnits(13, 16, 217, 12), SS_CENTER},
        {CProgressCtrl::kClassName, L"", ProgressDialog::kBarId, dialogUnits(13, 37, 217, 6), 0},
        {L"STATIC", L"0%", ProgressDialog::kProgressTextId, dialogUnits(13, 45, 217, 8), SS_CENTER},
    };
    return dialog;
}

// Black faces; borders grey, white on hover, orange pressed, dim disabled; the caption of a button that
// can be pressed is white, as the dialog's texts are, so that only a disabled one reads dim.
LnfAttributes buttonLook() {
    LnfAttributes look;
    constexpr ARGB kColours[12] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF808080, 0xFFFFFFFF,
                                   0xFFFFA500, 0xFF696969, 0xFFFFFFFF, 0xFFFFA500, 0xFFFFA500, 0xFF696969};
    for (int32_t key = 0; key < 12; ++key) {
        look.colors[key] = kColours[key];
    }
    look.fonts[12] = FontFactory::getInstance()->getFont(0);
    return look;
}

// "%d%%" holds four characters: the value shown is held to 0 to 100.
int32_t heldPercent(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 100));
}
} // namespace

// The template has to be registered and the bar bound before the window is created from them.
ProgressDialog::ProgressDialog(CWnd* parent) : CDialog(kTemplateId, parent) {
    DialogTemplates::add(kTemplateId, progressTemplate());
    bindControl(kBarId, _bar);
}

ProgressDialog::~ProgressDialog() {
    destroyButtons();
}

// Only stores the values: call it before the window is created, because onInitDialog is what puts
// the texts, the mode and the first button on screen.
void ProgressDialog::configure(const std::wstring& firstLine, const std::wstring& secondLine, uint32_t initialMessage,
                               uint32_t cancelMessage, bool percentMode) {
    _firstLine = firstLine;
    _secondLine = secondLine;
    _initialMessage = initialMessage;
    _cancelMessage = cancelMessage;
    _percentMode = percentMode;
    _cancelFirst = true;
    _total = 0;
}

bool ProgressDialog::onInitDialog() {
    CDialog::onInitDialog();
    // Paired with removeWindow in WM_DESTROY, where the handle is still valid.
    WindowAlphaBlender::getInstance()->addWindow(getSafeHwnd());
    if (QWidget* own = widget()) {
        // White texts on black: the statics take the dialog's colours.
        QPalette palette = own->palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, Qt::white);
        own->setPalette(palette);
    }
    setDlgItemText(kFirstLineId, _firstLine);
    setDlgItemText(kSecondLineId, _secondLine);
    _bar.setRange(0, 100);
    const LnfAttributes look = buttonLook();
    _close = std::make_unique<ColorButton>();
    _close->create(kButtonRect.left, kButtonRect.top, kButtonRect.width(), kButtonRect.height(), this, kCloseId, look);
    _close->setText(languageText("IDS_CLOSE").c_str());
    _cancel = std::make_unique<ColorButton>();
    _cancel->create(kButtonRect.left, kButtonRect.top, kButtonRect.width(), kButtonRect.height(), this, kCancelId,
                    look);
    _cancel->setText(languageText("IDS_CANCEL").c_str());
    (_cancelFirst ? _close : _cancel)->showWindow(SW_HIDE);
    // Either call writes the text and the bar together, so the template's "0%" does not stay in
    // file-count mode.
    if (_percentMode) {
        setPercent(0);
    } else {
        setFileCount(0, 0);
    }
    centerWindow(centringWindow ? centringWindow : getParent());
    if (_initialMessage != 0 && getParent()) {
        // Posted so that the parent starts its work only after this initialisation has returned
        // and messages are being handled again.
        postMessage(getParent()->handle(), _initialMessage, 0, 0);
    }
    return true;
}

void ProgressDialog::showProgressText(const std::wstring& text, int32_t position) {
    // clearProgress may have hidden the line, so each update brings it back.
    if (CWnd* line = getDlgItem(kProgressTextId)) {
        line->showWindow(SW_SHOW);
    }
    setDlgItemText(kProgressTextId, text);
    _bar.setPos(position);
}

void ProgressDialog::setPercent(int32_t percent) {
    if (!getSafeHwnd()) {
        return;
    }
    const int32_t held = heldPercent(percent);
    showProgressText(std::to_wstring(held) + L"%", held);
    // The last kind of update decides the mode, and showResult uses it to choose how to show
    // completion.
    _percentMode = true;
}

void ProgressDialog::setFileCount(int32_t total, int32_t done) {
    if (!getSafeHwnd()) {
        return;
    }
    // A total of 0 would divide by zero and shows an empty bar instead. The product is taken in 64
    // bits, since 30,000,000 files times 100 no longer fits in 32. 3 of 8 files gives 37, rounded
    // down.
    const int32_t position = total == 0 ? 0 : heldPercent(int64_t{done} * 100 / total);
    showProgressText(std::to_wstring(done) + L" / " + std::to_wstring(total) + L" files", position);
    _percentMode = false;
    // Kept so that showResult can show all files as done without being told the count again.
    _total = total;
}

void ProgressDialog::clearProgress() {
    if (!getSafeHwnd()) {
        return;
    }
    if (CWnd* line = getDlgItem(kProgressTextId)) {
        line->showWindow(SW_HIDE);
    }
    _bar.setPos(0);
}

// Needs both buttons to exist, so callers check for the window or for the Cancel button first.
void ProgressDialog::showClose() {
    _cancel->showWindow(SW_HIDE);
    _close->showWindow(SW_SHOW);
}

// Success fills the bar in the current mode, while a failure leaves it where the operation ended.
// The texts go to the controls only: _firstLine and _secondLine keep their values, and a later
// refreshTexts shows those again.
void ProgressDialog::showResult(bool success, const std::wstring& firstLine, const wchar_t* secondLine) {
    if (!getSafeHwnd()) {
        return;
    }
    if (success) {
        if (_percentMode) {
            setPercent(100);
        } else {
            setFileCount(_total, _total);
        }
    }
    showClose();
    setDlgItemText(kFirstLineId, firstLine);
    setDlgItemText(kSecondLineId, secondLine ? secondLine : L"");
}

void ProgressDialog::showStopped(const std::wstring& firstLine) {
    if (!getSafeHwnd()) {
        return;
    }
    // A stopped run shows no progress at all, unlike a failed one in showResult.
    clearProgress();
    showClose();
    setDlgItemText(kFirstLineId, firstLine);
    setDlgItemText(kSecondLineId, L"");
}

void ProgressDialog::refreshTexts() {
    if (!getSafeHwnd()) {
        return;
    }
    // Comparing first spares an unchanged line from being set again when this is called often.
    if (getDlgItemText(kFirstLineId) != _firstLine) {
        setDlgItemText(kFirstLineId, _firstLine);
    }
    if (getDlgItemText(kSecondLineId) != _secondLine) {
        setDlgItemText(kSecondLineId, _secondLine);
    }
}

void ProgressDialog::onOK() {
    // Enter can arrive as IDOK while the operation still runs; the dialog may close only when
    // Close is showing.
    if (!_close || !_close->isWindowVisible()) {
        return;
    }
    endDialog(IDOK);
    if (CWnd* parent = getParent()) {
        parent->invalidate(true);
        // The area the dialog covered is repainted at once instead of with the parent's next paint
        // message.
        parent->updateWindow();
    }
}

void ProgressDialog::onCancel() {
    if (!_cancel || !_cancel->isWindowVisible()) {
        return;
    }
    // Hiding Cancel before posting makes a second Escape or click fail the test above, so a run is
    // cancelled once. The window stays open until Close is pressed.
    showClose();
    if (getParent()) {
        postMessage(getParent()->handle(), _cancelMessage, 0, 0);
    }
}

void ProgressDialog::paint() {
    auto dc = beginPaint(*this);
    if (!dc) {
        return;
    }
    const CRect client = getClientRect();
    dc->fillSolidRect(client, platform::gfx::rgb(0, 0, 0));
    dc->frameRect(client, kFrame);
}

// Runs on WM_DESTROY and again from the destructor; the reset pointers make the second run do
// nothing, and let onOK and onCancel see that the buttons are gone.
void ProgressDialog::destroyButtons() {
    for (auto* button : {&_close, &_cancel}) {
        if (*button && (*button)->getSafeHwnd()) {
            (*button)->destroyWindow();
        }
        button->reset();
    }
}

LRESULT ProgressDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_DESTROY:
        destroyButtons();
        WindowAlphaBlender::getInstance()->removeWindow(getSafeHwnd());
        // The base class still has to see the message, after the buttons and the blender entry are
        // released.
        break;
    default:
        break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}
