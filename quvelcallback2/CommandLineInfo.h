#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The notification program's switches: "/" or "-" then "run:", "window:" or "monitor:" and a value, all
// without regard to case. An unknown value sets 0; other parameters are ignored.
struct CommandLineInfo {
    enum RunMode : int32_t { kRunNone = 0, kRunMaster, kRunSlave };
    enum WindowMode : int32_t { kWindowNone = 0, kWindowFull, kWindowMax, kWindowMin, kWindowHide, kWindowCustom };
    enum Monitor : int32_t { kPrimary = 0, kSecondary };

    int32_t runMode = kRunNone;
    int32_t windowMode = kWindowNone;
    int32_t monitor = kPrimary;

    void parse(const std::vector<std::string>& parameters);
};
