#include "MessageWindows.h"

#include <QApplication>
#include <QWidget>

#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

std::vector<std::wstring> shownMessages() {
    const QWidget* main = ProgramState::mainWindow() ? ProgramState::mainWindow()->widget() : nullptr;
    std::vector<std::wstring> texts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window != main && !window->windowTitle().isEmpty()) {
            texts.push_back(window->windowTitle().toStdWString());
        }
    }
    return texts;
}
