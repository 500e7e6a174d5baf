#pragma once

#include <string>

class Zezoz2Dlg;

// The main program's process-wide values: the program folder (the folder of the program's file, or the
// one a test hands the application) and the running main window, through which trees, panels and the
// drop target reach it.
namespace ProgramState {
const std::string& programFolder();
void setProgramFolder(const std::string& folder);
// The edition's program file in the program folder (UTF-8); "" before the edition is known.
std::string programFile();
// Null while no main window runs.
Zezoz2Dlg* mainWindow();
void setMainWindow(Zezoz2Dlg* window);
} // namespace ProgramState
