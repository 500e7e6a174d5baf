#pragma once

#include <QApplication>

// The one application object of a test program (widgets need a QApplication; offscreen in tests).
inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "platform_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
    return instance;
}
