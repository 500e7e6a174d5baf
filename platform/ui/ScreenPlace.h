#pragma once

#include <QPoint>

class QWidget;

namespace platform::ui {

// The widget's origin on the screen. The top-level widget's geometry follows the window system's moves;
// its native window's position, which mapToGlobal reads, can keep a place from before a reparenting
// window manager had framed the window (0,0).
QPoint screenOrigin(const QWidget& widget);
// Hands a shown top-level widget's whole geometry to its native window when the two differ: Qt passes on
// only the size when the widget's position did not change, and the native window would take that size at
// its stale place.
void syncNativeGeometry(QWidget& widget);

} // namespace platform::ui
