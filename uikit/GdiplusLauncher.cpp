/*
 * Hands out one shared instance and works out readiness afresh on each call.
 */
#include "uikit/GdiplusLauncher.h"

#include <QGuiApplication>

GdiplusLauncher* GdiplusLauncher::getInstance() {
    return singletonInstance<GdiplusLauncher>();
}

bool GdiplusLauncher::isStarted() const {
    // No application object, or one without GUI support, casts to null and so gives false.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}
