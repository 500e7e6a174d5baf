/*
 * Puts short messages in popup windows over an owner, either as a fixed-size bar or as a rounded
 * board that grows with its text. The base class registers the window with the alpha blender,
 * keeps the text and runs the hide timer, while the subclasses supply the size and the painting. A
 * text may be set before the window exists: it is stored, and the window is fitted to it during
 * creation.
 */
#include "zirovezo/AbstractMessageWindow.h"

#include <QPainter>
#include <algorithm>

#include "platform/gfx/MeasureString.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowRegion.h"
#include "uikit/WindowAlphaBlender.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {
constexpr int32_t kCornerEllipse = 20;

void addTemplate() {
    DialogTemplate dialog;
    dialog.rect = CRect(0, 0, 80, 45);
    dialog.style = WS_POPUP;
    DialogTemplates::add(AbstractMessageWindow::kTemplateId, dialog);
}
} // namespace

AbstractMessageWindow::AbstractMessageWindow(const ThemeMaps& themeMaps)
    : CDialog(kTemplateId), _themeMaps(themeMaps),
      _defaultFont(L"Segoe UI", 12.0f, platform::gfx::FontStyleRegular, platform::gfx::FontUnit::Pixel) {}

// The subclass parts are already gone here, so messages handled during the destruction reach this
// class's windowProc and not an override.
AbstractMessageWindow::~AbstractMessageWindow() {
    destroyWindow();
}

bool AbstractMessageWindow::createOver(CWnd& owner) {
    addTemplate();
    return create(kTemplateId, &owner);
}

bool AbstractMessageWindow::onInitDialog() {
    CDialog::onInitDialog();
    LayerAttributes attributes;
    attributes.flags = LayerAttributes::kUseColorKey;
    attributes.colorKey = kColorKey;
    // Pixels painted in kColorKey become see-through, which SignBoard relies on for its corners.
    WindowAlphaBlender::getInstance()->addWindow(getSafeHwnd(), &attributes);
    fitWindow();
    return true;
}

LRESULT AbstractMessageWindow::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        auto dc = beginPaint(*this);
        if (dc) paint(*dc);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kHideTimer) {
            hide();
            return 0;
        }
        break;
    case WM_DESTROY:
        // Done while the handle is still valid, since the blender finds the window by it.
        _hideTimer.stop();
        WindowAlphaBlender::getInstance()->removeWindow(getSafeHwnd());
        break;
    default: break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}

// A null text keeps the previous message, an empty one clears it. With a delay of 0 the window
// stays until hide() is called.
void AbstractMessageWindow::show(const std::wstring* text, uint32_t autoHideDelay) {
    // Otherwise the delay of an earlier message could hide this one too soon.
    _hideTimer.stop();
    if (text) {
        _text = *text;
        if (getSafeHwnd()) {
            // The window's text is the message it shows, for whatever reads windows.
            setWindowText(_text);
            fitWindow();
        }
    }
    if (autoHideDelay != 0) _hideTimer.start(this, autoHideDelay);
    showWindow(SW_SHOW);
    invalidate(true);
    updateWindow();
}

void AbstractMessageWindow::hide() {
    _hideTimer.stop();
    // Read before SW_HIDE, after which it would be false and the owner would not be repainted.
    const bool wasVisible = isWindowVisible();
    showWindow(SW_HIDE);
    // The owner repaints what the window covered.
    if (wasVisible && getParent()) getParent()->invalidate(true);
}

void AbstractMessageWindow::placeOver(const CRect& rect) {
    const CRect own = getWindowRect();
    const int32_t left = rect.left + (rect.width() - own.width()) / 2;
    const int32_t top = rect.top + (rect.height() - own.height()) / 2;
    moveWindow(CRect(left, top, left + own.width(), top + own.height()), true);
}

