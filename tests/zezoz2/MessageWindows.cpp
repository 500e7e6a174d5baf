/*
 * Finds the message windows by going through Qt's top-level widgets: any visible one with a title,
 * other than the main window, counts.
 */
#include "MessageWindows.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

std::vector<std::wstring> shownMessages() {
    // Without a main window nothing is excluded, and the call still works.
    const QWidget* main = ProgramState::mainWindow() ? ProgramState::mainWindow()->widget() : nullptr;
    std::vector<std::wstring> texts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window != main && !window->windowTitle().isEmpty()) {
            texts.push_back(window->windowTitle().toStdWString());
        }
    }
    return texts;
}

QImage grabMainWindowWithMessages() {
    QWidget* main = ProgramState::mainWindow()->widget();
    QImage picture = main->grab().toImage();
    QPainter painter(&picture);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window != main && !window->windowTitle().isEmpty()) {
            // Each window's origin goes through screen coordinates into the main window's own,
            // which are those of the picture.
            painter.drawPixmap(main->mapFromGlobal(window->mapToGlobal(QPoint(0, 0))), window->grab());
        }
    }
    return picture;
}
