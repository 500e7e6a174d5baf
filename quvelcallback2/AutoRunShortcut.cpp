/*
 * Builds and removes the desktop entry that starts the program at logon. create and remove both
 * take the file's location from pathOf, so the same product name reaches the same file as long as
 * the environment is unchanged. The product name, program path and folder pass through stringValue
 * before they are written, the program path after the command-line quoting of execValue.
 */
#include "quvelcallback2/AutoRunShortcut.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sys/CodePage.h"

namespace {
std::string configFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset.
    if (config && *config) {
        return config;
    }
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

// A string value: backslash, line breaks and tabs escaped.
std::string stringValue(const std::string& text) {
    std::string value;
    for (const char c : text) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\r': value += "\\r"; break;
        case '\t': value += "\\t"; break;
        default: value += c;
        }
    }
    return value;
}
} // namespace

namespace AutoRunShortcut {

std::string pathOf(const std::wstring& productName) {
    return configFolder() + "/autostart/" + platform::sys::wideToUtf8(productName) + ".desktop";
}

std::string execValue(const std::string& programPath) {
    // The argument quoted, with '"', '`', '$' and '\' escaped inside the quotes, and '%' doubled for the
    // field codes; the whole then escaped as a string value.
    std::string quoted = "\"";
    for (const char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c == '%' ? std::string("%%") : std::string(1, c);
    }
    quoted += "\"";
    // The two escapings stack: /opt/a$b is first quoted as "/opt/a\$b", then stringValue doubles
    // the backslash, giving "/opt/a\\$b" /window:hide. The switch stays outside the quotes so that
    // it is a separate argument.
    return stringValue(quoted + " /window:hide");
}

void create(const std::wstring& productName, const std::string& programPath, const std::string& programFolder) {
    const std::string path = pathOf(productName);
    std::error_code error;
    // The error code form keeps a failure from throwing; if the folder is still missing, the
    // stream below does not open and its writes do nothing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const std::string name = stringValue(platform::sys::wideToUtf8(productName));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << "\n"
        << "Comment=" << name << "\n"
        << "Exec=" << execValue(programPath) << "\n"
        << "Path=" << stringValue(programFolder) << "\n"
        << "Terminal=false\n";
}

void remove(const std::wstring& productName) {
    std::remove(pathOf(productName).c_str());
}

} // namespace AutoRunShortcut
