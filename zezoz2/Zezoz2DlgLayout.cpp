// The main window's toolbar, its layout for the window's size and open panels, its show states, screen
// layouts and pages, and the painting of its frame and bandwidth read-out.
#include <QWidget>
#include <algorithm>

#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Monitors.h"
#include "platform/ui/WindowFrame.h"
#include "platform/ui/WindowPos.h"
#include "uikit/CaptionTitle.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageCheckButton.h"
#include "uikit/ImageRadioButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/panels/DvrPanel.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/panels/PtzPanel.h"
#include "zezoz2/gps/GpsPanel.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/ToolbarTable.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::Variant;
using platform::gfx::Bitmap;
using zezoz2::ToolbarButton;
namespace Layout = zezoz2::MainWindowLayout;

namespace {
// Builds the main window's toolbar and menus and keeps its geometry and picture in step with its
// state. _leftPanel and _rightPanel are the shared state: sizes, button places, the viewer's
// rectangle and the frame images all depend on them. A panel change therefore sets its flag first,
// then resizes the window, which leads through relayout, and then shows or hides the buttons.
// Painting gathers the frame, the bandwidth read-out and the controls in a memory picture and
// copies it to the window at once.
constexpr DISPID kLayoutProperty = 0x7;
constexpr int32_t kJapanese = 1041;
constexpr int32_t kNarrowMonitor = 1280;

Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

// A missing image measures 0 by 0, so the frame arithmetic in onPaint goes on without it.
CSize imageSize(int32_t id) {
    const Bitmap* image = theme().getImage(id);
    return image ? CSize(image->getWidth(), image->getHeight()) : CSize(0, 0);
}

MonitorInfo monitorOf(HWND window) {
    MonitorInfo info;
    // The nearest monitor is taken, so a window lying outside all monitors still gets one.
    getMonitorInfo(monitorFromWindow(window, MONITOR_DEFAULTTONEAREST), info);
    return info;
}

std::unique_ptr<ImageButton> makeButton(ToolbarButton::Kind kind) {
    switch (kind) {
    case ToolbarButton::kCheck: return std::make_unique<ImageCheckButton>();
    case ToolbarButton::kRadio: return std::make_unique<ImageRadioButton>();
    // Kinds other than check and radio become plain push buttons, which checkButton ignores and
    // isButtonChecked reports as unchecked.
    default: return std::make_unique<ImageButton>();
    }
}

LnfAttributes menuAttributes() {
    LnfAttributes attributes;
    for (int32_t key = 0; key < 9; ++key) {
        // Keys 0 to 8 take the look's colors 115 to 123.
        attributes.colors[key] = theme().getColor(115 + key);
    }
    // The item and emphasis fonts: the language's regular and bold faces.
    attributes.fonts[9] = FontFactory::getInstance()->getFont(0);
    attributes.fonts[10] = FontFactory::getInstance()->getFont(1);
    return attributes;
}
} // namespace

// Gives null for a command that is unknown or that createToolbar left out for this edition. The
// helpers below accept that, so callers can name a command without asking whether the edition has
// it.
ImageButton* Zezoz2Dlg::button(uint32_t command) const {
    const auto found = _buttons.find(command);
    return found == _buttons.end() ? nullptr : found->second.get();
}

