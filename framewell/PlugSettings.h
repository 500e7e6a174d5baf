#pragma once

#include <atomic>
#include <string>

// The plug-in's settings as every decoder reads them.
struct PlugSettings {
    // Decoding threads of every decoder opened afterwards.
    std::atomic<int> threadCount{1};
    // Option text of the colour filter; empty disables it.
    std::string eq;
};
