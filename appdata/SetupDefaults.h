#pragma once

#include <cstdint>

// The process-wide defaults of the settings that depend on the edition. The edition factory sets them when
// it creates an edition, before the settings store is opened; the store writes them as defaults and the
// readers of these keys pass them as their defaults.
class SetupDefaults {
public:
    static int32_t language();
    static int32_t dateFormat();
    static int32_t timeFormat();
    static bool sitePanelVisible();

    static void set(int32_t language, int32_t dateFormat, int32_t timeFormat, bool sitePanelVisible);
};
