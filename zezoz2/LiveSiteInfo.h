#pragma once

#include <cstdint>
#include <string>

// What the side panels show of the camera in focus: its recorder's name, address and description, the
// camera's title, its PTZ model (-1 when cleared) and whether it takes PTZ control (0 or 1).
struct LiveSiteInfo {
    std::wstring siteName;
    std::wstring address;
    std::wstring description;
    std::wstring cameraTitle;
    int16_t ptzModel = -1;
    int16_t controllable = 0;

    void clear() { *this = LiveSiteInfo(); }
};
