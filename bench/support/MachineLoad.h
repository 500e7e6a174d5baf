#pragma once

#include <fstream>
#include <string>

namespace benchsupport {

// The machine's load averages over 1, 5 and 15 minutes, as the kernel counts them.
inline std::string machineLoad() {
    std::ifstream average("/proc/loadavg");
    std::string one, five, fifteen;
    average >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace benchsupport
