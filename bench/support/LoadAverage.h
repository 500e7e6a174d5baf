#pragma once

#include <fstream>
#include <string>

namespace benchsupport {

// The machine's load average, "1-minute 5-minute 15-minute", for printing beside a figure.
inline std::string loadAverage() {
    std::ifstream average("/proc/loadavg");
    std::string one, five, fifteen;
    average >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace benchsupport
