/*
 * Keeps the program folder and the main window's pointer in file-local variables behind plain
 * getters and setters. programFile builds its path from the folder on each call, so the folder has
 * to be set first. The window is not owned here.
 */
#include "zezoz2/ProgramState.h"

#include "oem/Oem.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/ProcessStart.h"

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

std::string programFile() {
    const Oem* edition = OemIdentifier::getInstance()->getOem();
    if (!edition) {
        return {};
    }
    return folder + "/" + platform::sys::linuxFileName(platform::sys::wideToUtf8(edition->exeFileName()));
}

Zezoz2Dlg* mainWindow() {
    return window;
}

void setMainWindow(Zezoz2Dlg* mainWindow) {
    window = mainWindow;
}
} // namespace ProgramState
