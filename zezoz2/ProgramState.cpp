#include "zezoz2/ProgramState.h"

namespace ProgramState {
namespace {
std::string folder;
Zezoz2Dlg* window = nullptr;
} // namespace

const std::string& programFolder() {
    return folder;
}

void setProgramFolder(const std::string& programFolder) {
    folder = programFolder;
}

Zezoz2Dlg* mainWindow() {
    return window;
}

void setMainWindow(Zezoz2Dlg* mainWindow) {
    window = mainWindow;
}
} // namespace ProgramState
