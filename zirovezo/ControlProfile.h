#pragma once

#include <string>

// The control's "app.ini", read from the folder of the control's own library file.
namespace zirovezo {

std::string controlIniPath(const std::string& folder);
// Tracing is on for a TRACE value of exactly "true" or "TRUE".
bool readTraceSwitch(const std::string& iniPath);
// The look-and-feel folder name under the control's folder; empty when not set.
std::string readLnfName(const std::string& iniPath);

} // namespace zirovezo
