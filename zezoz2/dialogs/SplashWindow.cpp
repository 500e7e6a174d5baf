/*
 * Shows a start picture in a frameless window until a timer runs out or a key or button is
 * pressed. show() loads the picture, creates the window and enters it in g_current, through which
 * the static preTranslate finds the splash to close. Timer and press both end in hide(), which
 * clears that pointer, ends the wait loop and repaints the main window. The object itself stays
 * with the caller of show().
 */
#include "zezoz2/dialogs/SplashWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "basekit/File.h"
#include "basekit/PathLookup.h"
#include "platform/ui/Styles.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {
// The presses that close the splash, with their Windows values.
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
constexpr uint32_t WM_NCMBUTTONDOWN = 0x00A7;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;

// Does not own the splash. It is set once the window exists and cleared by hide() or the
// destructor, whichever comes first, so it does not outlast the object.
CSplashWindow* g_current = nullptr;

// Other buttons, such as the side buttons of a mouse, give 0 and so do not close the splash.
uint32_t buttonDown(Qt::MouseButton button, bool nonClient) {
    switch (button) {
    case Qt::LeftButton: return nonClient ? WM_NCLBUTTONDOWN : WM_LBUTTONDOWN;
    case Qt::RightButton: return nonClient ? WM_NCRBUTTONDOWN : WM_RBUTTONDOWN;
    case Qt::MiddleButton: return nonClient ? WM_NCMBUTTONDOWN : WM_MBUTTONDOWN;
    default: return 0;
    }
}

// The message of a Qt input event that is a press; 0 for any other event.
uint32_t pressMessage(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
        return static_cast<const QKeyEvent&>(event).modifiers() & Qt::AltModifier ? WM_SYSKEYDOWN : WM_KEYDOWN;
    // Qt reports the second press of a double click as a type of its own, so both types count as a
    // press.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return buttonDown(static_cast<const QMouseEvent&>(event).button(), false);
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return buttonDown(static_cast<const QMouseEvent&>(event).button(), true);
    default: return 0;
    }
}
} // namespace

CSplashWindow::CSplashWindow(const QImage& picture)
    : _shown(picture.size(), QImage::Format_ARGB32_Premultiplied) {
    // The fill comes before the picture, which is blended over it. The result is opaque, as
    // WA_OpaquePaintEvent in create() requires.
    _shown.fill(kBackground);
    QPainter painter(&_shown);
    painter.drawImage(0, 0, picture);
}

CSplashWindow::~CSplashWindow() {
    // A splash destroyed while still on screen has not been through hide(), so the pointer is
    // cleared here too.
    if (g_current == this) {
        g_current = nullptr;
    }
    destroyWindow();
}

CSplashWindow* CSplashWindow::current() {
    return g_current;
}

std::unique_ptr<CSplashWindow> CSplashWindow::show(const std::string& lnfFolder) {
    if (g_current || lnfFolder.empty()) {
        return nullptr;
    }
    const std::string path = lookupPath(lnfFolder + "/splash.png");
    if (!File::exists(path)) {
        return nullptr;
    }
    const QImage picture(QString::fromStdString(path));
    if (picture.isNull()) {
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<CSplashWindow> splash(new CSplashWindow(picture));
    if (!splash->create()) {
        return nullptr;
    }
    g_current = splash.get();
    splash->setTimer(kTimerId, kDisplayTime);
    splash->widget()->show();
    splash->widget()->raise();
    splash->widget()->activateWindow();
    // On screen before the start-up goes on.
    splash->redrawWindow();
    return splash;
}

bool CSplashWindow::create() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect();
    const QPoint centre(desktop.x() + desktop.width() / 2, desktop.y() + desktop.height() / 2);
    const int32_t width = _shown.width(), height = _shown.height();
    // On a 1920 x 1080 screen at the origin, a 600 x 400 picture gets left 960 - 300 = 660 and top
    // 540 - 200 = 340. Without a screen the centre is 0, 0.
    const int32_t left = centre.x() - width / 2, top = centre.y() - height / 2;
    if (!CWnd::create(L"", L"", WS_POPUP, CRect(left, top, left + width, top + height), nullptr, 0)) {
        return false;
    }
    // Changing the window flags hides a Qt widget, so this has to come before show() makes it
    // visible.
    widget()->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    widget()->setAttribute(Qt::WA_OpaquePaintEvent);
    widget()->setCursor(Qt::ArrowCursor);
    widget()->setGeometry(left, top, width, height);
    return true;
}

bool CSplashWindow::preTranslate(uint32_t message) {
    switch (message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        break;
    default: return false;
    }
    // With no splash up, the press is not consumed and goes on to its normal target.
    if (!g_current) {
        return false;
    }
    g_current->hide();
    return true;
}

bool CSplashWindow::preTranslate(const QEvent& event) {
    const uint32_t message = pressMessage(event);
    return message != 0 && preTranslate(message);
}

void CSplashWindow::hide() {
    // The timer and a press can both lead here; only the first call does the work.
    if (_closed) {
        return;
    }
    _closed = true;
    if (g_current == this) {
        g_current = nullptr;
    }
    killTimer(kTimerId);
    // Hidden now; the window itself goes with the object, after the event in hand.
    showWindow(SW_HIDE);
    _loop.end();
    // During start-up the main window may not exist or may not be visible yet.
    if (Zezoz2Dlg* main = ProgramState::mainWindow(); main && main->isWindowVisible()) {
        main->redrawWindow();
    }
}

void CSplashWindow::waitUntilClosed() {
    // A splash that is already closed must not enter the loop: hide() returns early the second
    // time and would not end it.
    if (!_closed) {
        _loop.run();
    }
}

LRESULT CSplashWindow::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        if (auto dc = beginPaint(*this)) {
            dc->painter().drawImage(0, 0, _shown);
        }
        return 0;
    case WM_TIMER:
        if (wParam == kTimerId) {
            hide();
        }
        return 0;
    default: break;
    }
    return CWnd::windowProc(message, wParam, lParam);
}
