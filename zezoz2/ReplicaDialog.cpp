/*
 * Hides a part of the screen behind a frozen picture of itself. The constructor registers an empty
 * popup template, create builds the window from it, and cover grabs the area into _picture and
 * shows the window there. WM_PAINT draws that picture until uncover hides the window and drops it.
 * Without a successful create, cover has no widget and returns false.
 */
#include "zezoz2/ReplicaDialog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {
DialogTemplate emptyPopup() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 120, 68);
    dialog.style = WS_POPUP;
    return dialog;
}
} // namespace

ReplicaDialog::ReplicaDialog() : CDialog(kTemplateId) {
    DialogTemplates::add(kTemplateId, emptyPopup());
}

ReplicaDialog::~ReplicaDialog() {
    if (getSafeHwnd()) {
        destroyWindow();
    }
}

bool ReplicaDialog::create(CWnd* parent) {
    if (!CDialog::create(kTemplateId, parent)) {
        return false;
    }
    // A still picture in front of everything, which never takes the focus from the window it covers.
    widget()->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus);
    widget()->setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt then does not clear the background before a paint, as the picture fills the window.
    widget()->setAttribute(Qt::WA_OpaquePaintEvent);
    return true;
}

bool ReplicaDialog::cover(const CRect& area) {
    if (!widget()) {
        return false;
    }
    // The screen is chosen by the centre of the area; where the centre lies on no screen, the
    // primary one is used.
    QScreen* screen = QGuiApplication::screenAt(QPoint(area.left + area.width() / 2, area.top + area.height() / 2));
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // The screen's own coordinates: the picture of the whole desktop, cut to the area.
    const QRect screenArea = screen ? screen->geometry() : QRect();
    // The grab comes before the window is shown, or the cover could end up in its own picture. On
    // a screen whose left edge is 1920, an area starting at 2000 is grabbed from x 80.
    _picture = screen ? screen->grabWindow(0, area.left - screenArea.left(), area.top - screenArea.top(), area.width(),
                                           area.height())
                      : QPixmap();
    // A picture smaller than the area would leave a part of it unpainted, so it is dropped and
    // nothing is shown.
    if (_picture.isNull() || _picture.width() < area.width() || _picture.height() < area.height()) {
        _picture = QPixmap();
        return false;
    }
    moveWindow(area, false);
    showWindow(SW_SHOW);
    redrawWindow();
    return true;
}

void ReplicaDialog::uncover() {
    showWindow(SW_HIDE);
    _picture = QPixmap();
}

LRESULT ReplicaDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        if (auto dc = beginPaint(*this)) {
            dc->painter().drawPixmap(0, 0, _picture);
        }
        return 0;
    }
    return CDialog::windowProc(message, wParam, lParam);
}
