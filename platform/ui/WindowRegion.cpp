/*
 * Shapes a window through its widget's mask and tells whether a point lies inside that mask.
 * Without a widget nothing is set and no point is inside.
 */
#include "platform/ui/WindowRegion.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace platform::ui {

void setRoundRectRegion(CWnd& window, int32_t width, int32_t height, int32_t ellipseWidth, int32_t ellipseHeight) {
    if (!window.widget()) return;
    QPainterPath path;
    // Qt takes radii, so an ellipse 20 wide gives a corner radius of 10.
    path.addRoundedRect(QRectF(0, 0, width, height), ellipseWidth / 2.0, ellipseHeight / 2.0);
    window.widget()->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void setRectRegion(CWnd& window, int32_t width, int32_t height) {
    if (!window.widget()) return;
    window.widget()->setMask(QRegion(0, 0, width, height));
}

bool regionContains(const CWnd& window, int32_t x, int32_t y) {
    if (!window.widget()) return false;
    const QRegion mask = window.widget()->mask();
    return mask.isEmpty() || mask.contains(QPoint(x, y));
}

} // namespace platform::ui
