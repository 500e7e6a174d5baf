/*
 * Reads the control's settings from one section of its ini file, opening the file anew on each
 * call.
 */
#include "zirovezo/ControlProfile.h"

#include "platform/sys/IniFile.h"

namespace zirovezo {

namespace {
constexpr const char* kSection = "ZEZOZ2";
constexpr std::size_t kMaxValue = 260;
} // namespace

std::string controlIniPath(const std::string& folder) {
    return folder + "/app.ini";
}

bool readTraceSwitch(const std::string& iniPath) {
    const std::string value = platform::sys::IniFile(iniPath).getString(kSection, "TRACE", "", kMaxValue);
    // The comparison is exact, so "True", "1" or a missing entry leaves tracing off.
    return value == "true" || value == "TRUE";
}

std::string readLnfName(const std::string& iniPath) {
    return platform::sys::IniFile(iniPath).getString(kSection, "Lnf", "", kMaxValue);
}

} // namespace zirovezo
