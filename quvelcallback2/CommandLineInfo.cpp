/*
 * Turns program arguments into the three switch fields: each argument that starts with "/" or "-"
 * is lowered and matched by prefix, and the place of its value in a name list becomes the enum
 * number. Arguments are taken in order, so a repeated switch keeps its last value.
 */
#include "quvelcallback2/CommandLineInfo.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The 1-based place of the value among the names, else 0.
int32_t indexOf(const std::string& value, std::initializer_list<const char*> names) {
    int32_t index = 1;
    for (const char* name : names) {
        if (value == name) {
            return index;
        }
        ++index;
    }
    return 0;
}
} // namespace

void CommandLineInfo::parse(const std::vector<std::string>& parameters) {
    for (const std::string& parameter : parameters) {
        if (parameter.empty() || (parameter[0] != '/' && parameter[0] != '-')) {
            continue;
        }
        const std::string text = lower(parameter.substr(1));
        auto valueAfter = [&text](const std::string& prefix, std::string& value) {
            if (text.compare(0, prefix.size(), prefix) != 0) {
                return false;
            }
            value = text.substr(prefix.size());
            return true;
        };
        std::string value;
        if (valueAfter("run:", value)) {
            // The names stand in the order of the enum, so the place is the enum value:
            // "/Run:Slave" is lowered to "run:slave", "slave" is second in the list, and runMode
            // becomes 2, kRunSlave.
            runMode = indexOf(value, {"master", "slave"});
        } else if (valueAfter("window:", value)) {
            windowMode = indexOf(value, {"full", "max", "min", "hide", "custom"});
        } else if (valueAfter("monitor:", value)) {
            monitor = value == "secondary" ? kSecondary : kPrimary;
        }
    }
}