void Zezoz2Dlg::showButton(uint32_t command, bool show) {
    if (ImageButton* control = button(command)) {
        control->showWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void Zezoz2Dlg::enableButton(uint32_t command, bool enable) {
    if (ImageButton* control = button(command)) {
        control->enableWindow(enable);
    }
}

void Zezoz2Dlg::checkButton(uint32_t command, bool checked) {
    if (auto* radio = dynamic_cast<ImageRadioButton*>(button(command))) {
        radio->setChecked(checked);
    } else if (auto* check = dynamic_cast<ImageCheckButton*>(button(command))) {
        check->setChecked(checked);
    }
}

bool Zezoz2Dlg::isButtonChecked(uint32_t command) const {
    if (auto* radio = dynamic_cast<ImageRadioButton*>(button(command))) {
        return radio->isChecked();
    }
    if (auto* check = dynamic_cast<ImageCheckButton*>(button(command))) {
        return check->isChecked();
    }
    return false;
}

void Zezoz2Dlg::sendCommand(uint32_t command) {
    // Sent, not posted: the command's handler has finished when this returns.
    sendMessage(getSafeHwnd(), WM_COMMAND, command, 0);
}

// Creates the buttons from the table, links the radio rings and sets the closed-panel start state.
// The order matters, because ring members are looked up in _buttons and must exist by then.
void Zezoz2Dlg::createToolbar() {
    const bool treeSearch = edition().hasAlternativeTreeBar();
    for (const ToolbarButton& spec : zezoz2::toolbarButtons()) {
        if (spec.treeSearchOnly && !treeSearch) {
            continue;
        }
        LnfAttributes attributes;
        for (int32_t key = 0; key < 4; ++key) {
            // The four state images lie one after another: a button whose first image is 40 uses
            // 40, 41, 42 and 43.
            attributes.stateImages[key] = theme().getImage(spec.image + key);
        }
        const LnfLayout place = theme().getLayout(spec.layout);
        std::unique_ptr<ImageButton> control = makeButton(spec.kind);
        control->create(place.x, place.y, this, spec.command, attributes);
        if (spec.clickOnPress) {
            control->setClickOnPress(true);
        }
        // A translated text by key comes first, then the table's fixed text, then an empty tip.
        const std::wstring tip = spec.tooltipKey ? languageText(spec.tooltipKey)
                                                 : spec.tooltipText ? spec.tooltipText : L"";
        control->widget()->setToolTip(QString::fromStdWString(tip));
        control->showWindow(SW_SHOW);
        // _controls holds plain pointers for painting while _buttons owns the controls. A command
        // may occur once in the table, since a second entry would destroy the first button and
        // leave its pointer here.
        _controls.push_back(control.get());
        _buttons[spec.command] = std::move(control);
    }
    for (const std::vector<uint32_t>& ring : zezoz2::toolbarRings()) {
        for (size_t i = 0; i < ring.size(); ++i) {
            auto* member = dynamic_cast<ImageRadioButton*>(button(ring[i]));
            // The remainder closes the ring: of three members, 0 points to 1, 1 to 2, and 2 back
            // to 0.
            auto* next = dynamic_cast<ImageRadioButton*>(button(ring[(i + 1) % ring.size()]));
            if (member && next) {
                member->setNext(next);
            }
        }
    }
    if (!edition().hasTextInPanel()) {
        showButton(4135, false);
        showButton(4150, false);
    }
    showButton(4145, false);
    // The panels start closed: their toggles and own buttons follow them.
    for (uint32_t command : {4119u, 4121u, 4136u, 4137u, 4138u, 4139u, 4140u, 4141u, 4148u, 4149u, 4150u, 4151u,
                             4152u, 4153u, 4154u, 4155u, 4156u, 4157u, 4158u, 4099u}) {
        showButton(command, false);
    }
    // The starting tab is the one right-panel tab that showRightPanel shows without asking the
    // edition.
    checkButton(4149);
}

void Zezoz2Dlg::createMenus() {
    _setupMenu = std::make_unique<PopupMenu>(menuAttributes());
    _setupMenu->appendItem(languageText("IDS_SETUP").c_str(), 0);
    _setupMenu->appendItem(languageText("IDS_REMOTE_SETUP").c_str(), 1);
    // Logging out is offered in the main instance alone, not in one started for a secondary
    // monitor.
    if (edition().hasLogout() && !_commandLineInfo.secondaryMonitor) {
        _setupMenu->appendItem(languageText("IDS_LOGOUT").c_str(), 2);
    }
    // These three menus start without items.
    _backupMenu = std::make_unique<PopupMenu>(menuAttributes());
    _sequenceMenu = std::make_unique<PopupMenu>(menuAttributes());
    _storageMenu = std::make_unique<PopupMenu>(menuAttributes());
}

// Places everything for the present client size and panel flags. The moves suppress their own
// redraw, and the invalidate at the end asks for one common repaint, so the window does not
// flicker through half-moved states.
void Zezoz2Dlg::relayout() {
    const CRect clientRect = getClientRect();
    const CSize client(clientRect.width(), clientRect.height());
    const Layout::Panels panels{_leftPanel, _rightPanel};
    for (const ToolbarButton& spec : zezoz2::toolbarButtons()) {
        ImageButton* control = button(spec.command);
        if (!control) {
            continue;
        }
        // Commands 4118 to 4121 open and close the side panels and have placement rules of their
        // own; the other buttons are placed by their layout entry.
        const CSize size(control->getWidth(), control->getHeight());
        const CPoint place = spec.command >= 4118 && spec.command <= 4121
                                 ? Layout::togglePlace(theme(), spec.command, size, client, panels)
                                 : Layout::toolbarPlace(theme(), spec.layout, size, client, panels);
        setWindowPos(*control, 0, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    }
    // The four right-hand pages share one rectangle. A page that does not exist or has no window
    // yet is passed over.
    const CRect page = Layout::rightPageRect(theme(), client);
    for (PaintableWnd* panel : {static_cast<PaintableWnd*>(_ptzPanel.get()), static_cast<PaintableWnd*>(_dvrPanel.get()),
                                static_cast<PaintableWnd*>(_textInPanel.get()), static_cast<PaintableWnd*>(_gpsPanel.get())}) {
        if (panel && panel->getSafeHwnd()) {
            setWindowPos(*panel, 0, page.left, page.top, page.width(), page.height(), SWP_NOZORDER | SWP_NOREDRAW);
        }
    }
    placeSearchPanels();
    const CRect viewer = Layout::viewerRect(theme(), client, panels);
    if (CWnd* window = CWnd::fromHandle(_control.window())) {
        setWindowPos(*window, 0, viewer.left, viewer.top, viewer.width(), viewer.height(),
                     SWP_NOZORDER | SWP_NOREDRAW);
    }
    showSiteTree();
    invalidate(false);
}

void Zezoz2Dlg::updateMinimumSize() {
    setMinimumTrackSize(*this, Layout::minimumSize(theme(), {_leftPanel, _rightPanel}));
}

// Moves the left edge outward by leftDelta and the right edge outward by rightDelta; negative
// values move them inward. The panel flags must already hold the new state, because the minimum
// size and relayout are worked out from them.
void Zezoz2Dlg::resizeBy(int32_t leftDelta, int32_t rightDelta) {
    // A larger minimum size comes after the new size, a smaller one before it: the toolkit never sizes the
    // window by itself.
    const bool grows = leftDelta + rightDelta >= 0;
    if (!grows) {
        updateMinimumSize();
    }
    // A maximized window keeps its size, and the panel takes its room from the viewer through
    // relayout.
    if (!widget()->isMaximized()) {
        const CRect now = getWindowRect();
        moveWindow(CRect(now.left - leftDelta, now.top, now.right + rightDelta, now.bottom), false);
    }
    if (grows) {
        updateMinimumSize();
    }
    relayout();
    redrawWindow();
}

void Zezoz2Dlg::keepOnWorkArea() {
    if (widget()->isMaximized()) {
        return;
    }
    // A window past its monitor's work area moves left by the overflow, up to the area's left edge.
    const CRect now = getWindowRect();
    const CRect work = monitorOf(getSafeHwnd()).work;
    // For a work area from 0 to 1920, a window from 300 to 2000 overflows by 80 and moves to 220.
    // One from 50 to 2000 moves by just 50, which puts its left edge at 0 and keeps the caption's
    // start in reach.
    const int32_t shift = std::min(now.right - work.right, now.left - work.left);
    if (shift > 0) {
        moveWindow(CRect(now.left - shift, now.top, now.right - shift, now.bottom), false);
    }
}

// A call that changes nothing returns at once, so the window is not widened twice for the same
// panel.
void Zezoz2Dlg::showLeftPanel(bool show) {
    if (show == _leftPanel) {
        return;
    }
    const int32_t width = theme().getConstant(1);
    if (show) {
        const MonitorInfo monitor = monitorOf(getSafeHwnd());
        // A maximized window on a monitor narrower than 1280 has room for one panel, so the other
        // closes first. That call passes false and cannot come back here to open something.
        if (widget()->isMaximized() && monitor.monitor.width() < kNarrowMonitor && _rightPanel) {
            showRightPanel(false);
        }
    }
    _leftPanel = show;
    // The left edge moves by the panel, keeping the right edge; opening, it stops at the monitor's edge when
    // it would pass it by no more than the panel, and the window widens by the panel all the same.
    int32_t leftDelta = show ? width : -width;
    int32_t rightDelta = 0;
    if (show && !widget()->isMaximized()) {
        const CRect now = getWindowRect();
        const int32_t monitorLeft = monitorOf(getSafeHwnd()).monitor.left;
        // With a panel of 200 and the window 50 from the monitor's edge, the left edge moves 50
        // and the right edge takes the remaining 150. A window that already begins left of the
        // monitor is not adjusted and grows by the full width to the left.
        if (now.left - width < monitorLeft && now.left - width >= monitorLeft - width) {
            leftDelta = now.left - monitorLeft;
            rightDelta = width - leftDelta;
        }
    }
    resizeBy(leftDelta, rightDelta);
    showButton(4118, !show);
    showButton(4119, show);
    const bool treeSearch = edition().hasAlternativeTreeBar();
    const bool japanese = LanguageIdentifier::getInstance()->getCurrentLanguage() == kJapanese;
    // The commands 4136 to 4141 and 4152 to 4157 are two sets for the same tree actions. One set
    // shows at a time: the second in Japanese with the alternative tree bar, the first otherwise.
    const bool secondSet = treeSearch && japanese;
    for (uint32_t command = 4136; command <= 4141; ++command) {
        showButton(command, show && !secondSet);
    }
    for (uint32_t command = 4152; command <= 4157; ++command) {
        showButton(command, show && secondSet);
    }
    showButton(4158, show && treeSearch);
    if (show) {
        showTreeTab(_treeTab);
    }
    showSiteTree();
    redrawWindow();
}

// Works like showLeftPanel, but moves the right edge alone. Tabs for functions that the edition
// lacks stay hidden.
void Zezoz2Dlg::showRightPanel(bool show) {
    if (show == _rightPanel) {
        return;
    }
    const int32_t width = theme().getConstant(2);
    if (show && widget()->isMaximized() && monitorOf(getSafeHwnd()).monitor.width() < kNarrowMonitor && _leftPanel) {
        showLeftPanel(false);
    }
    _rightPanel = show;
    showButton(4120, !show);
    showButton(4121, show);
    showButton(4148, show && edition().hasPtzControl());
    showButton(4149, show);
    showButton(4150, show && edition().hasTextInPanel());
    showButton(4151, show && edition().hasGpsPanel());
    resizeBy(0, show ? width : -width);
    if (show) {
        // Widening to the right can push the window past the work area, so it is moved back after
        // the resize.
        keepOnWorkArea();
    }
    // Runs for closing as well, so that the pages follow the new panel flag; the chosen page is
    // kept for the next opening.
    showRightPage(_rightPage);
}

void Zezoz2Dlg::showRightPage(int32_t page) {
    // A page outside 0 to 3 is ignored and the current one stays.
    if (page < 0 || page > 3) {
        return;
    }
    _rightPage = page;
    showRightPages();
}

void Zezoz2Dlg::showTreeTab(int32_t tab) {
    if (tab < 0 || tab > 2) {
        return;
    }
    _treeTab = tab;
    showSiteTree();
}

void Zezoz2Dlg::setShowState(int32_t state) {
    if (state == SW_SHOWMINIMIZED) {
        // Minimizing keeps the buttons and panels as they are, so there is nothing to rearrange or
        // cover.
        widget()->showMinimized();
        return;
    }
    // A still picture of the monitor hides the rearranging.
    const bool covered = coverScreen();
    if (state == SW_SHOWMAXIMIZED) {
        widget()->showMaximized();
    } else {
        widget()->showNormal();
    }
    const bool maximized = state == SW_SHOWMAXIMIZED;
    // Maximize and restore take turns: 4097 shows in a normal window and 4099 in a maximized one,
    // matching the commands that onMouseDown sends.
    showButton(4097, !maximized);
    showButton(4099, maximized);
    // Both panels together do not fit here, and the left one gives way.
    if (maximized && _leftPanel && _rightPanel && monitorOf(getSafeHwnd()).work.width() < kNarrowMonitor) {
        showLeftPanel(false);
    }
    relayout();
    if (covered) {
        uncoverScreen();
    }
}

void Zezoz2Dlg::setScreenLayout(int32_t layout) {
    if (layout < 0 || layout > 7) {
        return;
    }
    _previousLayout = _layout;
    _layout = layout;
    // The layout buttons are numbered in layout order from 4108, so layout 3 checks button 4111.
    // The range check above keeps this within 4108 to 4115.
    checkButton(4108 + static_cast<uint32_t>(layout));
    _control.setProperty(kLayoutProperty, Variant::i4(layout));
}

void Zezoz2Dlg::onPaint() {
    auto dc = beginPaint(*this);
    if (!dc) {
        return;
    }
    const CRect client = getClientRect();
    // The minimized window shows just the icon, centered: an icon 32 wide in a client 100 wide
    // starts at 34.
    if (widget()->isMinimized()) {
        if (const Bitmap* icon = theme().getImage(1)) {
            const int32_t x = (client.width() - icon->getWidth()) / 2, y = (client.height() - icon->getHeight()) / 2;
            dc->drawImage(*icon, CRect(x, y, x + icon->getWidth(), y + icon->getHeight()));
        }
        return;
    }
    const int32_t width = client.width(), height = client.height();
    platform::gfx::MemoryDC memory(width, height);
    // Skips missing images and empty rectangles, so a very narrow window simply loses the
    // stretched middle parts.
    auto draw = [&memory](int32_t id, const CRect& rect) {
        if (const Bitmap* image = theme().getImage(id); image && rect.width() > 0 && rect.height() > 0) {
            memory.drawImage(*image, rect);
        }
    };
    // The corner images differ for open and closed panels. Their sizes fix where the stretched
    // edges between them begin and end, so they are measured before anything is drawn.
    const CSize topLeft = imageSize(_leftPanel ? 11 : 10), topRight = imageSize(_rightPanel ? 14 : 13);
    const CSize bottomLeft = imageSize(_leftPanel ? 20 : 19), bottomRight = imageSize(_rightPanel ? 23 : 22);
    const int32_t top = topLeft.cy, bottom = bottomLeft.cy;
    draw(_leftPanel ? 11 : 10, CRect(0, 0, topLeft.cx, top));
    draw(12, CRect(topLeft.cx, 0, width - topRight.cx, top));
    draw(_rightPanel ? 14 : 13, CRect(width - topRight.cx, 0, width, topRight.cy));
    // The title is centered in the middle half of the window: at a width of 1000 it has 250 to
    // 750.
    paintCaptionTitle(memory, getWindowText(), CRect(width / 4, 0, width - width / 4, top),
                      platform::gfx::StringAlignmentCenter);
    draw(15, CRect(0, top, imageSize(15).cx, height - bottom));
    if (_leftPanel) {
        const int32_t x = theme().getConstant(1);
        draw(16, CRect(x, top, x + imageSize(16).cx, height - bottom));
        if (edition().hasAlternativeTreeBar()) {
            draw(26, CRect(10, 53, 10 + imageSize(26).cx, 53 + imageSize(26).cy));
        }
    }
    if (_rightPanel) {
        // The divider stands directly left of the panel: with a width of 1200, an image 6 wide and
        // a panel of 250, it starts at 944.
        const int32_t x = width - imageSize(18).cx - theme().getConstant(2);
        draw(18, CRect(x, top, x + imageSize(18).cx, height - bottom));
    }
    draw(17, CRect(width - imageSize(17).cx, top, width, height - bottom));
    draw(_leftPanel ? 20 : 19, CRect(0, height - bottom, bottomLeft.cx, height));
    draw(21, CRect(bottomLeft.cx, height - imageSize(21).cy, width - bottomRight.cx, height));
    draw(_rightPanel ? 23 : 22, CRect(width - bottomRight.cx, height - bottomRight.cy, width, height));

    const Layout::Panels panels{_leftPanel, _rightPanel};
    const CSize size(width, height);
    // No reading and a reading of zero share icon 25; a positive value shows 24.
    const int32_t iconId = _bandwidth.value_or(0.0) > 0 ? 24 : 25;
    const CPoint icon = Layout::bandwidthIconPlace(theme(), size, panels);
    draw(iconId, CRect(icon, imageSize(iconId)));
    CRect text = Layout::bandwidthTextRect(theme(), size, panels);
    text.top -= 1;
    text.bottom -= 1;
    if (const platform::gfx::Font* font = FontFactory::getInstance()->getFont(0)) {
        memory.drawString(Layout::bandwidthText(LanguageIdentifier::getInstance()->getTable(), _bandwidth), *font, theme().getColor(124), float(text.left),
                          float(text.top), float(text.width()), float(text.height()),
                          platform::gfx::StringAlignmentNear, platform::gfx::StringAlignmentCenter);
    }
    // The controls are painted into the same memory picture after the frame, so they lie on top of
    // it and reach the screen in the same copy.
    for (PaintableWnd* control : _controls) {
        PaintableWnd::paintChildOf(*this, memory, control);
    }
    dc->bitBlt(client, memory.image(), CPoint(0, 0));
    // Set after a complete paint; the minimized and failed cases above return before it.
    _paintedOnce = true;
}

void Zezoz2Dlg::onMouseDown(CPoint point, bool doubleClick) {
    const CRect client = getClientRect();
    const bool maximized = widget()->isMaximized();
    // The caption height and the corner size come from the closed-panel images 10 and 22,
    // whichever panels are open.
    const int32_t hit = WindowFrame::hitTest(point, CSize(client.width(), client.height()), imageSize(10).cy,
                                             imageSize(22), maximized);
    if (doubleClick) {
        if (hit == WindowFrame::kHitCaption || hit == WindowFrame::kHitBorder) {
            // Goes through the button's command, so a double click and the toolbar button take the
            // same path.
            sendCommand(maximized ? 4099 : 4097);
        }
        return;
    }
    WindowFrame::startSystemFrameDrag(widget(), hit);
}
