#pragma once

#include "CMonitor.h"
#include "CSingleton.h"
#include "FfmpegApi.h"
#include "PlugSettings.h"

#include <memory>
#include <optional>
#include <string>

// The process-wide loader: reads the settings file beside the library, loads FFmpeg once and
// keeps what the hardware probe found.
class CPlug : public CSingleton<CPlug> {
public:
    CPlug();
    CPlug(const CPlug&) = delete;
    CPlug& operator=(const CPlug&) = delete;

    // Only the first call in the process loads, from its directory.
    void load(const char* directory);

    // The function table; empty (all slots null) before the first load.
    const FfmpegApi& api() const;
    PlugSettings& settings() { return _settings; }
    const std::string& iniPath() const { return _iniPath; }

    // The stored answer of the hardware probe, run by `probe` on its first call.
    template <class Probe> bool hardwareAvailable(Probe&& probe) {
        CMonitor::Owner owner(_monitor);
        if (!_hardwareAvailable)
            _hardwareAvailable = probe(_hwLevelH264, _hwLevelHevc);
        return *_hardwareAvailable;
    }
    int hwLevelH264() const { return _hwLevelH264; }
    int hwLevelHevc() const { return _hwLevelHevc; }

private:
    std::unique_ptr<FfmpegApi> _api;
    CMonitor _monitor;
    PlugSettings _settings;
    std::string _iniPath;
    int _hwLevelH264 = 0;
    int _hwLevelHevc = 0;
    std::optional<bool> _hardwareAvailable;
};
