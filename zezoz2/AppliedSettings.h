#pragma once

#include <cstdint>

// The settings the main window last gave the viewer control, the trees and the event pop-up, so that a
// property is written only when its value changed. The starting values make the first call write every
// property whose setting differs from them.
struct AppliedSettings {
    bool reconnectable = false;
    bool aspectRatio = false;
    int32_t dateTimeFontSize = -1;
    int32_t dateTimePosition = -1;
    int32_t osdVisibilityMask = -1;
    int32_t titleFontSize = -1;
    int32_t treeFontStep = 0;
    bool showAddress = true;
    // The event pop-up's display time in ms.
    uint32_t eventPopupTime = 10000;
};