// Used for both measuring and drawing, so that a fitted board matches its text.
const platform::gfx::Font& AbstractMessageWindow::textFont() const {
    const platform::gfx::Font* font = _themeMaps.getFont(3);
    return font ? *font : _defaultFont;
}

// Keeps the centre in place: going from 80 to 140 wide at left 100 gives 100 + (80 - 140) / 2 =
// 70.
void AbstractMessageWindow::resizeCentred(int32_t width, int32_t height) {
    const CRect own = getWindowRect();
    const int32_t left = own.left + (own.width() - width) / 2;
    const int32_t top = own.top + (own.height() - height) / 2;
    moveWindow(CRect(left, top, left + width, top + height), true);
}

// At full opacity the region itself cuts the corners; otherwise it is a plain rectangle and
// paintBoard fills the corners with the key colour. Both must test the alpha alike.
void AbstractMessageWindow::shape() {
    const CRect own = getClientRect();
    if (WindowAlphaBlender::getInstance()->getAlpha() == 255) {
        setRoundRectRegion(*this, own.width() + 1, own.height() + 1, kCornerEllipse, kCornerEllipse);
    } else {
        setRectRegion(*this, own.width(), own.height());
    }
}

void MessageBar::fitWindow() {
    const CRect own = getWindowRect();
    moveWindow(CRect(own.left, own.top, own.left + 560, own.top + 44), true);
}

void MessageBar::paint(platform::gfx::CDC& dc) {
    const CRect client = getClientRect();
    dc.fillRect(client, _themeMaps.getColor(0));
    QPainter& painter = dc.painter();
    painter.setPen(QColor::fromRgba(_themeMaps.getColor(1)));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen covers one column and row more than the rectangle's size, hence the - 1.
    painter.drawRect(QRect(0, 0, client.width() - 1, client.height() - 1));
    if (!_text.empty()) {
        dc.drawString(_text, textFont(), _themeMaps.getColor(2), 0, 0, float(client.width()), float(client.height()),
                      platform::gfx::StringAlignmentCenter, platform::gfx::StringAlignmentCenter);
    }
}

LRESULT MessageBar::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        // Handled before the base class, so the key or click only dismisses the bar.
        hide();
        return 0;
    }
    return AbstractMessageWindow::windowProc(message, wParam, lParam);
}

// Adds 40 to the measured text, with a minimum of 80 by 45: a text 100.6 wide gives 140.
void SignBoard::fitWindow() {
    const platform::gfx::SizeF size = platform::gfx::measureString(_text, textFont());
    const int32_t width = std::max(80, int32_t(size.width) + 40);
    const int32_t height = std::max(45, int32_t(size.height) + 40);
    resizeCentred(_text.empty() ? 80 : width, _text.empty() ? 45 : height);
    // Must follow the resize, as the region is built from the new client size.
    shape();
}

void SignBoard::paintBoard(platform::gfx::CDC& dc) {
    const CRect client = getClientRect();
    if (WindowAlphaBlender::getInstance()->getAlpha() != 255) {
        dc.fillSolidRect(client, kColorKey);
    }
    QPainter& painter = dc.painter();
    // Blended edge pixels would differ from the key colour and remain visible as a fringe.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor::fromRgba(_themeMaps.getColor(1)));
    painter.setBrush(QColor::fromRgba(_themeMaps.getColor(0)));
    // Qt takes radii where the region takes the ellipse's full width and height, so 20 becomes 10.
    painter.drawRoundedRect(QRect(0, 0, client.width() - 1, client.height() - 1), kCornerEllipse / 2.0,
                            kCornerEllipse / 2.0);
}

void SignBoard::paint(platform::gfx::CDC& dc) {
    paintBoard(dc);
    const CRect client = getClientRect();
    dc.drawString(_text, textFont(), _themeMaps.getColor(2), 0, 0, float(client.width()), float(client.height()),
                  platform::gfx::StringAlignmentCenter, platform::gfx::StringAlignmentCenter);
}
