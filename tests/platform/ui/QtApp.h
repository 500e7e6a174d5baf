#pragma once

#include <QApplication>

// The application object of the test program (made by its main(); see tests/support/qt).
inline QApplication& qtApp() { return *static_cast<QApplication*>(QApplication::instance()); }
